// The resampler alone on a photo-sized frame, reported in source megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "resample_rows.h"

namespace {

// A 6000x4000 RGB frame with detail everywhere, so no pass can take a shortcut.
const imaging::Frame& photoFrame() {
  static const imaging::Frame frame = [] {
    imaging::Frame made = imaging::Frame::allocate(6000, 4000, imaging::PixelFormat::Rgb8);
    std::uint32_t state = 12345;
    for (std::uint8_t& sample : made.pixels) {
      state = state * 1664525u + 1013904223u;
      sample = static_cast<std::uint8_t>(state >> 24);
    }
    return made;
  }();
  return frame;
}

void resizePhoto(benchmark::State& state) {
  const imaging::Frame& frame = photoFrame();
  const imaging::Size target{static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) * 2 / 3};
  const int threads = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(imaging::resizeFrame(frame, target, threads));
  const double megapixels = static_cast<double>(frame.width) * frame.height / 1e6;
  state.counters["source_MP/s"] =
      benchmark::Counter(megapixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(resizePhoto)
    ->ArgNames({"width", "threads"})
    ->Args({1920, 1})
    ->Args({1920, 2})
    ->Args({640, 1})
    ->Args({640, 2})
    ->Args({9000, 1})
    ->Args({9000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
