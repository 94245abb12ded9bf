#include "settings/settings_commands.h"

#include "base/desktop.h"
#include "net/endpoints.h"
#include "settings/settings_state.h"

namespace qm {
bool priceAndStockEditable(const SettingsForm& form) { return !form.panel.outPorp; }

SettingsForm withOutPorpClicked(SettingsForm form, bool checked) {
  form.panel.outPorp = checked;
  form.panel.chNumber = false;
  form.panel.chPrice = false;
  return form;
}

SettingsForm withChPriceClicked(SettingsForm form, bool checked) {
  form.panel.chPrice = checked;
  if (checked && form.panel.multiple.empty()) form.panel.multiple = "1";
  if (checked && form.panel.addPrice.empty()) form.panel.addPrice = "0";
  return form;
}

void showSettingsNotSaved(Desktop& desktop, const std::string& reason) {
  desktop.showMessage({.text = "参数没有保存:\n" + reason, .icon = MessageIcon::Error});
}

SettingsCommands::SettingsCommands(SettingsState& settings, const Endpoints& endpoints, Desktop& desktop,
                                   SettingsView& view)
    : settings_(settings), endpoints_(endpoints), desktop_(desktop), view_(view) {}

void SettingsCommands::togglePanel() {
  const bool show = !view_.isPanelShown();
  if (show) view_.showForm(settings_.form());
  view_.setPanelShown(show);
}

void SettingsCommands::save() {
  const std::string failure = settings_.save();
  if (!failure.empty()) {
    // The panel stays open with the unsaved values, so that the user can try again.
    showSettingsNotSaved(desktop_, failure);
    return;
  }
  view_.showForm(settings_.form());
  desktop_.showMessage({.text = kSettingsSavedMessage});
  view_.setPanelShown(false);
}

void SettingsCommands::close() {
  view_.setPanelShown(false);
  settings_.load();
  view_.showForm(settings_.form());
}

void SettingsCommands::edit(const SettingsForm& form) { settings_.setForm(form); }

void SettingsCommands::outPorpClicked(bool checked) { showEdited(withOutPorpClicked(settings_.form(), checked)); }

void SettingsCommands::chPriceClicked(bool checked) { showEdited(withChPriceClicked(settings_.form(), checked)); }

void SettingsCommands::showEdited(const SettingsForm& form) {
  settings_.setForm(form);
  view_.showForm(form);
}

// An empty address (the maker's host not set) opens nothing.
void SettingsCommands::openDescriptionPictureHelp() { openHelp(endpoints_.settingsHelpPage()); }

void SettingsCommands::openSettingsHelp() { openHelp(endpoints_.makerHelpPage()); }

void SettingsCommands::openHelp(const std::string& address) {
  if (address.empty())
    view_.showProgramHelp();
  else
    desktop_.openAddress(address);
}

}  // namespace qm
