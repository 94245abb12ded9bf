#pragma once
// Ctrl-C for the commands that stop on the first press and may discard on the second: the presses
// are counted instead of ending the program, and the run polls the count.
#include <csignal>

namespace qm::cli {

inline volatile std::sig_atomic_t interruptCount = 0;

// From now on each Ctrl-C adds one to the count.
inline void countInterrupts() {
  std::signal(SIGINT, [](int) { interruptCount = interruptCount + 1; });
}
inline int interruptsSoFar() { return static_cast<int>(interruptCount); }

}  // namespace qm::cli
