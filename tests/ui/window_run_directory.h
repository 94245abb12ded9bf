#pragma once
// A fresh run directory with the process state on it and a place for the window a test opens on
// it; messages go to a recorder.
#include <memory>

#include "app/process_state.h"
#include "support/fixed_clock.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "ui/window/main_window.h"

namespace qm::test {

struct WindowRunDirectory {
  TempDir dir;
  ProcessState state{AppPaths::fromRunDirectory(dir.str()), std::make_shared<FixedClock>()};
  RecordingDesktop desktop;
  std::unique_ptr<MainWindow> window;
};

}  // namespace qm::test
