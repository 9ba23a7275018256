// Converts files strictly one after another, each to a given width, the way a batch run does:
//   convert_files --width 1920 [--quality 90] [--format jpeg|png|heic|avif] OUTPUT_FOLDER FILE...
// Width 0 keeps each picture's size and writes it whole, which makes inputs of another format.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "imaging/codec.h"
#include "imaging/convert.h"

namespace {

// The size is asked of the file system first, and the whole file is then read in one call into a
// buffer of that length. file_size throws for a missing path, which main reports like any other
// failure. An empty file gives an empty vector.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // read() sets the fail state when fewer bytes arrive than were asked for, and a stream that
  // never opened is in it already, so one test covers both.
  if (!in) throw std::runtime_error("cannot read the whole file");
  return bytes;
}

int usage() {
  std::cerr << "usage: convert_files --width W [--quality Q] [--format jpeg|png|heic|avif] OUTPUT_FOLDER FILE...\n";
  return 2;
}

struct Format {
  const char* name;
  imaging::OutputFormat format;
  const char* extension;
};

// The first entry is main's default and has to agree with the Jpeg that main puts into its
// options; otherwise the extension and the content would differ.
constexpr Format kFormats[] = {
    {"jpeg", imaging::OutputFormat::Jpeg, ".jpg"},
    {"png", imaging::OutputFormat::Png, ".png"},
    {"heic", imaging::OutputFormat::Heic, ".heic"},
    {"avif", imaging::OutputFormat::Avif, ".avif"},
};

// The pointer leads into kFormats and stays valid for the whole run; null means an unknown name.
const Format* formatNamed(const std::string& name) {
  for (const Format& format : kFormats)
    if (name == format.name) return &format;
  return nullptr;
}

// The whole picture in the output format: convert() writes nothing for a file kept at its size.
std::vector<std::uint8_t> wholeEncoded(const std::vector<std::uint8_t>& bytes, const imaging::EncodeOptions& options) {
  std::optional<imaging::Image> image = imaging::decodeAny(bytes);
  if (!image) throw std::runtime_error("not an image");
  return imaging::encode(std::move(*image), options);
}

}  // namespace

int main(int argc, char** argv) {
  imaging::reuseFreedMemory();  // as the command-line tool does
  // -1 stands for a missing --width, since 0 is a width with a meaning of its own.
  int width = -1;
  const Format* format = &kFormats[0];
  imaging::EncodeOptions options{imaging::OutputFormat::Jpeg, 90};
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--width" && i + 1 < argc) {
      width = std::atoi(argv[++i]);
    } else if (argument == "--quality" && i + 1 < argc) {
      options.jpgQuality = std::atoi(argv[++i]);
    } else if (argument == "--format" && i + 1 < argc) {
      format = formatNamed(argv[++i]);
      if (format == nullptr) return usage();
      options.format = format->format;
    } else {
      positional.push_back(argument);
    }
  }
  if (width < 0 || positional.size() < 2) return usage();
  const std::filesystem::path folder = positional.front();
  const char* extension = format->extension;
  // The height follows the source's proportions, rounded to the nearest pixel: 6000x4000 at width
  // 1920 gives 4000 * 1920 / 6000 = 1280. The lower bound of 1 matters for very flat pictures:
  // 5000x10 at width 100 would round 0.2 down to a height of 0.
  const auto toWidth = [width](imaging::Size source) {
    const long height = std::lround(static_cast<double>(source.height) * width / source.width);
    return imaging::Size{width, static_cast<int>(std::max(1L, height))};
  };

  int failures = 0;
  for (std::size_t i = 1; i < positional.size(); ++i) {
    const std::filesystem::path input = positional[i];
    // The try block sits inside the loop, so a file that throws is reported and counted while the
    // rest are still converted.
    try {
      const std::vector<std::uint8_t> bytes = readFile(input);
      std::vector<std::uint8_t> encoded;
      if (width == 0) {
        encoded = wholeEncoded(bytes, options);
      } else {
        std::optional<imaging::Converted> converted = imaging::convert(bytes, toWidth, options);
        if (!converted) throw std::runtime_error("not an image");
        encoded = std::move(converted->encoded);
      }
      // Only the stem of the input is kept: a/b.png becomes b.jpg in the folder with the default
      // format. Inputs with the same stem share one output name, and the later one replaces the
      // earlier.
      std::ofstream out(folder / (input.stem().string() + extension), std::ios::binary);
      out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    } catch (const std::exception& error) {
      std::cerr << input.string() << ": " << error.what() << "\n";
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
