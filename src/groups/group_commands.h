#pragma once
// The group tree's commands: the selection keeps currentGroupKey and the product list in step;
// "添加分组", "删除分组" and "修改分组"; a rename carries the products and the picture folder
// over to the new key.
//
// Sub-groups: deleting a group also deletes the products of every group below it, and renaming
// a group moves the products and picture folders of the groups below it to their new keys, so
// that no product is left under a key the tree no longer produces. A key that a group outside
// the deleted or renamed branch also produces is left alone, since its products belong there too.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "base/desktop.h"
#include "base/refusal_check.h"
#include "base/shared_text.h"
#include "groups/group_tree.h"
#include "product/product_store.h"
#include "productlist/product_files.h"
#include "productlist/product_list.h"

namespace qm {

// What the group commands work on; every member outlives the commands.
struct GroupCommandTargets {
  GroupTree& tree;
  ProductStore& store;
  ProductList& list;
  SharedText& currentGroupKey;
  AppPaths paths;  // the picture and media folders of the groups
  // A selection lists its group only once start-up has begun and while no run keeps its group.
  const std::atomic<bool>& started;
  const std::atomic<bool>& downloading;
  // Why no group may be deleted now: a long job reads or fills the products.
  RefusalCheck deleteRefusal;
};

class GroupCommands : public GroupTreeListener {
 public:
  GroupCommands(GroupCommandTargets targets, Desktop& desktop);
  ~GroupCommands() override;
  GroupCommands(const GroupCommands&) = delete;
  GroupCommands& operator=(const GroupCommands&) = delete;

  // Selection handling: a new selection lists its group, except during start-up and downloads.
  void groupSelected(int index) override;

  void addGroup();
  void deleteGroup();
  // Opens the name editor on the selected group.
  void renameGroup();
  // Whether the name editor may open: never on the root or without a selection.
  bool nameEditAllowed() const;
  // The name editor closed on `index` with `newName`: true accepts the name (the tree then
  // bears it and its file is written), false keeps the old one.
  [[nodiscard]] bool finishNameEdit(int index, const std::string& newName);

 private:
  struct KeyMove {
    std::string from;
    std::string to;
  };
  bool usableSelection() const;
  // Keys of the items below `index` that no item outside its branch also produces.
  std::vector<int> branchItemsOwningTheirKeys(int index) const;
  // How many products deleting the group at `index` takes: its own and its branch's.
  std::size_t productsOfBranch(int index);
  [[nodiscard]] bool deleteProductsOf(int index);
  [[nodiscard]] bool moveProducts(const std::vector<KeyMove>& moves);
  void renamePictureFolders(const std::vector<KeyMove>& moves);

  GroupCommandTargets targets_;
  Desktop& desktop_;
  GroupTree& tree_;
};

}  // namespace qm
