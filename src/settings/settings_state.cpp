#include "settings/settings_state.h"

#include <filesystem>
#include <fstream>

#include "base/ini_file.h"

namespace qm {

SettingsState::SettingsState(std::string settingsFile, std::string pictureFolder,
                             const std::atomic<bool>& builtInPatternEngine)
    : file_(std::move(settingsFile)),
      pictureFolder_(std::move(pictureFolder)),
      builtInPatternEngine_(builtInPatternEngine),
      record_(std::make_shared<const Settings>()) {}

std::shared_ptr<const Settings> SettingsState::record() const {
  std::lock_guard lock(mutex_);
  // The engine probe runs after the first load, so the override reaches the record lazily.
  if (builtInPatternEngine_ && record_->regExp != 1) {
    auto patched = std::make_shared<Settings>(*record_);
    patched->regExp = 1;
    record_ = std::move(patched);
  }
  return record_;
}

PanelOptions SettingsState::panelOptions() const {
  std::lock_guard lock(mutex_);
  return form_.panel;
}

SettingsForm SettingsState::form() const {
  std::lock_guard lock(mutex_);
  return form_;
}

void SettingsState::setForm(const SettingsForm& form) {
  std::lock_guard lock(mutex_);
  form_ = form;
}

void SettingsState::load() {
  SettingsFileContent content = readSettings(IniFile::load(file_), pictureFolder_);
  auto record = std::make_shared<const Settings>(std::move(content.record));
  std::lock_guard lock(mutex_);
  record_ = std::move(record);
  form_ = std::move(content.form);
  speel_ = content.speel;
  loaded_ = true;
}

std::string SettingsState::save() {
  // A file that exists but cannot be read must not be replaced by one holding only [Set].
  std::error_code error;
  if (std::filesystem::exists(file_, error) && !std::ifstream(file_, std::ios::binary))
    return "无法读取文件 " + file_;
  IniFile ini = IniFile::load(file_);
  writeSettings(ini, form(), *record(), speel_);
  std::string failure = ini.save(file_);
  if (failure.empty()) load();
  return failure;
}

}  // namespace qm
