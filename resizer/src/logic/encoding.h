#pragma once

#include <string>

#include "imaging/encode.h"
#include "logic/models.h"

// How the options of a run reach the encoder.
namespace photo_scaler {

// Without a format asked for, the encoder follows the file name (its extension in lower case, with
// its dot), not the format the bytes turned out to be.
imaging::OutputFormat encoderFor(const ResizeOptions& options, const std::string& lowerExtension);

// The extension an output gets: the format's usual one, or the input's own.
std::string outputExtension(const ResizeOptions& options, const std::string& lowerExtension);

// The encoder's settings for an input of this extension.
imaging::EncodeOptions encodingFor(const ResizeOptions& options, const std::string& lowerExtension);

}  // namespace photo_scaler
