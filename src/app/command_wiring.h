#pragma once
// The commands of the groups and the product list, wired to the process's own objects.
#include "app/process_state.h"
#include "groups/group_commands.h"
#include "productlist/product_list_commands.h"

namespace qm {

inline GroupCommandTargets groupCommandTargets(ProcessState& state) {
  return {.tree = state.groupTree,
          .store = state.productStore,
          .list = state.productList,
          .currentGroupKey = state.currentGroupKey,
          .imagesDirectory = state.paths.imagesDirectory,
          .started = state.started,
          .downloading = state.run.downloading};
}

inline ProductListCommands productListCommands(ProcessState& state, Desktop& desktop) {
  return ProductListCommands(state.productList, state.productStore, desktop, state.endpoints, state.currentGroupKey);
}

}  // namespace qm
