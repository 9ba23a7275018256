#pragma once

#include <optional>

#include "imaging/codec.h"

// One pair per input format, each defined in its own file.
namespace imaging::codecs {

#define IMAGING_DECLARE_FORMAT(Name)    \
  bool sniff##Name(Bytes bytes);        \
  std::optional<Image> decode##Name(Bytes bytes);

IMAGING_DECLARE_FORMAT(Jpeg)
IMAGING_DECLARE_FORMAT(Png)
IMAGING_DECLARE_FORMAT(Gif)
IMAGING_DECLARE_FORMAT(Webp)
IMAGING_DECLARE_FORMAT(Tiff)
IMAGING_DECLARE_FORMAT(Psd)
IMAGING_DECLARE_FORMAT(Exr)
IMAGING_DECLARE_FORMAT(Bmp)
IMAGING_DECLARE_FORMAT(Pnm)
IMAGING_DECLARE_FORMAT(Tga)
IMAGING_DECLARE_FORMAT(Ico)
IMAGING_DECLARE_FORMAT(Pvr)
IMAGING_DECLARE_FORMAT(Heif)
IMAGING_DECLARE_FORMAT(Avif)

#undef IMAGING_DECLARE_FORMAT

// Header probes of the formats we also write, so our own outputs can be told by their size.
std::optional<Size> probeJpeg(Bytes head);
std::optional<Size> probePng(Bytes head);
std::optional<Size> probeWebp(Bytes head);
std::optional<Size> probeBmp(Bytes head);
// HEIF and AVIF share one reader, so one probe serves both rows.
std::optional<Size> probeHeif(Bytes head);

// Header walks of the formats without a probe, and of those whose files may hold several frames.
std::optional<Extent> extentPng(Bytes bytes);
std::optional<Extent> extentGif(Bytes bytes);
std::optional<Extent> extentWebp(Bytes bytes);
std::optional<Extent> extentTiff(Bytes bytes);
std::optional<Extent> extentPsd(Bytes bytes);
std::optional<Extent> extentExr(Bytes bytes);
std::optional<Extent> extentPnm(Bytes bytes);
std::optional<Extent> extentTga(Bytes bytes);
std::optional<Extent> extentIco(Bytes bytes);
std::optional<Extent> extentPvr(Bytes bytes);

}  // namespace imaging::codecs
