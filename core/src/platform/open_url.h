#pragma once

#include <string>

#include "async/future.h"

namespace mornel {

// Hands a link to the system, which opens it in the user's default browser. Completes once the
// system has taken the request; fails with an error that names the link when it refuses.
Completion openUrl(const std::string& url);

}  // namespace mornel
