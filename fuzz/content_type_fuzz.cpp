// Arbitrary bodies through the sniffer and the content-type choice. The first
// input byte picks a request path, so both the sniffing and the suffix table
// are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/content_type.h"

namespace {

constexpr std::string_view kPaths[] = {"index.html",    "icon.svg",    "static/js/main.js",
                                       "manifest.json", "favicon.ico", "robots.txt",
                                       "archive",       "logo30.png"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view path = kPaths[data[0] % std::size(kPaths)];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

  const auto sniffed = marzelis::sniff_content_type(body);
  if (sniffed && sniffed->empty()) std::abort();
  const std::string_view type = marzelis::content_type(body, path);
  if (type.empty()) std::abort();
  if (path.ends_with(".svg")) {
    if (type != "image/svg+xml") std::abort();
  } else if (sniffed && type != *sniffed) {
    std::abort();
  }
  return 0;
}
