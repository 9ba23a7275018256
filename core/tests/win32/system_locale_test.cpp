/*
 * Checks how environment variables and the user's locale are read on Windows: values set through
 * the wide-character API must come back as UTF-8, and an unset variable must differ from an empty
 * one. ScopedVariable sets each variable and removes it at the end of its scope.
 */
#include "platform/system_locale.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

namespace mornel {
namespace {

// Sets a variable of the process environment for the length of one test.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    SetEnvironmentVariableW(name, value);
  }
  // A null value deletes the variable instead of emptying it; a value it had before the test is
  // not put back.
  ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Kept as a pointer, not a copy: the name must outlive this object, as the string literals here
  // do.
  const wchar_t* name_;
};

TEST(SystemLocaleWin32Test, EnvironmentNamesAreMatchedWithoutRegardToCase) {
  {
    ScopedVariable variable(L"mornel_locale", L"ja");
    EXPECT_EQ(processEnvironmentValue("MORNEL_LOCALE"), "ja");
  }
  EXPECT_EQ(processEnvironmentValue("MORNEL_LOCALE"), std::nullopt);
}

TEST(SystemLocaleWin32Test, EnvironmentValuesArriveAsUtf8AndEmptyIsNotAbsent) {
  ScopedVariable accented(L"MORNEL_TEST_NAME", L"Fran\u00E7ais");
  // The expected literal is split because a hex escape takes in every hex digit after it, and the
  // "a" of "ais" is one.
  EXPECT_EQ(processEnvironmentValue("MORNEL_TEST_NAME"),
            "Fran\xC3\xA7"
            "ais");
  ScopedVariable empty(L"MORNEL_TEST_EMPTY", L"");
  EXPECT_EQ(processEnvironmentValue("MORNEL_TEST_EMPTY"), "");
}

TEST(SystemLocaleWin32Test, UserLocaleIsATagWithoutItsTerminator) {
  const std::optional<std::string> tag = systemLocaleTag();
  ASSERT_TRUE(tag.has_value());
  EXPECT_FALSE(tag->empty());
  EXPECT_EQ(tag->find('\0'), std::string::npos);
}

}  // namespace
}  // namespace mornel
