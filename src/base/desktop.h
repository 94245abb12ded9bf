#pragma once
// What the core asks of the desktop: message boxes, the save-file and open-file dialogs, the default browser,
// the clipboard. The window implements it so that any thread may call it (calls reach the
// interface thread and wait for the answer); tests implement it with a recorder.
#include <optional>
#include <string>
#include <vector>

namespace qm {

enum class MessageIcon { None, Information, Warning, Error, Question };
// SaveDontSave shows "保存" (answered Yes) and "不保存" (answered No).
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, SaveDontSave };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry };

// The title of a message box that has none of its own.
inline constexpr const char* kDefaultMessageTitle = "信息：";
// The title of the system's own message helper.
inline constexpr const char* kMakerMessageTitle = "Vantrel";

struct Message {
  std::string text;
  std::string title = kDefaultMessageTitle;
  MessageIcon icon = MessageIcon::Information;
  MessageButtons buttons = MessageButtons::Ok;
  // The button Enter presses; the first button when not given.
  std::optional<MessageAnswer> defaultAnswer = std::nullopt;
};

// A save-file dialog: its title, one filter, the extension added to a name typed without one,
// and the folder and file name it proposes.
struct SaveFileRequest {
  std::string title;
  std::string filterName;        // what the filter is called, e.g. a kind of file
  std::string filterPattern;     // e.g. "*.csv"
  std::string defaultExtension;  // e.g. ".csv"
  std::string folder;
  std::string fileName;
  // Whether the dialog asks before a chosen file that exists is replaced; a caller that writes
  // another name than the one chosen asks itself.
  bool confirmOverwrite = true;
};

// An open-file dialog: its title, one filter and the folder it starts in (empty: the dialog's own).
struct OpenFileRequest {
  std::string title;
  std::string filterName;
  std::string filterPattern;  // e.g. "*.csv"
  std::string folder;
};

// A report of a long job: its counts first, then one line for each item worth telling. A window
// shows a long one in a scrolling dialog that fits the screen.
struct Report {
  std::string title = kDefaultMessageTitle;
  std::string counts;
  std::vector<std::string> lines;
  MessageIcon icon = MessageIcon::Information;
};

// The counts, then each line, as one text.
inline std::string reportText(const Report& report) {
  std::string text = report.counts;
  for (const std::string& line : report.lines) text += "\r\n" + line;
  return text;
}

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Shows a modal message box and returns the button the user pressed.
  virtual MessageAnswer showMessage(const Message& message) = 0;
  // Opens `address` in the default browser. An empty address does nothing.
  virtual void openAddress(const std::string& address) = 0;
  virtual void setClipboardText(const std::string& text) = 0;
  // Shows a report and waits until it is closed; a desktop without a report dialog shows it as
  // one message.
  virtual void showReport(const Report& report) {
    showMessage({.text = reportText(report), .title = report.title, .icon = report.icon});
  }
  // Shows a modal save-file dialog; the chosen path, or nothing when the user cancels. A desktop
  // without dialogs cancels.
  virtual std::optional<std::string> chooseSaveFile(const SaveFileRequest& /*request*/) { return std::nullopt; }
  // Shows a modal open-file dialog for an existing file; the chosen path, or nothing when the
  // user cancels. A desktop without dialogs cancels.
  virtual std::optional<std::string> chooseOpenFile(const OpenFileRequest& /*request*/) { return std::nullopt; }
};

}  // namespace qm
