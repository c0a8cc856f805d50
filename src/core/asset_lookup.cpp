/*
 * Resolves a request path to the decompressed bytes of a table entry. lookup_asset derives a key
 * from the path and tries it, then works through three fallback keys. Each try goes through
 * decoded_entry, which finds the entry and decompresses it, and an empty result moves the search
 * on.
 */
#include "core/asset_lookup.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

#include "core/request_path.h"

namespace marzelis {

namespace {

constexpr std::size_t kStep = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

std::optional<std::string> decoded_entry(const AssetTable& table, const std::string& key) {
  const AssetEntry* entry = table.find(key);
  if (entry == nullptr) return std::nullopt;
  return brotli_decompress(entry->brotli);
}

}  // namespace

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  // The buffer starts at the stored size and doubles when less than one step
  // is left; the decoder writes each step of output straight into its tail.
  std::string out(stream.size(), '\0');
  std::size_t produced = 0;
  std::size_t fed = 0;
  std::size_t available_in = 0;
  const std::uint8_t* next_in = stream.data();
  for (;;) {
    // Input is refilled only when the decoder has used up the last piece; what it leaves unread
    // when it needs more output carries over to the next round.
    if (available_in == 0 && fed < stream.size()) {
      next_in = stream.data() + fed;
      available_in = std::min(kStep, stream.size() - fed);
      fed += available_in;
    }
    // A 1000-byte stream starts with 1000 bytes of room, so the first round grows it to 4096; once
    // those are full it grows to 8192, then 16384. The second operand of max covers small and
    // empty streams, where doubling gives too little. Resizing can move the buffer, so next_out is
    // worked out afresh each round.
    if (out.size() - produced < kStep) out.resize(std::max(2 * out.size(), produced + kStep));
    std::size_t available_out = kStep;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data()) + produced;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    produced += kStep - available_out;

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Cuts off the unused tail, which is still zero-filled.
        out.resize(produced);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (fed == stream.size()) return std::nullopt;  // the stream ends early
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

std::string fallback_line(std::string_view path) {
  const std::string shown = escape_controls(path);
  return "Asset `" + shown + "` not found; fallback to " + shown + ".html\n";
}

std::optional<AssetHit> lookup_asset(const AssetTable& table, std::string_view path,
                                     const LineSink& sink) {
  std::string key = path_key(path);
  if (auto body = decoded_entry(table, key)) return AssetHit{std::move(key), std::move(*body)};
  sink(fallback_line(path));

  // For the key "/docs" these are "/docs.html", "/docs/index.html" and "/index.html", in that
  // order.
  for (std::string candidate : {key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto body = decoded_entry(table, candidate)) {
      return AssetHit{std::move(candidate), std::move(*body)};
    }
  }
  return std::nullopt;
}

}  // namespace marzelis
