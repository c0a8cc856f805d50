#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace marzelis {

// `bytes` as one Brotli stream at the best quality; empty when the encoder fails.
std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> bytes);

}  // namespace marzelis
