#include "analytics/links.h"

namespace mornel {
namespace {

bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// A query component in form style: a space becomes "+", every other reserved or non-ASCII byte %XX. Our
// texts are UTF-8, so a non-ASCII character becomes the escapes of its UTF-8 bytes.
std::string encodeQueryComponent(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    if (isUnreserved(c)) {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace

std::string mornelFeedbackUrl(const AppSpec& app, MornelLocale locale) {
  std::string_view site = app.website;
  while (!site.empty() && site.back() == '/') site.remove_suffix(1);
  std::string url(site);
  if (locale != MornelLocale::en) {
    url += '/';
    url += localeCode(locale);
  }
  url += "/feedback/";
  return url;
}

std::string mornelTrackedUrl(const AppSpec& app, std::string_view url, std::string_view medium) {
  std::string tracked(url);
  tracked += url.find('?') == std::string_view::npos ? '?' : '&';
  tracked += "utm_source=" + encodeQueryComponent(app.id);
  tracked += "&utm_medium=" + encodeQueryComponent(medium);
  tracked += "&utm_campaign=" + encodeQueryComponent("v" + app.version);
  return tracked;
}

}  // namespace mornel
