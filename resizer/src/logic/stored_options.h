#pragma once

#include "async/future.h"
#include "logic/models.h"
#include "logic/option_table.h"
#include "services/settings.h"

namespace photo_scaler {

// The options of every stored row as settings.json holds them, each unusable or absent value its
// fallback; the options no row stores keep their defaults.
ResizeOptions storedOptions(const mornel::SettingsService& settings);

// Writes the row (one with a key)'s value as `options` hold it, under its key and in the form storedOptions reads.
mornel::Completion storeOption(const ResizeOptionRow& row, const ResizeOptions& options, mornel::SettingsService& settings);

}  // namespace photo_scaler
