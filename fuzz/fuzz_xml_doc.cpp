// Item-data answers come from outside: loading any bytes, querying, walking by deleting,
// editing and writing out must neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "textutil/xml_doc.h"

namespace {

void exercise(qm::XmlDoc& doc) {
  const char* paths[] = {"item_get_response/item/title", "a/b", "@1/@1", "@1/@2/@1", "@#1", "@#0/@1", "a/@#3/b", "x"};
  for (const char* path : paths) {
    doc.textAtPath(path);
    doc.nodeAtPath(path);
  }
  // Walk the root's first children away by deleting, as the item fetch walks repeated elements.
  for (int step = 0; step < 64; ++step) {
    const int number = doc.indexAtPath("@1/@1");
    if (number < 0) break;
    doc.textAtPath("@1/@1/@1");
    if (doc.deleteNode(number) < 0) break;
  }
  const int added = doc.addNode(0);
  if (added > 0) (void)doc.setNode(added, {.name = "n", .text = "<t>", .moveBy = -1});
  doc.toText();
  qm::XmlDoc copy;
  copy.importNodes(doc.exportNodes());
  copy.toText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the load flags, the rest is the answer.
  const std::uint8_t flags = data[0];
  const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
  qm::XmlDoc doc;
  if (doc.load(answer, (flags & 1) != 0, (flags & 2) != 0)) {
    exercise(doc);
    qm::XmlDoc again;
    (void)again.load(doc.toText(), true);
  }
  return 0;
}
