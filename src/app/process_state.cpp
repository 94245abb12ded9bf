/*
 * Builds the shared state in declaration order: the paths come first because the endpoints, store,
 * log and settings read them.
 */
#include "app/process_state.h"

#include "base/ini_file.h"

namespace qm {

ProcessState::ProcessState(AppPaths appPaths, std::shared_ptr<const Clock> localClock)
    : paths(std::move(appPaths)),
      endpoints(Endpoints::fromSettings(IniFile::load(paths.settingsFile))),
      clock(std::move(localClock)) {}

ProcessState::~ProcessState() = default;

}  // namespace qm
