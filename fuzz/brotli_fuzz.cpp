// Arbitrary Brotli streams through the table's decoder, checked against a
// plain one-shot decode by the library. The first input byte chooses between
// decoding the rest as a stream (corrupted and oversized-output streams come
// from mutation) and compressing it first, which checks the round trip and
// that every truncation of a valid stream is refused.
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/asset_lookup.h"

namespace {

// Streams that expand beyond this are not handed on: only the size of the
// output, not the decoder, would be tested by them.
constexpr std::size_t kOutputLimit = std::size_t{1} << 20;

enum class Reference { decoded, refused, too_large };

Reference reference_decode(std::span<const std::uint8_t> stream, std::string& out) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) std::abort();
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::array<std::uint8_t, 1 << 16> buffer;
  Reference outcome = Reference::refused;
  for (;;) {
    std::size_t available_out = buffer.size();
    std::uint8_t* next_out = buffer.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    if (out.size() > kOutputLimit) {
      outcome = Reference::too_large;
      break;
    }
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      outcome = Reference::decoded;
      break;
    }
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) break;
  }
  BrotliDecoderDestroyInstance(state);
  return outcome;
}

void check_stream(std::span<const std::uint8_t> stream) {
  std::string expected;
  const Reference reference = reference_decode(stream, expected);
  if (reference == Reference::too_large) return;
  const std::optional<std::string> decoded = marzelis::brotli_decompress(stream);
  if (reference == Reference::refused) {
    if (decoded) std::abort();
  } else if (!decoded || *decoded != expected) {
    std::abort();
  }
}

void check_round_trip(std::uint8_t settings, std::span<const std::uint8_t> data) {
  const int quality = settings % 10;  // 10 and 11 are too slow for fuzzing
  const int window = BROTLI_MIN_WINDOW_BITS +
                     (settings / 10) % (BROTLI_MAX_WINDOW_BITS - BROTLI_MIN_WINDOW_BITS + 1);
  std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(data.size()));
  std::size_t stream_size = stream.size();
  if (!BrotliEncoderCompress(quality, window, BROTLI_MODE_GENERIC, data.size(), data.data(),
                             &stream_size, stream.data())) {
    std::abort();
  }
  stream.resize(stream_size);

  const std::optional<std::string> decoded = marzelis::brotli_decompress(stream);
  if (!decoded ||
      !std::equal(decoded->begin(), decoded->end(), data.begin(), data.end(),
                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
    std::abort();
  }
  // A stream cut anywhere ends before its last block.
  const std::size_t cut = data.empty() ? 0 : data[0] % stream.size();
  if (marzelis::brotli_decompress(std::span(stream).first(cut))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] & 1) {
    check_round_trip(data[0] >> 1, rest);
  } else {
    check_stream(rest);
  }
  return 0;
}
