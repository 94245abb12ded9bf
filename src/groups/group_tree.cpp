/*
 * Keeps the group tree as one flat list in pre-order, each node with its level, and loads, edits
 * and saves it. An item's index is its position, so adding or removing items shifts the indexes
 * after it. Parents, children and branch ends are worked out from the levels when first asked for,
 * and each change to the list's shape must be followed by shapeChanged. Listeners hear of changes
 * after the list has been updated. A load that could not read the file blocks later saves.
 */
#include "groups/group_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/read_file.h"
#include "base/replace_file.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

// Tens of bytes a group: far more groups than a seller keeps.
constexpr std::uint64_t kMostGroupFileBytes = 64 << 20;

constexpr const char* kHintTitle = "提示";
constexpr const char* kNewGroupPrefix = "新分组";
constexpr const char* kRootKeyPart = "所有分组-";
constexpr const char* kDamagedCopySuffix = ".damaged";

Message hint(std::string text) { return Message{std::move(text), kHintTitle, MessageIcon::Information}; }

std::string removeAll(std::string text, const std::string& part) {
  // The search goes on from the place of the removal, so a part that forms only by the joining and
  // begins before that place stays.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
  return text;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// Where messages go before the tree is bound: nowhere.
class SilentDesktop : public Desktop {
 public:
  // Answering No makes deleteGroup refuse as long as no real desktop is bound.
  MessageAnswer showMessage(const Message&) override { return MessageAnswer::No; }
  void openAddress(const std::string&) override {}
  void setClipboardText(const std::string&) override {}
};

SilentDesktop silentDesktop;

}  // namespace

GroupTree::GroupTree() : desktop_(&silentDesktop) {}

void GroupTree::addListener(GroupTreeListener* listener) { listeners_.push_back(listener); }

void GroupTree::removeListener(GroupTreeListener* listener) { std::erase(listeners_, listener); }

void GroupTree::notifyChanged() {
  // A listener must not add or remove listeners from inside a call, as that would invalidate this
  // loop's iterators; the same holds for the other notifications.
  for (GroupTreeListener* listener : listeners_) listener->groupsChanged();
}

bool GroupTree::load() {
  FileFailure failure;
  const std::optional<std::string> read = readFileIfPresent(filePath_, kMostGroupFileBytes, &failure);
  if (!read) {
    // Set so that save() leaves the file alone: the tree is emptied next, and writing it out would
    // wipe the stored groups.
    fileState_ = FileState::Unreadable;
    (void)replaceWith({});
    reportUnreadableFile(failure);
    return false;
  }
  const std::string& bytes = *read;
  fileState_ = FileState::Read;
  CategoryFileContent content = parseCategoryFile(bytes);
  // replaceWith stands first so that the records before the damage are shown even when the file is
  // damaged.
  const bool complete = replaceWith(content.records) && !content.damaged;
  if (!complete) reportDamagedFile(bytes);
  return complete;
}

void GroupTree::reportDamagedFile(std::string_view bytes) {
  // The damaged file would be replaced at the next save: keep it for the user, through the same
  // safe write as every file (a link planted in the copy's place is refused, not written through).
  const std::string copy = filePath_ + kDamagedCopySuffix;
  const std::string failure = replaceFile(copy, bytes);
  const std::string kept = failure.empty() ? "原文件已另存为 " + copy : "原文件无法另存: " + failure;
  desktop_->showMessage(Message{"分组文件已损坏, 只读入了损坏处之前的分组.\r\n" + kept, kHintTitle, MessageIcon::Warning});
}

void GroupTree::reportUnreadableFile(const FileFailure& failure) {
  desktop_->showMessage(Message{"读取分组文件失败!\r\n" + filePath_ + "\r\n" + describeFileFailure(failure) +
                                    "\r\n\r\n分组文件不会被改写, 这次对分组的修改也不会保存. 请检查文件的权限后重新打开软件.",
                                kHintTitle, MessageIcon::Error});
}

bool GroupTree::save() {
  if (fileState_ == FileState::Unreadable) return false;  // the user's groups are still in it
  const std::string failure = replaceFile(filePath_, serializeCategoryFile(records()));
  if (failure.empty()) return true;
  desktop_->showMessage(Message{"保存分组文件失败, 分组的修改没有保存!\r\n" + failure, kHintTitle, MessageIcon::Error});
  return false;
}

std::vector<TreeItemRecord> GroupTree::records() const {
  std::vector<TreeItemRecord> out;
  out.reserve(nodes_.size());
  for (const Node& node : nodes_) {
    const GroupItem& item = node.item;
    TreeItemRecord record{item.name, item.image, item.selectedImage, item.value, 0, node.level};
    if (item.bold) record.state |= kBoldBit;
    if (item.expanded) record.state |= kExpandedBit;
    // Four bits are all the field holds. State image 2 on a bold, expanded item gives 0x20000003.
    record.state |= static_cast<std::uint32_t>(item.stateImage & 0xF) << kStateImageShift;
    out.push_back(std::move(record));
  }
  return out;
}

// Depths only need to agree with each other: the first record of a level fixes that level's
// depth, a greater depth opens the children of the item added last, a smaller one closes the
// level. A depth smaller than the top level's ends the tree; the rest is left out.
bool GroupTree::replaceWith(const std::vector<TreeItemRecord>& records) {
  struct Level {
    std::int32_t depth;
    int level;
  };
  nodes_.clear();
  shapeChanged();
  // No groupSelected follows this; listeners learn of the lost selection through groupsChanged
  // only.
  selected_ = -1;
  std::vector<Level> open;
  bool complete = true;
  for (const TreeItemRecord& record : records) {
    while (!open.empty() && record.depth < open.back().depth) open.pop_back();
    if (open.empty() && !nodes_.empty()) {
      complete = false;
      break;
    }
    // Depths 1, 3, 3, 2 become levels 1, 2, 2, 2: the 3 opens level 2, and the 2 closes it and
    // opens level 2 again under the first item. Levels therefore never skip a step, which
    // groupPath relies on when it climbs one parent per level.
    if (open.empty() || record.depth > open.back().depth)
      open.push_back({record.depth, open.empty() ? 1 : open.back().level + 1});
    GroupItem item{record.name, record.image, record.selectedImage, record.value,
                   (record.state & kBoldBit) != 0, (record.state & kExpandedBit) != 0,
                   static_cast<int>(record.state >> kStateImageShift)};
    nodes_.push_back({std::move(item), open.back().level});
  }
  notifyChanged();
  return complete;
}

// Rebuilds the tables in one pass, with a stack of the items whose branches are still open. Levels
// 1, 2, 2, 1 give branch ends 3, 2, 3, 4 and parents -1, 0, 0, -1.
const GroupTree::Shape& GroupTree::shape() const {
  if (shape_.current) return shape_;
  const int n = count();
  Shape& shape = shape_;
  shape.parent.assign(static_cast<std::size_t>(n), -1);
  shape.row.assign(static_cast<std::size_t>(n), 0);
  // Items still open when the pass ends keep this value: their branch runs to the end of the list.
  shape.subtreeEnd.assign(static_cast<std::size_t>(n), n);
  shape.children.assign(static_cast<std::size_t>(n), {});
  shape.topLevel.clear();
  std::vector<int> ancestors;
  for (int i = 0; i < n; ++i) {
    // An item of the same or a higher level ends the branch, so what remains on top of the stack
    // is the parent.
    while (!ancestors.empty() && level(ancestors.back()) >= level(i)) {
      shape.subtreeEnd[static_cast<std::size_t>(ancestors.back())] = i;
      ancestors.pop_back();
    }
    const int parentIndex = ancestors.empty() ? -1 : ancestors.back();
    std::vector<int>& siblings = parentIndex < 0 ? shape.topLevel : shape.children[static_cast<std::size_t>(parentIndex)];
    shape.parent[static_cast<std::size_t>(i)] = parentIndex;
    shape.row[static_cast<std::size_t>(i)] = static_cast<int>(siblings.size());
    siblings.push_back(i);
    ancestors.push_back(i);
  }
  shape.current = true;
  return shape;
}

int GroupTree::parent(int index) const {
  if (!valid(index)) return -1;
  return shape().parent[static_cast<std::size_t>(index)];
}

// A negative index means the top level, which fits the -1 that parent() gives for a top item. The
// reference points into the cached tables, so it must not be kept across a change of the tree.
const std::vector<int>& GroupTree::children(int parentIndex) const {
  static const std::vector<int> none;
  if (parentIndex < 0) return shape().topLevel;
  if (!valid(parentIndex)) return none;
  return shape().children[static_cast<std::size_t>(parentIndex)];
}

int GroupTree::row(int index) const {
  if (!valid(index)) return -1;
  return shape().row[static_cast<std::size_t>(index)];
}

int GroupTree::subtreeEnd(int index) const {
  // Gives an invalid index an empty range below it, so a loop from index + 1 does nothing.
  if (!valid(index)) return index + 1;
  return shape().subtreeEnd[static_cast<std::size_t>(index)];
}

int GroupTree::appendItem(int parentIndex, GroupItem item) {
  if (parentIndex >= count()) return -1;
  // The end of the parent's branch is the place of a new last child; any other place would break
  // the pre-order.
  const int at = parentIndex < 0 ? count() : subtreeEnd(parentIndex);
  const int newLevel = parentIndex < 0 ? 1 : level(parentIndex) + 1;
  nodes_.insert(nodes_.begin() + at, Node{std::move(item), newLevel});
  shapeChanged();
  // The same item stays selected, only its index moves, so no event is sent: with 4 selected, an
  // insertion at 3 makes it 5.
  if (selected_ >= at) ++selected_;
  notifyChanged();
  return at;
}

void GroupTree::removeItem(int index) {
  if (!valid(index)) return;
  // Both are read before the erase, while the indexes still describe the old list.
  const int end = subtreeEnd(index);
  const int parentIndex = parent(index);
  const bool selectionRemoved = selected_ >= index && selected_ < end;
  nodes_.erase(nodes_.begin() + index, nodes_.begin() + end);
  shapeChanged();
  if (selected_ >= end) selected_ -= end - index;
  notifyChanged();
  // Like a tree control, a removed selection moves to a surviving item: here the parent.
  if (selectionRemoved) {
    selected_ = -2;  // forces the event even when the parent was -1
    // The parent lies before the removed branch, so its index still holds. As -2 is no valid item,
    // a held selection does not block this move.
    select(parentIndex);
  }
}

void GroupTree::clear() {
  nodes_.clear();
  shapeChanged();
  selected_ = -1;
  notifyChanged();
}

void GroupTree::setName(int index, std::string name) {
  if (!valid(index)) return;
  nodes_[static_cast<std::size_t>(index)].item.name = std::move(name);
  // Names take no part in the shape, so the tables stay current.
  for (GroupTreeListener* listener : listeners_) listener->groupRenamed(index);
}

void GroupTree::setExpanded(int index, bool expanded) {
  if (valid(index)) nodes_[static_cast<std::size_t>(index)].item.expanded = expanded;
}

void GroupTree::select(int index) {
  if (!valid(index)) index = -1;
  if (index == selected_) return;
  // The hold is asked at each attempt and applies only while an item is selected, so a first
  // selection always goes through.
  if (selectionHeld_ && valid(selected_) && selectionHeld_()) {
    // Told again, a view that moved on its own moves back.
    for (GroupTreeListener* listener : listeners_) listener->groupSelected(selected_);
    return;
  }
  selected_ = index;
  for (GroupTreeListener* listener : listeners_) listener->groupSelected(index);
}

void GroupTree::requestNameEdit(int index) {
  if (!valid(index)) return;
  for (GroupTreeListener* listener : listeners_) listener->nameEditRequested(index);
}

int GroupTree::addGroup(bool asChild) {
  const int s = selected_;
  // With nothing selected both forms give -1, and the group is added at the top level.
  const int under = asChild ? s : parent(s);
  int taken = 0;
  for (int child : children(under))
    if (startsWith(item(child).name, kNewGroupPrefix)) ++taken;
  // The number is the count of siblings with this prefix plus one: two of them give "新分组3".
  const int added = appendItem(under, GroupItem{kNewGroupPrefix + std::to_string(taken + 1)});
  if (added < 0) return -1;
  if (under >= 0) setExpanded(under, true);  // makes the new item visible
  select(added);
  // Asked for on the new item even when a held selection stayed elsewhere.
  requestNameEdit(added);
  return added;
}

bool GroupTree::deleteGroup(int index, const std::function<bool()>& confirm, const std::string& going) {
  if (!valid(index)) {
    desktop_->showMessage(hint("请选择欲删除的分组..."));
    return false;
  }
  Message question{"您确定要删除当前分组及其所有子分组吗？", "删除分组？", MessageIcon::Question, MessageButtons::YesNo};
  if (!going.empty()) question.text += "\r\n" + going;
  question.defaultAnswer = MessageAnswer::No;
  if (desktop_->showMessage(question) != MessageAnswer::Yes) return false;
  // Runs after the user's Yes and before the removal: the callback still finds the whole branch
  // under `index`, and its false leaves the tree untouched.
  if (confirm && !confirm()) return false;
  removeItem(index);
  return true;
}

std::string GroupTree::groupPath(std::optional<int> index) const {
  int at = resolve(index);
  if (!valid(at)) return {};
  std::string path = item(at).name;
  // A top item has level 1 and no parent, so the climb takes level - 1 steps.
  for (int up = level(at) - 1; up > 0; --up) {
    at = parent(at);
    path = item(at).name + "-" + path;
  }
  return path;
}

// For "所有分组" > "A" > "B" the path is "所有分组-A-B" and the key "A-B". The root alone keeps its name
// as key, having no "-" after it.
std::string GroupTree::groupKey(std::optional<int> index) const { return removeAll(groupPath(index), kRootKeyPart); }

std::optional<int> GroupTree::indexOfKey(const std::string& key) const {
  // "所有分组-" holds one "-", its last character, so each part removed lies within one name and
  // the "-" after it: an item's key is its ancestors' keys with their "-" and then its own
  // name's, and only the children of an item whose key with "-" begins `key` can match.
  std::vector<std::pair<int, std::size_t>> open;  // an item and where its name's part begins in `key`
  const std::vector<int>& top = children(-1);
  // Pushed in reverse, so items come off the stack in tree order and the first of several items
  // with the same key is returned.
  for (auto it = top.rbegin(); it != top.rend(); ++it) open.emplace_back(*it, 0);
  while (!open.empty()) {
    const auto [at, offset] = open.back();
    open.pop_back();
    const std::string own = removeAll(item(at).name, kRootKeyPart);
    if (offset + own.size() == key.size() && key.compare(offset, own.size(), own) == 0) return at;
    // For the root this is empty, so its children start at the same offset. Key "A-B" then passes
    // "A" with lead "A-" and matches "B" at offset 2.
    const std::string lead = removeAll(item(at).name + "-", kRootKeyPart);
    // Keeps each pushed offset within `key`; compare throws on a start past the end.
    if (key.compare(offset, lead.size(), lead) != 0 || offset + lead.size() > key.size()) continue;
    const std::vector<int>& below = children(at);
    for (auto it = below.rbegin(); it != below.rend(); ++it) open.emplace_back(*it, offset + lead.size());
  }
  return std::nullopt;
}

std::string GroupTree::groupKeyIfNamed(int index, const std::string& name) const {
  // A top item has no parent path, so the name stands alone. `name` may carry the rest of a lower
  // item's path: "C-B" gives the key B would have after its parent became "C".
  const std::string parentPath = groupPath(parent(index));
  return removeAll(parentPath.empty() ? name : parentPath + "-" + name, kRootKeyPart);
}

bool GroupTree::nameTaken(const std::string& name, std::optional<int> index) {
  const int at = resolve(index);
  if (!valid(at)) return false;
  // The item itself is among these, so its own name would count as taken; checkNewName turns an
  // unchanged name away beforehand.
  for (int sibling : children(parent(at))) {
    if (item(sibling).name == name) {
      desktop_->showMessage(hint("该分组名已经存在，请换用其它分组名..."));
      return true;
    }
  }
  return false;
}

bool GroupTree::checkNewName(int index, const std::string& newName) {
  if (newName.empty()) {
    desktop_->showMessage(hint("分组名不能为空，请重新输入..."));
    return false;
  }
  if (newName != trimmed(newName, " ")) {
    desktop_->showMessage(hint("请不要在分组名前后加入空格!"));
    return false;
  }
  // An unchanged name is no error: the edit ends without a message and nothing is moved or saved.
  if (!valid(index) || newName == item(index).name) return false;
  if (nameTaken(newName)) {
    // Opens the editor again after the message, so the user can try another name.
    requestNameEdit(index);
    return false;
  }
  return true;
}

}  // namespace qm
