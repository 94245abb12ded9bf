#pragma once
// Some pictures need memory in proportion to their size while they are decoded (a progressive
// JPEG's coefficients, an interlaced PNG's rows): a few hundred megabytes for one very large
// picture. Such pictures take turns across the whole process, so that several workers never hold
// that much at once; smaller pictures never wait.
#include <functional>
#include <mutex>

namespace qm {

inline constexpr unsigned long long kLargePicturePixels = 25ULL * 1000 * 1000;

class LargePictureTurn {
 public:
  // Waits for the turn when `pixels` is above kLargePicturePixels; returns at once otherwise.
  explicit LargePictureTurn(unsigned long long pixels);
  LargePictureTurn(const LargePictureTurn&) = delete;
  LargePictureTurn& operator=(const LargePictureTurn&) = delete;

  // For tests: called, on the worker's thread, each time a large picture has taken its turn.
  static void setWatcher(std::function<void()> watcher);

 private:
  std::unique_lock<std::mutex> held_;
};

}  // namespace qm
