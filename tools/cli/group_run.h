#pragma once
// What a command that stores products into one group opens first.
#include <string>

#include "app/process_state.h"
#include "base/desktop.h"

namespace qm::cli {

// Writes a missing database, loads the group tree (with the default groups when it is empty),
// checks that `groupKey` names a group that holds products and opens the database. Empty on
// success, else the reason.
std::string openRunForGroup(ProcessState& state, Desktop& desktop, const std::string& groupKey);

}  // namespace qm::cli
