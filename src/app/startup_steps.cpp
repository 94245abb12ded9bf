#include "app/startup_steps.h"

namespace qm::startup {

// Each step does what the parts built so far need; the product database, the group tree and the
// settings file join here as they are built.

void writeDatabaseIfMissing(ProcessState&, Desktop&) {}

void loadGroupTree(ProcessState&, Desktop&) {}

bool addDefaultGroupsIfEmpty(ProcessState&) { return false; }

void openProductStore(ProcessState&, Desktop&) {}

void loadSettings(ProcessState&, Desktop&) {}

void saveGroupTree(ProcessState&, Desktop&) {}

void closeProductStore(ProcessState&) {}

void saveSettings(ProcessState&, Desktop&) {}

}  // namespace qm::startup
