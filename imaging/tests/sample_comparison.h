#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "external_tools.h"
#include "imaging/image.h"

// Decoding the third-party samples and comparing them with Pillow's reading.
namespace imaging::sample_comparison {

// The files of one testdata folder with this extension, sorted.
std::vector<std::filesystem::path> samples(const std::string& folder, const std::string& extension);

// Throws DecodeError also when no decoder accepts the file.
Image decodeFile(const std::filesystem::path& file);

// Every pixel of every frame against Pillow's frames from firstPillowFrame on, within tolerance
// (16-bit samples may differ by one in their 8-bit form: Pillow truncates where we round).
void expectSameAsPillow(const Image& image, const testing_tools::PillowView& view, const std::string& name,
                        std::size_t firstPillowFrame = 0, int tolerance = 1);

}  // namespace imaging::sample_comparison
