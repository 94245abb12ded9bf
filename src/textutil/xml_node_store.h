#pragma once
// The node table behind XmlDoc. A loaded node keeps offsets into the document's text instead of
// strings of its own, and all nodes share one array each for nodes, attributes and child numbers,
// so that a load allocates a handful of blocks rather than several per node. A node gets strings
// of its own only when it is changed or imported.
//
// Lookups of a child by name are remembered: readers walk the same paths again and again, and
// deleting the first of a repeated element changes only its parent's list. A remembered lookup
// holds while its parent's list and every name stay as they were. Because even reading updates
// this memory, a store (and its document) must not be read from two threads at once.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textutil/xml_node.h"

namespace qm {

// A stretch of the store's text. Offsets of 32 bits keep a node small, so that the table of a
// large answer fits the caches better; a document is refused past kXmlMostBytes.
struct XmlSpan {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  static XmlSpan of(std::size_t offset, std::size_t size) {
    return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size)};
  }
};
inline constexpr std::size_t kXmlMostBytes = 0xFFFFFFFFu;

// A node as the loader hands it over: views into the text, or its own strings (`owned` >= 0). A
// text taken from a CDATA section lies in the loaded bytes instead (`textInSource`).
struct XmlLoadedNode {
  XmlSpan name{};
  XmlSpan text{};
  bool textInSource = false;
  std::uint32_t firstAttribute = 0;
  std::uint32_t attributeCount = 0;
  int owned = -1;
};

class XmlNodeStore {
 public:
  // Lets go of the memory too: a document of a large answer is cleared to make room.
  void clear() {
    forgetLookups();
    release(text_);
    textIsSource_ = false;
    release(data_);
    release(converted_);
    release(slots_);
    release(keys_);
    release(attributes_);
    release(children_);
    release(owned_);
  }

  // Loading: the bytes as given, and their conversion when texts could not be read from them
  // directly; CDATA contents stay where they lie in these, the source. Then the marked text
  // every other span points into; then attributes and owned fields as tags are read, and nodes in
  // the order they complete.
  void setData(std::string data) { data_ = std::move(data); }
  const std::string& data() const { return data_; }
  std::string takeData() { return std::move(data_); }
  // Lets the bytes go once they were converted: the conversion becomes the data. Spans into the
  // source stay valid, as a moved string keeps its buffer.
  void keepOnlyConverted() {
    if (converted_.empty()) return;
    data_.swap(converted_);
    release(converted_);
  }
  void setConverted(std::string converted) { converted_ = std::move(converted); }
  std::string_view source() const { return converted_.empty() ? data_ : converted_; }
  void setText(std::string text) {
    text_ = std::move(text);
    textIsSource_ = false;
  }
  std::string_view markedText() const { return text_; }
  // A text with no section to take out is read where it lies, not copied.
  void useSourceAsText() {
    text_.clear();
    textIsSource_ = true;
  }
  XmlSpan spanOf(std::string_view part) const {
    return XmlSpan::of(static_cast<std::size_t>(part.data() - textBase()), part.size());
  }
  void reserve(std::size_t nodes) {
    slots_.reserve(nodes);
    keys_.reserve(nodes);
    children_.reserve(nodes);
  }
  std::size_t attributeCount() const { return attributes_.size(); }
  void addAttribute(XmlSpan name, XmlSpan value) { attributes_.push_back({name, value}); }
  int addOwned(std::string name, std::vector<XmlAttr> attributes) {
    owned_.push_back({std::move(name), {}, std::move(attributes)});
    return static_cast<int>(owned_.size() - 1);
  }
  std::string_view nameOf(const XmlLoadedNode& node) const {
    return node.owned >= 0 ? std::string_view(owned_[static_cast<std::size_t>(node.owned)].name) : view(node.name);
  }
  // Appends a completed node whose children are `children`; they get it as their parent.
  int addLoaded(const XmlLoadedNode& node, std::span<const int> children) {
    const int number = count() + 1;
    Slot slot{.name = node.name, .text = node.text, .firstAttribute = node.firstAttribute,
              .attributeCount = node.attributeCount, .owned = node.owned, .textInSource = node.textInSource};
    if (node.owned >= 0) owned_[static_cast<std::size_t>(node.owned)].text.assign(textView(node.text, node.textInSource));
    keys_.push_back(keyOf(nameOf(node)));
    placeChildren(slot, children);
    for (int child : children) slots_[static_cast<std::size_t>(child - 1)].parent = number;
    slots_.push_back(slot);
    return number;
  }

  // Editing.
  int addEmpty(int parent) {
    forgetLookups();  // a child number that lay outside the table may now name a node
    slots_.push_back(Slot{.parent = parent});
    keys_.push_back(keyOf({}));
    return count();
  }
  int addImported(const XmlNode& node) {
    forgetLookups();
    Slot slot{.parent = node.parent, .owned = addOwned(node.name, node.attributes)};
    owned_.back().text = node.text;
    keys_.push_back(keyOf(node.name));
    placeChildren(slot, node.children);
    slots_.push_back(slot);
    return count();
  }
  // Empties a node for reuse under `parent`.
  void reset(int number, int parent) {
    Slot& target = slot(number);
    if (target.owned >= 0) owned_[static_cast<std::size_t>(target.owned)] = {};
    target = Slot{.parent = parent, .owned = target.owned};
    keys_[static_cast<std::size_t>(number - 1)] = keyOf({});
    forgetLookups();
  }
  void setName(int number, std::string_view name) {
    own(number).name.assign(name);
    keys_[static_cast<std::size_t>(number - 1)] = keyOf(name);
    forgetLookups();
  }
  void setText(int number, std::string_view text) { own(number).text.assign(text); }
  void setAttributes(int number, const std::vector<XmlAttr>& attributes) { own(number).attributes = attributes; }
  void setReleased(int number, bool released) { slot(number).released = released; }
  void appendChild(int parent, int child) {
    Slot& target = slot(parent);
    if (target.childCount == target.childCapacity) {
      if (target.firstChild + target.childCapacity == children_.size()) {
        children_.push_back(0);  // the list at the end grows in place
        ++target.childCapacity;
      } else {
        moveChildrenToEnd(target, std::max<std::size_t>(4, 2 * target.childCount));
      }
    }
    children_[target.firstChild + target.childCount++] = child;
    listChanged(target);
  }
  void eraseChild(int parent, int child) {
    eraseChildrenIf(parent, [child](int listed) { return listed == child; });
  }
  // Removes every child for which `erased` is true, keeping the order of the rest.
  template <typename Erased>
  void eraseChildrenIf(int parent, Erased erased) {
    Slot& target = slot(parent);
    int* first = children_.data() + target.firstChild;
    target.childCount = static_cast<std::size_t>(std::remove_if(first, first + target.childCount, erased) - first);
    listChanged(target);
  }
  void swapChildren(int parent, std::size_t a, std::size_t b) {
    Slot& target = slot(parent);
    std::swap(children_[target.firstChild + a], children_[target.firstChild + b]);
    listChanged(target);
  }

  // Reading.
  int count() const { return static_cast<int>(keys_.size()); }  // the keys array: a cheaper size to take
  bool inTable(int number) const { return number >= 1 && number <= count(); }
  bool released(int number) const { return slot(number).released; }
  int parent(int number) const { return slot(number).parent; }
  std::string_view name(int number) const {
    const Slot& target = slot(number);
    return target.owned >= 0 ? std::string_view(owned_[static_cast<std::size_t>(target.owned)].name) : view(target.name);
  }
  std::string_view text(int number) const {
    const Slot& target = slot(number);
    return target.owned >= 0 ? std::string_view(owned_[static_cast<std::size_t>(target.owned)].text)
                             : textView(target.text, target.textInSource);
  }
  std::vector<XmlAttr> attributes(int number) const {
    const Slot& target = slot(number);
    if (target.owned >= 0) return owned_[static_cast<std::size_t>(target.owned)].attributes;
    std::vector<XmlAttr> list;
    list.reserve(target.attributeCount);
    for (std::size_t i = 0; i < target.attributeCount; ++i) {
      const auto& [name, value] = attributes_[target.firstAttribute + i];
      list.push_back({std::string(view(name)), std::string(view(value))});
    }
    return list;
  }
  std::span<const int> children(int number) const {
    const Slot& target = slot(number);
    return {children_.data() + target.firstChild, target.childCount};
  }
  XmlNode node(int number) const {
    const std::span<const int> list = children(number);
    return {std::string(name(number)), std::string(text(number)), attributes(number),
            std::vector<int>(list.begin(), list.end()), parent(number), number};
  }
  bool isNamed(int number, std::string_view wanted) const { return isNamed(number, wanted, keyOf(wanted)); }
  // The first child in the table that bears the name, or -1.
  int childNamed(int parent, std::string_view wanted) const {
    const std::uint64_t key = keyOf(wanted);
    const Slot& from = slot(parent);
    if (from.childCount <= kShortList) {  // a short list is read faster than a remembered lookup
      for (int child : children(parent))
        if (inTable(child) && isNamed(child, wanted, key)) return child;
      return -1;
    }
    Lookup& remembered = lookups_[lookupIndex(parent, key)];
    if (remembered.parent == parent && remembered.listVersion == from.listVersion && remembered.namesVersion == namesVersion_ &&
        isNamed(remembered.child, wanted, key))
      return remembered.child;
    for (int child : children(parent)) {
      if (inTable(child) && isNamed(child, wanted, key)) {
        remembered = {parent, child, from.listVersion, namesVersion_};
        return child;
      }
    }
    return -1;
  }

 private:
  struct Slot {
    XmlSpan name{};
    XmlSpan text{};
    std::uint32_t firstAttribute = 0;
    std::uint32_t attributeCount = 0;
    std::uint32_t firstChild = 0;
    std::uint32_t childCount = 0;
    std::uint32_t childCapacity = 0;
    int parent = 0;
    int owned = -1;  // index of the node's own strings once it has them
    std::uint32_t listVersion = 0;  // counts the changes of the child list
    bool released = false;
    bool textInSource = false;
  };
  // A child found by name: valid while neither the parent's list nor any name has changed since.
  struct Lookup {
    int parent = 0;  // 0: nothing remembered
    int child = 0;
    std::uint32_t listVersion = 0;
    std::uint64_t namesVersion = 0;
  };
  static constexpr int kLookupBits = 6;
  static constexpr std::size_t kShortList = 8;
  struct OwnedFields {
    std::string name;
    std::string text;
    std::vector<XmlAttr> attributes;
  };

  // Names of up to seven bytes are told apart by the key alone.
  static std::uint64_t keyOf(std::string_view name) {
    static_assert(std::endian::native == std::endian::little, "the key packs bytes in little-endian order");
    std::uint64_t key = 0;
    if (name.size() >= 8) {
      std::memcpy(&key, name.data(), 8);
      key &= ~std::uint64_t{0} >> 8;  // some seven of the bytes
    } else if (name.size() >= 4) {  // two loads that overlap on equal bytes
      std::uint32_t low, high;
      std::memcpy(&low, name.data(), 4);
      std::memcpy(&high, name.data() + name.size() - 4, 4);
      key = low | static_cast<std::uint64_t>(high) << (8 * (name.size() - 4));
    } else if (!name.empty()) {
      key = byteAt(name, 0) | byteAt(name, name.size() / 2) << (8 * (name.size() / 2)) | byteAt(name, name.size() - 1) << (8 * (name.size() - 1));
    }
    return key ^ (static_cast<std::uint64_t>(std::min<std::size_t>(name.size(), 255)) << 56);
  }
  static std::uint64_t byteAt(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }
  static std::size_t lookupIndex(int parent, std::uint64_t key) {
    return static_cast<std::size_t>(((key ^ static_cast<std::uint64_t>(parent) * 0x9E3779B97F4A7C15u) * 0xBF58476D1CE4E5B9u) >> (64 - kLookupBits));
  }
  // clear() would keep the capacity, and a moved-to string may hand its old buffer to the source.
  template <typename Container>
  static void release(Container& container) {
    Container().swap(container);
  }
  const char* textBase() const { return textIsSource_ ? source().data() : text_.data(); }
  std::string_view view(XmlSpan span) const { return {textBase() + span.offset, span.size}; }
  std::string_view textView(XmlSpan span, bool inSource) const {
    return inSource ? std::string_view(source().data() + span.offset, span.size) : view(span);
  }
  const Slot& slot(int number) const { return slots_[static_cast<std::size_t>(number - 1)]; }
  Slot& slot(int number) { return slots_[static_cast<std::size_t>(number - 1)]; }
  bool isNamed(int number, std::string_view wanted, std::uint64_t key) const {
    if (keys_[static_cast<std::size_t>(number - 1)] != key) return false;
    return wanted.size() <= 7 || name(number) == wanted;
  }
  void placeChildren(Slot& target, std::span<const int> list) {
    target.firstChild = children_.size();
    target.childCount = target.childCapacity = list.size();
    children_.insert(children_.end(), list.begin(), list.end());
  }
  void listChanged(Slot& target) {
    if (++target.listVersion == 0) forgetLookups();  // a wrapped count could match an old lookup
  }
  void forgetLookups() { ++namesVersion_; }
  void moveChildrenToEnd(Slot& target, std::size_t capacity) {
    const std::size_t first = children_.size();
    children_.resize(first + capacity);
    std::copy_n(children_.begin() + static_cast<std::ptrdiff_t>(target.firstChild), target.childCount,
                children_.begin() + static_cast<std::ptrdiff_t>(first));
    target.firstChild = first;
    target.childCapacity = capacity;
  }
  // The node's strings as its own, copied from the text the first time.
  OwnedFields& own(int number) {
    Slot& target = slot(number);
    if (target.owned < 0) {
      const int owned = addOwned(std::string(name(number)), attributes(number));
      owned_.back().text.assign(text(number));  // still read from the loaded text
      target.owned = owned;
    }
    return owned_[static_cast<std::size_t>(target.owned)];
  }

  std::string text_;
  bool textIsSource_ = false;  // spans point into source() instead of text_
  std::string data_;
  std::string converted_;
  std::vector<Slot> slots_;
  // Each node's name key (length and first bytes of the name), apart from the rest of the node so
  // that a search through a long child list reads a few lines of memory: most lookups stop here.
  std::vector<std::uint64_t> keys_;
  std::vector<std::pair<XmlSpan, XmlSpan>> attributes_;
  std::vector<int> children_;
  std::vector<OwnedFields> owned_;
  std::uint64_t namesVersion_ = 1;  // counts the changes that can alter any lookup
  mutable std::array<Lookup, std::size_t{1} << kLookupBits> lookups_{};
};

}  // namespace qm
