/*
 * Lets one picture above the limit through at a time, by locking a process-wide mutex that `held_`
 * releases when the object is destroyed.
 */
#include "media/large_picture_turn.h"

namespace qm {
namespace {

std::mutex& turn() {
  static std::mutex instance;
  return instance;
}

std::function<void()>& watcher() {
  static std::function<void()> instance;
  return instance;
}

}  // namespace

LargePictureTurn::LargePictureTurn(unsigned long long pixels) {
  if (pixels <= kLargePicturePixels) return;
  held_ = std::unique_lock(turn());
  // Runs with the turn already held.
  if (watcher()) watcher()();
}

void LargePictureTurn::setWatcher(std::function<void()> newWatcher) { watcher() = std::move(newWatcher); }

}  // namespace qm
