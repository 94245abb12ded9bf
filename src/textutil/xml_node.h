#pragma once
// The value records an XmlDoc hands out: every read gives a copy, never a reference into the
// document's table.
#include <string>
#include <vector>

namespace qm {

struct XmlAttr {
  std::string name;
  std::string value;
  bool operator==(const XmlAttr&) const = default;
};

struct XmlNode {
  std::string name{};             // exactly as written in the opening tag
  std::string text{};             // the element's own text; empty when blank
  std::vector<XmlAttr> attributes{};  // in the order written
  std::vector<int> children{};    // numbers of the child elements, in document order
  int parent = 0;                 // 0 for the root
  int number = 0;                 // the node's own number, its position in the table (from 1)
  bool operator==(const XmlNode&) const = default;
};

// Everything that makes up a document's node table, for handing it to another document.
struct XmlNodeTable {
  std::vector<XmlNode> nodes{};
  std::vector<int> freeNumbers{};  // deleted nodes, in the order they were released
  int root = 0;
  bool operator==(const XmlNodeTable&) const = default;
};

}  // namespace qm
