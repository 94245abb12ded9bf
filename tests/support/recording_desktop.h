#pragma once
// A desktop that records what the core asked of it and answers message boxes from a queue.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/desktop.h"

namespace qm::test {

class RecordingDesktop : public Desktop {
 public:
  // The answer to give to the next message box; boxes with no queued answer get Ok (or Yes).
  void answerNext(MessageAnswer answer);
  // The path the next save-file dialog returns; a dialog with no queued answer is cancelled.
  void answerNextSaveFile(std::optional<std::string> path);
  // The path the next open-file dialog returns; a dialog with no queued answer is cancelled.
  void answerNextOpenFile(std::optional<std::string> path);

  MessageAnswer showMessage(const Message& message) override;
  void openAddress(const std::string& address) override;
  void setClipboardText(const std::string& text) override;
  std::optional<std::string> chooseSaveFile(const SaveFileRequest& request) override;
  std::optional<std::string> chooseOpenFile(const OpenFileRequest& request) override;

  std::vector<Message> messages() const;
  std::vector<std::string> openedAddresses() const;
  std::string clipboard() const;
  std::vector<SaveFileRequest> saveFileRequests() const;
  std::vector<OpenFileRequest> openFileRequests() const;

 private:
  mutable std::mutex mutex_;
  std::deque<MessageAnswer> answers_;
  std::deque<std::optional<std::string>> saveFileAnswers_;
  std::vector<SaveFileRequest> saveFileRequests_;
  std::deque<std::optional<std::string>> openFileAnswers_;
  std::vector<OpenFileRequest> openFileRequests_;
  std::vector<Message> messages_;
  std::vector<std::string> opened_;
  std::string clipboard_;
};

}  // namespace qm::test
