// Any URI, with or without the app origin in front, and any policy text,
// answered from the real compiled-in table: always the entry the path names
// or a fallback, never a failure (the table holds its entry document), the
// fallback line at most once and only when the path is not a key, and the
// bytes of a non-HTML entry exactly as stored. The first input byte holds
// flags (1: a policy text follows, ended by a backslash and any other byte;
// 2: the app origin goes in front of the rest; 4: also ask without a URI).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/app_origin.h"
#include "core/app_scheme_answer.h"
#include "core/asset_lookup.h"
#include "core/asset_table.h"
#include "core/request_path.h"
#include "core/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marzelis;
  const AssetTable& table = page_assets();
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  FuzzedDataProvider input(data + 1, size - 1);
  std::optional<std::string> policy;
  if (flags & 1) policy = valid_utf8(input.ConsumeRandomLengthString(256));
  std::string uri = (flags & 2) ? std::string(kAppOrigin) : std::string();
  uri += input.ConsumeRemainingBytesAsString();

  std::vector<std::string> lines;
  const LineSink sink = [&lines](std::string_view line) { lines.emplace_back(line); };
  const SchemeAnswer answer = answer_app_request(table, policy, uri, sink);
  const auto* response = std::get_if<SchemeResponse>(&answer);
  if (response == nullptr || response->content_type.empty() || lines.size() > 1) std::abort();

  const std::string path = request_path(uri);
  const std::string key = path_key(path);
  const AssetEntry* entry = table.find(key);
  if (entry == nullptr) {
    if (lines.size() != 1 || lines.front() != fallback_line(path)) std::abort();
  } else {
    if (!lines.empty()) std::abort();
    if (!key.ends_with(".html") && response->body != brotli_decompress(entry->brotli)) std::abort();
  }

  if (flags & 4) {
    const SchemeAnswer no_uri = answer_app_request(table, policy, std::nullopt, sink);
    const auto* failure = std::get_if<SchemeFailure>(&no_uri);
    if (failure == nullptr || failure->message != kNoUriMessage || lines.size() > 1) std::abort();
  }
  return 0;
}
