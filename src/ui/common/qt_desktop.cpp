/*
 * Answers the program's requests for messages, reports, files, the browser and the clipboard with
 * Qt's own dialogs and services. Each request is carried to the interface thread, and those that
 * return an answer wait there for the user. Because the caller waits, their lambdas may capture
 * local variables by reference. The small conversion functions translate between the program's
 * message types and Qt's buttons and icons, in both directions.
 */
#include "ui/common/qt_desktop.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

#include "ui/common/qt_interface_thread.h"
#include "ui/common/report_dialog.h"

namespace qm {
namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::SaveDontSave: return QMessageBox::Save | QMessageBox::Discard;
  }
  return QMessageBox::Ok;
}

// Needs the button set as well as the answer, because a save question shows Save and Discard in
// place of Yes and No: the answer No becomes Discard there and No elsewhere.
QMessageBox::StandardButton toQtButton(MessageAnswer answer, MessageButtons buttons) {
  const bool saving = buttons == MessageButtons::SaveDontSave;
  switch (answer) {
    case MessageAnswer::Yes: return saving ? QMessageBox::Save : QMessageBox::Yes;
    case MessageAnswer::No: return saving ? QMessageBox::Discard : QMessageBox::No;
    case MessageAnswer::Cancel: return QMessageBox::Cancel;
    case MessageAnswer::Retry: return QMessageBox::Retry;
    case MessageAnswer::Ok: break;
  }
  return QMessageBox::Ok;
}

// The way back needs no button set, since Save and Yes both mean Yes, and Discard and No both mean
// No. Ok and any value not listed come back as Ok.
MessageAnswer fromQtButton(int button) {
  switch (button) {
    case QMessageBox::Yes:
    case QMessageBox::Save: return MessageAnswer::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Retry: return MessageAnswer::Retry;
    default: return MessageAnswer::Ok;
  }
}

}  // namespace

// The box is built, shown and destroyed on the interface thread, and a calling worker sleeps until
// the user has answered. The parent is read there too, and is null once that window is gone.
MessageAnswer QtDesktop::showMessage(const Message& message) {
  MessageAnswer answer = MessageAnswer::Cancel;
  runOnInterfaceThread([&] {
    QMessageBox box(toQtIcon(message.icon), QString::fromStdString(message.title),
                    QString::fromStdString(message.text), toQtButtons(message.buttons), parent_.data());
    if (message.buttons == MessageButtons::SaveDontSave) {
      box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
      box.button(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
      // This set has no Cancel button, so Esc and the frame's close are tied to Discard and the
      // caller gets No.
      box.setEscapeButton(QMessageBox::Discard);
    }
    // Must come after the buttons exist; without a default answer Qt picks the default button
    // itself.
    if (message.defaultAnswer) box.setDefaultButton(toQtButton(*message.defaultAnswer, message.buttons));
    answer = fromQtButton(box.exec());
  });
  return answer;
}

void QtDesktop::showReport(const Report& report) {
  // A message box this long still fits an 800-pixel screen.
  constexpr std::size_t kMessageBoxLines = 6;
  // Six lines still go to the base class's way of showing a report; the seventh brings the
  // scrolling dialog.
  if (report.lines.size() <= kMessageBoxLines) {
    Desktop::showReport(report);
    return;
  }
  // The dialog and its list of lines are made inside the work because widgets may only be created
  // on the interface thread.
  runOnInterfaceThread([&] {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(report.lines.size()));
    for (const std::string& line : report.lines) lines << QString::fromStdString(line);
    ReportDialog dialog(QString::fromStdString(report.title), QString::fromStdString(report.counts), lines, parent_.data());
    dialog.exec();
  });
}

// A file dialog on the interface thread with one filter, set up further by `setUp`; the chosen
// path, or nothing when cancelled.
std::optional<std::string> QtDesktop::runFileDialog(const std::string& title, const std::string& folder,
                                                    const std::string& filterName, const std::string& filterPattern,
                                                    const std::function<void(QFileDialog&)>& setUp) {
  std::optional<std::string> chosen;
  runOnInterfaceThread([&] {
    // Qt takes the pattern from the parentheses: the name "Text" and the pattern "*.txt" give
    // "Text (*.txt)".
    const QString filter = QString::fromStdString(filterName + " (" + filterPattern + ")");
    QFileDialog dialog(parent_.data(), QString::fromStdString(title), QString::fromStdString(folder), filter);
    // Runs before the dialog opens, so the caller's mode, suffix and suggested name apply from the
    // start.
    setUp(dialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().first().toStdString();
  });
  return chosen;
}

std::optional<std::string> QtDesktop::chooseSaveFile(const SaveFileRequest& request) {
  return runFileDialog(request.title, request.folder, request.filterName, request.filterPattern, [&](QFileDialog& dialog) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's option is the negative of the request's flag, hence the inversion.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    QString extension = QString::fromStdString(request.defaultExtension);
    // The suffix is passed without its dot, so ".csv" and "csv" both end up as "csv".
    if (extension.startsWith('.')) extension.remove(0, 1);
    dialog.setDefaultSuffix(extension);
    // Joins the folder and the suggested name; a name that is already an absolute path is used as
    // it is.
    dialog.selectFile(QDir(QString::fromStdString(request.folder)).filePath(QString::fromStdString(request.fileName)));
  });
}

std::optional<std::string> QtDesktop::chooseOpenFile(const OpenFileRequest& request) {
  return runFileDialog(request.title, request.folder, request.filterName, request.filterPattern, [](QFileDialog& dialog) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  });
}

// Unlike the dialogs this does not wait, so the address is turned into a URL first and the queued
// work owns its copy. The caller does not learn whether a browser opened.
void QtDesktop::openAddress(const std::string& address) {
  if (address.empty()) return;
  postToInterfaceThread([url = QUrl(QString::fromStdString(address))] { QDesktopServices::openUrl(url); });
}

void QtDesktop::setClipboardText(const std::string& text) {
  runOnInterfaceThread([&] { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); });
}

}  // namespace qm
