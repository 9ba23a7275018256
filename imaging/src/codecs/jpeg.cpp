#include "codecs/jpeg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "codecs/bytes.h"
#include "codecs/decoders.h"
#include "exif.h"
#include "pixel_convert.h"

namespace imaging::codecs {

namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr unsigned char kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
// Real progressive files use about ten scans; thousands of tiny scans only burn time.
constexpr int kMaxScans = 1000;

std::string messageOf(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX] = {};
  info->err->format_message(info, text);
  return std::string("invalid JPEG: ") + text;
}

// libjpeg is built with unwind tables, so its failures leave through it as exceptions.
[[noreturn]] void throwError(j_common_ptr info) { throw DecodeError(messageOf(info)); }

void onMessage(j_common_ptr info, int level) {
  // A file that ends early would come out with grey rows; that is lost data, not a picture. Other
  // warnings (stray bytes between markers, odd restart markers) are common in real photos.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
    throw DecodeError("invalid JPEG: the data ends before the image is complete");
}

void onProgress(j_common_ptr info) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) throw DecodeError("invalid JPEG: too many scans");
}

}  // namespace

// Feeds libjpeg from a ByteSource in small pieces, the bytes already read first.
struct StreamedInput {
  static constexpr std::size_t kPieceBytes = 64 << 10;

  jpeg_source_mgr manager{};
  ByteSource* source = nullptr;
  std::vector<std::uint8_t> piece;
  static constexpr JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};

  StreamedInput(ByteSource& from, Bytes start) : source(&from), piece(std::max(kPieceBytes, start.size())) {
    std::copy(start.begin(), start.end(), piece.begin());
    manager.next_input_byte = piece.data();
    manager.bytes_in_buffer = start.size();
    manager.init_source = [](j_decompress_ptr) {};
    manager.fill_input_buffer = fill;
    manager.skip_input_data = skip;
    manager.resync_to_restart = jpeg_resync_to_restart;
    manager.term_source = [](j_decompress_ptr) {};
  }

  static StreamedInput& of(j_decompress_ptr info) { return *reinterpret_cast<StreamedInput*>(info->src); }

  static boolean fill(j_decompress_ptr info) {
    StreamedInput& input = of(info);
    const std::size_t read = input.source->read(input.piece.data(), kPieceBytes);
    if (read == 0) {
      // As libjpeg's own sources do: an end marker, and the warning that the data ended early.
      WARNMS(info, JWRN_JPEG_EOF);
      input.manager.next_input_byte = kEndOfImage;
      input.manager.bytes_in_buffer = sizeof kEndOfImage;
      return TRUE;
    }
    input.manager.next_input_byte = input.piece.data();
    input.manager.bytes_in_buffer = read;
    return TRUE;
  }

  static void skip(j_decompress_ptr info, long count) {
    jpeg_source_mgr& manager = of(info).manager;
    while (count > static_cast<long>(manager.bytes_in_buffer)) {
      count -= static_cast<long>(manager.bytes_in_buffer);
      fill(info);
    }
    if (count <= 0) return;
    manager.next_input_byte += count;
    manager.bytes_in_buffer -= static_cast<std::size_t>(count);
  }
};

struct JpegReader::State {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::optional<StreamedInput> streamed;
  bool cmyk = false;
  bool invertedCmyk = false;
  std::vector<std::uint8_t> cmykRows;

  State() {
    info.err = jpeg_std_error(&errors);
    errors.error_exit = throwError;
    errors.emit_message = onMessage;
    jpeg_create_decompress(&info);
    progress.progress_monitor = onProgress;
    info.progress = &progress;
  }
  ~State() { jpeg_destroy_decompress(&info); }
};

JpegReader::JpegReader(Bytes bytes) : state_(std::make_unique<State>()) {
  jpeg_mem_src(&state_->info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  readHeader();
}

JpegReader::JpegReader(ByteSource& source, Bytes start) : state_(std::make_unique<State>()) {
  state_->streamed.emplace(source, start);
  state_->info.src = &state_->streamed->manager;
  readHeader();
}

void JpegReader::readHeader() {
  jpeg_decompress_struct& info = state_->info;
  jpeg_save_markers(&info, kExifMarker, 0xFFFF);
  jpeg_save_markers(&info, kIccMarker, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  checkPixelLimit(info.image_width, info.image_height, "JPEG");

  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      info.out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      info.out_color_space = JCS_CMYK;
      state_->cmyk = true;
      // Adobe writes CMYK with every sample inverted.
      state_->invertedCmyk = info.saw_Adobe_marker;
      break;
    case JCS_RGB:
    case JCS_YCbCr:
      info.out_color_space = JCS_RGB;
      break;
    default:
      throw DecodeError("invalid JPEG: unsupported colour space with " + std::to_string(info.num_components) +
                        " components");
  }
}

JpegReader::~JpegReader() = default;

Size JpegReader::storedSize() const {
  return {static_cast<int>(state_->info.image_width), static_cast<int>(state_->info.image_height)};
}

std::vector<std::uint8_t> JpegReader::exif() const {
  for (jpeg_saved_marker_ptr marker = state_->info.marker_list; marker; marker = marker->next)
    if (marker->marker == kExifMarker && marker->data_length > sizeof kExifPrefix &&
        std::memcmp(marker->data, kExifPrefix, sizeof kExifPrefix) == 0)
      return {marker->data + sizeof kExifPrefix, marker->data + marker->data_length};
  return {};
}

int JpegReader::orientation() const { return exifOrientation(exif()); }

std::vector<std::uint8_t> JpegReader::icc() const {
  JOCTET* data = nullptr;
  unsigned length = 0;
  if (!jpeg_read_icc_profile(&state_->info, &data, &length)) return {};
  std::vector<std::uint8_t> profile(data, data + length);
  std::free(data);
  return profile;
}

std::uint64_t JpegReader::heldCoefficientBytes() const {
  const jpeg_decompress_struct& info = state_->info;
  if (!info.progressive_mode && info.comps_in_scan == info.num_components) return 0;
  std::uint64_t blocks = 0;
  for (int index = 0; index < info.num_components; ++index)
    blocks += std::uint64_t{info.comp_info[index].width_in_blocks} * info.comp_info[index].height_in_blocks;
  return blocks * DCTSIZE2 * sizeof(JCOEF);
}

void JpegReader::start(int scaleDenominator) {
  jpeg_decompress_struct& info = state_->info;
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(scaleDenominator);
  jpeg_start_decompress(&info);
  if (state_->cmyk) state_->cmykRows.resize(static_cast<std::size_t>(info.output_width) * 4 * info.rec_outbuf_height);
}

Size JpegReader::outputSize() const {
  return {static_cast<int>(state_->info.output_width), static_cast<int>(state_->info.output_height)};
}

PixelFormat JpegReader::outputFormat() const {
  return state_->info.out_color_space == JCS_GRAYSCALE ? PixelFormat::Gray8 : PixelFormat::Rgb8;
}

int JpegReader::readRows(std::uint8_t* destination, int count) {
  jpeg_decompress_struct& info = state_->info;
  const std::size_t width = info.output_width;
  const std::size_t stride = width * (state_->cmyk ? 3 : static_cast<std::size_t>(info.output_components));
  int done = 0;
  JSAMPROW rows[16];
  while (done < count && info.output_scanline < info.output_height) {
    const int batch = std::min({count - done, info.rec_outbuf_height, 16});
    for (int i = 0; i < batch; ++i)
      rows[i] = state_->cmyk ? state_->cmykRows.data() + i * width * 4 : destination + (done + i) * stride;
    const int read = static_cast<int>(jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(batch)));
    if (state_->cmyk) {
      const bool inverted = state_->invertedCmyk;
      for (int i = 0; i < read; ++i) {
        const std::uint8_t* in = rows[i];
        std::uint8_t* out = destination + (done + i) * stride;
        for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
          const unsigned white = inverted ? in[3] : 255u - in[3];
          for (int c = 0; c < 3; ++c) out[c] = divideBy255((inverted ? in[c] : 255u - in[c]) * white);
        }
      }
    }
    done += read;
    if (read == 0) break;
  }
  return done;
}

void JpegReader::finish() { jpeg_abort_decompress(&state_->info); }

bool sniffJpeg(Bytes bytes) { return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF; }

// Everything up to the first scan is header; a head that ends before it fails as truncated.
std::optional<Size> probeJpeg(Bytes head) {
  const JpegReader reader(head);
  return orientedSize(reader.storedSize(), reader.orientation());
}

std::optional<Image> decodeJpeg(Bytes bytes) {
  JpegReader reader(bytes);
  return decodeWhole(reader);
}

Image decodeWhole(JpegReader& reader) {
  reader.start(1);
  const Size size = reader.outputSize();
  Image image;
  image.frames.push_back(Frame::allocate(size.width, size.height, reader.outputFormat()));
  Frame& frame = image.frames.front();
  if (reader.readRows(frame.pixels.data(), size.height) != size.height)
    throw DecodeError("invalid JPEG: the data ends before the image is complete");
  image.exif = reader.exif();
  image.icc = reader.icc();
  applyExifOrientation(image);
  return image;
}

}  // namespace imaging::codecs
