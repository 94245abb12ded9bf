#pragma once
// The process's settings: the record as one immutable snapshot any thread may hold, Speel, and
// the panel's values, which the export and the item fetch read while the user edits them.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "settings/settings.h"

namespace qm {

class SettingsState {
 public:
  // `builtInPatternEngine`, once set, makes RegExp 1 in every record of this run without it ever
  // reaching the file.
  SettingsState(std::string settingsFile, const std::atomic<bool>& builtInPatternEngine);

  const std::string& file() const { return file_; }

  // The current record; a reload never changes a record already handed out.
  std::shared_ptr<const Settings> record() const;
  int speel() const { return record()->speel; }
  PanelOptions panelOptions() const;
  // What the panel shows: the values last loaded with the user's edits since.
  Settings form() const;
  // The panel's edits, in effect at once for the panel-only options.
  void setForm(const Settings& form);
  // True when the panel's values differ from those last loaded or saved.
  bool hasUnsavedEdits() const;

  // Reads the file into the record and the panel's values; a missing file or key gives defaults.
  void load();
  // Empty, or a warning naming the file when its text was neither GBK nor UTF-8 at the last load.
  std::string readWarning() const;
  // True once load() has run: before it, the panel's values are defaults, not the user's.
  bool loaded() const { return loaded_; }
  // Writes the panel's values and the record to the file, then loads it again. Empty on success;
  // else the reason, naming the file, and the unsaved values stay as they are.
  [[nodiscard]] std::string save();

 private:
  const std::string file_;
  const std::atomic<bool>& builtInPatternEngine_;
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const Settings> record_;
  Settings form_;
  Settings loadedForm_;
  std::string readWarning_;
  std::atomic<bool> loaded_{false};
};

}  // namespace qm
