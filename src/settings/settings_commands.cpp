/*
 * Turns what happens on the settings panel into changes of the form that SettingsState holds. A
 * click handler takes a copy of that form, passes it through one of the free functions that work
 * out the consequences, and gives the result to showEdited, which stores it and shows it. save()
 * tests the price ranges, has the form written and hides the panel, while close() discards the
 * edits by loading the file again. The two help links share openHelp.
 */
#include "settings/settings_commands.h"

#include "base/desktop.h"
#include "net/endpoints.h"
#include "settings/price_rules.h"
#include "settings/settings_state.h"
#include "textutil/text_parts.h"

namespace qm {
bool priceAndStockEditable(const Settings& form) { return !form.outPorp; }

Settings withOutPorpClicked(Settings form, bool checked) {
  form.outPorp = checked;
  form.chNumber = false;
  form.chPrice = false;
  return form;
}

Settings withChPriceClicked(Settings form, bool checked) {
  form.chPrice = checked;
  if (!checked) form.priceRulesOn = false;  // ranges alone would still rewrite the prices
  // A fresh Settings supplies the texts for empty boxes, so a factor or addend already typed
  // survives the click. Unchecking leaves both texts alone.
  const Settings defaults;
  if (checked && form.multiple.empty()) form.multiple = defaults.multiple;
  if (checked && form.addPrice.empty()) form.addPrice = defaults.addPrice;
  return form;
}

Settings withPriceRangesClicked(Settings form, bool checked) {
  // Runs before the flag is set below and fills an empty factor or addend on the way. Unchecking
  // the ranges skips this step, so chPrice keeps its state and prices can still be rewritten
  // without ranges.
  if (checked) form = withChPriceClicked(std::move(form), true);  // the ranges are one way of rewriting prices
  form.priceRulesOn = checked;
  return form;
}

std::string priceRulesSaveProblem(const Settings& form) {
  if (!form.priceRulesOn) return {};  // ranges not in use hold nothing up
  return parsePriceRules(form.priceRules).problem;
}

void keepSoundPriceRules(SettingsState& settings, Desktop& desktop) {
  Settings form = settings.form();
  const std::string problem = priceRulesSaveProblem(form);
  if (problem.empty()) return;
  // One snapshot serves both fields, so the flag and the text come from the same load even if
  // another one replaces the record meanwhile.
  const std::shared_ptr<const Settings> loaded = settings.record();
  form.priceRulesOn = loaded->priceRulesOn;
  form.priceRules = loaded->priceRules;
  settings.setForm(form);
  desktop.showMessage({.text = "价格区间有误, 没有保存, 仍用原来的价格区间:\n" + problem, .icon = MessageIcon::Warning});
}

void showSettingsNotSaved(Desktop& desktop, const std::string& reason) {
  desktop.showMessage({.text = "参数没有保存:\n" + reason, .icon = MessageIcon::Error});
}

SettingsCommands::SettingsCommands(SettingsState& settings, const Endpoints& endpoints, Desktop& desktop,
                                   SettingsView& view)
    : settings_(settings), endpoints_(endpoints), desktop_(desktop), view_(view) {}

void SettingsCommands::togglePanel() {
  const bool show = !view_.isPanelShown();
  // The boxes are filled while the panel is still hidden, so it appears with the current form.
  if (show) view_.showForm(settings_.form());
  view_.setPanelShown(show);
}

void SettingsCommands::save() {
  if (const std::string problem = priceRulesSaveProblem(settings_.form()); !problem.empty()) {
    // The panel stays open with the ranges as typed, so that the seller can mend them.
    desktop_.showMessage({.text = "价格区间有误, 参数没有保存:\n" + problem, .icon = MessageIcon::Warning});
    return;
  }
  const std::string failure = settings_.save();
  if (!failure.empty()) {
    // The panel stays open with the unsaved values, so that the user can try again.
    showSettingsNotSaved(desktop_, failure);
    return;
  }
  // A successful save has loaded the file again, so the form is fetched anew: this shows the
  // values as read back.
  view_.showForm(settings_.form());
  desktop_.showMessage({.text = kSettingsSavedMessage});
  view_.setPanelShown(false);
}

void SettingsCommands::close() {
  view_.setPanelShown(false);
  // Loading replaces the form with the file's values, which is what drops unsaved edits. The view
  // must be filled after it, or the next look at the boxes could show the dropped ones.
  settings_.load();
  view_.showForm(settings_.form());
}

// Stores without calling showForm: an edit handled here changes no other option, unlike the clicks
// that go through showEdited.
void SettingsCommands::edit(const Settings& form) { settings_.setForm(form); }

void SettingsCommands::outPorpClicked(bool checked) { showEdited(withOutPorpClicked(settings_.form(), checked)); }

void SettingsCommands::chPriceClicked(bool checked) { showEdited(withChPriceClicked(settings_.form(), checked)); }

void SettingsCommands::priceRangesClicked(bool checked) {
  showEdited(withPriceRangesClicked(settings_.form(), checked));
}

// The whole form is shown again because one click can change several options: checking the price
// ranges also checks chPrice.
void SettingsCommands::showEdited(const Settings& form) {
  settings_.setForm(form);
  view_.showForm(form);
}

// An empty address (the maker's host not set) opens nothing.
void SettingsCommands::openDescriptionPictureHelp() {
  openHelp(endpoints_.settingsHelpPage(), kDescriptionPicturesHelpSection);
}

void SettingsCommands::openSettingsHelp() { openHelp(endpoints_.makerHelpPage(), kSettingsHelpSection); }

// The section counts only when the address is empty; otherwise the address is opened as it stands.
void SettingsCommands::openHelp(const std::string& address, const char* section) {
  if (address.empty())
    view_.showProgramHelp(section);
  else
    desktop_.openAddress(address);
}

}  // namespace qm
