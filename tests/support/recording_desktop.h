#pragma once
// A desktop that records what the core asked of it and answers message boxes from a queue.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/desktop.h"

namespace qm::test {

class RecordingDesktop : public Desktop {
 public:
  // The answer to give to the next message box; boxes with no queued answer get Ok (or Yes).
  void answerNext(MessageAnswer answer);

  MessageAnswer showMessage(const Message& message) override;
  void openAddress(const std::string& address) override;
  void setClipboardText(const std::string& text) override;

  std::vector<Message> messages() const;
  std::vector<std::string> openedAddresses() const;
  std::string clipboard() const;

 private:
  mutable std::mutex mutex_;
  std::deque<MessageAnswer> answers_;
  std::vector<Message> messages_;
  std::vector<std::string> opened_;
  std::string clipboard_;
};

}  // namespace qm::test
