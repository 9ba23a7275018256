/*
 * Checks the two link builders as pure text functions of an AppSpec: one makes the feedback
 * address for a language, the other appends campaign parameters to any address. The cases are
 * tables of inputs with the full expected text, so a change in order, escaping or slashes shows
 * up. The last test chains both functions the way a footer link needs them.
 */
#include "analytics/links.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace mornel {
namespace {

// The default site has no trailing slash; tests about slashes pass their own. The id and version
// matter too, as they end up in utm_source and utm_campaign.
AppSpec photoScaler(std::string website = "https://mornel.example") {
  AppSpec app;
  app.id = "photo-scaler";
  app.displayName = "Photo Scaler";
  app.version = "0.1.0";
  app.vendor = "Mornel";
  app.website = std::move(website);
  return app;
}

TEST(FeedbackUrlTest, EveryLanguageButEnglishHasItsCodeInThePath) {
  // Listed in the order of kMornelLocales, since the loop pairs both by index; a new language
  // needs its row at the same position.
  const char* const expected[] = {
      "https://mornel.example/feedback/",    "https://mornel.example/ru/feedback/",
      "https://mornel.example/id/feedback/", "https://mornel.example/cs/feedback/",
      "https://mornel.example/de/feedback/", "https://mornel.example/es/feedback/",
      "https://mornel.example/fr/feedback/", "https://mornel.example/it/feedback/",
      "https://mornel.example/nl/feedback/", "https://mornel.example/pl/feedback/",
      "https://mornel.example/pt/feedback/", "https://mornel.example/sv/feedback/",
      "https://mornel.example/tr/feedback/", "https://mornel.example/zh/feedback/",
      "https://mornel.example/ja/feedback/", "https://mornel.example/ko/feedback/"};
  // ASSERT rather than EXPECT, so that a list of another length ends the test before the loop
  // reads past the end of the array.
  ASSERT_EQ(std::size(expected), kMornelLocales.size());
  for (std::size_t i = 0; i < kMornelLocales.size(); ++i) {
    EXPECT_EQ(mornelFeedbackUrl(photoScaler(), kMornelLocales[i]), expected[i]);
  }
}

struct SiteCase {
  const char* website;
  MornelLocale locale;
  const char* expected;
};

const SiteCase kSiteCases[] = {
    {"https://mornel.example/", MornelLocale::en, "https://mornel.example/feedback/"},
    {"https://mornel.example///", MornelLocale::de, "https://mornel.example/de/feedback/"},
    {"https://mornel.example/tools/", MornelLocale::ja, "https://mornel.example/tools/ja/feedback/"},
    {"/", MornelLocale::en, "/feedback/"},
    {"", MornelLocale::fr, "/fr/feedback/"},
};

TEST(FeedbackUrlTest, TrailingSlashesOfTheSiteGo) {
  for (const SiteCase& c : kSiteCases)
    EXPECT_EQ(mornelFeedbackUrl(photoScaler(c.website), c.locale), c.expected);
}

struct TrackedCase {
  // Printed when the case fails, as the expected addresses look much alike.
  const char* name;
  std::string url, medium, id, version;
  std::string expected;
};

const TrackedCase kTrackedCases[] = {
    {"footer link of the English interface", "https://mornel.example/feedback/", "footer", "photo-scaler",
     "0.1.0",
     "https://mornel.example/feedback/?utm_source=photo-scaler&utm_medium=footer&utm_campaign=v0.1.0"},
    {"About link keeps the site as configured", "https://mornel.example/", "about", "photo-scaler", "0.1.0",
     "https://mornel.example/?utm_source=photo-scaler&utm_medium=about&utm_campaign=v0.1.0"},
    {"an existing query is joined with &", "https://mornel.example/p?lang=de", "footer", "photo-scaler",
     "0.1.0",
     "https://mornel.example/p?lang=de&utm_source=photo-scaler&utm_medium=footer&utm_campaign=v0.1.0"},
    {"a ? anywhere counts", "https://mornel.example/?", "about", "photo-scaler", "0.1.0",
     "https://mornel.example/?&utm_source=photo-scaler&utm_medium=about&utm_campaign=v0.1.0"},
    {"space becomes +", "https://x.example", "side bar", "photo scaler", "1.0 beta",
     "https://x.example?utm_source=photo+scaler&utm_medium=side+bar&utm_campaign=v1.0+beta"},
    {"reserved characters are escaped in upper case", "https://x.example", "a&b=c/d?e#f+g%h", "id:1", "2,3;4",
     "https://x.example?utm_source=id%3A1&utm_medium=a%26b%3Dc%2Fd%3Fe%23f%2Bg%25h&utm_campaign=v2%2C3%3B4"},
    {"unreserved characters stay", "https://x.example", "AZaz09-._~", "photo-scaler", "0.1.0-rc.1~2",
     "https://x.example?utm_source=photo-scaler&utm_medium=AZaz09-._~&utm_campaign=v0.1.0-rc.1~2"},
    {"non-ASCII becomes its UTF-8 bytes", "https://x.example", "Füße", "фото", "1€",
     "https://"
     "x.example?utm_source=%D1%84%D0%BE%D1%82%D0%BE&utm_medium=F%C3%BC%C3%9Fe&utm_campaign=v1%E2%82%AC"},
    {"empty values", "", "", "", "", "?utm_source=&utm_medium=&utm_campaign=v"},
};

TEST(TrackedUrlTest, AppendsTheEncodedCampaignParameters) {
  for (const TrackedCase& c : kTrackedCases) {
    AppSpec app = photoScaler();
    app.id = c.id;
    app.version = c.version;
    EXPECT_EQ(mornelTrackedUrl(app, c.url, c.medium), c.expected) << c.name;
  }
}

TEST(TrackedUrlTest, FooterLinkFollowsTheLanguage) {
  // Two trailing slashes here, so the expected text also shows that the feedback address was
  // trimmed before the parameters were added.
  const AppSpec app = photoScaler("https://mornel.example//");
  EXPECT_EQ(
      mornelTrackedUrl(app, mornelFeedbackUrl(app, MornelLocale::de), "footer"),
      "https://mornel.example/de/feedback/?utm_source=photo-scaler&utm_medium=footer&utm_campaign=v0.1.0");
}

}  // namespace
}  // namespace mornel
