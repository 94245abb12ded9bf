#include <gtest/gtest.h>

#include <functional>

#include "base/ini_file.h"
#include "settings/settings.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

using namespace std::string_literals;

SettingsFileContent readText(const std::string& utf8) {
  return readSettings(IniFile::fromBytes(utf8ToGbk(utf8)), "/run/Img/");
}

TEST(SettingsFile, NoFileGivesEveryDefault) {
  const SettingsFileContent content = readSettings(IniFile{}, "/run/Img/");
  const Settings& r = content.record;
  EXPECT_EQ(r.downPicTimeOut, 30000);
  EXPECT_TRUE(r.delLink);
  EXPECT_TRUE(r.winHttp);
  EXPECT_FALSE(r.outTb5);
  EXPECT_EQ(r.pictureFolder, "/run/Img/");
  EXPECT_EQ(r.downDesPic, 1);
  EXPECT_TRUE(r.cpImages);
  EXPECT_FALSE(r.onSaveData);
  EXPECT_TRUE(r.wireless);
  EXPECT_EQ(r.regExp, 0);
  EXPECT_EQ(r.thread, 5);
  EXPECT_EQ(r.netWork, 0);
  EXPECT_TRUE(r.newSku);
  EXPECT_FALSE(r.downTwoPic);
  EXPECT_TRUE(r.downAllPic);
  EXPECT_FALSE(r.titleMd5);
  EXPECT_EQ(r.downPicMode, 1);
  EXPECT_EQ(content.speel, 100);

  const SettingsForm& f = content.form;
  EXPECT_TRUE(f.downAllPic && f.delLink && f.wireless && !f.downTwoPic);
  EXPECT_EQ(f.descriptionPictures, DescriptionPictures::Download);
  const PanelOptions& p = f.panel;
  EXPECT_TRUE(!p.outPorp && !p.chNumber && !p.chPrice && !p.round && p.sellPic);
  EXPECT_EQ(p.number, "");
  EXPECT_EQ(p.multiple, "1");
  EXPECT_EQ(p.addPrice, "0");
}

// One value read from a file, as a number (flags as 0 or 1).
struct ReadCase {
  const char* name;
  const char* file;
  std::function<int(const SettingsFileContent&)> field;
  int expected;
};

int thread(const SettingsFileContent& c) { return c.record.thread; }
int timeOut(const SettingsFileContent& c) { return c.record.downPicTimeOut; }
int desPic(const SettingsFileContent& c) { return c.record.downDesPic; }
int desPicButton(const SettingsFileContent& c) { return static_cast<int>(c.form.descriptionPictures); }
int delLink(const SettingsFileContent& c) { return c.record.delLink + 10 * c.form.delLink; }
int allPic(const SettingsFileContent& c) { return c.record.downAllPic + 10 * c.form.downAllPic; }
int speel(const SettingsFileContent& c) { return c.speel; }
int multipleIsOne(const SettingsFileContent& c) { return c.form.panel.multiple == "1"; }

TEST(SettingsFile, ReadsValuesWithTheirCorrections) {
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
      {"description pictures 7 become 1", "[Set]\nDownDesPic=7\n", desPic, 1},
      {"description pictures 7 check 单选框4", "[Set]\nDownDesPic=7\n", desPicButton, 1},
      {"description pictures 0 become 1", "[Set]\nDownDesPic=0\n", desPic, 1},
      {"description pictures 2 check 单选框6", "[Set]\nDownDesPic=2\n", desPicButton, 2},
      {"description pictures 3 check 单选框5", "[Set]\nDownDesPic=3\n", desPicButton, 3},
      {"key names ignore letter case", "[set]\nDellink=假\n", delLink, 0},
      {"a flag reads 1 as true", "[Set]\nDownAllPic=1\n", allPic, 11},
      {"a flag reads 真 as true", "[Set]\nDownAllPic=真\n", allPic, 11},
      {"a flag reads true as false", "[Set]\nDownAllPic=true\n", allPic, 0},
      {"an empty flag is false", "[Set]\nDownAllPic=\n", allPic, 0},
      {"Speel is read", "[Set]\nSpeel=250\n", speel, 250},
      {"a key given twice: the first wins", "[Set]\nThread=2\nThread=4\n", thread, 2},
      {"no [Set] section gives defaults", "[Hosts]\nThread=2\nDelLink=假\n", delLink, 11},
      {"a value over 10,240 bytes is cut, not fatal", nullptr, multipleIsOne, 0},
  };
  for (const ReadCase& c : cases) {
    const std::string file = c.file ? c.file : "[Set]\nMultiple=" + std::string(20000, '7') + "\n";
    EXPECT_EQ(c.field(readText(file)), c.expected) << c.name;
  }
}

TEST(SettingsFile, BinaryGarbageLoadsWithDefaults) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  const std::string files[] = {
      garbage,
      "[Set]\n" + garbage + "\nThread=3\n",
      "[Set]\nThread=" + garbage + "\n",
      "\xFF\xFE[\0S\0e\0t\0]\0"s,
  };
  for (const std::string& file : files) {
    const SettingsFileContent content = readSettings(IniFile::fromBytes(file), "");
    EXPECT_GE(content.record.thread, 1);
    EXPECT_LE(content.record.thread, 5);
    EXPECT_GE(content.record.downDesPic, 1);
    EXPECT_LE(content.record.downDesPic, 3);
    EXPECT_NE(content.record.downPicTimeOut, 0);
  }
}

TEST(SettingsFile, WritesItsKeysInPlaceAndKeepsEverythingElse) {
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
  SettingsForm form;
  form.delLink = false;
  form.descriptionPictures = DescriptionPictures::None;
  form.panel.number = "12";
  form.panel.multiple = "1.5";
  Settings record;
  record.thread = 1;    // never written
  record.regExp = 0;    // never written
  record.outTb5 = true;
  writeSettings(ini, form, record, 100);
  EXPECT_EQ(gbkToUtf8(ini.bytes()),
            "; 设置文件\r\n"
            "[Hosts]\r\nMakerSite=http://maker.example\r\n\r\n"
            "[SET]\r\n"
            "dellink=假\r\n"
            "Thread=3\r\n"
            "; 手工设置\r\n"
            "Unknown=保留\r\n"
            "RegExp=1\r\n"
            "DownAllPic=真\r\nOutPorp=假\r\nChNumber=假\r\nNumber=12\r\nChPrice=假\r\nMultiple=1.5\r\n"
            "AddPrice=0\r\nSpeel=100\r\nRound=假\r\nSellPic=真\r\nDownPicTimeOut=30000\r\nWinHttp=真\r\n"
            "OutTb5=真\r\nCPImages=真\r\nWireless=真\r\nDownTwoPic=假\r\nDownDesPic=1\r\n"
            "\r\n"
            "[Other]\r\nA=1");
}

TEST(SettingsFile, DescriptionPicturesAreWrittenAsTheCheckedButton) {
  const std::pair<DescriptionPictures, const char*> cases[] = {
      {DescriptionPictures::Download, "1"}, {DescriptionPictures::Leave, "2"},
      {DescriptionPictures::Relocate, "3"}, {DescriptionPictures::None, "1"}};
  for (const auto& [choice, text] : cases) {
    IniFile ini;
    SettingsForm form;
    form.descriptionPictures = choice;
    writeSettings(ini, form, Settings{}, 100);
    EXPECT_EQ(ini.readString("Set", "DownDesPic", ""), text);
  }
}

}  // namespace
}  // namespace qm
