#include "imaging/convert.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <utility>

#include "pipeline/build.h"
#include "pipeline/shrink.h"
#include "pipeline/source.h"

// Under AddressSanitizer the allocator is the sanitizer's: glibc's tuning calls would wake glibc's own
// allocator beside it, which then fails its checks when a thread ends.
#if defined(__SANITIZE_ADDRESS__)
#define IMAGING_SANITIZED_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMAGING_SANITIZED_ALLOCATOR
#endif
#endif


namespace imaging {

namespace {

std::vector<std::uint8_t> startOf(ByteSource& file) {
  std::vector<std::uint8_t> start(kStartBytes);
  start.resize(file.read(start.data(), start.size()));
  return start;
}

// The one output of convert() from what build() made.
std::optional<Converted> lone(std::optional<ConvertedEach> each) {
  if (!each) return std::nullopt;
  Output& output = each->outputs.front();
  return Converted{each->source, output.target, std::move(output.encoded)};
}

std::optional<Converted> convertFrom(SourceInput& input, const std::function<Size(Size)>& chooseTarget,
                                     const EncodeOptions& options, SameSize sameSize) {
  const std::unique_ptr<Source> source = openSource(input);
  if (!source) return std::nullopt;
  const BuildPlan plan{[&](Size size) { return std::vector{chooseTarget(size)}; }, 0, sameSize};
  return lone(build(*source, input, plan, options));
}

}  // namespace

bool keepsEveryFrame(OutputFormat format) { return outputFormatRow(format).keepsEveryFrame; }

std::optional<Converted> convert(Bytes bytes, const std::function<Size(Size)>& chooseTarget,
                                 const EncodeOptions& options, SameSize sameSize,
                                 const std::function<void()>& inputRead, const Bounds& bounds) {
  SourceInput input(bytes, options.format, bounds, inputRead);
  return convertFrom(input, chooseTarget, options, sameSize);
}

std::optional<Converted> convert(ByteSource& file, const std::function<Size(Size)>& chooseTarget,
                                 const EncodeOptions& options, SameSize sameSize, const Bounds& bounds) {
  SourceInput input(file, startOf(file), options.format, bounds);
  return convertFrom(input, chooseTarget, options, sameSize);
}

std::optional<ConvertedEach> convertEach(ByteSource& file, const OutputPlan& plan, const EncodeOptions& options,
                                         SameSize sameSize, const Bounds& bounds) {
  // Several decodes read the bytes again, so they are held whole, and freed after the last.
  std::vector<std::uint8_t> bytes = file.wholeFile();
  SourceInput input(bytes, options.format, bounds, [&bytes] { std::vector<std::uint8_t>().swap(bytes); });
  const std::unique_ptr<Source> source = openSource(input);
  if (!source) return std::nullopt;
  return build(*source, input, {plan.chooseTargets, plan.maxBytes, sameSize, plan.decoded}, options);
}

std::optional<Size> measure(ByteSource& file, OutputFormat format, const Bounds& bounds) {
  SourceInput input(file, startOf(file), format, bounds);
  const std::unique_ptr<Source> source = openSource(input);
  if (!source) return std::nullopt;
  // Headers that tell no size (a GIF without an image, a BMP header cut short) leave it to the
  // decode, as in a run.
  if (const std::optional<Extent> declared = source->declared()) return declared->size;
  return source->size();
}

void reuseFreedMemory() {
#if defined(__GLIBC__) && !defined(IMAGING_SANITIZED_ALLOCATOR)
  // One heap for all threads: per-thread heaps each keep their own freed buffers, and a batch climbs
  // well above the peak of its largest file. Buffers up to glibc's largest threshold come from the
  // heap and stay there for the next file; larger ones, rare outside huge pictures, are mapped on
  // their own and handed back when freed.
  constexpr int kMappedFromBytes = 32 << 20;
  constexpr int kKeptTopBytes = 256 << 20;
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, kMappedFromBytes);
  mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
#endif
}

void releaseFreedMemory() {
#if defined(__GLIBC__) && !defined(IMAGING_SANITIZED_ALLOCATOR)
  malloc_trim(0);
#endif
}

}  // namespace imaging
