#include "codecs/jpeg.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

// jpeglib.h needs size_t and FILE declared first; jerror.h needs jpeglib.h's configuration to list
// the arithmetic decoder's warning.
#include <jpeglib.h>

#include <jerror.h>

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

// libjpeg carries on past missing or corrupt data, filling grey or garbage where the picture was:
// those warnings make the file fail. Others leave every pixel intact (stray bytes before a marker,
// an unknown JFIF version or Adobe transform, a bad ICC marker) and are common in real photos.
void onMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
      throw DecodeError("damaged JPEG: the data ends before the image is complete");
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION: {
      char text[JMSG_LENGTH_MAX] = {};
      info->err->format_message(info, text);
      throw DecodeError(std::string("damaged JPEG: ") + text);
    }
    default:
      return;
  }
}

void onProgress(j_common_ptr info) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) throw DecodeError("invalid JPEG: too many scans");
}

#if JPEG_LIB_VERSION >= 70
int scaledBlockSize(const jpeg_component_info& component) { return component.DCT_h_scaled_size; }
#else
int scaledBlockSize(const jpeg_component_info& component) { return component.DCT_scaled_size; }
#endif

// Where, in a block of 64 coefficients in natural order, libjpeg's shrunk inverse DCTs read: the
// 1x1 one the DC term alone, the 2x2 one rows and columns 0, 1, 3, 5 and 7. Larger ones read
// nearly all 64. Block smoothing of an incomplete file writes estimates elsewhere only where a
// coefficient is zero, so what it reads of these positions is unchanged.
constexpr std::array<std::uint8_t, 1> kReadByIdct1x1{0};
constexpr std::array<std::uint8_t, 25> kReadByIdct2x2{0,  1,  3,  5,  7,  8,  9,  11, 13, 15, 24, 25, 27,
                                                      29, 31, 40, 41, 43, 45, 47, 56, 57, 59, 61, 63};

std::span<const std::uint8_t> positionsReadAt(int scaledBlockSize) {
  if (scaledBlockSize == 1) return kReadByIdct1x1;
  if (scaledBlockSize == 2) return kReadByIdct2x2;
  return {};
}

std::uint64_t blocksOf(const jpeg_component_info& component) {
  // Padded to whole MCUs, as libjpeg's coefficient buffer is.
  const auto roundUp = [](std::uint64_t value, std::uint64_t step) { return (value + step - 1) / step * step; };
  return roundUp(component.width_in_blocks, static_cast<std::uint64_t>(component.h_samp_factor)) *
         roundUp(component.height_in_blocks, static_cast<std::uint64_t>(component.v_samp_factor));
}

std::uint64_t nonzeroBits(const JCOEF* block) {
#if defined(__SSE2__) || defined(_M_X64)
  std::uint64_t zero = 0;
  for (int part = 0; part < 4; ++part) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + part * 16));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + part * 16 + 8));
    const __m128i isZero = _mm_packs_epi16(_mm_cmpeq_epi16(low, _mm_setzero_si128()),
                                           _mm_cmpeq_epi16(high, _mm_setzero_si128()));
    zero |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(isZero))} << (part * 16);
  }
  return ~zero;
#else
  std::uint64_t nonzero = 0;
  for (int k = 0; k < DCTSIZE2; ++k) nonzero |= std::uint64_t{block[k] != 0} << k;
  return nonzero;
#endif
}

// A file of several scans (progressive ones) is first decoded into every DCT coefficient of the
// picture, 128 bytes a block. Shrunk to 1/8 or 1/4, a component needs only the few the inverse
// DCT reads; of the others, a later scan that refines them needs to know only which are nonzero.
// So such a component keeps those few and one bit a coefficient, and lends libjpeg whole blocks
// for the rows it works on. A 5120x2880 photo held 88 MB of coefficients; at 1/4 it holds 40 MB,
// at 1/8 7 MB.
class ReducedCoefficients {
 public:
  ReducedCoefficients(std::span<const std::uint8_t> kept, JDIMENSION blocksPerRow, JDIMENSION rows,
                      JDIMENSION mostRowsAtOnce, JDIMENSION rowsPerMcu)
      : onlyDc_(kept.size() == 1),
        blocksPerRow_(blocksPerRow),
        rows_(rows),
        rowsPerMcu_(rowsPerMcu),
        nonzero_(std::size_t{blocksPerRow} * rows),
        values_(nonzero_.size() * kept.size()),
        window_(std::size_t{blocksPerRow} * (mostRowsAtOnce + rowsPerMcu + kRowsPastAnMcu)),
        windowRows_(mostRowsAtOnce + rowsPerMcu + kRowsPastAnMcu) {
    for (std::size_t row = 0; row < windowRows_.size(); ++row) windowRows_[row] = window_.data() + row * blocksPerRow;
  }

  static std::uint64_t bytesPerBlock(std::size_t kept) { return sizeof(std::uint64_t) + kept * sizeof(JCOEF); }

  // As libjpeg's own arrays: the rows stay valid until the next access, and what is written to
  // them is kept.
  JBLOCKARRAY access(JDIMENSION firstRow, JDIMENSION count, bool writable) {
    const JDIMENSION extraRows = rowsPerMcu_ + kRowsPastAnMcu;
    if (firstRow > rows_ || count > rows_ - firstRow || count + extraRows > windowRows_.size())
      throw DecodeError("invalid JPEG: coefficient rows out of range");
    if (windowWritable_) onlyDc_ ? keepWindow<kReadByIdct1x1>() : keepWindow<kReadByIdct2x2>();
    // Block smoothing, the one reader of more than an MCU's rows, looks up to an MCU and two rows
    // past what it asks for near the top: libjpeg's own arrays are held whole.
    const bool smoothing = !writable && (count > rowsPerMcu_ || firstRow == 0);
    windowFirst_ = firstRow;
    windowCount_ = smoothing ? std::min(count + extraRows, rows_ - firstRow) : count;
    windowWritable_ = writable;
    onlyDc_ ? fillWindow<kReadByIdct1x1>() : fillWindow<kReadByIdct2x2>();
    return windowRows_.data();
  }

 private:
  template <const auto& kKept>
  void fillWindow() {
    constexpr std::uint64_t keptMask = [] {
      std::uint64_t mask = 0;
      for (const std::uint8_t position : kKept) mask |= std::uint64_t{1} << position;
      return mask;
    }();
    const std::size_t blocks = std::size_t{windowCount_} * blocksPerRow_;
    const std::size_t first = std::size_t{windowFirst_} * blocksPerRow_;
    std::memset(window_.data(), 0, blocks * sizeof(JBLOCK));
    for (std::size_t block = 0; block < blocks; ++block) {
      JCOEF* coefficients = window_[block];
      const JCOEF* values = values_.data() + (first + block) * kKept.size();
      for (std::size_t k = 0; k < kKept.size(); ++k) coefficients[kKept[k]] = values[k];
      // A refining scan reads whether a coefficient is nonzero, never its value.
      if (windowWritable_)
        for (std::uint64_t others = nonzero_[first + block] & ~keptMask; others != 0; others &= others - 1)
          coefficients[std::countr_zero(others)] = 1;
    }
  }

  template <const auto& kKept>
  void keepWindow() {
    const std::size_t blocks = std::size_t{windowCount_} * blocksPerRow_;
    const std::size_t first = std::size_t{windowFirst_} * blocksPerRow_;
    for (std::size_t block = 0; block < blocks; ++block) {
      const JCOEF* coefficients = window_[block];
      nonzero_[first + block] = nonzeroBits(coefficients);
      JCOEF* values = values_.data() + (first + block) * kKept.size();
      for (std::size_t k = 0; k < kKept.size(); ++k) values[k] = coefficients[kKept[k]];
    }
    windowWritable_ = false;
  }

  static constexpr JDIMENSION kRowsPastAnMcu = 2;

  bool onlyDc_;
  JDIMENSION blocksPerRow_;
  JDIMENSION rows_;
  JDIMENSION rowsPerMcu_;
  std::vector<std::uint64_t> nonzero_;  // a bit for each coefficient of each block
  std::vector<JCOEF> values_;           // the kept coefficients of each block
  std::vector<JBLOCK> window_;
  std::vector<JBLOCKROW> windowRows_;
  JDIMENSION windowFirst_ = 0;
  JDIMENSION windowCount_ = 0;
  bool windowWritable_ = false;
};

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
  // libjpeg's coefficient arrays, swapped for reduced ones where a component is shrunk enough.
  decltype(jpeg_memory_mgr::request_virt_barray) requestLibjpegArray = nullptr;
  decltype(jpeg_memory_mgr::access_virt_barray) accessLibjpegArray = nullptr;
  int arraysRequested = 0;
  std::vector<std::unique_ptr<ReducedCoefficients>> reduced;

  State() {
    info.err = jpeg_std_error(&errors);
    errors.error_exit = throwError;
    errors.emit_message = onMessage;
    jpeg_create_decompress(&info);
    progress.progress_monitor = onProgress;
    info.progress = &progress;
    info.client_data = this;
    requestLibjpegArray = info.mem->request_virt_barray;
    accessLibjpegArray = info.mem->access_virt_barray;
    info.mem->request_virt_barray = requestArray;
    info.mem->access_virt_barray = accessArray;
  }
  ~State() { jpeg_destroy_decompress(&info); }

  static State& of(j_common_ptr common) { return *static_cast<State*>(common->client_data); }

  // The coefficient controller asks for one array per component, in component order.
  static jvirt_barray_ptr requestArray(j_common_ptr common, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                       JDIMENSION rows, JDIMENSION mostRowsAtOnce) {
    State& state = of(common);
    const int index = state.arraysRequested++;
    if (pool == JPOOL_IMAGE && preZero && index < state.info.num_components) {
      const jpeg_component_info& component = state.info.comp_info[index];
      const std::span<const std::uint8_t> kept = positionsReadAt(scaledBlockSize(component));
      if (!kept.empty() && std::uint64_t{blocksPerRow} * rows == blocksOf(component)) {
        state.reduced.push_back(std::make_unique<ReducedCoefficients>(
            kept, blocksPerRow, rows, mostRowsAtOnce, static_cast<JDIMENSION>(component.v_samp_factor)));
        return reinterpret_cast<jvirt_barray_ptr>(state.reduced.back().get());
      }
    }
    return state.requestLibjpegArray(common, pool, preZero, blocksPerRow, rows, mostRowsAtOnce);
  }

  static JBLOCKARRAY accessArray(j_common_ptr common, jvirt_barray_ptr array, JDIMENSION firstRow, JDIMENSION count,
                                 boolean writable) {
    State& state = of(common);
    for (const auto& reduced : state.reduced)
      if (reinterpret_cast<jvirt_barray_ptr>(reduced.get()) == array) return reduced->access(firstRow, count, writable);
    return state.accessLibjpegArray(common, array, firstRow, count, writable);
  }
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

std::uint64_t JpegReader::heldCoefficientBytes(int scaleDenominator) {
  jpeg_decompress_struct& info = state_->info;
  if (!info.progressive_mode && info.comps_in_scan == info.num_components) return 0;
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(scaleDenominator);
  jpeg_calc_output_dimensions(&info);
  std::uint64_t bytes = 0;
  for (int index = 0; index < info.num_components; ++index) {
    const jpeg_component_info& component = info.comp_info[index];
    const std::size_t kept = positionsReadAt(scaledBlockSize(component)).size();
    bytes += blocksOf(component) *
             (kept ? ReducedCoefficients::bytesPerBlock(kept) : std::uint64_t{DCTSIZE2} * sizeof(JCOEF));
  }
  return bytes;
}

void JpegReader::start(int scaleDenominator) {
  jpeg_decompress_struct& info = state_->info;
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(scaleDenominator);
  state_->arraysRequested = 0;
  state_->reduced.clear();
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

void JpegReader::finish() {
  jpeg_abort_decompress(&state_->info);
  state_->reduced.clear();
}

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
    throw DecodeError("damaged JPEG: the data ends before the image is complete");
  image.exif = reader.exif();
  image.icc = reader.icc();
  applyExifOrientation(image);
  return image;
}

}  // namespace imaging::codecs
