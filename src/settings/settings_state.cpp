#include "settings/settings_state.h"

#include <cerrno>
#include <limits>

#include "base/ini_file.h"
#include "base/read_file.h"

namespace qm {

SettingsState::SettingsState(std::string settingsFile, const std::atomic<bool>& builtInPatternEngine)
    : file_(std::move(settingsFile)),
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
  return form_;
}

Settings SettingsState::form() const {
  std::lock_guard lock(mutex_);
  return form_;
}

void SettingsState::setForm(const Settings& form) {
  std::lock_guard lock(mutex_);
  form_ = form;
}

bool SettingsState::hasUnsavedEdits() const {
  std::lock_guard lock(mutex_);
  return form_ != loadedForm_;
}

std::string SettingsState::readWarning() const {
  std::lock_guard lock(mutex_);
  return readWarning_;
}

void SettingsState::load() {
  const IniFile ini = IniFile::load(file_);
  Settings loaded = readSettings(ini);
  auto record = std::make_shared<const Settings>(loaded);
  std::lock_guard lock(mutex_);
  record_ = std::move(record);
  form_ = loaded;
  loadedForm_ = std::move(loaded);
  readWarning_ = ini.readAsDamaged() ? "设置文件既不是 GBK 也不是 UTF-8 文本, 已按 GBK 读取, 无法识别的字符读作 \"?\": " + file_ : "";
  loaded_ = true;
}

std::string SettingsState::save() {
  // A file that exists but cannot be read must not be replaced by one holding only [Set]; a pipe
  // or a folder in its place is refused, never waited on.
  const OutsideFile current(file_, std::numeric_limits<std::uint64_t>::max());
  if (current.failure() && current.failure()->error != ENOENT) return describeFileFailure(*current.failure());
  IniFile ini = IniFile::load(file_);
  writeSettings(ini, form());
  std::string failure = ini.save(file_);
  if (failure.empty()) load();
  return failure;
}

}  // namespace qm
