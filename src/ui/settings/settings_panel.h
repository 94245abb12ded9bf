#pragma once
// The controls of the settings panel "系 统 参 数 设 置". It shows the values the commands give it
// and forwards every click and edit to them.
#include <QWidget>

#include <vector>

#include "settings/price_rules.h"
#include "settings/settings_commands.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qm {

class ListingRulesDialog;
struct ProcessState;
struct SettingKey;
class SettingsState;

class SettingsPanel : public QWidget, public SettingsView {
  Q_OBJECT
 public:
  // Fills `frame` (the panel `外形框1`, which this shows and hides) with the controls.
  SettingsPanel(QWidget* frame, ProcessState& state, Desktop& desktop);

  // 按钮11 "参数设置".
  void togglePanel() { commands_.togglePanel(); }
  // As 按钮13 "关 闭": unsaved changes are dropped.
  void closePanel() { commands_.close(); }

  void showForm(const Settings& form) override;
  bool isPanelShown() const override;
  void setPanelShown(bool shown) override;
  void showProgramHelp(const std::string& section) override { emit programHelpWanted(QString::fromStdString(section)); }

 signals:
  void programHelpWanted(const QString& section);

 private:
  void buildPictureOptions();
  void buildExportOptions();
  void buildDescriptionPictures();
  void buildPriceRanges();
  void buildButtons();
  void buildListingRules(const std::string& runDirectory, Desktop& desktop);
  QCheckBox* addCheckBox(const char* name, const char* caption, QRect geometry);
  // An edit box that takes only text matching the pattern `accepted`.
  QLineEdit* addEditBox(const char* name, QRect geometry, const char* accepted);
  QRadioButton* addRadioButton(const char* name, const char* caption, QRect geometry);
  // The edit box that sits in the blank run of a check box's caption.
  QRect blankOfCaption(const QCheckBox* box, const QString& before, const QString& blank) const;
  Settings formShown() const;
  // Checks the radio button of `value` among the row's choices, or none when it has none.
  void showChoice(const SettingKey& row, int value);
  void forwardEdit();
  // The price ranges: shown from the form's text, read back as the table shows them, and every
  // change of the table (a cell, a row added or removed) forwarded as the form's text.
  void showPriceRanges(const std::string& text);
  void showRanges(const std::vector<PriceRule>& ranges);
  // Fills row `row` of the table with `range`, signals held by the caller.
  void showPriceRange(int row, const PriceRule& range);
  std::vector<PriceRule> rangesShown() const;
  void forwardPriceRanges();
  void addPriceRange();
  void removePriceRange();
  // While ranges are on, 倍数 and 加数 say that the ranges set the prices.
  void showWhichPriceRuleApplies(bool rangesOn);

  QWidget* frame_;
  SettingsState& settings_;
  SettingsCommands commands_;
  QCheckBox* leaveOutSales_ = nullptr;       // 选择框2
  QCheckBox* replaceStock_ = nullptr;        // 选择框3
  QLineEdit* stock_ = nullptr;               // 商品件数
  QCheckBox* rewritePrices_ = nullptr;       // 选择框4
  QLineEdit* factor_ = nullptr;              // 倍数
  QLineEdit* addend_ = nullptr;              // 加数
  QCheckBox* descriptionPictures_ = nullptr; // 选择框8
  QButtonGroup* pictureModes_ = nullptr;     // 单选框4 (1), 单选框6 (2), 单选框5 (3)
  QCheckBox* priceRangesOn_ = nullptr;       // 选择框12 (PriceRulesOn)
  QTableWidget* priceRanges_ = nullptr;      // 价格区间表
  QPushButton* addRange_ = nullptr;          // 按钮14
  QPushButton* removeRange_ = nullptr;       // 按钮15
  ListingRulesDialog* listingRules_ = nullptr;  // 发布规则, opened by 按钮16
};

}  // namespace qm
