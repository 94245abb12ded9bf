/*
 * Stands in for the user and the desktop: each call is recorded, and dialogs take their answers
 * from queues filled beforehand. Message boxes, save dialogs and open dialogs have separate
 * queues, each served first in, first out, so a test queues answers in the order it expects the
 * dialogs of one kind. One mutex guards all of it, and the getters return copies that later calls
 * don't change.
 */
#include "support/recording_desktop.h"

namespace qm::test {
namespace {

// The next queued dialog answer; a dialog with none is cancelled.
std::optional<std::string> nextPath(std::deque<std::optional<std::string>>& answers) {
  // An empty queue and a queued nullopt both come back as a cancelled dialog, but only the latter
  // uses up an entry.
  if (answers.empty()) return std::nullopt;
  std::optional<std::string> answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace

void RecordingDesktop::answerNext(MessageAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

void RecordingDesktop::answerNextSaveFile(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  saveFileAnswers_.push_back(std::move(path));
}

std::optional<std::string> RecordingDesktop::chooseSaveFile(const SaveFileRequest& request) {
  std::lock_guard lock(mutex_);
  // Recorded before the answer is looked up, so cancelled dialogs appear in the list too.
  saveFileRequests_.push_back(request);
  return nextPath(saveFileAnswers_);
}

void RecordingDesktop::answerNextOpenFile(std::optional<std::string> path) {
  std::lock_guard lock(mutex_);
  openFileAnswers_.push_back(std::move(path));
}

std::optional<std::string> RecordingDesktop::chooseOpenFile(const OpenFileRequest& request) {
  std::lock_guard lock(mutex_);
  openFileRequests_.push_back(request);
  return nextPath(openFileAnswers_);
}

MessageAnswer RecordingDesktop::showMessage(const Message& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(message);
  // A queued answer is returned as it is, without a check that the box has such a button.
  if (!answers_.empty()) {
    MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  // With nothing queued, boxes with a Yes button are accepted, so code under test runs on without
  // blocking.
  const bool asks = message.buttons == MessageButtons::YesNo || message.buttons == MessageButtons::YesNoCancel;
  return asks ? MessageAnswer::Yes : MessageAnswer::Ok;
}

void RecordingDesktop::openAddress(const std::string& address) {
  // An empty address is dropped and leaves no trace in openedAddresses().
  if (address.empty()) return;
  std::lock_guard lock(mutex_);
  opened_.push_back(address);
}

void RecordingDesktop::setClipboardText(const std::string& text) {
  std::lock_guard lock(mutex_);
  // Keeps the latest text only; there is no history of earlier ones.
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

std::vector<SaveFileRequest> RecordingDesktop::saveFileRequests() const {
  std::lock_guard lock(mutex_);
  return saveFileRequests_;
}

std::vector<OpenFileRequest> RecordingDesktop::openFileRequests() const {
  std::lock_guard lock(mutex_);
  return openFileRequests_;
}

}  // namespace qm::test
