// The cost of answering one app-scheme request (path -> lookup -> decode ->
// policy rewrite -> content type -> body handed over as GLib bytes) for the
// entry document and the page bundle, against a bare one-shot Brotli decode of
// the same stored stream; and the hand-over alone.
//
// Usage: request <weight.json> [benchmark flags...]
// Before the benchmarks run, the page weight (the bundle's bytes, raw and as
// stored) is written to <weight.json>.

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/app_origin.h"
#include "core/app_scheme_answer.h"
#include "core/asset_lookup.h"
#include "core/asset_table.h"
#include "core/glib_ptr.h"

namespace {

using namespace marzelis;

const AssetEntry& entry(std::string_view key) {
  const AssetEntry* found = page_assets().find(key);
  if (found == nullptr) {
    std::fprintf(stderr, "request: %.*s is not in the page table\n", static_cast<int>(key.size()),
                 key.data());
    std::exit(1);
  }
  return *found;
}

// The key of the page bundle: the src of the entry document's script element.
std::string bundle_key() {
  const auto html = brotli_decompress(entry("/index.html").brotli).value_or("");
  const auto script = html.find("<script");
  const auto src = html.find("src=\"", script);
  if (script == std::string::npos || src == std::string::npos) {
    std::fprintf(stderr, "request: the entry document loads no script\n");
    std::exit(1);
  }
  const auto begin = src + 5;
  return html.substr(begin, html.find('"', begin) - begin);
}

void ignore_line(std::string_view) {}

// The handler's work up to WebKit: the answer, and its body handed over as
// GLib bytes.
void Answer(benchmark::State& state, const std::string& path) {
  const std::string uri = std::string(kAppOrigin) + path;
  const LineSink sink = ignore_line;
  for (auto _ : state) {
    auto answer = answer_app_request(page_assets(), kAppPolicy, uri, sink);
    const GBytesPtr bytes = body_bytes(std::move(std::get<SchemeResponse>(answer).body));
    benchmark::DoNotOptimize(bytes.get());
  }
}

// The hand-over alone, for a body of the entry's decompressed size.
void HandOver(benchmark::State& state, const std::string& key) {
  const std::string decoded = brotli_decompress(entry(key).brotli).value_or("");
  for (auto _ : state) {
    state.PauseTiming();
    std::string body = decoded;
    state.ResumeTiming();
    const GBytesPtr bytes = body_bytes(std::move(body));
    benchmark::DoNotOptimize(bytes.get());
  }
}

// What the engine alone would pay: one call, into a buffer of the known size.
void BareDecode(benchmark::State& state, const std::string& key) {
  const AssetEntry& stored = entry(key);
  const std::size_t size = brotli_decompress(stored.brotli).value_or("").size();
  for (auto _ : state) {
    auto out = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    std::size_t out_size = size;
    BrotliDecoderDecompress(stored.brotli.size(), stored.brotli.data(), &out_size, out.get());
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
  }
}

// What would reach the bare decode: the same 4096-byte input steps, but the
// decoder writes straight into a buffer of the decompressed size (which the
// packer could store beside the stream), with no bounce buffer and no regrowth.
void DirectDecode(benchmark::State& state, const std::string& key) {
  const AssetEntry& stored = entry(key);
  const std::size_t size = brotli_decompress(stored.brotli).value_or("").size();
  for (auto _ : state) {
    std::string out(size, '\0');
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data());
    std::size_t available_out = out.size();
    std::size_t fed = 0;
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && fed < stored.brotli.size()) {
      std::size_t available_in = std::min<std::size_t>(4096, stored.brotli.size() - fed);
      const std::uint8_t* next_in = stored.brotli.data() + fed;
      fed += available_in;
      result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out,
                                             &next_out, nullptr);
    }
    BrotliDecoderDestroyInstance(decoder);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

double p90(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return sorted[(sorted.size() * 9 + 9) / 10 - 1];
}

void write_weight(const char* path, const std::string& bundle) {
  const AssetEntry& stored = entry(bundle);
  const auto raw = brotli_decompress(stored.brotli).value_or("").size();
  std::ofstream out(path);
  out << "{\"bundle\":\"" << bundle << "\",\"raw_bytes\":" << raw
      << ",\"brotli_bytes\":" << stored.brotli.size() << "}\n";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: request <weight.json> [benchmark flags...]\n");
    return 2;
  }
  const std::string bundle = bundle_key();
  write_weight(argv[1], bundle);
  const std::vector<std::pair<std::string, std::string>> cases = {{"entry", "/index.html"},
                                                                  {"bundle", bundle}};
  for (const auto& [name, key] : cases) {
    const std::string path =
        name == "entry" ? "" : key;  // the entry document is asked for at the bare origin
    benchmark::RegisterBenchmark(("handler/" + name).c_str(), Answer, path)
        ->ComputeStatistics("p90", p90);
    benchmark::RegisterBenchmark(("bare_decode/" + name).c_str(), BareDecode, key)
        ->ComputeStatistics("p90", p90);
    benchmark::RegisterBenchmark(("direct_decode/" + name).c_str(), DirectDecode, key)
        ->ComputeStatistics("p90", p90);
    benchmark::RegisterBenchmark(("hand_over/" + name).c_str(), HandOver, key)
        ->ComputeStatistics("p90", p90);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
