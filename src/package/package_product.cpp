#include "package/package_product.h"

#include "textutil/decimal.h"
#include "textutil/text_cleanup.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr std::size_t kMainPictureNameLength = 32;

std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

bool isWhole(std::string_view text) { return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos; }

// The main picture's name in a piece "name:1:N:" (or ":0:N:" in the older form); empty when the
// piece is a sales-property picture.
std::string_view mainPictureName(std::string_view piece) {
  if (!piece.ends_with(':')) return {};
  const std::string_view body = piece.substr(0, piece.size() - 1);
  const std::size_t colon = body.rfind(':');
  if (colon == std::string_view::npos || !isWhole(body.substr(colon + 1))) return {};
  const std::string_view named = body.substr(0, colon);
  if (!named.ends_with(":1") && !named.ends_with(":0")) return {};
  const std::string_view name = named.substr(0, named.size() - 2);
  return characterCount(name) <= kMainPictureNameLength ? name : std::string_view();
}

// A piece of the SKU list that begins an entry: "price:quantity:outer id:property pairs".
bool beginsSkuEntry(std::string_view piece) {
  const std::vector<std::string_view> parts = splitParts(piece, ':', LastPart::KeptWhenEmpty);
  return parts.size() >= 3 && isDecimalNumber(parts[0]) && (parts[1].empty() || isWhole(parts[1]));
}

bool isItemNumberColumn(const AssistantColumn& column) {
  return std::string_view(column.name) == "num_id" || std::string_view(column.title) == "数字ID";
}

}  // namespace

std::string pictureListFromForm(std::string_view form) {
  std::string list;
  // Each entry is "piece|address;", the address mostly empty; the picture is the piece's file. The
  // address is not kept: the stored list separates its pieces with "|" and the export writes every
  // entry with an empty address, so no stored form would give it back.
  for (std::size_t at = 0; at < form.size();) {
    const std::size_t bar = std::min(form.find('|', at), form.size());
    const std::size_t end = std::min(form.find(';', bar), form.size());
    const std::string_view piece = form.substr(at, bar - at);
    at = end + 1;
    if (piece.empty()) continue;
    const std::string_view main = mainPictureName(piece);
    // Layout 5 marks a sales-property picture ":2:" where the stored list has ":1:".
    list += main.empty() ? replaceAll(piece, ":2:", ":1:") : std::string(main);
    list += '|';
  }
  return list;
}

std::string storedSkuList(std::string_view skuProps) {
  std::string list;
  bool inEntry = false;
  for (std::string_view piece : splitParts(skuProps, ';')) {
    if (inEntry && beginsSkuEntry(piece)) list += ";;";
    else if (inEntry) list += ';';
    list.append(piece);
    inEntry = true;
  }
  if (inEntry) list += ";;";
  return list;
}

LineProduct productFromLine(const AssistantHeader& header, AssistantLine&& line) {
  LineProduct product;
  const std::size_t expected = header.columns.size();
  if (line.fields.size() < expected) {
    product.problem = "只有 " + std::to_string(line.fields.size()) + " 个字段, 表头有 " +
                      std::to_string(expected) + " 列";
    return product;
  }
  ProductRecord& record = product.record;
  std::string pictureForm, inputIds, inputValues;
  for (std::size_t i = 0; i < expected; ++i) {
    const AssistantColumn* column = header.columns[i];
    if (!column) continue;
    std::string& value = line.fields[i];
    switch (column->form) {
      case FieldForm::Stored:
      case FieldForm::Quoted: record[column->slot] = std::move(value); break;
      case FieldForm::Description: record[Slot::desc] = std::move(value); break;
      case FieldForm::Pictures: pictureForm = std::move(value); break;
      case FieldForm::InputIds: inputIds = std::move(value); break;
      case FieldForm::InputValues: inputValues = std::move(value); break;
      case FieldForm::SellPoint: record[column->slot] = replaceAll(value, "\"\"", "\""); break;
      case FieldForm::ShopCategory:
      case FieldForm::PostageId: break;  // the uploading shop's own, not the product's
      case FieldForm::Constant:
        if (isItemNumberColumn(*column) && isWhole(value) && value.find_first_not_of('0') != std::string::npos)
          record[Slot::item_id] = std::move(value);
        break;
    }
  }
  // The older layout keeps the stored list beside the picture form; it is the exact one.
  if (record[Slot::picture].empty()) record[Slot::picture] = pictureListFromForm(pictureForm);
  record[Slot::input_text] = inputValues.empty() ? inputIds : inputIds + std::string(kInputTextSeparator) + inputValues;
  record[Slot::skus] = storedSkuList(record[Slot::skus]);

  if (record[Slot::title].empty()) {
    product.problem = "宝贝名称为空";
  } else if (!isPriceText(record[Slot::price])) {
    product.problem = "宝贝价格 \"" + record[Slot::price] + "\" 不是数字";
  } else {
    product.made = true;
  }
  return product;
}

}  // namespace qm
