#pragma once
// The export's window parts as tests see them, and a run directory ready for an export.
#include <mutex>
#include <string>
#include <vector>

#include "app/command_wiring.h"
#include "base/busy_panel.h"
#include "export/export_run.h"
#include "support/run_directory.h"
#include "textutil/encoding.h"

namespace qm::test {

// Records "show:<text>" and "hide:<text>", each with the number of message boxes shown before it.
class MessageCountingBusyPanel : public BusyPanel {
 public:
  explicit MessageCountingBusyPanel(const RecordingDesktop& desktop) : desktop_(desktop) {}
  void showWithText(const std::string& text) override { record("show:" + text); }
  void hideWithText(const std::string& text) override { record("hide:" + text); }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // How many message boxes had been shown when the panel was last hidden.
  std::size_t messagesBeforeLastHide() const {
    std::lock_guard lock(mutex_);
    return messagesBeforeHide_;
  }

 private:
  void record(std::string event) {
    std::lock_guard lock(mutex_);
    if (event.starts_with("hide:")) messagesBeforeHide_ = desktop_.messages().size();
    events_.push_back(std::move(event));
  }
  const RecordingDesktop& desktop_;
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::size_t messagesBeforeHide_ = 0;
};

class FakeExportButton : public ExportButton {
 public:
  std::string caption() const override {
    std::lock_guard lock(mutex_);
    return caption_;
  }
  void setCaption(const std::string& caption) override {
    std::lock_guard lock(mutex_);
    caption_ = caption;
    ++changes_;
  }
  int changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
  }

 private:
  mutable std::mutex mutex_;
  std::string caption_ = kExportCaption;
  int changes_ = 0;
};

// A run directory with the export's window parts recorded.
struct ExportRunFixture {
  RunDirectory run;
  MessageCountingBusyPanel busyPanel{run.desktop};
  FakeExportButton button;

  ExportRunFixture() { run.state.currentGroupKey.set("默认分组"); }

  ExportContext context() { return exportContext(run.state, run.desktop, busyPanel, button); }
  // The window's face of the counts, showing them on `busyPanel`.
  ProgressReport progress() { return exportProgressFace(std::shared_ptr<BusyPanel>(std::shared_ptr<BusyPanel>{}, &busyPanel)); }
  // Lists the group's products and checks every row.
  void checkAllOf(const std::string& groupKey) {
    run.state.currentGroupKey.set(groupKey);
    run.state.productList.fill({groupKey});
    run.state.productList.setAllChecked(true);
  }
  // Writes `lines` (UTF-8) as Config.ini's [Set] section and loads it.
  void useSettings(const std::string& lines) {
    writeFile(run.state.paths.settingsFile, utf8ToGbk("[Set]\r\n" + lines));
    run.state.settings.load();
  }
  void exportTo(const std::string& path) {
    run.desktop.answerNextSaveFile(path);
    runExport(context(), [] { return false; }, progress());
  }
  // The messages told, without the questions before replacing a file.
  std::vector<Message> told() const {
    std::vector<Message> messages;
    for (Message& message : run.desktop.messages())
      if (message.buttons == MessageButtons::Ok) messages.push_back(std::move(message));
    return messages;
  }
  std::string picturesFolder() const { return run.state.paths.imagesDirectory + run.state.currentGroupKey.get() + "/"; }
};

}  // namespace qm::test
