#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

#include "logic/models.h"

// How a failure found while a file is converted or written becomes its outcome.
namespace photo_scaler {

// A failure whose kind is known where it is found.
class FileFailure : public std::runtime_error {
 public:
  FileFailure(FailureKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  FailureKind kind() const { return kind_; }

 private:
  FailureKind kind_;
};

// The kind of a system error: no permission, no space, a name too long, and so on.
FailureKind failureKindOf(const std::error_code& error);

// The failed outcome of `path` for whatever was thrown while it was converted or written.
ResizeOutcome failedOutcome(const std::string& path, const std::exception_ptr& failure);

}  // namespace photo_scaler
