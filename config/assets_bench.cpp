// How long serving one embedded file takes (the provider decompresses on
// every request) and how long building the whole context takes.

#include <benchmark/benchmark.h>

#include "config/app_context.h"

namespace quillmar::config {
namespace {

// The largest script: the bundle the page loads first.
std::string_view largest_script(const AssetProvider& provider) {
  std::string_view best;
  std::size_t best_size = 0;
  for (const EmbeddedFile& file : provider.files()) {
    if (file.path.ends_with(".js") && file.size > best_size) {
      best = file.path;
      best_size = file.size;
    }
  }
  return best;
}

void BM_GetPage(benchmark::State& state) {
  const AssetProvider provider(embedded_asset_record());
  for (auto _ : state) {
    benchmark::DoNotOptimize(provider.get("/index.html"));
  }
}
BENCHMARK(BM_GetPage);

void BM_GetScriptBundle(benchmark::State& state) {
  const AssetProvider provider(embedded_asset_record());
  const std::string_view path = largest_script(provider);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto asset = provider.get(path);
    bytes += asset ? asset->bytes.size() : 0;
    benchmark::DoNotOptimize(asset);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_GetScriptBundle);

void BM_GetEveryFile(benchmark::State& state) {
  const AssetProvider provider(embedded_asset_record());
  for (auto _ : state) {
    provider.for_each(
        [](std::string_view, const Asset& asset) { benchmark::DoNotOptimize(asset); });
  }
}
BENCHMARK(BM_GetEveryFile);

void BM_BuildContext(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(build_context(embedded_asset_record()));
  }
}
BENCHMARK(BM_BuildContext);

}  // namespace
}  // namespace quillmar::config

BENCHMARK_MAIN();
