#pragma once
// The core's part of the window's creation and closing, each step in one function so that the
// window runs them in their fixed order: the database file before the group tree, the tree before
// the database is opened, the first list fill before the settings are loaded.
#include "base/desktop.h"
#include "app/process_state.h"

namespace qm::startup {

// Creation.
void writeDatabaseIfMissing(ProcessState& state, Desktop& desktop);
void loadGroupTree(ProcessState& state, Desktop& desktop);
// Adds "所有分组" with its child "默认分组" when the loaded tree is empty. True when added.
bool addDefaultGroupsIfEmpty(ProcessState& state);
void openProductStore(ProcessState& state, Desktop& desktop);
void loadSettings(ProcessState& state, Desktop& desktop);

// Closing, after the maker's page has been opened. A file that was not loaded is not saved.
void saveGroupTree(ProcessState& state, Desktop& desktop);
void closeProductStore(ProcessState& state);
// With the settings panel open on edits not yet saved, asks 保存 / 不保存 first (不保存 by
// default); 不保存 drops the edits and writes the values last loaded.
void saveSettings(ProcessState& state, Desktop& desktop, bool settingsPanelShown);

inline constexpr const char* kUnsavedSettingsQuestion = "参数设置的修改还没有保存, 是否保存?";

}  // namespace qm::startup
