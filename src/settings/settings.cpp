#include "settings/settings.h"

#include <algorithm>
#include <climits>

#include "base/ini_file.h"

namespace qm {
namespace {

constexpr int kDefaultPictureTimeOut = 30000;
constexpr int kMaxWorkers = 5;

// Reads one key of [Set] with the default text the file would otherwise give.
class SetSection {
 public:
  explicit SetSection(const IniFile& ini) : ini_(ini) {}

  bool flag(const char* key, bool fallback) const { return readFlag(text(key, flagText(fallback))); }
  std::string text(const char* key, const char* fallback) const {
    return ini_.readString(kSettingsSection, key, fallback);
  }
  // A value that does not read as a number counts as 0.
  int number(const char* key, int fallback) const {
    const long long value = ini_.readInt(kSettingsSection, key, fallback);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
  }

 private:
  const IniFile& ini_;
};

DescriptionPictures descriptionPicturesFrom(int mode) {
  switch (mode) {
    case 2: return DescriptionPictures::Leave;
    case 3: return DescriptionPictures::Relocate;
    default: return DescriptionPictures::Download;
  }
}

const char* descriptionPicturesText(DescriptionPictures choice) {
  switch (choice) {
    case DescriptionPictures::Relocate: return "3";
    case DescriptionPictures::Leave: return "2";
    default: return "1";
  }
}

}  // namespace

bool readFlag(const std::string& text) { return text == "1" || text == "真"; }

const char* flagText(bool value) { return value ? "真" : "假"; }

SettingsFileContent readSettings(const IniFile& ini, const std::string& pictureFolder) {
  const SetSection set(ini);
  SettingsFileContent content;
  Settings& record = content.record;
  SettingsForm& form = content.form;
  PanelOptions& panel = form.panel;

  record.downAllPic = form.downAllPic = set.flag("DownAllPic", true);
  record.downTwoPic = form.downTwoPic = set.flag("DownTwoPic", false);
  panel.outPorp = set.flag("OutPorp", false);
  content.speel = set.number("Speel", 100);
  panel.chNumber = set.flag("ChNumber", false);
  panel.number = set.text("Number", "");
  panel.chPrice = set.flag("ChPrice", false);
  panel.multiple = set.text("Multiple", "1");
  panel.addPrice = set.text("AddPrice", "0");
  panel.round = set.flag("Round", false);
  panel.sellPic = set.flag("SellPic", true);
  record.downPicTimeOut = set.number("DownPicTimeOut", kDefaultPictureTimeOut);
  record.delLink = form.delLink = set.flag("DelLink", true);
  if (record.downPicTimeOut == 0) record.downPicTimeOut = kDefaultPictureTimeOut;
  record.winHttp = set.flag("WinHttp", true);
  record.outTb5 = set.flag("OutTb5", false);
  record.pictureFolder = pictureFolder;
  form.descriptionPictures = descriptionPicturesFrom(set.number("DownDesPic", 1));
  record.downDesPic = static_cast<int>(form.descriptionPictures);
  record.cpImages = set.flag("CPImages", true);
  record.onSaveData = set.flag("OnSaveData", false);
  record.wireless = form.wireless = set.flag("Wireless", true);
  record.netWork = set.number("NetWork", 0);
  record.regExp = set.number("RegExp", 0);
  record.thread = set.number("Thread", kMaxWorkers);
  if (record.thread < 1 || record.thread > kMaxWorkers) record.thread = kMaxWorkers;
  record.newSku = set.flag("NewSku", true);
  record.titleMd5 = set.flag("TitleMd5", false);
  record.downPicMode = set.number("DownPicMode", 1);
  return content;
}

void writeSettings(IniFile& ini, const SettingsForm& form, const Settings& record, int speel) {
  const PanelOptions& panel = form.panel;
  auto put = [&ini](const char* key, const std::string& value) { ini.set(kSettingsSection, key, value); };
  put("DownAllPic", flagText(form.downAllPic));
  put("OutPorp", flagText(panel.outPorp));
  put("ChNumber", flagText(panel.chNumber));
  put("Number", panel.number);
  put("ChPrice", flagText(panel.chPrice));
  put("Multiple", panel.multiple);
  put("AddPrice", panel.addPrice);
  put("Speel", std::to_string(speel));
  put("Round", flagText(panel.round));
  put("SellPic", flagText(panel.sellPic));
  put("DownPicTimeOut", std::to_string(record.downPicTimeOut));
  put("DelLink", flagText(form.delLink));
  put("WinHttp", flagText(record.winHttp));
  put("OutTb5", flagText(record.outTb5));
  put("CPImages", flagText(record.cpImages));
  put("Wireless", flagText(form.wireless));
  put("DownTwoPic", flagText(form.downTwoPic));
  put("DownDesPic", descriptionPicturesText(form.descriptionPictures));
}

}  // namespace qm
