/*
 * Lays out the account panel and runs the second property pass from its button. A click reads both
 * boxes on the interface thread and hands copies to a job; the job reports through
 * QueuedAccountPanel, which posts message text back to the interface thread and passes captions to
 * the shared PushButtonCaption. The job shares ownership of that adapter, so the adapter does not
 * depend on the view staying alive.
 */
#include "ui/attributes/account_panel_view.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "acquisition/attribute_completion.h"
#include "app/command_wiring.h"
#include "net/account_sign_in.h"
#include "ui/common/push_button_caption.h"
#include "ui/common/qt_interface_thread.h"
#include "ui/common/qt_widget_placement.h"

namespace qm {
namespace {

constexpr const char* kAccountHint = "此处用户名可随便输入一个淘宝帐号.";
constexpr const char* kAccountMissing = "请先输入用户名与密码";

// The panel as the pass drives it from its worker; changes are queued for the interface thread
// and dropped once the widgets are gone.
class QueuedAccountPanel : public AccountPanel {
 public:
  QueuedAccountPanel(QPlainTextEdit* messages, std::shared_ptr<PushButtonCaption> caption)
      : messages_(messages), caption_(std::move(caption)) {}

  void appendMessage(const std::string& text) override {
    // The box is tested when the queued call runs, not when it is posted, because it can be
    // destroyed in between. The text is converted to a QString of its own, as the caller's string
    // may be gone by then.
    postToInterfaceThread([messages = messages_, text = QString::fromStdString(text)] {
      if (!messages) return;
      // insertPlainText writes at the cursor, which a click into the box may have moved, so the
      // cursor goes to the end first.
      messages->moveCursor(QTextCursor::End);
      // The lines end in "\r\n"; the box breaks lines on "\n" alone.
      messages->insertPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    });
  }
  void setButtonCaption(const std::string& caption) override { caption_->setCaption(caption); }

 private:
  QPointer<QPlainTextEdit> messages_;
  std::shared_ptr<PushButtonCaption> caption_;
};

}  // namespace

AccountPanelView::AccountPanelView(QFrame* panel, QPushButton* showButton, ProcessState& state, Desktop& desktop,
                                   QObject* parent)
    : QObject(parent), panel_(panel), state_(state), desktop_(desktop) {
  // Has to come first: the caption and the click connection below need startStop_, which is null
  // until build() sets it.
  build();
  caption_ = std::make_shared<PushButtonCaption>(startStop_);
  connect(showButton, &QPushButton::clicked, this, &AccountPanelView::open);
  connect(startStop_, &QPushButton::clicked, this, &AccountPanelView::onStartStop);
}

AccountPanelView::~AccountPanelView() = default;

void AccountPanelView::build() {
  placeNamed(new QLabel(QStringLiteral("淘宝帐号:"), panel_), "标签3", {12, 32, 64, 22});
  account_ = placeNamed(new QLineEdit(panel_), "编辑框3", {78, 32, 150, 22});
  placeNamed(new QLabel(QStringLiteral("淘宝密码:"), panel_), "标签4", {12, 62, 64, 22});
  password_ = placeNamed(new QLineEdit(panel_), "编辑框4", {78, 62, 150, 22});
  password_->setEchoMode(QLineEdit::Password);
  startStop_ = placeNamed(new QPushButton(QString::fromUtf8(kStartPropertyDownload), panel_), "按钮7", {244, 32, 124, 52});
  startStop_->setToolTip(QStringLiteral("用这个淘宝帐号下载商品属性; 下载中再按一次停止"));
  messages_ = placeNamed(new QPlainTextEdit(panel_), "编辑框5", {12, 94, 360, 96});
  messages_->setReadOnly(true);
}

void AccountPanelView::open() {
  // Each opening replaces the messages of earlier passes with the hint; the account and password
  // boxes keep what was typed.
  messages_->setPlainText(QString::fromUtf8(kAccountHint));
  panel_->show();
  panel_->raise();
}

void AccountPanelView::onStartStop() {
  const std::string user = account_->text().toStdString();
  const std::string password = password_->text().toStdString();
  if (user.empty() || password.empty()) {
    (void)desktop_.showMessage({kAccountMissing});
    return;
  }
  auto panel = std::make_shared<QueuedAccountPanel>(messages_, caption_);
  // User name and password are captured by value, since the boxes can be edited while the pass
  // runs and widgets must not be read from a worker. `state` and `desktop` are captured by
  // reference and must outlive the pass.
  const auto pass = [&state = state_, &desktop = desktop_, panel, user, password](const JobRun& run) {
    const std::string signInAddress = state.endpoints.signInAddress;
    // The sign-in callback refers to this call's locals and captures, so it must not be kept after
    // runSecondPass returns.
    attributeCompletion(state).runSecondPass(
        *panel, desktop, [&] { return signInAccepted(signInAddress, user, password); }, run.stopCheck());
  };
  // Without a thread the caption goes back and nothing runs.
  (void)clickStartStop(state_.jobs, LongJob::AttributePass, *caption_, pass);
}

}  // namespace qm
