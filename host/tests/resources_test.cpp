// The resources that photo_scaler.exe carries, compiled into this test executable as well, read
// back through the Windows API as Explorer and the window class read them.
#include <windows.h>

#include "win32_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace host {
namespace {

constexpr int kIconGroup = 101;

// The view points into the loaded module, so nothing is freed and it stays valid while the program
// runs. It is empty when the resource is missing. The size comes along because resource data has
// no terminator to stop at.
std::string_view OwnResource(LPCWSTR name, LPCWSTR type) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, name, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(self, found);
  if (loaded == nullptr) return {};
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(self, found)};
}

// One image of an icon group as the resource compiler stores it (GRPICONDIRENTRY).
#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width;  // 0 stands for 256
  BYTE height;
  BYTE colourCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)
// Packing to 2 bytes gives 1+1+1+1+2+2+4+2 = 14. With default alignment the size would round up to
// 16 and the entries after the first would be read from the wrong offsets.
static_assert(sizeof(IconGroupEntry) == 14);

TEST(ExecutableResourcesTest, IconGroupHoldsSevenSizesAtThirtyTwoBitsThatWindowsLoads) {
  const std::string_view group = OwnResource(MAKEINTRESOURCEW(kIconGroup), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u) << "no icon group " << kIconGroup;
  WORD count = 0;
  // The group starts with three 16-bit fields, 6 bytes in all, and the third, at offset 4, is the
  // number of images.
  std::memcpy(&count, group.data() + 4, sizeof count);
  // Seven images make 6 + 7 * 14 = 104 bytes. The exact match also keeps the reads in the loop
  // inside the data.
  ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));

  std::vector<int> sizes;
  for (WORD index = 0; index < count; ++index) {
    IconGroupEntry entry;
    // Copied out instead of cast, so the entry's alignment in the resource does not matter.
    std::memcpy(&entry, group.data() + 6 + index * sizeof entry, sizeof entry);
    const int size = entry.width == 0 ? 256 : entry.width;
    sizes.push_back(size);
    EXPECT_EQ(entry.height, entry.width) << size;
    EXPECT_EQ(entry.bitCount, 32) << size;
    // The group only describes its images; each one is a resource of its own under the entry's id.
    // A missing image comes back empty, with size 0, and fails here.
    EXPECT_EQ(OwnResource(MAKEINTRESOURCEW(entry.id), RT_ICON).size(), entry.bytes) << size;
    // Exactly this size, not scaled from another.
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    // The colour bitmap tells the size that was really loaded.
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    // GetIconInfo makes new bitmaps that the caller owns, and the icon was loaded without sharing,
    // so all three are released here.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(ExecutableResourcesTest, WindowClassTakesTheIcon) {
  Win32Window window([](HMONITOR) { return 96u; });
  ASSERT_TRUE(window.Open(L"photo_scaler", {10, 10}, {1280, 720}));
  // The icon is read from the window class, not from the window, so this covers what the
  // registration set.
  EXPECT_NE(GetClassLongPtrW(window.Handle(), GCLP_HICON), 0);
  window.Teardown();
}

// "0.1.0+1" as the four numbers of the fixed version, 0.1.0.1.
std::vector<DWORD> VersionNumbers(std::string_view version) {
  // Starts with one number, and each separator opens another, so "0.1.0+1" gives {0, 1, 0, 1}.
  // Digits build up in decimal: "12" is 1, then 1 * 10 + 2. Anything but digits, dots and plus
  // signs breaks the arithmetic.
  std::vector<DWORD> numbers(1, 0);
  for (const char c : version) {
    if (c == '.' || c == '+') numbers.push_back(0);
    else numbers.back() = numbers.back() * 10 + static_cast<DWORD>(c - '0');
  }
  return numbers;
}

std::wstring Widened(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

TEST(ExecutableResourcesTest, VersionInformationNamesTheProgramInUsEnglish) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data.data()));

  void* value = nullptr;
  UINT length = 0;
  // The root block holds the fixed version. The pointers that VerQueryValueW returns lead into
  // data, which must therefore outlive them.
  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  const std::vector<DWORD> version = VersionNumbers(PHOTO_SCALER_FULL_VERSION);
  ASSERT_EQ(version.size(), 4u);
  const DWORD mostSignificant = MAKELONG(version[1], version[0]);
  const DWORD leastSignificant = MAKELONG(version[3], version[2]);
  EXPECT_EQ(fixed->dwFileVersionMS, mostSignificant);
  EXPECT_EQ(fixed->dwFileVersionLS, leastSignificant);
  EXPECT_EQ(fixed->dwProductVersionMS, mostSignificant);
  EXPECT_EQ(fixed->dwProductVersionLS, leastSignificant);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // Exactly one pair of language and code page, so the strings exist in a single language.
  ASSERT_EQ(length, 2 * sizeof(WORD));
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0409);
  EXPECT_EQ(static_cast<const WORD*>(value)[1], 1252);

  const std::wstring fullVersion = Widened(PHOTO_SCALER_FULL_VERSION);
  const struct {
    const wchar_t* key;
    std::wstring expected;
  } strings[] = {
      {L"CompanyName", L"Mornel"},
      {L"FileDescription", L"Photo Scaler"},
      {L"FileVersion", fullVersion},
      {L"InternalName", L"photo_scaler"},
      {L"LegalCopyright", L"\u00A9 Mornel. Free software under the GNU GPL, version 3 or later."},
      {L"OriginalFilename", L"photo_scaler.exe"},
      {L"ProductName", L"Photo Scaler"},
      {L"ProductVersion", fullVersion},
  };
  for (const auto& [key, expected] : strings) {
    // The block's name spells the same pair in hexadecimal: 0409 for US English and 04E4 for code
    // page 1252.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + key;
    ASSERT_TRUE(VerQueryValueW(data.data(), query.c_str(), &value, &length)) << key;
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), expected) << key;
  }
}

TEST(ExecutableResourcesTest, ManifestRunsAsInvokerPerMonitorAwareOnWindows10) {
  // Windows looks for an executable's own manifest under id 1.
  const std::string_view manifest = OwnResource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_FALSE(manifest.empty());
  // Plain text search: other spacing or attribute order in the manifest fails here even if the
  // meaning is the same.
  for (const std::string_view part : {
           std::string_view(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"),
           std::string_view(">PerMonitorV2</dpiAwareness>"),
           // The compatibility GUID of Windows 10 and later.
           std::string_view(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)"),
       })
    EXPECT_NE(manifest.find(part), std::string_view::npos) << part;
}

}  // namespace
}  // namespace host
