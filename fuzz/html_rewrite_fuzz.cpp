// Arbitrary documents and policy texts through the HTML rewrite. The first
// input byte picks the hash sources and whether there is a policy; the policy
// text comes next, ended by a backslash and any other byte; the rest is the
// document. The answer is always valid UTF-8; without a policy it is the
// document's text alone; a document without __PAGE_CSP__ keeps no nonce
// placeholder; without nonce placeholders the answer is the document with
// only its first __PAGE_CSP__ replaced, by the policy built for that
// placeholder alone.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_table.h"
#include "core/html_policy.h"
#include "core/utf8.h"

namespace {

using marzelis::PolicyHash;
using marzelis::PolicyHashKind;

constexpr std::string_view kCsp = "__PAGE_CSP__";
constexpr std::string_view kScriptNonce = "__PAGE_SCRIPT_NONCE__";
constexpr std::string_view kStyleNonce = "__PAGE_STYLE_NONCE__";

constexpr PolicyHash kHashes[] = {
    {PolicyHashKind::script, "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"},
    {PolicyHashKind::style, "'sha256-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/abcde='"},
    {PolicyHashKind::script, "'sha256-ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ='"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  FuzzedDataProvider input(data + 1, size - 1);
  std::vector<PolicyHash> hashes;
  for (std::size_t i = 0; i < std::size(kHashes); ++i) {
    if (choice & (1u << i)) hashes.push_back(kHashes[i]);
  }
  std::optional<std::string> policy;
  // The policy is text: the rewrite writes it in verbatim, so bytes that are
  // not UTF-8 could not come out as UTF-8.
  if (choice & 0x80) policy = marzelis::valid_utf8(input.ConsumeRandomLengthString());
  const std::string body = input.ConsumeRemainingBytesAsString();

  const std::optional<std::string> served = marzelis::rewrite_html(body, policy, hashes);
  if (!served) return 0;  // no random number to be had
  if (marzelis::valid_utf8(*served) != *served) std::abort();

  const std::string text = marzelis::valid_utf8(body);
  if (!policy) {
    if (*served != text) std::abort();
    return 0;
  }
  const bool has_nonces =
      text.find(kScriptNonce) != std::string::npos || text.find(kStyleNonce) != std::string::npos;
  const std::size_t first = text.find(kCsp);
  if (first == std::string::npos) {
    // Nothing is inserted, so no placeholder may be left and, without
    // nonces, nothing may change.
    if (has_nonces ? served->find(kScriptNonce) != std::string::npos ||
                         served->find(kStyleNonce) != std::string::npos
                   : *served != text) {
      std::abort();
    }
    return 0;
  }
  if (has_nonces) return 0;  // random numbers and a policy: only UTF-8 is certain
  const std::optional<std::string> alone = marzelis::rewrite_html(kCsp, policy, hashes);
  if (!alone) return 0;
  const std::string expected = text.substr(0, first) + *alone + text.substr(first + kCsp.size());
  if (*served != expected) std::abort();
  return 0;
}
