#pragma once
// A product line of the assistant's data file turned back into the product this program stores:
// each field's form undone (quotes, the picture form, the SKU list's separators), so that
// exporting the stored product again writes the same line.
#include <string>
#include <string_view>

#include "package/assistant_file_reading.h"
#include "product/product_record.h"

namespace qm {

// The product of a line, or why the line makes none (the report names the line itself).
struct LineProduct {
  bool made = false;
  ProductRecord record;  // item_id holds the item's number when the file gives one
  std::string problem;
};
LineProduct productFromLine(const AssistantHeader& header, AssistantLine&& line);

// The stored picture list ("A|B|C:1:0:pid:vid|") of a picture column's text ("A:1:0:|;...").
// An entry may carry an address after its "|" ("A:1:0:|http://...;"): the picture is still the
// file named by the piece, which the package's folder holds.
std::string pictureListFromForm(std::string_view form);
// The stored SKU list, each entry followed by ";;", of the skuProps column, whose entries and
// property pairs are all followed by ";": an entry begins at a piece "price:quantity:...".
std::string storedSkuList(std::string_view skuProps);

}  // namespace qm
