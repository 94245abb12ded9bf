#include "support/recording_desktop.h"

namespace qm::test {

void RecordingDesktop::answerNext(MessageAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

MessageAnswer RecordingDesktop::showMessage(const Message& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
  if (!answers_.empty()) {
    MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  const bool asks = message.buttons == MessageButtons::YesNo || message.buttons == MessageButtons::YesNoCancel;
  return asks ? MessageAnswer::Yes : MessageAnswer::Ok;
}

void RecordingDesktop::openAddress(const std::string& address) {
  if (address.empty()) return;
  std::lock_guard lock(mutex_);
  opened_.push_back(address);
}

void RecordingDesktop::setClipboardText(const std::string& text) {
  std::lock_guard lock(mutex_);
  clipboard_ = text;
}

std::vector<Message> RecordingDesktop::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> RecordingDesktop::openedAddresses() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

std::string RecordingDesktop::clipboard() const {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

}  // namespace qm::test
