/*
 * Checks how settings travel between the bytes of an INI file and a Settings record. Bytes become
 * an IniFile, readSettings takes the fields from its Set section and corrects values out of range,
 * and writeSettings puts fields back into the same IniFile, whose bytes are then the file to save.
 * Because writing edits the object that was read, comments, unknown keys, other sections and the
 * encoding survive. The literals are UTF-8 and are turned into GBK where a test needs a GBK file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/ini_file.h"
#include "settings/http_options.h"
#include "settings/settings.h"
#include "settings/settings_keys.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

using namespace std::string_literals;

Settings readText(const std::string& utf8) { return readSettings(IniFile::fromBytes(utf8ToGbk(utf8))); }

// Every key's value when the file is empty or missing, as the user finds the program at first.
TEST(SettingsFile, AnEmptyFileGivesEveryKeysDefault) {
  const Settings read = readSettings(IniFile::fromBytes(""));
  const struct {
    const char* key;
    std::string value;
  } defaults[] = {
      {"DownAllPic", "1"},   {"DownTwoPic", "0"},         {"OutPorp", "0"},    {"Speel", "100"},
      {"ChNumber", "0"},     {"Number", ""},              {"ChPrice", "0"},    {"Multiple", "1"},
      {"AddPrice", "0"},     {"Round", "0"},              {"SellPic", "1"},    {"DownPicTimeOut", "30000"},
      {"DelLink", "1"},      {"WinHttp", "1"},            {"OutTb5", "0"},     {"DownDesPic", "1"},
      {"CPImages", "1"},     {"OnSaveData", "0"},         {"Wireless", "1"},   {"NetWork", "0"},
      {"RegExp", "0"},       {"Thread", "5"},             {"NewSku", "1"},     {"TitleMd5", "0"},
      {"DownPicMode", "1"},  {"PriceRulesOn", "0"},      {"PriceRules", "0-50:*1.5+2;50-200:*1.3+0;200-:*1.2+0"},
      {"ShipFrom", ""},      {"PostageId", ""},           {"ShopCategory", ""}, {"TitleReplace", ""},
      {"TitlePrefix", ""},   {"TitleSuffix", ""},         {"TitleLimit", ""},  {"BannedWords", "off"},
      {"CleanDescription", "0"}, {"SkuConsistent", "0"},  {"CheckBeforeExport", "0"}, {"AnswerTimeOut", "60000"},
  };
  // The comparison runs both ways: the loop finds a default for each row of the key table, and the
  // final count catches a default listed above that no row uses.
  std::size_t checked = 0;
  for (const SettingKey& row : settingKeys()) {
    std::string value;
    // Each accessor gives null when the row is not of its type, so the matching one supplies the
    // value, as text to compare with the table.
    if (const bool* flag = flagField(read, row)) value = *flag ? "1" : "0";
    if (const int* number = numberField(read, row)) value = std::to_string(*number);
    if (const std::string* text = textField(read, row)) value = *text;
    const auto expected = std::find_if(std::begin(defaults), std::end(defaults),
                                       [&](const auto& d) { return equalsIgnoringAsciiCase(d.key, row.key); });
    // This must stop the test, since the next line would otherwise dereference the end iterator.
    ASSERT_NE(expected, std::end(defaults)) << row.key << " has no expected default here";
    EXPECT_EQ(value, expected->value) << row.key;
    ++checked;
  }
  EXPECT_EQ(checked, std::size(defaults)) << "a key above has no row";
  // A record made without a file is the same record.
  EXPECT_EQ(Settings{}, read);
}

// One value read from a file, as a number (flags as 0 or 1).
struct ReadCase {
  const char* name;
  const char* file;
  // Reduces a setting to an int, so that numbers, flags and a text comparison fit in one table.
  std::function<int(const Settings&)> field;
  int expected;
};

int thread(const Settings& c) { return c.thread; }
int timeOut(const Settings& c) { return c.downPicTimeOut; }
// What the transfers are given, not only what was read.
int answerDeadline(const Settings& c) { return httpOptionsFrom(c, 0).answerDeadlineMs; }
int desPic(const Settings& c) { return c.downDesPic; }
int delLink(const Settings& c) { return c.delLink; }
int allPic(const Settings& c) { return c.downAllPic; }
int speel(const Settings& c) { return c.speel; }
// Gives 1 while the text is still the default "1", and 0 once another value was taken from the
// file.
int multipleIsOne(const Settings& c) { return c.multiple == "1"; }

TEST(SettingsFile, ReadsValuesWithTheirCorrections) {
  // A worker count outside 1 to 5 becomes 5 and not the nearest bound, so -2 gives 5 just as 8
  // does. Numbers are read from their leading digits, which makes 4500ms 4500, and stop at the
  // largest int. DelLink is true by default, so a 0 there proves that the value was read, while a
  // 1 from a file without [Set] shows the default.
  const ReadCase cases[] = {
      {"eight workers become five", "[Set]\nThread=8\n", thread, 5},
      {"no workers become five", "[Set]\nThread=0\n", thread, 5},
      {"negative workers become five", "[Set]\nThread=-2\n", thread, 5},
      {"three workers stay", "[Set]\nThread=3\n", thread, 3},
      {"an empty worker count becomes five", "[Set]\nThread=\n", thread, 5},
      {"a time limit of 0 becomes 30000", "[Set]\nDownPicTimeOut=0\n", timeOut, 30000},
      {"a time limit that is no number becomes 30000", "[Set]\nDownPicTimeOut=abc\n", timeOut, 30000},
      {"a time limit is used as read", "[Set]\nDownPicTimeOut=4500ms\n", timeOut, 4500},
      {"a huge time limit saturates", "[Set]\nDownPicTimeOut=99999999999\n", timeOut, 2147483647},
      {"an answer deadline is 60000 when missing", "[Set]\n", answerDeadline, 60000},
      {"an answer deadline of 0 becomes 60000", "[Set]\nAnswerTimeOut=0\n", answerDeadline, 60000},
      {"a negative answer deadline becomes 60000", "[Set]\nAnswerTimeOut=-5\n", answerDeadline, 60000},
      {"an answer deadline is used as read", "[Set]\nAnswerTimeOut=5000\n", answerDeadline, 5000},
      {"description pictures 7 become 1", "[Set]\nDownDesPic=7\n", desPic, 1},
      {"description pictures 0 become 1", "[Set]\nDownDesPic=0\n", desPic, 1},
      {"description pictures 2 stay", "[Set]\nDownDesPic=2\n", desPic, 2},
      {"description pictures 3 stay", "[Set]\nDownDesPic=3\n", desPic, 3},
      {"key names ignore letter case", "[set]\nDellink=假\n", delLink, 0},
      {"a flag reads 1 as true", "[Set]\nDownAllPic=1\n", allPic, 1},
      {"a flag reads 真 as true", "[Set]\nDownAllPic=真\n", allPic, 1},
      {"a flag reads true as false", "[Set]\nDownAllPic=true\n", allPic, 0},
      {"an empty flag is false", "[Set]\nDownAllPic=\n", allPic, 0},
      {"Speel is read", "[Set]\nSpeel=250\n", speel, 250},
      {"a key given twice: the first wins", "[Set]\nThread=2\nThread=4\n", thread, 2},
      {"no [Set] section gives defaults", "[Hosts]\nThread=2\nDelLink=假\n", delLink, 1},
      {"a value over 10,240 bytes is cut, not fatal", nullptr, multipleIsOne, 0},
  };
  for (const ReadCase& c : cases) {
    // The case without a file text gets a value of 20,000 sevens. Cut to 10,240 it still differs
    // from "1", so the expected 0 shows that a long value is taken and not dropped for the
    // default.
    const std::string file = c.file ? c.file : "[Set]\nMultiple=" + std::string(20000, '7') + "\n";
    EXPECT_EQ(c.field(readText(file)), c.expected) << c.name;
  }
}

TEST(SettingsFile, BinaryGarbageLoadsWithDefaults) {
  std::string garbage;
  // 131 is odd, so every 256 steps yield each byte value once, among them zero, line ends,
  // brackets and equals signs; 4096 bytes hold 16 such rounds. The sequence is fixed, so a failure
  // can be repeated.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  // The last text starts with a UTF-16 byte-order mark and holds zero bytes. It needs the s
  // suffix, as a plain literal would be cut at the first zero.
  const std::string files[] = {
      garbage,
      "[Set]\n" + garbage + "\nThread=3\n",
      "[Set]\nThread=" + garbage + "\n",
      "\xFF\xFE[\0S\0e\0t\0]\0"s,
  };
  for (const std::string& file : files) {
    const Settings read = readSettings(IniFile::fromBytes(file));
    // What the garbage reads as does not matter, only that the corrections hold: 1 to 5 workers,
    // picture choice 1 to 3 and a time limit other than 0.
    EXPECT_GE(read.thread, 1);
    EXPECT_LE(read.thread, 5);
    EXPECT_GE(read.downDesPic, 1);
    EXPECT_LE(read.downDesPic, 3);
    EXPECT_NE(read.downPicTimeOut, 0);
  }
}

TEST(SettingsFile, WritesItsKeysInPlaceAndKeepsEverythingElse) {
  // The section and the key dellink are spelt in another letter case than the program uses, and
  // the file ends without a line break. The expected bytes keep all of this.
  const std::string original =
      "; 设置文件\r\n"
      "[Hosts]\r\nMakerSite=http://maker.example\r\n\r\n"
      "[SET]\r\n"
      "dellink=真\r\n"
      "Thread=3\r\n"
      "; 手工设置\r\n"
      "Unknown=保留\r\n"
      "RegExp=1\r\n"
      "\r\n"
      "[Other]\r\nA=1";
  IniFile ini = IniFile::fromBytes(utf8ToGbk(original));
  Settings form;
  form.delLink = false;
  form.downDesPic = 0;  // no button checked
  form.number = "12";
  form.multiple = "1.5";
  form.thread = 1;  // never written
  form.regExp = 0;  // never written
  form.outTb5 = true;
  writeSettings(ini, form);
  // A key already present changes where it stands, as dellink does. Missing keys follow the
  // section's last entry, before the blank line that parts it from [Other], and are written even
  // at their defaults. Thread stays 3 and RegExp stays 1 although the form holds 1 and 0; keys
  // such as OnSaveData and AnswerTimeOut are not added.
  EXPECT_EQ(gbkToUtf8(ini.bytes()),
            "; 设置文件\r\n"
            "[Hosts]\r\nMakerSite=http://maker.example\r\n\r\n"
            "[SET]\r\n"
            "dellink=假\r\n"
            "Thread=3\r\n"
            "; 手工设置\r\n"
            "Unknown=保留\r\n"
            "RegExp=1\r\n"
            "DownAllPic=真\r\nDownTwoPic=假\r\nOutPorp=假\r\nSpeel=100\r\nChNumber=假\r\nNumber=12\r\n"
            "ChPrice=假\r\nMultiple=1.5\r\nAddPrice=0\r\nRound=假\r\nSellPic=真\r\nDownPicTimeOut=30000\r\n"
            "WinHttp=真\r\nOutTb5=真\r\nDownDesPic=1\r\nCPImages=真\r\nWireless=真\r\n"
            "PriceRulesOn=假\r\nPriceRules=0-50:*1.5+2;50-200:*1.3+0;200-:*1.2+0\r\n"
            "ShipFrom=\r\nPostageId=\r\nShopCategory=\r\nTitleReplace=\r\nTitlePrefix=\r\nTitleSuffix=\r\nTitleLimit=\r\n"
            "BannedWords=off\r\nCleanDescription=假\r\nSkuConsistent=假\r\nCheckBeforeExport=假\r\n"
            "\r\n"
            "[Other]\r\nA=1");
}

TEST(SettingsFile, DescriptionPicturesAreWrittenAsTheCheckedButton) {
  // With 0, no button is checked and 1 is written, the same value that reading makes of a stored
  // 0.
  const std::pair<int, const char*> cases[] = {{1, "1"}, {2, "2"}, {3, "3"}, {0, "1"}};
  for (const auto& [choice, text] : cases) {
    // A fresh, empty file for each case, so the write has to create both the section and the key.
    IniFile ini;
    Settings form;
    form.downDesPic = choice;
    writeSettings(ini, form);
    EXPECT_EQ(ini.readString("Set", "DownDesPic", ""), text);
  }
}

// A file saved as UTF-8 without a byte-order mark, as editors on other systems do: its 真 and 假
// count, and saving the same values gives back the very same bytes.
TEST(SettingsFile, UnmarkedUtf8IsReadAsUtf8AndWrittenBackUnchanged) {
  // Every key that a write would add is already here, since an appended one would change the
  // bytes. Thread and OnSaveData are not written and must stay as they are.
  const std::string file =
      "[Set]\nDownAllPic=真\nDownTwoPic=真\nOutPorp=假\nSpeel=100\nChNumber=真\nNumber=8\nChPrice=真\nMultiple=1.5\n"
      "AddPrice=0\nRound=假\nSellPic=真\nDownPicTimeOut=30000\nDelLink=假\nWinHttp=真\nOutTb5=真\nDownDesPic=3\n"
      "CPImages=真\nOnSaveData=真\nWireless=真\nThread=3\nPriceRulesOn=真\nPriceRules=0-10:*2+0;10-:*1+1\n"
      "ShipFrom=浙江/杭州\nPostageId=\nShopCategory=\nTitleReplace=\nTitlePrefix=\nTitleSuffix=\nTitleLimit=60\nBannedWords=off\n"
      "CleanDescription=假\nSkuConsistent=真\nCheckBeforeExport=假\n[Hosts]\nMakerSite=http://例子.example\n";
  IniFile ini = IniFile::fromBytes(file);
  const Settings read = readSettings(ini);
  // DownTwoPic, ChNumber and ChPrice are false by default, so true shows that 真 was decoded; bytes
  // taken for GBK would match neither 真 nor 1 and read as false.
  EXPECT_TRUE(read.downAllPic && read.downTwoPic && read.chNumber && read.chPrice && read.sellPic);
  EXPECT_TRUE(read.winHttp && read.outTb5 && read.cpImages && read.onSaveData && read.wireless);
  EXPECT_FALSE(read.delLink || read.outPorp || read.round);
  EXPECT_EQ(read.thread, 3);
  EXPECT_EQ(read.downDesPic, 3);
  EXPECT_EQ(ini.readString("Hosts", "MakerSite", ""), "http://例子.example");
  // Saves the record just read. A value corrected while reading would come back different, so the
  // file holds only values within their ranges.
  writeSettings(ini, read);
  EXPECT_EQ(ini.bytes(), file);
}

}  // namespace
}  // namespace qm
