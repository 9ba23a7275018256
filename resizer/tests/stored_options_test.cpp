#include "logic/stored_options.h"

#include <gtest/gtest.h>

#include <map>
#include <variant>

namespace photo_scaler {
namespace {

// Values by key, of the two types the store holds.
class MemorySettings : public mornel::SettingsService {
 public:
  std::optional<std::string> getString(const std::string& key) const override {
    const auto found = values_.find(key);
    if (found == values_.end() || !std::holds_alternative<std::string>(found->second)) return std::nullopt;
    return std::get<std::string>(found->second);
  }
  std::optional<std::int64_t> getInt(const std::string& key) const override {
    const auto found = values_.find(key);
    if (found == values_.end() || !std::holds_alternative<std::int64_t>(found->second)) return std::nullopt;
    return std::get<std::int64_t>(found->second);
  }
  mornel::Completion setString(const std::string& key, std::string value) override { return set(key, std::move(value)); }
  mornel::Completion setInt(const std::string& key, std::int64_t value) override { return set(key, value); }

 private:
  mornel::Completion set(const std::string& key, std::variant<std::string, std::int64_t> value) {
    values_[key] = std::move(value);
    mornel::CompletionPromise done;
    done.setValue({});
    return done.future();
  }
  std::map<std::string, std::variant<std::string, std::int64_t>> values_;
};

// Each stored row's written form is the one it reads: values other than the defaults, the colour
// among them, which only a hand edit sets today, and the defaults come back as they went.
TEST(StoredOptionsTest, EveryStoredRowReadsBackWhatItWrites) {
  ResizeOptions options;
  options.mode = ResizeMode::percent;
  options.width = 640;
  options.height = 20000;
  options.percent = 1;
  options.jpgQuality = 40;
  options.format = OutputFormat::Heic;
  options.outputFolder.path = "/out/sm\u00e4ll";
  options.maxBytes = 1'500'000;
  options.background = {0x0a, 0xb0, 0xff};
  options.stripMetadata = options.keepDates = options.skipLarger = options.neverEnlarge = true;
  for (const ResizeOptions& written : {options, ResizeOptions{}}) {
    MemorySettings settings;
    for (const ResizeOptionRow& row : kResizeOptionRows)
      if (!row.key.empty()) storeOption(row, written, settings);
    EXPECT_EQ(storedOptions(settings), written);
  }
}

TEST(StoredOptionsTest, NothingStoredIsTheDefaults) { EXPECT_EQ(storedOptions(MemorySettings{}), ResizeOptions{}); }

}  // namespace
}  // namespace photo_scaler
