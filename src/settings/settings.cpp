#include "settings/settings.h"

#include <algorithm>
#include <climits>

#include "base/ini_file.h"

namespace qm {
namespace {

// The keys of [Set], each spelled once for the reader and the writer.
namespace key {
constexpr const char* downAllPic = "DownAllPic";
constexpr const char* downTwoPic = "DownTwoPic";
constexpr const char* outPorp = "OutPorp";
constexpr const char* speel = "Speel";
constexpr const char* chNumber = "ChNumber";
constexpr const char* number = "Number";
constexpr const char* chPrice = "ChPrice";
constexpr const char* multiple = "Multiple";
constexpr const char* addPrice = "AddPrice";
constexpr const char* round = "Round";
constexpr const char* sellPic = "SellPic";
constexpr const char* downPicTimeOut = "DownPicTimeOut";
constexpr const char* delLink = "DelLink";
constexpr const char* winHttp = "WinHttp";
constexpr const char* outTb5 = "OutTb5";
constexpr const char* downDesPic = "DownDesPic";
constexpr const char* cpImages = "CPImages";
constexpr const char* onSaveData = "OnSaveData";
constexpr const char* wireless = "Wireless";
constexpr const char* netWork = "NetWork";
constexpr const char* regExp = "RegExp";
constexpr const char* thread = "Thread";
constexpr const char* newSku = "NewSku";
constexpr const char* titleMd5 = "TitleMd5";
constexpr const char* downPicMode = "DownPicMode";
}  // namespace key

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

  record.downAllPic = form.downAllPic = set.flag(key::downAllPic, true);
  record.downTwoPic = form.downTwoPic = set.flag(key::downTwoPic, false);
  panel.outPorp = set.flag(key::outPorp, false);
  content.speel = set.number(key::speel, 100);
  panel.chNumber = set.flag(key::chNumber, false);
  panel.number = set.text(key::number, "");
  panel.chPrice = set.flag(key::chPrice, false);
  panel.multiple = set.text(key::multiple, "1");
  panel.addPrice = set.text(key::addPrice, "0");
  panel.round = set.flag(key::round, false);
  panel.sellPic = set.flag(key::sellPic, true);
  record.downPicTimeOut = set.number(key::downPicTimeOut, kDefaultPictureTimeOut);
  record.delLink = form.delLink = set.flag(key::delLink, true);
  if (record.downPicTimeOut == 0) record.downPicTimeOut = kDefaultPictureTimeOut;
  record.winHttp = set.flag(key::winHttp, true);
  record.outTb5 = set.flag(key::outTb5, false);
  record.pictureFolder = pictureFolder;
  form.descriptionPictures = descriptionPicturesFrom(set.number(key::downDesPic, 1));
  record.downDesPic = static_cast<int>(form.descriptionPictures);
  record.cpImages = set.flag(key::cpImages, true);
  record.onSaveData = set.flag(key::onSaveData, false);
  record.wireless = form.wireless = set.flag(key::wireless, true);
  record.netWork = set.number(key::netWork, 0);
  record.regExp = set.number(key::regExp, 0);
  record.thread = set.number(key::thread, kMaxWorkers);
  if (record.thread < 1 || record.thread > kMaxWorkers) record.thread = kMaxWorkers;
  record.newSku = set.flag(key::newSku, true);
  record.titleMd5 = set.flag(key::titleMd5, false);
  record.downPicMode = set.number(key::downPicMode, 1);
  return content;
}

void writeSettings(IniFile& ini, const SettingsForm& form, const Settings& record, int speel) {
  const PanelOptions& panel = form.panel;
  auto put = [&ini](const char* key, const std::string& value) { ini.set(kSettingsSection, key, value); };
  put(key::downAllPic, flagText(form.downAllPic));
  put(key::outPorp, flagText(panel.outPorp));
  put(key::chNumber, flagText(panel.chNumber));
  put(key::number, panel.number);
  put(key::chPrice, flagText(panel.chPrice));
  put(key::multiple, panel.multiple);
  put(key::addPrice, panel.addPrice);
  put(key::speel, std::to_string(speel));
  put(key::round, flagText(panel.round));
  put(key::sellPic, flagText(panel.sellPic));
  put(key::downPicTimeOut, std::to_string(record.downPicTimeOut));
  put(key::delLink, flagText(form.delLink));
  put(key::winHttp, flagText(record.winHttp));
  put(key::outTb5, flagText(record.outTb5));
  put(key::cpImages, flagText(record.cpImages));
  put(key::wireless, flagText(form.wireless));
  put(key::downTwoPic, flagText(form.downTwoPic));
  put(key::downDesPic, descriptionPicturesText(form.descriptionPictures));
}

}  // namespace qm
