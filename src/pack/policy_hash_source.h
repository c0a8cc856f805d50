#pragma once

#include <string>
#include <string_view>

namespace marzelis {

// The CSP hash source of `bytes`: "'sha256-", the Base64 of the digest, "'".
std::string sha256_source(std::string_view bytes);

}  // namespace marzelis
