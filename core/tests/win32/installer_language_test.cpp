#include "platform/installer_language.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

namespace mornel {
namespace {

// Runs reg.exe, the tool an installer or an administrator would use, with its output discarded;
// returns its exit code.
DWORD runReg(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE discard =
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = discard;
  startup.hStdOutput = discard;
  startup.hStdError = discard;
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"reg.exe " + arguments;
  DWORD exitCode = 1;
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                     &startup, &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(discard);
  return exitCode;
}

struct RecordValue {
  const wchar_t* type;  // as reg.exe names it
  std::wstring data;
};

struct RegistryCase {
  const char* name;
  std::optional<RecordValue> user;
  std::optional<RecordValue> machine;
  std::optional<std::string> expected;
};

// Each case has a utility id of its own, so no case sees another's record.
class InstallerLanguageTest : public ::testing::TestWithParam<RegistryCase> {
 protected:
  void SetUp() override {
    const RegistryCase& test = GetParam();
    appId_ = std::string("photo-scaler-test-") + test.name;
    subKey_ = L"Software\\Mornel\\" + std::wstring(appId_.begin(), appId_.end());
    removeRecords();
    write(L"HKCU", test.user);
    write(L"HKLM", test.machine);
  }
  void TearDown() override { removeRecords(); }

  void write(const wchar_t* root, const std::optional<RecordValue>& value) {
    if (!value) return;
    const DWORD exitCode =
        runReg(L"add " + std::wstring(root) + L"\\" + subKey_ + L" /v InstallerLanguage /t " + value->type +
               L" /d \"" + value->data + L"\" /f");
    // Writing the machine's key needs administrator rights on a real system (Wine has them).
    if (exitCode != 0) GTEST_SKIP() << "reg.exe may not write this record here (administrator rights?)";
  }
  // Removing is not what is under test, and in-process it saves a reg.exe start per key.
  void removeRecords() {
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) RegDeleteTreeW(root, subKey_.c_str());
  }

  std::string appId_;
  std::wstring subKey_;
};

TEST_P(InstallerLanguageTest, ReadsTheRecordOfTheUserFirstAndTheMachineOnlyWhenTheUserHasNone) {
  EXPECT_EQ(readInstallerLanguage(appId_), GetParam().expected);
}

RecordValue text(std::wstring data) { return {L"REG_SZ", std::move(data)}; }

const std::wstring k63Letters(63, L'x');
const std::wstring k64Letters(64, L'x');

INSTANTIATE_TEST_SUITE_P(
    Records, InstallerLanguageTest,
    ::testing::Values(RegistryCase{"english", text(L"English"), std::nullopt, "English"},
                      RegistryCase{"russian", text(L"Russian"), std::nullopt, "Russian"},
                      // Not a name the language choice accepts, but it is what the installer wrote.
                      RegistryCase{"deutsch", text(L"deutsch"), std::nullopt, "deutsch"},
                      RegistryCase{"trimmed", text(L"  pt_BR \t"), std::nullopt, "pt_BR"},
                      RegistryCase{"cyrillic", text(L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439"),
                                   std::nullopt, "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
                      // An empty record of the user hides the machine's.
                      RegistryCase{"user_empty", text(L""), text(L"fr"), ""},
                      RegistryCase{"user_blank", text(L"   "), text(L"fr"), ""},
                      RegistryCase{"machine_only", std::nullopt, text(L"fr"), "fr"},
                      // 63 units and the NUL fill the 128 bytes exactly; one more does not fit.
                      RegistryCase{"longest", text(k63Letters), std::nullopt, std::string(63, 'x')},
                      RegistryCase{"too_long", text(k64Letters), std::nullopt, std::nullopt},
                      RegistryCase{"too_long_user_then_machine", text(k64Letters), text(L"fr"), "fr"},
                      RegistryCase{"number", RecordValue{L"REG_DWORD", L"1"}, std::nullopt, std::nullopt},
                      RegistryCase{"no_key", std::nullopt, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<RegistryCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mornel
