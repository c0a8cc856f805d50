#pragma once

#include <optional>
#include <string_view>

namespace marzelis {

// The type a magic-number signature at the start of `body` gives, if any.
// Only fixed byte signatures count: plain text matches nothing.
std::optional<std::string_view> sniff_content_type(std::string_view body);

// The type of an answer for the request path `path`: the sniffed type unless
// the path ends with ".svg", else the type of the path's suffix.
std::string_view content_type(std::string_view body, std::string_view path);

}  // namespace marzelis
