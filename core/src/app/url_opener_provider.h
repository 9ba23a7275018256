#pragma once

#include <functional>
#include <string>

#include "async/future.h"
#include "platform/open_url.h"
#include "state/provider.h"

namespace mornel {

// Hands a link to the system's browser; the frame's links go through this entry so tests can
// catch them instead of starting a browser.
using UrlOpener = std::function<Completion(const std::string& url)>;

inline const Provider<UrlOpener> urlOpenerProvider{"urlOpenerProvider",
                                                   [](Ref&) -> UrlOpener { return &openUrl; }};

}  // namespace mornel
