#pragma once
// One XML answer of the item-data service held as a flat table of numbered nodes and queried by
// slash paths ("item_get_response/item/title", "a/@2", "@#7"). It reads the subset the service
// writes: elements, double-quoted attributes, text, CDATA sections, a declaration and comments
// without "<". Entity references are left as they are; callers decode what they need.
//
// Node numbers follow the order in which elements are completed, so children come before their
// parent and the root is the last node. The number 0 stands for the root. Deleted nodes stay in
// the table, unreachable, and their numbers go to a free list; repeated elements are read by
// taking the first match and deleting it, or in one pass with takeEachAtPath.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textutil/cdata_sections.h"
#include "textutil/xml_encoding.h"
#include "textutil/xml_node.h"
#include "textutil/xml_node_store.h"

namespace qm {

class XmlDoc {
 public:
  // What setNode changes: each item that is present, and a move among the siblings.
  struct NodeChange {
    std::optional<std::string> name{};
    std::optional<std::string> text{};
    std::optional<std::vector<XmlAttr>> attributes{};
    int moveBy = 0;  // swap with the sibling this many places away, when there is one
  };

  // Reads `data`. Texts become UTF-8: data declared gb2312 is read as GBK; data declared UTF-8,
  // or undeclared while `convertEncoding` is set, is taken as UTF-8; anything else as GBK.
  // `splitOutsideQuotes` keeps a "<" between double quotes inside its piece. Empty data changes
  // nothing and gives false; a syntax fault leaves an empty document and gives false.
  [[nodiscard]] bool load(std::string_view data, bool convertEncoding = false, bool splitOutsideQuotes = false);
  // The same, keeping `data` itself instead of a copy, and of data that had to be converted only
  // the conversion, which loadedData then gives. When the data does not read, `data` is given
  // back as it was.
  [[nodiscard]] bool loadTaking(std::string&& data, bool convertEncoding = false, bool splitOutsideQuotes = false);
  void clear();

  // The bytes last given to load, unchanged (see loadTaking).
  const std::string& loadedData() const { return store_.data(); }
  // What reading the loaded bytes as UTF-8 took beyond their declaration.
  const TextReading& textReading() const { return reading_; }

  // Path queries. A missing path gives empty text, -1 or nothing. Queries remember what they
  // found, so a document must not be read from two threads at once.
  std::string textAtPath(std::string_view path) const;
  // The same text without a copy: valid until the document is changed, cleared or loaded again.
  std::string_view textViewAtPath(std::string_view path) const;
  int indexAtPath(std::string_view path) const;
  std::optional<XmlNode> nodeAtPath(std::string_view path) const;
  // One path step from `parent` (-1: above the root); the node number reached (0 = the root) or -1.
  int findChild(int parent, std::string_view component) const;
  // Path queries that start below node `number` (0 = the root): "price" is its first child so
  // named. -1 or empty text when the node is not in use or the path does not match.
  int indexBelow(int number, std::string_view path) const;
  std::string textBelow(int number, std::string_view path) const;
  std::string_view textViewBelow(int number, std::string_view path) const;  // valid as textViewAtPath's

  // Takes the elements that the last component of `path` names under the element the rest of it
  // reaches, in document order: what reading the first match and deleting it, again and again,
  // would take, in time linear in the list. `take` gets each element's number and reads below it
  // (it must not change the document); returning false ends the walk with that element kept.
  // `stop`, asked before each element, ends the walk once it gives true. Taken elements are
  // deleted as deleteNode does. Returns how many were taken.
  int takeEachAtPath(std::string_view path, const std::function<bool(int)>& take,
                     const std::function<bool()>& stop = {});

  // -1 when the number is not in use, 0 for the root, 1 for any other node in use.
  int nodeState(int number) const;
  std::optional<XmlNode> getNode(int number) const;
  std::string nodeName(int number) const;
  // Size of the node table, deleted nodes included.
  int nodeSlotCount() const { return store_.count(); }

  // -1 for a number not in use, 0 for the root (kept); otherwise the node and everything below it
  // are released and the node's former direct child count is returned.
  int deleteNode(int number);
  // Without a parent: a new empty document whose root is node 1. With one (0 = the root): a new
  // empty child, reusing the oldest free number; -1 when the parent is not in use.
  int addNode(std::optional<int> parent = std::nullopt);
  // False when the number is not in use.
  [[nodiscard]] bool setNode(int number, const NodeChange& change);

  // Appends the node and its subtree as XML; for node 0 of a named root, `out` is first replaced
  // by the declaration. Every element gets a closing tag; a text holding "<" goes out as CDATA.
  void writeNode(int number, std::string& out) const;
  std::string toText() const;

  // Edits an attribute list by an attribute text of name="value" pairs: "+" appends them, "-"
  // removes the attributes they name, "%" sets the values of the attributes they name, "<"
  // replaces the list, ">" writes the list into `text`. `text` is emptied first in every case;
  // an unknown operation gives false.
  [[nodiscard]] static bool editAttributes(std::vector<XmlAttr>& list, std::string_view op, std::string& text);

  XmlNodeTable exportNodes() const;
  void importNodes(const XmlNodeTable& table);

 private:
  [[nodiscard]] bool loadKeeping(std::string& data, bool convertEncoding, bool splitOutsideQuotes, bool keepBytes);
  [[nodiscard]] bool readLoadedData(bool convertEncoding, bool splitOutsideQuotes);
  [[nodiscard]] bool parse(std::string_view text, const std::vector<CdataSection>& sections, std::size_t contentsStart,
             bool splitOutsideQuotes);
  [[nodiscard]] bool readTag(std::string_view tagText, XmlLoadedNode& node);
  int resolve(int number) const { return number == 0 ? root_ : number; }
  bool inTable(int number) const { return store_.inTable(number); }
  bool inUse(int number) const { return inTable(number) && !store_.released(number); }
  int walk(std::string_view path) const;
  int walkBelow(int number, std::string_view path) const;
  int takeByDeleting(std::string_view path, const std::function<bool(int)>& take, const std::function<bool()>& stop);
  int releaseSubtree(int number);
  void keepWalkStepsAfterDelete(int changedParent);
  void openElement(int number, std::string& out) const;

  XmlNodeStore store_;  // the nodes and the bytes they were read from
  std::string cdataMarker_;
  TextReading reading_;
  int root_ = 0;
  std::vector<int> freeNumbers_;
  bool importedLinks_ = false;  // an imported table need not be a tree
  std::vector<int> pendingReleases_;  // kept between deletes to spare an allocation each
  // The steps of the last path walked: readers ask for many paths below the same element, and the
  // next walk starts after the whole components it shares. Forgotten when the document changes,
  // except that a delete keeps the steps above the list it changed.
  struct WalkStep {
    std::size_t end;  // where the component ends in `path`
    int reached;      // what findChild gave for it
  };
  struct LastWalk {
    std::string path;
    std::vector<WalkStep> steps;
  };
  mutable LastWalk lastWalk_;
};

}  // namespace qm
