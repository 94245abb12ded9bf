#include "app/process_state.h"

#include "base/ini_file.h"

namespace qm {

ProcessState::ProcessState(AppPaths appPaths, std::shared_ptr<const Clock> localClock)
    : paths(std::move(appPaths)),
      endpoints(Endpoints::fromSettings(IniFile::load(paths.settingsFile))),
      clock(std::move(localClock)) {}

ProcessState::~ProcessState() {
  // A run thread still going ends at its next safe point; it must not be joined from here, where
  // the window that it writes to is already gone.
  if (run.runThread.joinable()) run.runThread.detach();
}

}  // namespace qm
