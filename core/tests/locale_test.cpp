/*
 * Checks how language texts become a MornelLocale, from the strict code table through the tolerant
 * parser to the choice among several sources. Tables hold the inputs and expected values, and each
 * row's name is printed on failure. The system tag and the override are read through an injected
 * lookup, so those tests don't depend on the machine's own variables. One test, built off Windows,
 * changes the real process environment and tidies up after itself.
 */
#include "app/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/system_locale.h"

namespace mornel {
namespace {

using locale_detail::_parse;

TEST(LocaleTest, ValuesKeepTheirOrderAndCodes) {
  const char* const codes[] = {"en", "ru", "id", "cs", "de", "es", "fr", "it",
                               "nl", "pl", "pt", "sv", "tr", "zh", "ja", "ko"};
  ASSERT_EQ(std::size(codes), kMornelLocales.size());
  for (std::size_t i = 0; i < kMornelLocales.size(); ++i) {
    // The enumerators must count from 0 in list order, so that a value can serve as an index;
    // Russian, for example, is 1 in both.
    EXPECT_EQ(static_cast<std::size_t>(kMornelLocales[i]), i);
    EXPECT_EQ(localeCode(kMornelLocales[i]), codes[i]);
    EXPECT_EQ(localeFromCode(codes[i]), kMornelLocales[i]);
  }
  EXPECT_EQ(localeFromCode("EN"), std::nullopt) << "codes are lower case";
  EXPECT_EQ(localeFromCode(""), std::nullopt);
}

struct ParseCase {
  const char* name;
  std::optional<std::string_view> text;
  std::optional<MornelLocale> expected;
};

// The text is trimmed, ASCII letters are lowered, and the piece before the first "-" or "_" must
// be a known code or one of the words "english" and "russian". So "English_United States.1252"
// gives "english" and is accepted, while "en.UTF-8" is cut at its hyphen to "en.utf" and rejected.
// Rejection is nullopt, the same as for an absent text, which lets the next source decide.
const ParseCase kParseCases[] = {
    {"absent", std::nullopt, std::nullopt},
    {"bare code", "de", MornelLocale::de},
    {"upper case with spaces around", "  EN \t\n", MornelLocale::en},
    {"region", "zh-TW", MornelLocale::zh},
    {"script and region", "zh-Hans-CN", MornelLocale::zh},
    {"underscore", "pt_BR", MornelLocale::pt},
    {"POSIX name with codeset", "sv_SE.UTF-8", MornelLocale::sv},
    {"Windows English name", "English_United States.1252", MornelLocale::en},
    {"Windows Russian name", "Russian_Russia.1251", MornelLocale::ru},
    {"the word alone", "ENGLISH", MornelLocale::en},
    {"leading separator leaves an empty first piece", "-en", std::nullopt},
    {"obsolete Indonesian code", "in", std::nullopt},
    {"three-letter code", "eng", std::nullopt},
    {"other language names", "Deutsch", std::nullopt},
    {"other language names in English", "German", std::nullopt},
    {"other language names with accents", "Français", std::nullopt},
    {"codeset without separator", "en.UTF-8", std::nullopt},
    {"empty", "", std::nullopt},
    {"only white space", " \t\r\n ", std::nullopt},
    {"Unicode spaces around", "\u00A0\u3000ja\u2003\uFEFF", MornelLocale::ja},
    {"only Unicode spaces", "\u00A0\u3000", std::nullopt},
    // Characters whose Unicode lower case is ASCII must not become a code: Kelvin sign + O is not "ko",
    // dotted capital I + D is not "id".
    {"Kelvin sign", "\u212AO", std::nullopt},
    {"dotted capital I", "\u0130D", std::nullopt},
    {"fullwidth letters", "\uFF45\uFF4E", std::nullopt},
    {"damaged UTF-8", "\xFF\xFE", std::nullopt},
    {"cut UTF-8 after a code", "de\xC2", std::nullopt},
    {"lone continuation bytes around a code",
     "\x80\xA0"
     "de",
     std::nullopt},
};

TEST(LocaleParseTest, AcceptsCodesAndTheTwoEnglishNamesOnly) {
  for (const ParseCase& c : kParseCases) EXPECT_EQ(_parse(c.text), c.expected) << c.name;
}

struct ResolveCase {
  const char* name;
  // The fields follow the parameter order of resolveLocale, which is not the order of precedence:
  // stored comes third here but is asked second.
  std::optional<std::string> environment, installer, stored, system;
  MornelLocale expected;
};

// Each source is parsed when its turn comes, and an unusable one passes the choice on. In
// "unusable environment passes on", "xx" fails, so the stored "ru" wins over the installer's "fr"
// and the system's "de-DE". English is the answer when every source fails.
const ResolveCase kResolveCases[] = {
    {"nothing at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt, MornelLocale::en},
    {"environment first", "ja", "fr", "ru", "de-DE", MornelLocale::ja},
    {"environment over stored", "pt_BR", std::nullopt, "ru", std::nullopt, MornelLocale::pt},
    {"stored before installer", std::nullopt, "fr", "ru", "de-DE", MornelLocale::ru},
    {"unusable environment passes on", "xx", "fr", "ru", "de-DE", MornelLocale::ru},
    {"installer after an unusable stored text", std::nullopt, "fr", "xx", "de-DE", MornelLocale::fr},
    {"installer word", std::nullopt, "Russian", std::nullopt, "de-DE", MornelLocale::ru},
    {"installer name the parse rejects", std::nullopt, "deutsch", std::nullopt, "de-DE", MornelLocale::de},
    {"empty installer record", std::nullopt, "", std::nullopt, "sv-SE", MornelLocale::sv},
    {"system last", std::nullopt, std::nullopt, std::nullopt, "ko-KR", MornelLocale::ko},
    {"nothing usable", "", "  ", "xx", "C", MornelLocale::en},
};

TEST(LocaleResolveTest, TakesEnvironmentThenStoredThenInstallerThenSystem) {
  for (const ResolveCase& c : kResolveCases) {
    EXPECT_EQ(resolveLocale(c.environment, c.installer, c.stored, c.system), c.expected) << c.name;
  }
}

// The map is moved into the lambda, so the lookup stays valid after the caller's temporary is
// gone. std::less<> allows finding by string_view without building a string. A variable set to
// empty text is returned as such, not as nullopt, which the skipped LC_ALL case relies on.
EnvironmentLookup fakeEnvironment(std::map<std::string, std::string, std::less<>> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

struct SystemLocaleCase {
  const char* name;
  std::map<std::string, std::string, std::less<>> variables;
  std::optional<std::string> expected;
};

// The first non-empty variable decides alone: with LC_ALL set to "POSIX", LANG is not consulted
// and the result is nullopt. Codeset and modifier are cut and "_" becomes "-", so "fr_FR@euro"
// gives "fr-FR".
TEST(SystemLocaleTest, FirstNonEmptyOfLcAllLcMessagesLangAsATag) {
  const SystemLocaleCase cases[] = {
      {"none set", {}, std::nullopt},
      {"LANG alone", {{"LANG", "de_DE.UTF-8"}}, "de-DE"},
      {"LC_ALL first", {{"LC_ALL", "sv_SE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}}, "sv-SE"},
      {"empty LC_ALL is skipped",
       {{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR@euro"}, {"LANG", "de_DE"}},
       "fr-FR"},
      {"language only", {{"LANG", "ja"}}, "ja"},
      {"C locale", {{"LANG", "C"}}, std::nullopt},
      {"C locale with codeset", {{"LC_ALL", "C.UTF-8"}}, std::nullopt},
      {"POSIX locale", {{"LC_ALL", "POSIX"}, {"LANG", "de_DE"}}, std::nullopt},
  };
  for (const SystemLocaleCase& c : cases) {
    EXPECT_EQ(localeTagFromEnvironment(fakeEnvironment(c.variables)), c.expected) << c.name;
  }
}

// Joins the two halves: "pt_BR.UTF-8" becomes the tag "pt-BR", and the parser must accept that
// form.
TEST(SystemLocaleTest, TheTagParsesToItsLanguage) {
  const auto tag = localeTagFromEnvironment(fakeEnvironment({{"LANG", "pt_BR.UTF-8"}}));
  EXPECT_EQ(_parse(tag), MornelLocale::pt);
}

TEST(LocaleOverrideTest, ReadsMornelLocale) {
  EXPECT_EQ(localeOverride(fakeEnvironment({{"MORNEL_LOCALE", "ja"}})), "ja");
  EXPECT_EQ(localeOverride(fakeEnvironment({{"LANG", "ja"}})), std::nullopt);
}

#ifndef _WIN32
TEST(LocaleOverrideTest, ProcessEnvironmentMatchesNamesExactlyOffWindows) {
  // The last argument replaces a value the test run may have inherited. The environment belongs to
  // the whole process, so the variable is removed again for the tests that follow.
  ASSERT_EQ(setenv("MORNEL_LOCALE", "pt_BR", 1), 0);
  // The text comes back as it was set; turning it into a locale is left to the parser.
  EXPECT_EQ(localeOverride(), "pt_BR");
  ASSERT_EQ(unsetenv("MORNEL_LOCALE"), 0);
  // Set only after the upper-case name is gone, so a result here could come from nothing but a
  // match that ignores case.
  ASSERT_EQ(setenv("mornel_locale", "ja", 1), 0);
  EXPECT_EQ(localeOverride(), std::nullopt);
  ASSERT_EQ(unsetenv("mornel_locale"), 0);
}
#endif

}  // namespace
}  // namespace mornel
