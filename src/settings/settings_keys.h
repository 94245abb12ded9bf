#pragma once
// The keys of [Set], one row each: where the value lives, its default, its correction, whether
// the program writes it back and which box of the settings panel shows it. Reading, writing, the
// defaults and the panel's bindings are all made from these rows.
//
// A new option: one row in kKeys (settings.cpp) and one member of Settings (settings.h) for its
// consumer to read; a box on the panel besides needs the box placed there under the row's name.
#include <utility>
#include <variant>
#include <vector>

#include "settings/settings.h"

namespace qm {

using SettingField = std::variant<bool Settings::*, int Settings::*, std::string Settings::*>;

enum class SettingCorrection {
  None,
  ZeroIsDefault,     // 0 becomes the default
  OutsideIsDefault,  // a number outside low..high becomes the default
};

struct SettingKey {
  const char* key;
  SettingField field;
  const char* fallback;  // the value of a missing key, as the file would hold it
  bool written;          // saving writes it; else it stays as the user left it in the file
  const char* box = nullptr;  // the panel's check box (flag) or edit box (text) that shows it
  SettingCorrection correction = SettingCorrection::None;
  int low = 0;
  int high = 0;
  // Radio buttons that show a number: each value and its button.
  std::vector<std::pair<int, const char*>> choices = {};
};

// The rows in the order the file is read and written.
const std::vector<SettingKey>& settingKeys();

// The value a row names in `settings`, for binding it to its box; nullptr when the row's value
// is of another kind.
bool* flagField(Settings& settings, const SettingKey& row);
int* numberField(Settings& settings, const SettingKey& row);
std::string* textField(Settings& settings, const SettingKey& row);
const bool* flagField(const Settings& settings, const SettingKey& row);
const int* numberField(const Settings& settings, const SettingKey& row);
const std::string* textField(const Settings& settings, const SettingKey& row);

}  // namespace qm
