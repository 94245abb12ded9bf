/*
 * Checks how a window's place is read from settings text and written back. A table of profile
 * texts goes through readWindowPlace, then one temporary file goes through two saves, after which
 * both the place and the unrelated settings are read again.
 */
#include "settings/window_place.h"

#include <gtest/gtest.h>

#include "base/ini_file.h"
#include "settings/settings.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

TEST(WindowPlace, ReadsBothCoordinatesOrNone) {
  struct Case { const char* text; WindowPlace expected; };
  const Case cases[] = {
      {"", {}},
      {"[Set]\r\nWinLeft=120\r\nWinTop=-40\r\nLastGroup=默认分组-鞋\r\n", {120, -40, "默认分组-鞋"}},
      {"[Set]\r\nWinLeft=120\r\n", {}},                           // half a place is no place
      {"[Set]\r\nWinLeft=99999999999\r\nWinTop=3\r\n", {}},        // beyond any desktop
      {"[Set]\r\nwinleft=abc\r\nWINTOP=7\r\n", {0, 7, ""}},        // as the profile reads numbers
      {"[Set]\r\nWinWidth=1200\r\nWinHeight=700\r\nWinMax=真\r\n", {{}, {}, "", 1200, 700, true}},
      {"[Set]\r\nWinWidth=1200\r\nWinHeight=0\r\n", {}},     // no size is no size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The texts are converted to GBK first, the encoding of the real file, yet the group name is
    // expected back in UTF-8.
    EXPECT_EQ(readWindowPlace(IniFile::fromBytes(utf8ToGbk(c.text))), c.expected);
  }
}

TEST(WindowPlace, ASaveKeepsEveryOtherSetting) {
  test::TempDir dir;
  const std::string file = dir.file("Config.ini");
  test::writeFile(file, utf8ToGbk("[Set]\r\nThread=3\r\nDelLink=假\r\n"));
  ASSERT_EQ(saveWindowPlace(file, {10, 20, "默认分组", 1000, 600, false}), "");
  EXPECT_EQ(loadWindowPlace(file), (WindowPlace{10, 20, "默认分组", 1000, 600, false}));
  const IniFile ini = IniFile::load(file);
  EXPECT_EQ(ini.readInt(kSettingsSection, "Thread", 0), 3);
  EXPECT_EQ(ini.readString(kSettingsSection, "DelLink", ""), "假");
  ASSERT_EQ(saveWindowPlace(file, {std::nullopt, std::nullopt, ""}), "");  // no place known: the old one stays
  // Coordinates and size were left unset in the second save, so 10, 20, 1000 and 600 survive, but
  // the empty group name replaces 默认分组.
  EXPECT_EQ(loadWindowPlace(file), (WindowPlace{10, 20, "", 1000, 600, false}));
}

}  // namespace
}  // namespace qm
