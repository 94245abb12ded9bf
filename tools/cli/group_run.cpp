/*
 * Readies a run directory for storing products in one group, refusing the root group and an
 * unwritable directory before anything is created or loaded.
 */
#include "group_run.h"

#include "app/startup_steps.h"

namespace qm::cli {
namespace {

bool groupExists(const GroupTree& tree, const std::string& key) {
  const std::optional<int> index = tree.indexOfKey(key);
  return index && *index != 0;  // 0 is "所有分组", which holds no products of its own
}

}  // namespace

std::string openRunForGroup(ProcessState& state, Desktop& desktop, const std::string& groupKey) {
  if (groupKey == kRootGroupName) return kRootGroupHoldsNoProducts;
  if (std::string problem = checkDirectoryWritable(state.paths.runDirectory); !problem.empty()) return problem;
  startup::writeDatabaseIfMissing(state, desktop);
  startup::loadGroupTree(state, desktop);
  startup::addDefaultGroupsIfEmpty(state);
  // Comes after the default groups are added, so that a new directory already accepts them.
  if (!groupExists(state.groupTree, groupKey)) return "分组 \"" + groupKey + "\" 不在 Category.sdb 中";
  if (std::optional<Message> failure = state.productStore.open()) return failure->text;
  return {};
}

}  // namespace qm::cli
