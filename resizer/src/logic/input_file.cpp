/*
 * Opens one input file, checks its size and hands out its bytes, reporting a failed open or read
 * as a FileFailure. The size is taken once, at opening, and wholeFile() later relies on it; both
 * ways of reading share one stream and its position.
 */
#include "logic/input_file.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "logic/failure.h"
#include "logic/output_file.h"

namespace photo_scaler {
namespace {

namespace fs = std::filesystem;

// "cannot open: Permission denied", in the system's words where it gave a reason.
FileFailure systemFailure(const std::string& what, int error) {
  // With no error number there is no reason to add, and the text for 0 would read like a success.
  if (error == 0) return {FailureKind::other, what};
  const std::error_code code(error, std::generic_category());
  return {failureKindOf(code), what + ": " + code.message()};
}

}  // namespace

std::string notRegularFile(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "not a regular file (a folder)";
    case fs::file_type::fifo:
      return "not a regular file (a FIFO)";
    case fs::file_type::block:
    case fs::file_type::character:
      return "not a regular file (a device)";
    case fs::file_type::socket:
      return "not a regular file (a socket)";
    default:
      return "not a regular file";
  }
}

InputFile::InputFile(const fs::path& path) : path_(path) {
  // Opening a stream need not set errno, so a value left by an earlier call could otherwise be
  // reported as the reason.
  errno = 0;
  in_.open(path, std::ios::binary);
  if (!in_) throw systemFailure("cannot open", errno);
  size_ = fs::file_size(path);
  // A file of exactly 2 GiB still passes; the shift by 30 turns the limit back into the 2 of the
  // message.
  if (size_ > static_cast<std::uintmax_t>(kMaxInputBytes))
    throw FileFailure(FailureKind::tooLarge, "the file is larger than " + std::to_string(kMaxInputBytes >> 30) +
                                                 " GiB, the most an input may have");
}

std::size_t InputFile::read(std::uint8_t* into, std::size_t count) {
  in_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
  // Reaching the end sets the end and fail bits but not bad, so a short last read returns its
  // count, and 0 after that.
  if (in_.bad()) throw FileFailure(FailureKind::other, "cannot read " + utf8FromPath(path_));
  return static_cast<std::size_t>(in_.gcount());
}

std::vector<std::uint8_t> InputFile::wholeFile() {
  // A read that met the end leaves the fail bit set, and seekg would then not move.
  in_.clear();
  in_.seekg(0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size_));
  // A file that has shrunk since it was opened comes up short here and fails, rather than being
  // returned with zeros at its end.
  if (read(bytes.data(), bytes.size()) != bytes.size())
    throw FileFailure(FailureKind::other, "cannot read " + utf8FromPath(path_));
  return bytes;
}

}  // namespace photo_scaler
