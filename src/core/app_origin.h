#pragma once

#include <string_view>

namespace marzelis {

// The private URI scheme that serves the compiled-in page, and its one origin.
inline constexpr std::string_view kAppScheme = "marzelis";
inline constexpr std::string_view kAppHost = "app";
inline constexpr std::string_view kAppOrigin = "marzelis://app";

// The security policy the program configures for its pages: one directive.
// "img-src:" has no ";" before it, so it is one more source of default-src (a
// scheme source), and 'self' stands twice. The scheme source must name kAppScheme.
inline constexpr std::string_view kAppPolicy =
    "default-src blob: data: filesystem: ws: wss: http: https: marzelis: 'unsafe-eval' "
    "'unsafe-inline' 'self' img-src: 'self'";
static_assert(kAppPolicy.find(" marzelis: ") != std::string_view::npos && kAppScheme == "marzelis",
              "the policy's scheme source names the app scheme");

}  // namespace marzelis
