#pragma once
// "清空所有数据": after the user confirms, deletes the database file and both picture folders,
// then reconnects to a new empty database. Runs on a worker thread of its own; the group file
// and the settings are kept.
#include <string>

#include "base/busy_panel.h"
#include "base/desktop.h"
#include "product/product_store.h"

namespace qm {

// True when everything was deleted and the store opened again. The busy panel is shown while
// it works; every outcome is told in a message box.
[[nodiscard]] bool clearAll(ProductStore& store, const std::string& runDirectory, Desktop& desktop, BusyPanel& busyPanel);

}  // namespace qm
