// Reads the version resource back from the built kakolink.exe, found in the
// working folder, as Explorer's Properties would.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Returns a copy of the named string, or "(none)" when it is absent or empty, so a failed
// comparison shows a readable value. Only the 040904b0 translation block is searched; strings
// stored under another one count as absent.
std::string stringValue(const std::vector<char>& info, const char* name) {
  char* value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
  if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
      length == 0) {
    return "(none)";
  }
  // The value points into info and ends at its NUL, so the copy outlives the buffer.
  return std::string(value);
}

TEST(VersionInfo, ReadsBackFromTheProgram) {
  const char program[] = "kakolink.exe";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(program, &ignored);
  // Stops here on zero, since the reads below need a filled buffer.
  ASSERT_GT(size, 0u) << "no version resource in " << program;
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(program, 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  // Each 32-bit field packs two parts: 1.2 is stored as 0x00010002, major in the high word.
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), KAKOLINK_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), KAKOLINK_VERSION_MINOR);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), KAKOLINK_VERSION_PATCH);
  EXPECT_EQ(HIWORD(fixed->dwProductVersionMS), KAKOLINK_VERSION_MAJOR);

  EXPECT_EQ(stringValue(info, "FileVersion"), KAKOLINK_VERSION);
  EXPECT_EQ(stringValue(info, "ProductVersion"), KAKOLINK_VERSION);
  EXPECT_EQ(stringValue(info, "OriginalFilename"), "kakolink.exe");
  EXPECT_EQ(stringValue(info, "ProductName"), "kakolink");
  // Only presence is checked, leaving the wording free to change.
  EXPECT_NE(stringValue(info, "FileDescription"), "(none)");
}

}  // namespace
