#pragma once
// A fresh run directory with the process state on it, the product database open and the group
// tree bound to its file; messages go to a recorder.
#include <stdexcept>

#include "app/process_state.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"

namespace qm::test {

struct RunDirectory {
  TempDir dir;
  ProcessState state{AppPaths::fromRunDirectory(dir.str())};
  RecordingDesktop desktop;

  RunDirectory() {
    state.groupTree.bind(desktop, state.paths.groupFile);
    if (state.productStore.open()) throw std::runtime_error("the product database did not open");
  }
};

}  // namespace qm::test
