#include "services/settings.h"

#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>
#include <utility>

#include "services/durable_file.h"
#include "services/paths.h"

namespace mornel {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kFileName = "settings.json";
constexpr const char* kTemporaryFileName = "settings.json.tmp";
// Our values are flat. The bound keeps deep foreign values from exhausting the stack when they are
// written back, since writing recurses.
constexpr int kDeepestNesting = 64;

class TooDeep : public std::runtime_error {
 public:
  TooDeep() : std::runtime_error("settings nested too deeply") {}
};

// The members of the file's object in their order; an empty object for anything else.
Json loadValues(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return Json::object();
  const auto size = std::filesystem::file_size(file, error);
  if (error || size > kLargestSettingsFile) return Json::object();

  std::ifstream in(file, std::ios::binary);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return Json::object();

  try {
    Json parsed = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
      if (depth > kDeepestNesting) throw TooDeep();
      return true;
    });
    return parsed.is_object() ? parsed : Json::object();
  } catch (const std::exception&) {
    return Json::object();
  }
}

// Two-space indentation, "key": value, no newline at the end, non-ASCII text as UTF-8. Bytes
// that are not UTF-8 become U+FFFD so that one bad value cannot make every later write fail.
std::string render(const Json& values) { return values.dump(2, ' ', false, Json::error_handler_t::replace); }

void replaceFile(const std::filesystem::path& temporary, const std::filesystem::path& file,
                 const std::string& text) {
  // Private to its user: it may hold paths and choices that are nobody else's business.
  writeFileToDisk(temporary, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, Claim::replace,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  try {
    moveFile(temporary, file, Claim::replace);
    return;
  } catch (const std::filesystem::filesystem_error&) {
    // Some systems refuse to rename over a file that another program holds open; a copy still works.
  }
  std::filesystem::copy_file(temporary, file, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(temporary);
}

}  // namespace

// One thread that renders and writes snapshots in order, so the caller only pays for a copy of the
// map. A snapshot that arrives while another still waits replaces it: the waiting write would have
// written the older map, and both changes end with the newer write, sharing its completion.
class SettingsWriter {
 public:
  SettingsWriter(std::filesystem::path temporary, std::filesystem::path file)
      : temporary_(std::move(temporary)), file_(std::move(file)) {}
  SettingsWriter(const SettingsWriter&) = delete;
  SettingsWriter& operator=(const SettingsWriter&) = delete;

  ~SettingsWriter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  Completion submit(Json snapshot) {
    std::lock_guard lock(mutex_);
    if (waiting_) {
      waiting_->values = std::move(snapshot);
      return waiting_->done;
    }
    waiting_.emplace(std::move(snapshot));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    changed_.notify_all();
    return waiting_->done;
  }

  void flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_ && !writing_; });
  }

 private:
  struct Job {
    explicit Job(Json snapshot) : values(std::move(snapshot)), done(promise.future()) {}
    Json values;
    CompletionPromise promise;
    Completion done;
  };

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return waiting_ || stopping_; });
      if (!waiting_) return;
      writing_ = true;
      {
        Job job = std::move(*waiting_);
        waiting_.reset();
        lock.unlock();
        write(job);
      }
      lock.lock();
      writing_ = false;
      changed_.notify_all();
    }
  }

  void write(Job& job) {
    try {
      replaceFile(temporary_, file_, render(job.values));
      job.promise.setValue({});
    } catch (...) {
      job.promise.setError(std::current_exception());
    }
  }

  const std::filesystem::path temporary_;
  const std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Job> waiting_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

struct JsonSettingsService::Store {
  std::string file;
  Json values;
  // Last, so it is destroyed first and finishes its writes while the rest still exists.
  SettingsWriter writer;

  Completion set(const std::string& key, Json value) {
    values[key] = std::move(value);
    return writer.submit(values);
  }
};

namespace {

std::filesystem::path createFolder(const std::string& folder) {
  const auto path = pathFromUtf8(folder);
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (!error && std::filesystem::is_directory(path, error)) return path;
  const std::string reason = error ? error.message() : "something else of that name is in the way";
  throw std::runtime_error("cannot create the settings folder \"" + folder + "\": " + reason);
}

}  // namespace

JsonSettingsService::JsonSettingsService(const std::string& folder) {
  createFolder(folder);
  std::string file = joinPath(folder, kFileName);
  const auto path = pathFromUtf8(file);
  store_.reset(new Store{std::move(file), loadValues(path),
                         SettingsWriter(pathFromUtf8(joinPath(folder, kTemporaryFileName)), path)});
}

JsonSettingsService::~JsonSettingsService() = default;

std::optional<std::string> JsonSettingsService::getString(const std::string& key) const {
  const auto found = store_->values.find(key);
  if (found == store_->values.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<std::int64_t> JsonSettingsService::getInt(const std::string& key) const {
  const auto found = store_->values.find(key);
  if (found == store_->values.end() || !found->is_number_integer()) return std::nullopt;
  if (found->is_number_unsigned() &&
      found->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return found->get<std::int64_t>();
}

Completion JsonSettingsService::setString(const std::string& key, std::string value) {
  return store_->set(key, std::move(value));
}

Completion JsonSettingsService::setInt(const std::string& key, std::int64_t value) {
  return store_->set(key, value);
}

void JsonSettingsService::flush() { store_->writer.flush(); }

const std::string& JsonSettingsService::file() const { return store_->file; }

}  // namespace mornel
