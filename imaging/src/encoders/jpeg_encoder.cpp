#include "encoders/jpeg_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "imaging/encode.h"
#include "pixel_convert.h"

namespace imaging {

namespace {

// An EXIF block larger than this does not fit one APP1 segment together with its "Exif\0\0" prefix.
constexpr std::size_t kMaxExifPayload = 65533 - 6;
// Rows handed to libjpeg per call; what a gray frame is widened to RGB in.
constexpr int kRowsPerCall = 16;

// libjpeg is built with unwind tables, so its failures leave through it as exceptions.
[[noreturn]] void throwError(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX] = {};
  info->err->format_message(info, text);
  throw EncodeError(std::string("JPEG: ") + text);
}

// The file grows in a vector of ours: libjpeg's own memory destination swaps its buffer as it
// grows and tells the caller only at the end, so after a failure there is nothing safe to free.
struct VectorDestination {
  jpeg_destination_mgr base{};
  std::vector<std::uint8_t> bytes;
};

constexpr std::size_t kFirstOutputBytes = 64 * 1024;

void startOutput(j_compress_ptr info) {
  auto* destination = reinterpret_cast<VectorDestination*>(info->dest);
  destination->bytes.resize(kFirstOutputBytes);
  destination->base.next_output_byte = destination->bytes.data();
  destination->base.free_in_buffer = destination->bytes.size();
}

// Called when the buffer is full, whatever free_in_buffer says.
boolean growOutput(j_compress_ptr info) {
  auto* destination = reinterpret_cast<VectorDestination*>(info->dest);
  const std::size_t used = destination->bytes.size();
  destination->bytes.resize(used * 2);
  destination->base.next_output_byte = destination->bytes.data() + used;
  destination->base.free_in_buffer = destination->bytes.size() - used;
  return TRUE;
}

void endOutput(j_compress_ptr info) {
  auto* destination = reinterpret_cast<VectorDestination*>(info->dest);
  destination->bytes.resize(destination->bytes.size() - destination->base.free_in_buffer);
}

}  // namespace

struct JpegWriter::State {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  VectorDestination destination;
  std::vector<std::uint8_t> widened;  // gray rows as RGB

  ~State() { jpeg_destroy_compress(&info); }
};

JpegWriter::JpegWriter(Size size, int quality, const std::vector<std::uint8_t>& exif,
                       const std::vector<std::uint8_t>& icc)
    : state_(std::make_unique<State>()) {
  jpeg_compress_struct& info = state_->info;
  info.err = jpeg_std_error(&state_->errors);
  state_->errors.error_exit = throwError;
  jpeg_create_compress(&info);
  state_->destination.base.init_destination = startOutput;
  state_->destination.base.empty_output_buffer = growOutput;
  state_->destination.base.term_destination = endOutput;
  info.dest = &state_->destination.base;
  info.image_width = static_cast<JDIMENSION>(size.width);
  info.image_height = static_cast<JDIMENSION>(size.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  for (int component = 0; component < info.num_components; ++component) {
    info.comp_info[component].h_samp_factor = 1;
    info.comp_info[component].v_samp_factor = 1;
  }
  jpeg_start_compress(&info, TRUE);
  if (!exif.empty() && exif.size() <= kMaxExifPayload) {
    std::vector<unsigned char> segment(exif.size() + 6);
    std::memcpy(segment.data(), "Exif\0\0", 6);
    std::memcpy(segment.data() + 6, exif.data(), exif.size());
    jpeg_write_marker(&info, JPEG_APP0 + 1, segment.data(), static_cast<unsigned>(segment.size()));
  }
  if (!icc.empty()) jpeg_write_icc_profile(&info, icc.data(), static_cast<unsigned>(icc.size()));
}

JpegWriter::~JpegWriter() = default;

void JpegWriter::write(const Frame& frame, int first, int end) {
  jpeg_compress_struct& info = state_->info;
  const bool gray = frame.format == PixelFormat::Gray8;
  const std::size_t width = static_cast<std::size_t>(frame.width);
  if (gray) state_->widened.resize(width * 3 * kRowsPerCall);
  JSAMPROW rows[kRowsPerCall];
  for (int row = first; row < end;) {
    const int count = std::min(end - row, kRowsPerCall);
    for (int i = 0; i < count; ++i) {
      if (!gray) {
        rows[i] = const_cast<JSAMPROW>(frame.row(row + i));
        continue;
      }
      rows[i] = state_->widened.data() + i * width * 3;
      const std::uint8_t* in = frame.row(row + i);
      for (std::size_t x = 0; x < width; ++x) std::fill_n(rows[i] + x * 3, 3, in[x]);
    }
    jpeg_write_scanlines(&info, rows, static_cast<JDIMENSION>(count));
    row += count;
  }
}

std::vector<std::uint8_t> JpegWriter::finish() {
  jpeg_finish_compress(&state_->info);
  return std::move(state_->destination.bytes);
}

std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality, Rgb background) {
  if (image.frames.empty()) throw EncodeError("JPEG: the image has no pixels");
  Frame storage;
  const Frame& frame = image.frames.front();
  // Gray stays gray here: the writer widens it a few rows at a time.
  const PixelFormat format = frame.format == PixelFormat::Gray8 ? PixelFormat::Gray8 : PixelFormat::Rgb8;
  const Frame& pixels = asEightBit(frame, format, storage, background);
  JpegWriter writer({pixels.width, pixels.height}, quality, image.exif, image.icc);
  writer.write(pixels, 0, pixels.height);
  return writer.finish();
}

}  // namespace imaging
