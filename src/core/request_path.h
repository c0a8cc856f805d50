#pragma once

#include <string>
#include <string_view>

namespace marzelis {

// The path that an app-scheme URI asks for, without its leading "/":
// "index.html" for the bare origin, and the root for any URI that does not
// begin with the app origin.
std::string request_path(std::string_view uri);

// The table key of a path: the path itself when it begins with "/", else the
// path with a "/" in front.
std::string path_key(std::string_view path);

}  // namespace marzelis
