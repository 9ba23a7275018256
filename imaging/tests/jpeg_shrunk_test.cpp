// A file of several scans shrunk on load keeps only the coefficients the shrunk inverse DCT reads.
// These tests hold it to libjpeg's own decoder, which keeps every coefficient.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "codecs/jpeg.h"
#include "testing/testdata.h"

namespace imaging {
namespace {

// libjpeg requires that error_exit never return to it. Throwing meets that and carries libjpeg's
// own message into the test failure.
[[noreturn]] void throwLibjpegError(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX] = {};
  info->err->format_message(info, text);
  throw std::runtime_error(text);
}

// Which scan script encodeWithLibjpeg writes. With a single component, sequentialPerComponent
// comes down to one scan.
enum class Scans {
  progressive,             // libjpeg's standard progression: spectral selection and refinement
  progressiveArithmetic,   // the same, arithmetic coded
  unrefined,               // progressive, its last bits never sent: the decoder smooths the blocks
  sequentialPerComponent,  // one baseline scan per component
};

// Because the other components stay at 1x1, lumaH and lumaV alone set the chroma subsampling and
// the MCU size: 2 and 2 give 4:2:0 with 16x16 pixel MCUs, 1 and 1 give 8x8.
struct Layout {
  const char* name;
  int components;  // 1 or 3
  int lumaH;       // sampling factors of the first component; the others have 1x1
  int lumaV;
};

// A picture with detail at every frequency, so every coefficient band carries data, and a size
// that is not a whole number of MCUs.
std::vector<std::uint8_t> detailedSamples(int width, int height, int components) {
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * components);
  // A fixed start value makes the picture identical on every run. The generator relies on unsigned
  // wrap-around, and only its top four bits are used, adding 0 to 15 to a sample.
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) {
        noise = noise * 1664525u + 1013904223u;
        // The ramp has a different slope in each component, and edge adds a 7x5 checkerboard of 0
        // or 90. At x = 7, y = 0, c = 0 the sum is 21 + 90 plus noise, so 111 to 126.
        const int smooth = (x * (3 + c) + y * (5 - c)) % 256;
        const int edge = ((x / 7 + y / 5) % 2) * 90;
        samples[(static_cast<std::size_t>(y) * width + x) * components + c] =
            static_cast<std::uint8_t>((smooth + edge + static_cast<int>(noise >> 28)) % 256);
      }
  return samples;
}

// Compresses the detailedSamples picture in memory with the given sampling and scan script, and
// returns the finished file as a vector.
std::vector<std::uint8_t> encodeWithLibjpeg(const Layout& layout, Scans scans, int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  errors.error_exit = throwLibjpegError;
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = layout.components;
  info.in_color_space = layout.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // This derives its defaults from the input colour space, so that must be set first. It also
  // resets sampling factors, quality and coding mode, so every override has to follow it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 92, TRUE);
  info.comp_info[0].h_samp_factor = layout.lumaH;
  info.comp_info[0].v_samp_factor = layout.lumaV;
  for (int c = 1; c < layout.components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;

  // libjpeg keeps only a pointer to the script, so the vector must outlive the compression and
  // must not grow once scan_info points into it.
  std::vector<jpeg_scan_info> script;
  // ss and se bound the band of coefficients in zigzag order; ah and al are the previous and
  // current number of low bits left out.
  const auto scan = [&](std::initializer_list<int> components, int ss, int se, int ah, int al) {
    jpeg_scan_info entry{};
    entry.comps_in_scan = static_cast<int>(components.size());
    int i = 0;
    for (int component : components) entry.component_index[i++] = component;
    entry.Ss = ss;
    entry.Se = se;
    entry.Ah = ah;
    entry.Al = al;
    script.push_back(entry);
  };
  switch (scans) {
    case Scans::progressiveArithmetic:
      info.arith_code = TRUE;
      [[fallthrough]];
    case Scans::progressive:
      jpeg_simple_progression(&info);
      break;
    case Scans::unrefined:
      if (layout.components == 1) {
        // DC is sent without its lowest bit and AC without its lowest two, and no later scan
        // supplies them. An AC value of 13 travels as 3 and is read back as 12.
        scan({0}, 0, 0, 0, 1);
        scan({0}, 1, 63, 0, 2);
      } else {
        scan({0, 1, 2}, 0, 0, 0, 1);
        // A progressive scan may interleave components only for DC, so each component's AC band
        // needs a scan of its own.
        for (int c = 0; c < 3; ++c) scan({c}, 1, 63, 0, 2);
      }
      info.scan_info = script.data();
      info.num_scans = static_cast<int>(script.size());
      break;
    case Scans::sequentialPerComponent:
      // The full band 0 to 63 with no bits held back is an ordinary sequential scan. Splitting it
      // by component still forces a decoder to collect coefficients across scans before it can
      // output colour.
      for (int c = 0; c < layout.components; ++c) scan({c}, 0, 63, 0, 0);
      info.scan_info = script.data();
      info.num_scans = static_cast<int>(script.size());
      break;
  }

  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> samples = detailedSamples(width, height, layout.components);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = samples.data() + static_cast<std::size_t>(info.next_scanline) * width * layout.components;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The size is final only after jpeg_finish_compress. The buffer was allocated by jpeg_mem_dest
  // and is not released by jpeg_destroy_compress, so it is copied and then freed here.
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// Plain libjpeg, with every coefficient kept.
std::vector<std::uint8_t> decodeWithLibjpeg(const std::vector<std::uint8_t>& bytes, int scaleDenominator) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  errors.error_exit = throwLibjpegError;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // jpeg_read_header fills in default output settings, so colour space and scale are set between
  // it and jpeg_start_decompress.
  info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(scaleDenominator);
  jpeg_start_decompress(&info);
  // The output dimensions are settled by jpeg_start_decompress, and scaled ones round up: 203x149
  // at 1/8 becomes 26x19.
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * info.output_components;
  std::vector<std::uint8_t> pixels(stride * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + info.output_scanline * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels;
}

// Runs the reader under test at the same scale as decodeWithLibjpeg and returns tightly packed
// rows, so the two vectors can be compared directly. The size is asked for after start, which
// fixes the scale, and a short row count is reported as a failure.
std::vector<std::uint8_t> decodeShrunk(const std::vector<std::uint8_t>& bytes, int scaleDenominator) {
  codecs::JpegReader reader(bytes);
  reader.start(scaleDenominator);
  const Size size = reader.outputSize();
  const int channels = reader.outputFormat() == PixelFormat::Gray8 ? 1 : 3;
  const std::size_t stride = static_cast<std::size_t>(size.width) * channels;
  std::vector<std::uint8_t> pixels(stride * size.height);
  EXPECT_EQ(reader.readRows(pixels.data(), size.height), size.height);
  reader.finish();
  return pixels;
}

// Crosses each sampling layout with each scan script, picture size and scale. Every file is
// encoded once and decoded at all four scales; comparing whole vectors also catches a wrong output
// size.
TEST(JpegShrunkOnLoad, EveryScanLayoutDecodesAsLibjpegItself) {
  const Layout layouts[] = {
      {"4:4:4", 3, 1, 1}, {"4:2:0", 3, 2, 2}, {"4:2:2", 3, 2, 1}, {"4:4:0", 3, 1, 2}, {"grey", 1, 1, 1},
  };
  const struct {
    const char* name;
    Scans scans;
  } scanSets[] = {
      {"progressive", Scans::progressive},
      {"progressive, arithmetic", Scans::progressiveArithmetic},
      {"progressive, unrefined", Scans::unrefined},
      {"one scan per component", Scans::sequentialPerComponent},
  };
  // Block smoothing reads around each block row; pictures one to three MCUs tall take its edges.
  const Size sizes[] = {{203, 149}, {37, 8}, {41, 12}, {30, 20}, {45, 40}};
  for (const Layout& layout : layouts)
    for (const auto& scanSet : scanSets)
      for (const Size size : sizes) {
        const std::vector<std::uint8_t> bytes = encodeWithLibjpeg(layout, scanSet.scans, size.width, size.height);
        for (int scale : {8, 4, 2, 1}) {
          SCOPED_TRACE(std::string(layout.name) + ", " + scanSet.name + ", " + std::to_string(size.width) + "x" +
                       std::to_string(size.height) + ", 1/" + std::to_string(scale));
          EXPECT_EQ(decodeShrunk(bytes, scale), decodeWithLibjpeg(bytes, scale));
        }
      }
}

// Repeats the comparison on stored files, at the two scales where the next test demands a clear
// drop in held coefficients.
TEST(JpegShrunkOnLoad, RealFilesDecodeAsLibjpegItself) {
  REQUIRE_TESTDATA();
  for (const char* file : {"jpeg/app13-multiple.jpg", "jpeg/testimgari.jpg", "jpeg/flower.jpg", "jpeg/hopper.jpg"}) {
    const std::vector<std::uint8_t> bytes = testing_support::readBytes(testing_support::testdataRoot() / file);
    for (int scale : {8, 4}) {
      SCOPED_TRACE(std::string(file) + ", 1/" + std::to_string(scale));
      EXPECT_EQ(decodeShrunk(bytes, scale), decodeWithLibjpeg(bytes, scale));
    }
  }
}

// Matching pixels alone would not show that coefficients are dropped, so this checks the amount
// held. The reader is asked about each scale without being started.
TEST(JpegShrunkOnLoad, AThumbnailHoldsAFractionOfTheCoefficients) {
  const std::vector<std::uint8_t> bytes = encodeWithLibjpeg({"4:4:4", 3, 1, 1}, Scans::progressive, 640, 480);
  codecs::JpegReader reader(bytes);
  const std::uint64_t every = reader.heldCoefficientBytes(1);
  // 640x480 is 80x60 blocks, and 4:4:4 gives all three components that many. Each block takes 64
  // coefficients of two bytes, 1,843,200 bytes in total.
  EXPECT_EQ(every, 80u * 60u * 3u * 128u);
  EXPECT_EQ(reader.heldCoefficientBytes(2), every);  // the 4x4 inverse DCT reads 49 of 64
  EXPECT_LT(reader.heldCoefficientBytes(4), every / 2);
  // The bound is 153,600 bytes over 14,400 blocks, which leaves room for at most five two-byte
  // coefficients per block on average.
  EXPECT_LT(reader.heldCoefficientBytes(8), every / 12);
}

}  // namespace
}  // namespace imaging
