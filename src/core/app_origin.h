#pragma once

#include <string_view>

namespace marzelis {

// The private URI scheme that serves the compiled-in page, and its one origin.
inline constexpr std::string_view kAppScheme = "marzelis";
inline constexpr std::string_view kAppHost = "app";
inline constexpr std::string_view kAppOrigin = "marzelis://app";

}  // namespace marzelis
