#pragma once

#include <string>
#include <string_view>

#include "app/app_spec.h"
#include "app/locale.h"

namespace mornel {

// The feedback page of the maker's site in one language: the site without its trailing slashes, then
// "/feedback/" for English and "/" code "/feedback/" for every other language (".../de/feedback/").
std::string mornelFeedbackUrl(const AppSpec& app, MornelLocale locale);

// The link with the campaign parameters appended, so the site can tell which utility, which version and
// which place in it ("footer", "about") a visitor came from: utm_source the utility's id, utm_medium the
// place, utm_campaign "v" and the version.
std::string mornelTrackedUrl(const AppSpec& app, std::string_view url, std::string_view medium);

}  // namespace mornel
