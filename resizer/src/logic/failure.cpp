/*
 * Sorts a caught exception into a failure kind and a message. failedOutcome rethrows it and lets
 * the handlers pick by type; those that carry a system error code pass it through failureKindOf,
 * while FileFailure brings its own kind.
 */
#include "logic/failure.h"

#include <cerrno>
#include <filesystem>
#include <new>

#include "imaging/convert.h"

namespace photo_scaler {

FailureKind failureKindOf(const std::error_code& error) {
  // The default condition maps a system's own code to the portable errno value, so Windows'
  // "access denied" and POSIX EACCES reach the same case. A code without such a value keeps its
  // own category and becomes `other`.
  const std::error_condition condition = error.default_error_condition();
  if (condition.category() != std::generic_category()) return FailureKind::other;
  switch (condition.value()) {
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureKind::noPermission;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return FailureKind::noSpace;
    case ENAMETOOLONG:
      return FailureKind::nameTooLong;
    case ENOENT:
      return FailureKind::missing;
    case ENOMEM:
      return FailureKind::noMemory;
    default:
      return FailureKind::other;
  }
}

ResizeOutcome failedOutcome(const std::string& path, const std::exception_ptr& failure) {
  ResizeOutcome outcome;
  outcome.path = path;
  const auto fail = [&](FailureKind kind, std::string message) {
    outcome.failure = kind;
    outcome.message = std::move(message);
  };
  try {
    // `failure` must hold an exception, as rethrowing a null pointer is undefined. Handlers are
    // tried from the top, so derived types stand before their bases: filesystem_error before
    // system_error, and both before std::exception.
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    fail(FailureKind::noMemory, "not enough memory");
  } catch (const imaging::TooLarge& error) {
    fail(FailureKind::tooLarge, std::string(error.what()) + "; --max-pixels raises it");
  } catch (const imaging::OverDecodeLimit& error) {
    fail(FailureKind::tooLarge, error.what());
  } catch (const imaging::DecodeError& error) {
    fail(FailureKind::damaged, error.what());
  } catch (const imaging::OverLimit& error) {
    fail(FailureKind::overLimit, error.what());
  } catch (const FileFailure& error) {
    fail(error.kind(), error.what());
  } catch (const std::filesystem::filesystem_error& error) {
    fail(failureKindOf(error.code()), error.what());
  } catch (const std::system_error& error) {
    fail(failureKindOf(error.code()), error.what());
  } catch (const std::exception& error) {
    fail(FailureKind::other, error.what());
  } catch (...) {
    fail(FailureKind::other, "unknown failure");
  }
  return outcome;
}

}  // namespace photo_scaler
