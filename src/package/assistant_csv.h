#pragma once
// The data file the marketplace's bulk-listing assistant imports: UTF-16LE with FF FE, fields
// separated by TAB, the header of one of two layouts, then one line per product, each line
// preceded by CR LF and no line break at the end of the file.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "product/picture_names.h"
#include "product/product_record.h"

namespace qm {

// Layout5: three header lines ("version 1.00", the English names, the Chinese titles), 46 fields.
// Older: one header line of 49 Chinese titles, 49 fields.
enum class AssistantLayout { Layout5, Older };

inline constexpr std::size_t kLayout5FieldCount = 46;
inline constexpr std::size_t kOlderFieldCount = 49;

// How a column's field is made from the product, so that a reader of the file can undo it.
enum class FieldForm {
  Constant,     // `text`, written as it stands
  Stored,       // `slot`, as the record holds it (TAB and line breaks made spaces)
  Quoted,       // `slot` in quoted form
  Description,  // the product's quoted description
  Pictures,     // the picture form of the layout
  InputIds,     // the part of input_text before kInputTextSeparator
  InputValues,  // the part after it, in quoted form
  SellPoint,    // `slot` in sell-point form
  ShopCategory, // the product's shop categories (the seller's own, or empty)
  PostageId,    // the product's postage template (the seller's own, or 0)
};

struct AssistantColumn {
  const char* name;   // the English name (layout 5 only)
  const char* title;  // the Chinese title
  FieldForm form;
  Slot slot = Slot::title;
  const char* text = "";
};

// The columns of `layout` in their order.
std::span<const AssistantColumn> assistantColumns(AssistantLayout layout);
// Columns that newer layouts of the assistant add after layout 5's and that hold values this
// program keeps (found by their English names).
std::span<const AssistantColumn> newerLayoutExtraColumns();

// The header of `layout`, without a line break after its last line.
std::string assistantHeader(AssistantLayout layout);

// How texts are put into quoted form for one product.
struct Quoting {
  // Every occurrence of `oldRelocationPage` becomes `relocationAddress`; nothing is replaced
  // when either is empty.
  std::string oldRelocationPage;
  std::string relocationAddress;
};

// TABs removed, the old relocation page replaced, double quotes doubled, enclosed in quotes.
std::string quotedForm(std::string_view text, const Quoting& quoting);
// TABs and line breaks removed, double quotes doubled, no enclosing quotes.
std::string sellPointForm(std::string_view text);

// The picture column of `layout`, enclosed in double quotes.
std::string pictureForm(std::string_view picture, AssistantLayout layout);

// `input_text` split at kInputTextSeparator: the input ids before it, the input values after it.
struct InputText {
  std::string ids;
  std::string values;
};
InputText splitInputText(std::string_view inputText);

// A product as its line takes it: the record after the export's rewrites, and its description
// already in quoted form (with its links removed when asked); the line never reads the record's
// own description slot.
struct AssistantProduct {
  ProductRecord record;
  std::string quotedDescription;
  std::string priceProblem;  // a price the export could not rewrite exactly (in words); it stays as stored
  std::string shopCategory;
  std::string postageId = "0";
};

// The product's fields for `layout`, joined by TAB, without a line break.
std::string assistantLine(const AssistantProduct& product, AssistantLayout layout, const Quoting& quoting);
// The same fields appended to `out`.
void appendAssistantLine(std::string& out, const AssistantProduct& product, AssistantLayout layout, const Quoting& quoting);

// FF FE followed by `text` (UTF-8) as UTF-16LE, with no terminating zero.
std::string assistantFileBytes(std::string_view text);

}  // namespace qm
