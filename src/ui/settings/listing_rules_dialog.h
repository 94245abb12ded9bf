#pragma once
// The settings panel's section 发布规则: the seller's shop values, the title rules, the banned
// word mode with 编辑违禁词, the description clean-up, the SKU totals and the check before
// export. Its boxes carry the settings table's names, so the panel shows and reads them as its own.
#include <QDialog>
#include <functional>
#include <string>

class QComboBox;
class QFormLayout;

namespace qm {

class ListingRulesDialog : public QDialog {
  Q_OBJECT
 public:
  // `edited` runs after every change of a box; `editWords` opens the word list.
  ListingRulesDialog(QWidget* panel, std::function<void()> edited, std::function<void()> editWords);

  // BannedWords as the file keeps it: off, replace or block.
  void showBannedWordMode(const std::string& mode);
  std::string bannedWordMode() const;

 private:
  void addTextRow(QFormLayout* form, const char* name, const char* caption, const char* hint, const char* accepted);

  std::function<void()> edited_;
  QComboBox* bannedWords_ = nullptr;
};

}  // namespace qm
