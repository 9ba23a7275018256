/*
 * Answers how pixel formats are laid out and guards the sizes of decoded pictures. The limits
 * build on each other: checkDecodedBudget and Frame::allocate both go through checkPixelLimit
 * before they multiply any dimensions, so their products stay bounded. Empty or negative sizes
 * raise DecodeError in allocate, and sizes over a limit raise OverDecodeLimit.
 */
#include "imaging/image.h"

#include <string>

namespace imaging {

int channelCount(PixelFormat format) {
  switch (format) {
    case PixelFormat::Gray8:
    case PixelFormat::Gray16:
    case PixelFormat::Indexed8:
      return 1;
    case PixelFormat::GrayAlpha8:
      return 2;
    case PixelFormat::Rgb8:
      return 3;
    case PixelFormat::Rgba8:
    case PixelFormat::Rgba16:
    case PixelFormat::RgbaF32:
      return 4;
  }
  return 0;
}

int bytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::Gray16:
      return 2;
    case PixelFormat::Rgba16:
      return 8;
    case PixelFormat::RgbaF32:
      return 16;
    // The remaining formats use one byte per channel, so Rgb8 gives 3. A new format with wider
    // channels needs its own case above.
    default:
      return channelCount(format);
  }
}

bool hasAlpha(PixelFormat format) {
  return format == PixelFormat::GrayAlpha8 || format == PixelFormat::Rgba8 || format == PixelFormat::Rgba16 ||
         format == PixelFormat::RgbaF32;
}

void checkPixelLimit(std::uint64_t width, std::uint64_t height, const char* format) {
  // Zero is refused first, as the check below divides by the width.
  if (width == 0 || height == 0)
    throw DecodeError(std::string("invalid ") + format + ": image has no pixels");
  // Compare by division so that absurd header values cannot overflow the product.
  if (width > kMaxPixels || height > kMaxPixels / width)
    throw OverDecodeLimit(std::string("invalid ") + format + ": " + std::to_string(width) + "x" +
                          std::to_string(height) + " is more than " + std::to_string(kMaxPixels) + " pixels");
}

void checkDecodedBudget(std::uint64_t frameCount, int width, int height, PixelFormat pixelFormat, const char* format) {
  // Also keeps frameBytes from being zero in the division below, as neither side can be 0
  // afterwards.
  checkPixelLimit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), format);
  const std::uint64_t frameBytes =
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * bytesPerPixel(pixelFormat);
  if (frameCount > kMaxDecodedBytes / frameBytes)
    throw OverDecodeLimit(std::string("invalid ") + format + ": " + std::to_string(frameCount) + " frames of " +
                          std::to_string(width) + "x" + std::to_string(height) + " need more than " +
                          std::to_string(kMaxDecodedBytes >> 20) + " MiB");
}

Frame Frame::allocate(int width, int height, PixelFormat format) {
  // Tested before the casts, which would turn -1 into a huge unsigned number.
  if (width < 0 || height < 0) throw DecodeError("invalid image: negative size");
  checkPixelLimit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), "image");
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.format = format;
  // Width and format must be set by now, since stride() works from the frame itself. The pixels
  // start out zeroed.
  frame.pixels.assign(frame.stride() * static_cast<std::size_t>(height), 0);
  return frame;
}

}  // namespace imaging
