#pragma once
// The account panel 画板3 of the property download: 按钮2 shows it; the account 编辑框3, the
// password 编辑框4, the message area 编辑框5 and 按钮7, which starts and stops the second pass.
// The password stays in its box and in the running pass; it is never logged or stored.
#include <QObject>
#include <memory>

#include "base/caption_button.h"

class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qm {

class Desktop;
class PushButtonCaption;
struct ProcessState;

class AccountPanelView : public QObject {
  Q_OBJECT
 public:
  // Fills `panel` with its controls; `showButton` opens it.
  AccountPanelView(QFrame* panel, QPushButton* showButton, ProcessState& state, Desktop& desktop, QObject* parent);
  ~AccountPanelView() override;

 private:
  void build();
  void open();
  void onStartStop();

  QFrame* panel_;
  ProcessState& state_;
  Desktop& desktop_;
  QLineEdit* account_ = nullptr;
  QLineEdit* password_ = nullptr;
  QPlainTextEdit* messages_ = nullptr;
  QPushButton* startStop_ = nullptr;
  std::shared_ptr<PushButtonCaption> caption_;
};

}  // namespace qm
