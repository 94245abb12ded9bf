#include "app/startup_steps.h"

#include "settings/settings_commands.h"

namespace qm::startup {

// Each step does what the parts built so far need; the product database, the group tree and the
// settings file join here as they are built.

// A file that cannot be made here is reported when the store is opened.
void writeDatabaseIfMissing(ProcessState& state, Desktop&) { (void)state.productStore.createIfMissing(); }

void loadGroupTree(ProcessState& state, Desktop& desktop) {
  state.groupTree.bind(desktop, state.paths.groupFile);
  (void)state.groupTree.load();  // a damaged file was copied aside and the user told
}

bool addDefaultGroupsIfEmpty(ProcessState& state) {
  GroupTree& tree = state.groupTree;
  if (tree.count() > 0) return false;
  tree.clear();
  const int root = tree.appendItem(-1, GroupItem{.name = kRootGroupName, .bold = true, .expanded = true});
  tree.appendItem(root, GroupItem{.name = kDefaultGroupName});
  return true;
}

void openProductStore(ProcessState& state, Desktop& desktop) { (void)qm::openProductStore(state.productStore, desktop); }

// A file whose text could not be told is used as GBK; the log says which file to look at.
void loadSettings(ProcessState& state, Desktop&) {
  state.settings.load();
  if (const std::string warning = state.settings.readWarning(); !warning.empty()) state.errorLog.append(warning);
}

// A file whose content never reached this process is left as it is: writing the defaults over it
// would lose the user's groups and options.
void saveGroupTree(ProcessState& state, Desktop&) {
  if (state.groupTree.loaded()) (void)state.groupTree.save();  // the tree shows a failure
}

void closeProductStore(ProcessState& state) { state.productStore.close(); }

// A price factor typed and never saved would change every later export: edits on the open panel
// are kept only when the user says so. Hidden, the panel holds what the user left it with.
void saveSettings(ProcessState& state, Desktop& desktop, bool settingsPanelShown) {
  if (!state.settings.loaded()) return;
  if (settingsPanelShown && state.settings.hasUnsavedEdits()) {
    const Message ask{.text = kUnsavedSettingsQuestion,
                      .icon = MessageIcon::Question,
                      .buttons = MessageButtons::SaveDontSave,
                      .defaultAnswer = MessageAnswer::No};
    if (desktop.showMessage(ask) != MessageAnswer::Yes) state.settings.load();
  }
  keepSoundPriceRules(state.settings, desktop);
  const std::string failure = state.settings.save();
  if (!failure.empty()) showSettingsNotSaved(desktop, failure);
}

}  // namespace qm::startup
