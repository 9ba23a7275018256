#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "imaging/encode.h"
#include "pixel_convert.h"

namespace imaging {

namespace {

// An EXIF block larger than this does not fit one APP1 segment together with its "Exif\0\0" prefix.
constexpr std::size_t kMaxExifPayload = 65533 - 6;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// The libjpeg part, kept free of C++ objects with destructors so that longjmp skips nothing.
// Returns false with errors.message filled on failure.
bool compress(const Frame& rgb, const Image& image, int quality, ErrorManager& errors, unsigned char** output,
              unsigned long* outputSize) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onError;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, output, outputSize);
  cinfo.image_width = static_cast<JDIMENSION>(rgb.width);
  cinfo.image_height = static_cast<JDIMENSION>(rgb.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  for (int component = 0; component < cinfo.num_components; ++component) {
    cinfo.comp_info[component].h_samp_factor = 1;
    cinfo.comp_info[component].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  if (!image.exif.empty() && image.exif.size() <= kMaxExifPayload) {
    unsigned char* segment = static_cast<unsigned char*>(std::malloc(image.exif.size() + 6));
    if (segment != nullptr) {
      std::memcpy(segment, "Exif\0\0", 6);
      std::memcpy(segment + 6, image.exif.data(), image.exif.size());
      jpeg_write_marker(&cinfo, JPEG_APP0 + 1, segment, static_cast<unsigned>(image.exif.size() + 6));
      std::free(segment);
    }
  }
  if (!image.icc.empty())
    jpeg_write_icc_profile(&cinfo, image.icc.data(), static_cast<unsigned>(image.icc.size()));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::vector<std::uint8_t> encodeJpeg(const Image& image, int quality) {
  if (image.frames.empty()) throw EncodeError("JPEG: the image has no pixels");
  Frame storage;
  const Frame& rgb = asEightBit(image.frames.front(), PixelFormat::Rgb8, storage);
  ErrorManager errors{};
  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
  const bool done = compress(rgb, image, quality, errors, &output, &outputSize);
  std::vector<std::uint8_t> bytes;
  if (done) bytes.assign(output, output + outputSize);
  std::free(output);
  if (!done) throw EncodeError(std::string("JPEG: ") + errors.message);
  return bytes;
}

}  // namespace imaging
