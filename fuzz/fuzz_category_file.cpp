// Category.sdb as the loader reads it: any bytes must parse without reading past their end, build
// a tree, and write back records that read the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "groups/category_file.h"
#include "groups/group_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qm::CategoryFileContent content =
      qm::parseCategoryFile(std::string_view(reinterpret_cast<const char*>(data), size));
  qm::GroupTree tree;
  tree.replaceWith(content.records);
  for (int i = 0; i < tree.count(); ++i) {
    tree.groupKey(i);
    if (tree.parent(i) >= i) std::abort();
  }
  const auto written = tree.records();
  const qm::CategoryFileContent reread = qm::parseCategoryFile(qm::serializeCategoryFile(written));
  if (reread.damaged || reread.records.size() != written.size()) std::abort();
  for (std::size_t i = 0; i < written.size(); ++i)
    if (reread.records[i].depth != written[i].depth || reread.records[i].state != written[i].state) std::abort();
  return 0;
}
