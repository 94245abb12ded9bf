#include "groups/group_commands.h"

#include <filesystem>
#include <set>

#include "product/product_queries.h"

namespace qm {
namespace {

// Keys hold no control characters, so a parked key never meets a real one.
constexpr const char* kParkedKeyPrefix = "\x01moving-";
constexpr std::string_view kForbiddenNameCharacters = ":\\/*?<>|\"";

}  // namespace

GroupCommands::GroupCommands(GroupCommandTargets targets, Desktop& desktop)
    : targets_(std::move(targets)), desktop_(desktop), tree_(targets_.tree) {
  tree_.addListener(this);
  // The tree keeps showing the group a run fills: the group highlighted is the group listed.
  tree_.holdSelectionWhile([&downloading = targets_.downloading] { return downloading.load(); });
}

GroupCommands::~GroupCommands() {
  tree_.holdSelectionWhile({});
  tree_.removeListener(this);
}

bool GroupCommands::usableSelection() const { return tree_.selected() > 0; }

bool GroupCommands::nameEditAllowed() const { return usableSelection(); }

void GroupCommands::groupSelected(int) {
  if (!targets_.started.load() || targets_.downloading.load()) return;  // a run keeps its group
  targets_.currentGroupKey.set({});
  const std::string key = tree_.groupKey();
  if (key.empty()) return;
  targets_.currentGroupKey.set(key);
  targets_.list.fill({key, ProductOrder::Stored});
}

void GroupCommands::addGroup() {
  tree_.addGroup(true);
  (void)tree_.save();  // the tree shows a failure
}

void GroupCommands::deleteGroup() {
  if (!usableSelection()) return;
  // Products fetched or imported after the deletion would belong to no group.
  if (const std::optional<std::string> refusal = refusalNow(targets_.deleteRefusal)) {
    desktop_.showMessage(Message{*refusal, "提示", MessageIcon::Warning});
    return;
  }
  const int index = tree_.selected();
  const std::string going = "将同时删除 " + std::to_string(productsOfBranch(index)) + " 件商品 (含子分组)";
  (void)tree_.deleteGroup(index, [this, index] { return deleteProductsOf(index); }, going);  // refusals are shown
  (void)tree_.save();
}

void GroupCommands::renameGroup() {
  if (!usableSelection()) return;
  tree_.requestNameEdit(tree_.selected());
  (void)tree_.save();
}

std::vector<int> GroupCommands::branchItemsOwningTheirKeys(int index) const {
  const int end = tree_.subtreeEnd(index);
  std::set<std::string> outsideKeys;
  for (int i = 0; i < tree_.count(); ++i)
    if (i < index || i >= end) outsideKeys.insert(tree_.groupKey(i));
  std::vector<int> owners{index};  // the group itself always takes its key's products
  for (int i = index + 1; i < end; ++i)
    if (!outsideKeys.contains(tree_.groupKey(i))) owners.push_back(i);
  return owners;
}

std::size_t GroupCommands::productsOfBranch(int index) {
  std::set<std::string> keys;
  std::size_t count = 0;
  for (int item : branchItemsOwningTheirKeys(index)) {
    const std::string key = tree_.groupKey(item);
    if (!keys.insert(key).second) continue;
    count += countGroupProducts(targets_.store, key);
  }
  return count;
}

bool GroupCommands::deleteProductsOf(int index) {
  ProductStore::Transaction transaction = targets_.store.begin();
  std::set<std::string> done;
  std::vector<ProductFiles> files;
  for (int item : branchItemsOwningTheirKeys(index)) {
    const std::string key = tree_.groupKey(item);
    if (!done.insert(key).second) continue;
    for (ProductFiles& product : filesOfGroup(targets_.store, key)) files.push_back(std::move(product));
    if (!deleteGroupProducts(transaction, key).empty()) {
      transaction.rollback();
      desktop_.showMessage(Message{"删除数据库数据出错,请重试或者关闭软件后重新在试!", kDefaultMessageTitle, MessageIcon::None});
      return false;
    }
  }
  if (!transaction.commit().empty()) return false;
  removeFilesOfGoneProducts(targets_.store, targets_.paths, files);
  return true;
}

// Two steps through parked keys, so that a new key equal to another item's old key never
// collects that item's products on the way.
bool GroupCommands::moveProducts(const std::vector<KeyMove>& moves) {
  ProductStore::Transaction transaction = targets_.store.begin();
  std::string error;
  for (std::size_t i = 0; i < moves.size() && error.empty(); ++i)
    error = moveGroupProducts(transaction, moves[i].from, kParkedKeyPrefix + std::to_string(i));
  for (std::size_t i = 0; i < moves.size() && error.empty(); ++i)
    error = moveGroupProducts(transaction, kParkedKeyPrefix + std::to_string(i), moves[i].to);
  if (error.empty()) error = transaction.commit();
  if (error.empty()) return true;
  transaction.rollback();
  desktop_.showMessage(Message{"修改分组失败,请重试,或者关闭软件后在试!", kDefaultMessageTitle, MessageIcon::None});
  return false;
}

void GroupCommands::renamePictureFolders(const std::vector<KeyMove>& moves) {
  namespace fs = std::filesystem;
  for (const KeyMove& move : moves) {
    std::error_code ignored;  // a missing folder, or one that cannot move, is left as it is
    // Without the closing "/": a folder's own path.
    const fs::path from = fs::path(targets_.paths.groupPictureFolder(move.from)).parent_path();
    const fs::path to = fs::path(targets_.paths.groupPictureFolder(move.to)).parent_path();
    if (fs::is_directory(from, ignored) && !fs::exists(to, ignored)) fs::rename(from, to, ignored);
  }
}

bool GroupCommands::finishNameEdit(int index, const std::string& newName) {
  if (newName.find_first_of(kForbiddenNameCharacters) != std::string::npos) {
    desktop_.showMessage(Message{"分组名请不要使用:/\\<>:|\"", "友情提示", MessageIcon::Information});
    return false;
  }
  if (!usableSelection() || !tree_.checkNewName(index, newName)) return false;

  const std::string oldPath = tree_.groupPath(index);
  std::vector<KeyMove> moves;
  for (int item : branchItemsOwningTheirKeys(index)) {
    const std::string rest = tree_.groupPath(item).substr(oldPath.size());  // "" or "-child..."
    KeyMove move{tree_.groupKey(item), tree_.groupKeyIfNamed(index, newName + rest)};
    if (move.from != move.to) moves.push_back(std::move(move));
  }
  if (!moveProducts(moves)) return false;
  renamePictureFolders(moves);
  // During a download the selection may differ from the run's group, which keeps its key.
  if (targets_.currentGroupKey.get() == tree_.groupKey(index))
    targets_.currentGroupKey.set(tree_.groupKeyIfNamed(index, newName));
  tree_.setName(index, newName);
  // The products are under the new key already: the file must name the group the same way now.
  (void)tree_.save();  // the tree tells the user when its file could not be written
  return true;
}

}  // namespace qm
