// Arbitrary URI bytes through the request path: the path is always valid
// UTF-8, its key always absolute, and what follows "?" or "#" never matters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/request_path.h"
#include "core/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view uri(reinterpret_cast<const char*>(data), size);
  const std::string path = marzelis::request_path(uri);
  if (marzelis::valid_utf8(path) != path) std::abort();
  if (!marzelis::path_key(path).starts_with('/')) std::abort();

  const std::string_view before_query = uri.substr(0, uri.find_first_of("?#"));
  if (before_query.size() < uri.size() && marzelis::request_path(before_query) != path)
    std::abort();
  return 0;
}
