#pragma once
// The desktop seam on Qt: message boxes, the save-file and open-file dialogs, the default browser and the
// clipboard, callable from any thread.
#include <QPointer>
#include <functional>
#include <QWidget>

#include "base/desktop.h"

class QFileDialog;

namespace qm {

class QtDesktop : public Desktop {
 public:
  // Message boxes are shown over `parent` while it exists.
  void setParentWindow(QWidget* parent) { parent_ = parent; }

  MessageAnswer showMessage(const Message& message) override;
  void openAddress(const std::string& address) override;
  void setClipboardText(const std::string& text) override;
  // A few lines in a message box; more in the report dialog.
  void showReport(const Report& report) override;
  std::optional<std::string> chooseSaveFile(const SaveFileRequest& request) override;
  std::optional<std::string> chooseOpenFile(const OpenFileRequest& request) override;

 private:
  std::optional<std::string> runFileDialog(const std::string& title, const std::string& folder,
                                           const std::string& filterName, const std::string& filterPattern,
                                           const std::function<void(QFileDialog&)>& setUp);

  QPointer<QWidget> parent_;
};

}  // namespace qm
