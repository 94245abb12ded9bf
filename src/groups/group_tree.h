#pragma once
// The group tree: user-made groups, shown by the tree view and kept in Category.sdb. Items are
// numbered by a pre-order walk (parent before its children, collapsed items included) from 0;
// -1 stands for no item. A group's key (its path of names without "所有分组-") files its products
// and names its picture folder.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/desktop.h"
#include "base/file_failure.h"
#include "groups/category_file.h"

namespace qm {

inline constexpr const char* kRootGroupName = "所有分组";
inline constexpr const char* kDefaultGroupName = "默认分组";
// Said when a click would move away from the group a download run fills.
inline constexpr const char* kGroupHeldDuringRun = "正在下载商品, 下载结束前不能切换分组: 商品保存到当前分组";
// Said when products are to go into the root, which holds none of its own.
inline constexpr const char* kRootGroupHoldsNoProducts = "\"所有分组\" 不能保存商品, 请选择一个分组";

struct GroupItem {
  std::string name;
  std::int32_t image = 0;
  std::int32_t selectedImage = 0;
  std::int32_t value = 0;
  bool bold = false;
  bool expanded = false;
  int stateImage = 0;  // 0-15
};

// What the tree view (and the group commands) hear from the tree.
class GroupTreeListener {
 public:
  virtual ~GroupTreeListener() = default;
  // Items were added, removed, renamed or replaced: show the tree again.
  virtual void groupsChanged() {}
  // The item's name changed.
  virtual void groupRenamed(int /*index*/) {}
  // The selected item changed (also when set by the program).
  virtual void groupSelected(int /*index*/) {}
  // The name editor should open on the item.
  virtual void nameEditRequested(int /*index*/) {}
};

class GroupTree {
 public:
  GroupTree();
  GroupTree(const GroupTree&) = delete;
  GroupTree& operator=(const GroupTree&) = delete;

  void addListener(GroupTreeListener* listener);
  void removeListener(GroupTreeListener* listener);

  // Remembers where messages go and the file that load and save use.
  void bind(Desktop& desktop, std::string filePath) {
    desktop_ = &desktop;
    filePath_ = std::move(filePath);
  }
  const std::string& filePath() const { return filePath_; }
  // Replaces the tree with the file's items (a missing file reads as an empty tree). A damaged
  // file keeps its complete records, is copied aside and the user is told. A file that exists
  // but cannot be read is reported and leaves the tree empty; it is never written over while
  // this process runs. False when damaged or unreadable.
  [[nodiscard]] bool load();
  // True once load() has read the file (or found none).
  bool loaded() const { return fileState_ == FileState::Read; }
  // Writes the whole tree through a temporary file; a failure is shown. False on failure, and
  // without writing when the file could not be read.
  [[nodiscard]] bool save();

  // Structure, by pre-order index.
  int count() const { return static_cast<int>(nodes_.size()); }
  const GroupItem& item(int index) const { return nodes_.at(static_cast<std::size_t>(index)).item; }
  int level(int index) const { return nodes_.at(static_cast<std::size_t>(index)).level; }
  int parent(int index) const;
  // The children of `parentIndex` in order; -1 gives the top-level items.
  const std::vector<int>& children(int parentIndex) const;
  // The item's position among its parent's children.
  int row(int index) const;
  // The index one past the last item below `index`.
  int subtreeEnd(int index) const;

  // Appends a child at the end of `parentIndex`'s children (-1: a top-level item). Its index.
  int appendItem(int parentIndex, GroupItem item);
  // Removes the item and everything below it.
  void removeItem(int index);
  void clear();
  void setName(int index, std::string name);
  void setExpanded(int index, bool expanded);

  int selected() const { return selected_; }
  // Selects the item (-1: none) and raises the selection event when the selection changes. While
  // the selection is held, the selection stays and the event is raised for it again.
  void select(int index);
  void holdSelectionWhile(std::function<bool()> held) { selectionHeld_ = std::move(held); }
  void requestNameEdit(int index);

  // Adds a new group named 新分组N below the selected item (as child) or beside it; the new
  // item is selected and its name editor opened. Its index.
  int addGroup(bool asChild);
  // Asks (the question followed by `going`, what else goes with the group, when given), then runs
  // `confirm` (which may refuse) and removes the item with all below it.
  [[nodiscard]] bool deleteGroup(int index, const std::function<bool()>& confirm, const std::string& going = {});
  // Names from the top-level ancestor down to the item, joined with "-"; empty for -1.
  std::string groupPath(std::optional<int> index = std::nullopt) const;
  // groupPath with every "所有分组-" removed.
  std::string groupKey(std::optional<int> index = std::nullopt) const;
  // The first item, in tree order, whose groupKey is `key`; in time linear in the group file's
  // size, however deep the tree.
  std::optional<int> indexOfKey(const std::string& key) const;
  // The key the item would have if it were named `name`.
  std::string groupKeyIfNamed(int index, const std::string& name) const;
  // True (and says so) when a sibling of the item, itself included, already bears `name`.
  bool nameTaken(const std::string& name, std::optional<int> index = std::nullopt);
  // Whether the name editor's `newName` for the item may be accepted as a rename.
  bool checkNewName(int index, const std::string& newName);

  // Items as the file holds them, depths from 1.
  std::vector<TreeItemRecord> records() const;
  // False when records after a depth below the top level's were left out.
  [[nodiscard]] bool replaceWith(const std::vector<TreeItemRecord>& records);

 private:
  struct Node {
    GroupItem item;
    int level = 1;
  };
  // Parents, positions and children of every item, worked out in one walk when the tree's shape
  // has changed, so that a view asking about every item of a large tree is answered at once.
  struct Shape {
    bool current = false;
    std::vector<int> parent;
    std::vector<int> row;
    std::vector<int> subtreeEnd;
    std::vector<std::vector<int>> children;
    std::vector<int> topLevel;
  };
  const Shape& shape() const;
  void shapeChanged() { shape_.current = false; }
  int resolve(std::optional<int> index) const { return index ? *index : selected_; }
  bool valid(int index) const { return index >= 0 && index < count(); }
  void notifyChanged();
  // Keeps the damaged file's `bytes` beside it and tells the user.
  void reportDamagedFile(std::string_view bytes);
  void reportUnreadableFile(const FileFailure& failure);

  enum class FileState { NotRead, Read, Unreadable };

  Desktop* desktop_;
  std::string filePath_;
  FileState fileState_ = FileState::NotRead;
  std::vector<Node> nodes_;  // in pre-order
  mutable Shape shape_;
  int selected_ = -1;
  std::function<bool()> selectionHeld_;
  std::vector<GroupTreeListener*> listeners_;
};

}  // namespace qm
