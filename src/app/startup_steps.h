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
void saveSettings(ProcessState& state, Desktop& desktop);

}  // namespace qm::startup
