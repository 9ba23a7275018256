#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "async/future.h"

namespace mornel {

// The settings that the program keeps between runs. Reads come from memory; every set writes the
// whole store back to disk in the background. All calls come from the UI thread.
class SettingsService {
 public:
  virtual ~SettingsService() = default;

  // The value under the key when it is of the asked type, otherwise nothing.
  virtual std::optional<std::string> getString(const std::string& key) const = 0;
  virtual std::optional<std::int64_t> getInt(const std::string& key) const = 0;

  // Visible to the next get at once; the completion ends with the file write that carries the
  // change and fails with that write's error.
  virtual Completion setString(const std::string& key, std::string value) = 0;
  virtual Completion setInt(const std::string& key, std::int64_t value) = 0;
};

// The largest settings.json that is read; a larger file counts as damaged. Users' lists of files
// are stored here, so it is far above the few hundred bytes of everything else.
inline constexpr std::uintmax_t kLargestSettingsFile = 64 * 1024 * 1024;

// settings.json in one folder: read once at construction, rewritten whole after every change
// through settings.json.tmp on a writer thread of its own, one write at a time.
class JsonSettingsService final : public SettingsService {
 public:
  // Creates the folder with its parents when missing and reads the file. A missing, damaged or
  // foreign file gives an empty store. Throws std::runtime_error naming the folder when it cannot
  // be created.
  explicit JsonSettingsService(const std::string& folder);
  // Finishes the writes still pending, so the last change is on disk when the process ends.
  ~JsonSettingsService() override;
  JsonSettingsService(const JsonSettingsService&) = delete;
  JsonSettingsService& operator=(const JsonSettingsService&) = delete;

  std::optional<std::string> getString(const std::string& key) const override;
  std::optional<std::int64_t> getInt(const std::string& key) const override;
  Completion setString(const std::string& key, std::string value) override;
  Completion setInt(const std::string& key, std::int64_t value) override;

  // Blocks until every write started so far has ended.
  void flush();

  // The settings file's path, UTF-8.
  const std::string& file() const;

 private:
  struct Store;
  std::unique_ptr<Store> store_;
};

}  // namespace mornel
