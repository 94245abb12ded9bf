// An item answer in either form the service may send (XML or the platform's JSON), any bytes in
// any encoding: reading it must neither crash nor hang, and whatever text it yields is
// well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "acquisition/item_answer.h"
#include "textutil/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qm::XmlDoc doc;
  std::string answer(reinterpret_cast<const char*>(data), size);
  const qm::ItemOutcome outcome = qm::readItemAnswer(answer, doc);
  for (const char* path : {"item_get_response/item/title", "item_get_response/item/skus/sku/price", "error_response/msg"})
    if (!qm::isWellFormedUtf8(doc.textAtPath(path))) std::abort();
  if (!qm::isWellFormedUtf8(outcome.message) || !qm::isWellFormedUtf8(outcome.detail)) std::abort();
  return 0;
}
