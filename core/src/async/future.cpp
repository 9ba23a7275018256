/*
 * Prints an error as one line; rethrowing it is how its type, and so its message, is reached.
 */
#include "async/future.h"

#include <cstdio>

namespace mornel {

void reportUnhandledError(const std::exception_ptr& error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    std::fprintf(stderr, "Unhandled asynchronous error: %s\n", exception.what());
  } catch (...) {
    std::fprintf(stderr, "Unhandled asynchronous error\n");
  }
}

}  // namespace mornel
