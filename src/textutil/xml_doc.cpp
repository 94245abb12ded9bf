/*
 * Finds, changes and writes out the nodes of an XML document kept as a numbered table. Table
 * numbers start at 1, while 0 stands for the root, so numbers from callers go through resolve
 * before the store is read. Path look-ups go through walk, which remembers the steps of the last
 * path and resumes from the part a new path shares with it. Whatever changes the tree must
 * therefore drop the steps that may no longer hold. Deleted nodes stay in the table marked as
 * released, and addNode hands their numbers out again.
 */
#include "textutil/xml_doc.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <span>

#include "textutil/xml_tag.h"

namespace qm {
namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The leading decimal digits of a text as a number (0 when there are none), kept below INT_MAX.
int leadingNumber(std::string_view text) {
  long long number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Capped after every digit, so the next multiplication by ten stays far inside long long
    // however many digits follow.
    number = std::min<long long>(number * 10 + (c - '0'), INT_MAX);
  }
  return static_cast<int>(number);
}


// How many leading bytes two texts share, compared eight at a time.
std::size_t commonPrefixLength(std::string_view a, std::string_view b) {
  const std::size_t size = std::min(a.size(), b.size());
  std::size_t same = 0;
  for (; same + 8 <= size; same += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + same, 8);
    std::memcpy(&y, b.data() + same, 8);
    // The differing byte lies somewhere in these eight; the loop below finds it, and also handles
    // a tail shorter than eight.
    if (x != y) break;
  }
  while (same < size && a[same] == b[same]) ++same;
  return same;
}

// Each attribute as ` name="value"`, nothing escaped.
void appendAttributes(const std::vector<XmlAttr>& attributes, std::string& out) {
  for (const XmlAttr& attribute : attributes)
    out.append(" ").append(attribute.name).append("=\"").append(attribute.value).append("\"");
}

bool namedIn(const std::vector<XmlAttr>& pairs, const std::string& name) {
  return std::any_of(pairs.begin(), pairs.end(), [&](const XmlAttr& pair) { return pair.name == name; });
}

}  // namespace

void XmlDoc::clear() {
  store_.clear();
  cdataMarker_.clear();
  reading_ = {};
  root_ = 0;
  freeNumbers_.clear();
  importedLinks_ = false;
  // The steps hold numbers of the table just emptied. The remembered path may stay, as walk reads
  // it only when there are steps.
  lastWalk_.steps.clear();
}

// Takes one path component: "@#N" is a node number, "@N" the Nth child from 1, anything else a
// child's name. A negative `parent` means the top, where the root is the only node to find and is
// returned as 0.
int XmlDoc::findChild(int parent, std::string_view component) const {
  int from = -1;
  if (parent >= 0) {
    from = resolve(parent);
    if (!inUse(from)) return -1;
  }
  if (component.starts_with("@#")) {
    const int number = leadingNumber(component.substr(2));
    // The number comes back unchecked and need not belong to a child of `parent`, so callers must
    // test it. Zero counts only when written as "@#0"; "@#x" also reads as 0 and is refused.
    return number == 0 && component != "@#0" ? -1 : number;
  }
  if (component.starts_with("@")) {
    const int position = leadingNumber(component.substr(1));
    if (from < 0) return position == 1 ? 0 : -1;
    const std::span<const int> children = store_.children(from);
    if (position < 1 || position > static_cast<int>(children.size())) return -1;
    return children[static_cast<std::size_t>(position - 1)];
  }
  if (from < 0) return inTable(root_) && store_.isNamed(root_, component) ? 0 : -1;
  return store_.childNamed(from, component);
}

// Although const, this rewrites the remembered steps, so look-ups in one document must not run at
// the same time. After "a/b/c" the steps end at 1, 3 and 5; "a/b/d" shares four bytes, keeps the
// first two steps and looks up only "d".
int XmlDoc::walk(std::string_view path) const {
  if (path.empty()) return -1;
  std::vector<WalkStep>& steps = lastWalk_.steps;
  const std::size_t same = steps.empty() ? 0 : commonPrefixLength(path, lastWalk_.path);
  // Before `same` every remembered step ends at a "/" of both paths; at `same` only when the new
  // path ends there or goes on with a "/".
  std::size_t kept = 0;
  while (kept < steps.size() && steps[kept].end <= same) ++kept;
  // After "a/b", the path "a/bc" shares three bytes and the step for "b" ends right there, but
  // "bc" is another name, so that step goes.
  if (kept > 0 && steps[kept - 1].end == same && same < path.size() && path[same] != '/') --kept;
  steps.resize(kept);
  // Stored even if the walk fails further on: the steps that did succeed are offsets into this
  // path and serve the next call.
  lastWalk_.path.assign(path);
  int reached = kept > 0 ? steps.back().reached : -1;
  // A path remembered in full starts beyond its own end, so the loop is skipped and only the final
  // check remains.
  for (std::size_t start = kept > 0 ? steps.back().end + 1 : 0; start <= path.size();) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    const std::string_view component = path.substr(start, end - start);
    // Below the top, a plain name is the usual step: straight to the child lookup.
    if (reached >= 0 && !component.starts_with('@')) {
      const int from = resolve(reached);
      reached = inUse(from) ? store_.childNamed(from, component) : -1;
    } else {
      reached = findChild(reached, component);
    }
    if (reached < 0) return -1;
    steps.push_back({end, reached});
    start = end + 1;
  }
  // The last component may have been the root's 0 or an unchecked "@#N", so the number is resolved
  // and tested before a caller reads the store with it.
  reached = resolve(reached);
  return inTable(reached) ? reached : -1;
}

int XmlDoc::indexAtPath(std::string_view path) const { return walk(path); }

std::optional<XmlNode> XmlDoc::nodeAtPath(std::string_view path) const {
  const int number = walk(path);
  if (number < 0) return std::nullopt;
  return store_.node(number);
}

std::string XmlDoc::textAtPath(std::string_view path) const { return std::string(textViewAtPath(path)); }

// A missing node and a node without text both give an empty view; nodeAtPath tells them apart.
std::string_view XmlDoc::textViewAtPath(std::string_view path) const {
  const int number = walk(path);
  return number < 0 ? std::string_view() : store_.text(number);
}

// -1 for a number not in use, 0 for the root, 1 for any other node.
int XmlDoc::nodeState(int number) const {
  const int resolved = resolve(number);
  if (!inUse(resolved)) return -1;
  return resolved == root_ ? 0 : 1;
}

std::optional<XmlNode> XmlDoc::getNode(int number) const {
  if (!inUse(resolve(number))) return std::nullopt;
  return store_.node(resolve(number));
}

std::string XmlDoc::nodeName(int number) const {
  return inUse(resolve(number)) ? std::string(store_.name(resolve(number))) : std::string();
}

// Returns -1 for a number not in use, 0 for the root, which is never deleted, and otherwise how
// many direct children the node had; a deleted leaf therefore gives 0 as well.
int XmlDoc::deleteNode(int number) {
  const int resolved = resolve(number);
  if (!inUse(resolved)) return -1;
  if (resolved == root_) return 0;
  const int parent = store_.parent(resolved);
  if (inTable(parent)) store_.eraseChild(parent, resolved);
  const int children = releaseSubtree(resolved);
  // Comes after the release, because it tests which of the remembered nodes are still in use.
  keepWalkStepsAfterDelete(parent);
  return children;
}

void XmlDoc::keepWalkStepsAfterDelete(int changedParent) {
  // A step still holds while it starts from a node whose list is unchanged and reaches a node in
  // use; the steps after the first one that fails are dropped with it.
  std::vector<WalkStep>& steps = lastWalk_.steps;
  std::size_t kept = 0;
  // With "list/item" remembered, deleting an item under the root "list" keeps the first step,
  // which starts from the top, and drops the second: the name may now lead to another item.
  for (int from = -1; kept < steps.size(); from = steps[kept++].reached) {
    if (from >= 0 && resolve(from) == changedParent) break;
    if (!inUse(resolve(steps[kept].reached))) break;
  }
  steps.resize(kept);
}

int XmlDoc::releaseSubtree(int number) {
  // Depth first in document order, without recursion: documents may nest deeply.
  std::vector<int>& pending = pendingReleases_;
  if (freeNumbers_.capacity() == 0) {  // readers delete one repeated element after another
    freeNumbers_.reserve(static_cast<std::size_t>(store_.count()));
    pending.reserve(static_cast<std::size_t>(store_.count()));
  }
  pending.assign(1, number);
  while (!pending.empty()) {
    const int current = pending.back();
    pending.pop_back();
    if (!inUse(current)) continue;  // also ends a cycle in an imported table
    store_.setReleased(current, true);
    freeNumbers_.push_back(current);
    const std::span<const int> children = store_.children(current);
    // Pushed in reverse so that the first child is taken next, which puts the freed numbers in
    // document order.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  // Releasing only marks a node, so its child list can still be read here.
  return static_cast<int>(store_.children(number).size());
}

// Without a parent this starts a new document: everything held so far is discarded and the new
// root gets number 1.
int XmlDoc::addNode(std::optional<int> parent) {
  if (!parent) {
    clear();
    root_ = store_.addEmpty(0);
    return 1;
  }
  const int resolvedParent = resolve(*parent);
  if (!inUse(resolvedParent)) return -1;
  lastWalk_.steps.clear();
  int number;
  // Numbers freed first are reused first: after deleting node 3 with children 4 and 5, the next
  // node added is 3 again. A number kept across a deletion may thus come to mean another node.
  if (!freeNumbers_.empty()) {
    number = freeNumbers_.front();
    freeNumbers_.erase(freeNumbers_.begin());
    store_.reset(number, resolvedParent);
  } else {
    number = store_.addEmpty(resolvedParent);
  }
  store_.appendChild(resolvedParent, number);
  return number;
}

bool XmlDoc::setNode(int number, const NodeChange& change) {
  const int resolved = resolve(number);
  if (!inUse(resolved)) return false;
  // A new name or a changed order among siblings can make the same path lead elsewhere.
  lastWalk_.steps.clear();
  if (change.name) store_.setName(resolved, *change.name);
  if (change.text) store_.setText(resolved, *change.text);
  if (change.attributes) store_.setAttributes(resolved, *change.attributes);
  const int parent = store_.parent(resolved);
  // The move is optional: when the node is the root, has no parent in the table or would leave the
  // list, the other changes stand and the result is still true.
  if (change.moveBy == 0 || resolved == root_ || !inTable(parent)) return true;
  const std::span<const int> siblings = store_.children(parent);
  const auto at = std::find(siblings.begin(), siblings.end(), resolved);
  if (at == siblings.end()) return true;
  const long long position = at - siblings.begin();
  // Added as long long, so a large `moveBy` cannot overflow. The two nodes trade places and those
  // between stay: moving A by 2 in A B C D gives C B A D.
  const long long destination = position + static_cast<long long>(change.moveBy);
  if (destination >= 0 && destination < static_cast<long long>(siblings.size()))
    store_.swapChildren(parent, static_cast<std::size_t>(position), static_cast<std::size_t>(destination));
  return true;
}

// Leaves the element open, so that writeNode can add the children after the text and then the end
// tag.
void XmlDoc::openElement(int number, std::string& out) const {
  out.append("<").append(store_.name(number));
  appendAttributes(store_.attributes(number), out);
  out.append(">");
  const std::string_view text = store_.text(number);
  if (text.find('<') != std::string_view::npos)
    out.append("<![CDATA[").append(text).append("]]>");
  else
    out.append(text);
}

void XmlDoc::writeNode(int number, std::string& out) const {
  // Only the number 0 brings the declaration, and it replaces what `out` held; everything else is
  // appended.
  if (number == 0 && inTable(root_) && !store_.name(root_).empty()) out = kDeclaration;
  const int start = resolve(number);
  if (!inUse(start)) return;
  // Without recursion, and each node at most once, so that neither a deep document nor a
  // cyclic imported table can break the write-out.
  std::vector<bool> written(static_cast<std::size_t>(store_.count()), false);
  struct Open {
    int number;
    std::size_t nextChild;
  };
  std::vector<Open> open;
  auto enter = [&](int entered) {
    written[static_cast<std::size_t>(entered - 1)] = true;
    openElement(entered, out);
    open.push_back({entered, 0});
  };
  enter(start);
  while (!open.empty()) {
    // enter() may move the elements of `open`, so `top` must not be used after it; the `continue`
    // sees to that.
    Open& top = open.back();
    const std::span<const int> children = store_.children(top.number);
    if (top.nextChild < children.size()) {
      const int child = children[top.nextChild++];
      if (inUse(child) && !written[static_cast<std::size_t>(child - 1)]) enter(child);
      continue;
    }
    out.append("</").append(store_.name(top.number)).append(">");
    open.pop_back();
  }
}

std::string XmlDoc::toText() const {
  std::string out;
  writeNode(0, out);
  return out;
}

// `text` carries the pairs in and, for ">", the written list out; every other operation leaves it
// empty. With a="1" in the list and a="2" b="3" in the text, "+" gives three attributes, with `a`
// twice, "-" removes `a`, "%" sets `a` to 2 and ignores `b`, and "<" takes over the two pairs.
bool XmlDoc::editAttributes(std::vector<XmlAttr>& list, std::string_view op, std::string& text) {
  // Must be read before `text` is cleared. An unknown operation also empties it but leaves the
  // list alone.
  const std::vector<XmlAttr> pairs = attributesFromText(text);
  text.clear();
  if (op == "+") {
    list.insert(list.end(), pairs.begin(), pairs.end());
  } else if (op == "-") {
    std::erase_if(list, [&](const XmlAttr& attribute) { return namedIn(pairs, attribute.name); });
  } else if (op == "%") {
    for (XmlAttr& attribute : list) {
      auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const XmlAttr& p) { return p.name == attribute.name; });
      if (pair != pairs.end()) attribute.value = pair->value;
    }
  } else if (op == "<") {
    list = pairs;
  } else if (op == ">") {
    appendAttributes(list, text);
  } else {
    return false;
  }
  return true;
}

XmlNodeTable XmlDoc::exportNodes() const {
  XmlNodeTable table{.freeNumbers = freeNumbers_, .root = root_};
  table.nodes.reserve(static_cast<std::size_t>(store_.count()));
  // Released nodes are exported too: a node's place in the table is its number, and leaving one
  // out would shift the links of those after it.
  for (int number = 1; number <= store_.count(); ++number) table.nodes.push_back(store_.node(number));
  return table;
}

void XmlDoc::importNodes(const XmlNodeTable& table) {
  clear();
  for (const XmlNode& node : table.nodes) store_.addImported(node);
  // Numbers outside the table or given twice cannot be free.
  for (int number : table.freeNumbers) {
    // All nodes are in the store by now, which this test needs; a number given twice fails it the
    // second time, having just been released.
    if (!inUse(number)) continue;
    store_.setReleased(number, true);
    freeNumbers_.push_back(number);
  }
  // Taken as given, even if it lies outside the table; look-ups and the write-out test it before
  // use.
  root_ = table.root;
  importedLinks_ = true;
}

}  // namespace qm
