#pragma once
// What the settings panel's controls do. The panel forwards every click and edit here and shows
// the values it is given.
#include <string>

#include "settings/settings.h"

namespace qm {

class Desktop;
class SettingsState;
struct Endpoints;

inline constexpr const char* kSettingsSavedMessage = "保存完成";
// The sections of the program's own help page that the panel's two help links show.
inline constexpr const char* kSettingsHelpSection = "settings";
inline constexpr const char* kDescriptionPicturesHelpSection = "description-pictures";

// The panel as the commands see it.
class SettingsView {
 public:
  virtual ~SettingsView() = default;
  virtual void showForm(const Settings& form) = 0;
  virtual bool isPanelShown() const = 0;
  virtual void setPanelShown(bool shown) = 0;
  // The program's own help page at `section`, for a help link with no maker's page behind it.
  virtual void showProgramHelp(const std::string& section) = 0;
};

// Whether the stock and price options may be changed: not while the sales properties are left out.
bool priceAndStockEditable(const Settings& form);

// The form after a click on 选择框2: both rewrite options unchecked.
Settings withOutPorpClicked(Settings form, bool checked);
// The form after a click on 选择框4: a checked box gets a factor and an addend when empty; an
// unchecked one turns the price ranges off too.
Settings withChPriceClicked(Settings form, bool checked);
// The form after a click on 按价格区间改价: checking it checks 选择框4 as well, since the ranges
// are the way prices are rewritten.
Settings withPriceRangesClicked(Settings form, bool checked);

// Why the form's price ranges may not be saved (malformed, overlapping, leaving a gap, naming the
// ranges); empty when they may. Ranges not in use are not checked.
std::string priceRulesSaveProblem(const Settings& form);

// For a save the seller did not press (at the end of the program): unsound price ranges give way to
// the ones last loaded, and the seller is told; the other edits are kept.
void keepSoundPriceRules(SettingsState& settings, Desktop& desktop);

class SettingsCommands {
 public:
  SettingsCommands(SettingsState& settings, const Endpoints& endpoints, Desktop& desktop, SettingsView& view);

  void togglePanel();                             // 按钮11
  void save();                                    // 按钮12; refused while the price ranges are unsound
  void close();                                   // 按钮13, 关闭1
  void edit(const Settings& form);            // any other check box or edit box
  void outPorpClicked(bool checked);              // 选择框2
  void chPriceClicked(bool checked);              // 选择框4
  void priceRangesClicked(bool checked);          // 选择框12 按价格区间改价
  void openDescriptionPictureHelp();              // 透明标签5
  void openSettingsHelp();                        // 超级链接框1

 private:
  void openHelp(const std::string& address, const char* section);
  void showEdited(const Settings& form);

  SettingsState& settings_;
  const Endpoints& endpoints_;
  Desktop& desktop_;
  SettingsView& view_;
};

// Tells the user that the settings file could not be written; `reason` names the file.
void showSettingsNotSaved(Desktop& desktop, const std::string& reason);

}  // namespace qm
