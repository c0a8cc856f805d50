#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "core/window_settings.h"

namespace marzelis {

// An absolute URL, checked and normalised by GLib's URI parser.
struct Url {
  std::string text;
  std::string scheme;
  std::string host;
  int port = -1;  // -1 when the URL names none
};

Result<Url> parse_url(std::string_view text);

// The URL a window loads: the app path "index.html" is the bare app origin, any
// other app path is resolved against it, and an external URL stays as it is.
std::string page_url(const WindowPage& page);

}  // namespace marzelis
