/*
 * Loads and stores the program's options by walking one table, kKeys, instead of handling each key
 * in code. A row ties a key to a member of Settings, and that member's type (bool, int or string)
 * decides how text is read and written. Reading goes from the ini text, or the row's fallback,
 * through assign into the member; writing goes back through textOf. Both directions correct
 * numbers by the row's own limits. Adding an option therefore means a member in the structs and a
 * row here, with no change to the functions.
 */
#include "settings/settings.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "base/ini_file.h"
#include "net/http_request.h"
#include "settings/settings_keys.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

using Correction = SettingCorrection;

// Reading order is the file's; a written key missing from the file is added in this order too.
const std::vector<SettingKey> kKeys = {
    {.key = "DownAllPic", .field = &Settings::downAllPic, .fallback = "真", .written = true, .box = "选择框1"},
    {.key = "DownTwoPic", .field = &Settings::downTwoPic, .fallback = "假", .written = true, .box = "选择框11"},
    {.key = "OutPorp", .field = &Settings::outPorp, .fallback = "假", .written = true, .box = "选择框2"},
    {.key = "Speel", .field = &Settings::speel, .fallback = "100", .written = true},
    {.key = "ChNumber", .field = &Settings::chNumber, .fallback = "假", .written = true, .box = "选择框3"},
    {.key = "Number", .field = &Settings::number, .fallback = "", .written = true, .box = "商品件数"},
    {.key = "ChPrice", .field = &Settings::chPrice, .fallback = "假", .written = true, .box = "选择框4"},
    {.key = "Multiple", .field = &Settings::multiple, .fallback = "1", .written = true, .box = "倍数"},
    {.key = "AddPrice", .field = &Settings::addPrice, .fallback = "0", .written = true, .box = "加数"},
    {.key = "Round", .field = &Settings::round, .fallback = "假", .written = true, .box = "选择框5"},
    {.key = "SellPic", .field = &Settings::sellPic, .fallback = "真", .written = true, .box = "选择框6"},
    {.key = "DownPicTimeOut", .field = &Settings::downPicTimeOut, .fallback = "30000", .written = true,
     .correction = Correction::ZeroIsDefault},
    {.key = "DelLink", .field = &Settings::delLink, .fallback = "真", .written = true, .box = "选择框7"},
    {.key = "WinHttp", .field = &Settings::winHttp, .fallback = "真", .written = true},
    {.key = "OutTb5", .field = &Settings::outTb5, .fallback = "假", .written = true},
    {.key = "DownDesPic", .field = &Settings::downDesPic, .fallback = "1", .written = true,
     .correction = Correction::OutsideIsDefault, .low = 1, .high = 3,
     .choices = {{kDescriptionPicturesDownload, "单选框4"},
                 {kDescriptionPicturesLeave, "单选框6"},
                 {kDescriptionPicturesRelocate, "单选框5"}}},
    {.key = "CPImages", .field = &Settings::cpImages, .fallback = "真", .written = true},
    {.key = "OnSaveData", .field = &Settings::onSaveData, .fallback = "假", .written = false},
    {.key = "Wireless", .field = &Settings::wireless, .fallback = "真", .written = true, .box = "选择框9"},
    {.key = "NetWork", .field = &Settings::netWork, .fallback = "0", .written = false},
    {.key = "RegExp", .field = &Settings::regExp, .fallback = "0", .written = false},
    {.key = "Thread", .field = &Settings::thread, .fallback = "5", .written = false,
     .correction = Correction::OutsideIsDefault, .low = 1, .high = 5},
    {.key = "NewSku", .field = &Settings::newSku, .fallback = "真", .written = false},
    {.key = "TitleMd5", .field = &Settings::titleMd5, .fallback = "假", .written = false},
    {.key = "DownPicMode", .field = &Settings::downPicMode, .fallback = "1", .written = false},
    {.key = "PriceRulesOn", .field = &Settings::priceRulesOn, .fallback = "假", .written = true, .box = "选择框12"},
    {.key = "PriceRules", .field = &Settings::priceRules, .fallback = "0-50:*1.5+2;50-200:*1.3+0;200-:*1.2+0", .written = true},
    {.key = "ShipFrom", .field = &Settings::shipFrom, .fallback = "", .written = true, .box = "发货地"},
    {.key = "PostageId", .field = &Settings::postageId, .fallback = "", .written = true, .box = "邮费模版ID"},
    {.key = "ShopCategory", .field = &Settings::shopCategory, .fallback = "", .written = true, .box = "店铺类目"},
    {.key = "TitleReplace", .field = &Settings::titleReplace, .fallback = "", .written = true, .box = "标题替换"},
    {.key = "TitlePrefix", .field = &Settings::titlePrefix, .fallback = "", .written = true, .box = "标题前缀"},
    {.key = "TitleSuffix", .field = &Settings::titleSuffix, .fallback = "", .written = true, .box = "标题后缀"},
    {.key = "TitleLimit", .field = &Settings::titleLimit, .fallback = "", .written = true, .box = "标题限长"},
    {.key = "BannedWords", .field = &Settings::bannedWords, .fallback = "off", .written = true},
    {.key = "CleanDescription", .field = &Settings::cleanDescription, .fallback = "假", .written = true, .box = "选择框13"},
    {.key = "SkuConsistent", .field = &Settings::skuConsistent, .fallback = "假", .written = true, .box = "选择框14"},
    {.key = "CheckBeforeExport", .field = &Settings::checkBeforeExport, .fallback = "假", .written = true, .box = "选择框15"},
    {.key = "AnswerTimeOut", .field = &Settings::answerTimeOut, .fallback = kAnswerDeadlineText, .written = false,
     .correction = Correction::OutsideIsDefault, .low = 1, .high = INT_MAX},
};

// A number as the profile functions read it: its leading integer, 0 when it has none.
int numberIn(const std::string& text) {
  // Clamping before the cast keeps a number too large for int at INT_MAX or INT_MIN instead of
  // wrapping it round to an unrelated value.
  return static_cast<int>(std::clamp<long long>(leadingNumber(text), INT_MIN, INT_MAX));
}

// Applies the row's correction. Thread allows 1 to 5, so 8 becomes its fallback 5, not the nearest
// limit by rule, and 3 stays. DownPicTimeOut replaces only 0, so a negative value passes
// unchanged.
int corrected(const SettingKey& row, int value) {
  const bool useDefault = (row.correction == Correction::ZeroIsDefault && value == 0) ||
                          (row.correction == Correction::OutsideIsDefault && (value < row.low || value > row.high));
  // The fallback is returned without being tested again, so a row's fallback must itself lie
  // within its low and high.
  return useDefault ? numberIn(row.fallback) : value;
}

// Puts the value a row's text gives into `settings`.
void assign(Settings& settings, const SettingKey& row, const std::string& text) {
  // A row holds one kind of member, so just one of these three pointers is set and the other two
  // lines do nothing.
  if (bool* flag = flagField(settings, row)) *flag = readFlag(text);
  if (int* number = numberField(settings, row)) *number = corrected(row, numberIn(text));
  // Text is stored as it came, untrimmed and unchecked; a PriceRules text that does not parse is
  // kept here too.
  if (std::string* value = textField(settings, row)) *value = text;
}

// The text the file gets for a row's value.
std::string textOf(const Settings& settings, const SettingKey& row) {
  if (const bool* flag = flagField(settings, row)) return flagText(*flag);
  // Corrected again on the way out, because code can set the member directly: a DownDesPic of 7 is
  // written as 1.
  if (const int* number = numberField(settings, row)) return std::to_string(corrected(row, *number));
  // Reached only for string members, the one kind left. A row with a member of a fourth type would
  // need its own branch here and in assign, or this would dereference null.
  return *textField(settings, row);
}

// Resolves a row's member pointer against one Settings object. The answer is null when the row's
// member is not a T, which is how callers find out its type.
template <typename T>
T* fieldOf(Settings& settings, const SettingKey& row) {
  const auto* member = std::get_if<T Settings::*>(&row.field);
  return member ? &(settings.**member) : nullptr;
}

}  // namespace

// The table itself is handed out by reference, so the rows and their order are the same ones that
// reading and writing use.
const std::vector<SettingKey>& settingKeys() { return kKeys; }

// The pointer leads into `settings`, so writing through it changes that object, without any
// correction, and it is valid only as long as the object lives.
bool* flagField(Settings& settings, const SettingKey& row) { return fieldOf<bool>(settings, row); }
int* numberField(Settings& settings, const SettingKey& row) { return fieldOf<int>(settings, row); }
std::string* textField(Settings& settings, const SettingKey& row) { return fieldOf<std::string>(settings, row); }
const bool* flagField(const Settings& settings, const SettingKey& row) {
  // The cast lets the const overloads share fieldOf. Nothing is written through it, and the result
  // is const again on return.
  return fieldOf<bool>(const_cast<Settings&>(settings), row);
}
const int* numberField(const Settings& settings, const SettingKey& row) {
  return fieldOf<int>(const_cast<Settings&>(settings), row);
}
const std::string* textField(const Settings& settings, const SettingKey& row) {
  return fieldOf<std::string>(const_cast<Settings&>(settings), row);
}

// Defaults pass through assign like text from the file, so a flag's fallback must be a text
// readFlag knows as true, or it starts false.
Settings::Settings() {
  for (const SettingKey& row : kKeys) assign(*this, row, row.fallback);
}

// The match is exact: "true", "01" or "1 " with a trailing space all read as false.
bool readFlag(const std::string& text) { return text == "1" || text == "真"; }

// Gives the words readFlag understands, so a flag written as "1" in the file comes back as "真"
// after the next write with the same meaning.
const char* flagText(bool value) { return value ? "真" : "假"; }

Settings readSettings(const IniFile& ini) {
  Settings settings;
  for (const SettingKey& row : kKeys) {
    const std::optional<std::string> text = ini.value(kSettingsSection, row.key);
    // The fallback stands in only for a key without a value from the file. A text that is present
    // but unusable goes through assign: "abc" reads as 0 for a number, which Thread then corrects
    // to 5 while NetWork keeps 0.
    assign(settings, row, text ? *text : std::string(row.fallback));
  }
  return settings;
}

// Changes only the IniFile object, and only rows marked `written`. A key missing from the file
// thereby gains its current value, so the defaults become visible to the user there.
void writeSettings(IniFile& ini, const Settings& settings) {
  for (const SettingKey& row : kKeys)
    if (row.written) ini.set(kSettingsSection, row.key, textOf(settings, row));
}

}  // namespace qm
