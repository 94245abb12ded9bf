/*
 * Writes products as lines of TAB-separated fields in one of two layouts, along with the matching
 * header and the UTF-16 bytes of the finished text. Each layout is a table of columns, and a
 * column's form tells appendField where the text comes from and how it is escaped. assistantHeader
 * and appendAssistantLine walk the same tables, so titles and values stay in step. Neither ends
 * its last line, so the caller has to put CR LF between the header and the products.
 */
#include "package/assistant_csv.h"

#include <algorithm>
#include <array>

#include "textutil/encoding.h"
#include "textutil/text_cleanup.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr AssistantColumn stored(const char* name, const char* title, Slot slot) { return {name, title, FieldForm::Stored, slot}; }
constexpr AssistantColumn constant(const char* name, const char* title, const char* text) {
  // The slot is only a filler here, as appendField never reads it for a constant.
  return {name, title, FieldForm::Constant, Slot::title, text};
}
constexpr AssistantColumn quoted(const char* name, const char* title, Slot slot) { return {name, title, FieldForm::Quoted, slot}; }
// For forms whose text does not come from the column's own slot: appendField takes it from the
// product, the split input text or the picture slot.
constexpr AssistantColumn from(const char* name, const char* title, FieldForm source) { return {name, title, source}; }

// The order of the rows is the order of the fields. Moving a row moves name, title and value
// together, but a reader of the file that goes by position would then see another field.
const std::array<AssistantColumn, kLayout5FieldCount> kLayout5 = {{
    stored("title", "宝贝名称", Slot::title),
    stored("cid", "宝贝类目", Slot::cid),
    from("seller_cids", "店铺类目", FieldForm::ShopCategory),
    stored("stuff_status", "新旧程度", Slot::stuff_status),
    stored("location_state", "省", Slot::location_state),
    stored("location_city", "城市", Slot::location_city),
    stored("item_type", "出售方式", Slot::item_type),
    stored("price", "宝贝价格", Slot::price),
    constant("auction_increment", "加价幅度", ""),
    stored("num", "宝贝数量", Slot::num),
    stored("valid_thru", "有效期", Slot::valid_thru),
    stored("freight_payer", "运费承担", Slot::freight_payer),
    stored("post_fee", "平邮", Slot::post_fee),
    stored("ems_fee", "EMS", Slot::ems_fee),
    stored("express_fee", "快递", Slot::express_fee),
    constant("has_invoice", "发票", "0"),
    constant("has_warranty", "保修", "0"),
    constant("approve_status", "放入仓库", "1"),
    constant("has_showcase", "橱窗推荐", "0"),
    constant("list_time", "开始时间", ""),
    from("description", "宝贝描述", FieldForm::Description),
    stored("cateProps", "宝贝属性", Slot::props),
    from("postage_id", "邮费模版ID", FieldForm::PostageId),
    constant("has_discount", "会员打折", "0"),
    constant("modified", "修改时间", ""),
    constant("upload_fail_msg", "上传状态", "100"),
    constant("picture_status", "图片状态", "2;2;2;2;2;2;2;"),
    constant("auction_point", "返点比例", "0"),
    from("picture", "新图片", FieldForm::Pictures),
    constant("video", "视频", ""),
    stored("skuProps", "销售属性组合", Slot::skus),
    from("inputPids", "用户输入ID串", FieldForm::InputIds),
    from("inputValues", "用户输入名-值对", FieldForm::InputValues),
    stored("outer_id", "商家编码", Slot::outer_id),
    quoted("propAlias", "销售属性别名", Slot::property_alias),
    constant("auto_fill", "代充类型", "0"),
    constant("num_id", "数字ID", "0"),
    constant("local_cid", "本地ID", "0"),
    constant("navigation_type", "宝贝分类", "1"),
    constant("user_name", "账户名称", ""),
    constant("syncStatus", "宝贝状态", "0"),
    constant("is_lighting_consigment", "闪电发货", "0"),
    constant("is_xinpin", "新品", "0"),
    stored("foodparame", "食品专项", Slot::food_security),
    constant("features", "尺码库", ""),
    constant("global_stock_type", "库存类型", ""),
}};

// The names are empty because the header of this layout prints titles only. The title is quoted
// here, while layout 5 writes it unquoted. The last row is spelled out because it needs both the
// SellPoint form and a slot, which none of the helpers combines.
const std::array<AssistantColumn, kOlderFieldCount> kOlder = {{
    quoted("", "宝贝名称", Slot::title),
    stored("", "宝贝类目", Slot::cid),
    from("", "店铺类目", FieldForm::ShopCategory),
    stored("", "新旧程度", Slot::stuff_status),
    stored("", "省", Slot::location_state),
    stored("", "城市", Slot::location_city),
    stored("", "出售方式", Slot::item_type),
    stored("", "宝贝价格", Slot::price),
    constant("", "加价幅度", "0"),
    stored("", "宝贝数量", Slot::num),
    stored("", "有效期", Slot::valid_thru),
    stored("", "运费承担", Slot::freight_payer),
    stored("", "平邮", Slot::post_fee),
    stored("", "EMS", Slot::ems_fee),
    stored("", "快递", Slot::express_fee),
    constant("", "付款方式", ""),
    constant("", "支付宝", ""),
    constant("", "发票", "0"),
    constant("", "保修", "0"),
    constant("", "闪电发货", "0"),
    constant("", "自动重发", "0"),
    constant("", "放入仓库", "0"),
    constant("", "橱窗推荐", "0"),
    stored("", "发布时间", Slot::list_time),
    constant("", "心情故事", ""),
    from("", "宝贝描述", FieldForm::Description),
    stored("", "宝贝图片", Slot::picture),
    stored("", "宝贝属性", Slot::props),
    constant("", "团购价", ""),
    constant("", "最小团购件数", ""),
    from("", "邮费模版ID", FieldForm::PostageId),
    constant("", "会员打折", ""),
    constant("", "修改时间", ""),
    constant("", "上传状态", "100"),
    constant("", "图片状态", ""),
    constant("", "返点比例", "0"),
    from("", "新图片", FieldForm::Pictures),
    constant("", "视频", ""),
    stored("", "销售属性组合", Slot::skus),
    from("", "用户输入ID串", FieldForm::InputIds),
    from("", "用户输入名-值对", FieldForm::InputValues),
    stored("", "商家编码", Slot::outer_id),
    quoted("", "销售属性别名", Slot::property_alias),
    constant("", "代充类型", "0"),
    constant("", "宝贝编号", ""),
    constant("", "数字ID", "0"),
    stored("", "食品专项", Slot::food_security),
    quoted("", "无线详情", Slot::wireless_desc),
    {"", "宝贝卖点", FieldForm::SellPoint, Slot::sell_point},
}};

// Columns a newer layout of the assistant adds after those of layout 5 that hold values this
// program keeps: the mobile description and the selling point, which layout 5 leaves out.
const std::array<AssistantColumn, 2> kNewerExtras = {{
    quoted("wireless_desc", "无线详情", Slot::wireless_desc),
    {"subtitle", "宝贝卖点", FieldForm::SellPoint, Slot::sell_point},
}};

// The member pointer chooses which text of each column is joined, so one function serves the line
// of names and the line of titles.
template <std::size_t N>
std::string joinedHeader(const std::array<AssistantColumn, N>& columns, const char* AssistantColumn::*text) {
  std::string line;
  for (std::size_t i = 0; i < N; ++i) line.append(i ? "\t" : "").append(columns[i].*text);
  return line;
}

std::string doubledQuotes(std::string_view text) { return replaceAll(text, "\"", "\"\""); }

std::string withoutTabs(std::string_view text) { return replaceAll(text, "\t", ""); }

// A field written without quotes cannot hold what separates fields or lines: TAB, CR and LF
// become spaces, so a product always stays one line of its own fields.
void appendUnquotedForm(std::string& line, std::string_view text) {
  // Only the newly added part is searched. Starting at 0 would turn the TABs between the earlier
  // fields into spaces and merge those fields.
  const std::size_t from = line.size();
  line.append(text);
  for (std::size_t at = line.find_first_of("\t\r\n", from); at != std::string::npos; at = line.find_first_of("\t\r\n", at + 1))
    line[at] = ' ';
}

void appendField(std::string& line, const AssistantColumn& column, const AssistantProduct& product, AssistantLayout layout,
                 const Quoting& quoting, const InputText& input) {
  const ProductRecord& record = product.record;
  switch (column.form) {
    // Constants go out exactly as the table has them, so a text put there must not hold a TAB or a
    // line break.
    case FieldForm::Constant: line += column.text; return;
    case FieldForm::Stored: appendUnquotedForm(line, record[column.slot]); return;
    case FieldForm::Quoted: line += quotedForm(record[column.slot], quoting); return;
    // Added unchanged, so the description must already be a finished field with its quotes in
    // place; the quoting passed to this function has no effect on it.
    case FieldForm::Description: line += product.quotedDescription; return;
    case FieldForm::Pictures: line += pictureForm(record[Slot::picture], layout); return;
    case FieldForm::InputIds: appendUnquotedForm(line, input.ids); return;
    case FieldForm::InputValues: line += quotedForm(input.values, quoting); return;
    case FieldForm::SellPoint: line += sellPointForm(record[column.slot]); return;
    case FieldForm::ShopCategory: appendUnquotedForm(line, product.shopCategory); return;
    case FieldForm::PostageId: appendUnquotedForm(line, product.postageId); return;
  }
}

template <std::size_t N>
void appendLine(std::string& out, const std::array<AssistantColumn, N>& columns, const AssistantProduct& product,
                AssistantLayout layout, const Quoting& quoting) {
  // Split once for the whole line, as the column of ids and the column of values each take one
  // half.
  const InputText input = splitInputText(product.record[Slot::input_text]);
  for (std::size_t i = 0; i < N; ++i) {
    if (i) out += '\t';
    appendField(out, columns[i], product, layout, quoting, input);
  }
}

}  // namespace

// The spans point at tables that live as long as the program, so callers may keep them.
std::span<const AssistantColumn> assistantColumns(AssistantLayout layout) {
  if (layout == AssistantLayout::Layout5) return kLayout5;
  return kOlder;
}

std::span<const AssistantColumn> newerLayoutExtraColumns() { return kNewerExtras; }

std::string assistantHeader(AssistantLayout layout) {
  if (layout == AssistantLayout::Older) return joinedHeader(kOlder, &AssistantColumn::title);
  // The version text is followed by one TAB fewer than there are columns, which gives the first
  // line as many fields as the lines of names and titles below it.
  return "version 1.00" + std::string(kLayout5FieldCount - 1, '\t') + "\r\n" + joinedHeader(kLayout5, &AssistantColumn::name) +
         "\r\n" + joinedHeader(kLayout5, &AssistantColumn::title);
}

// Puts the text between quotes, drops TABs and doubles the quotes inside: the text a"b, a TAB and
// c become "a""bc". Line breaks stay as they are, since the quotes enclose them. An empty text
// gives just the two quotes.
std::string quotedForm(std::string_view text, const Quoting& quoting) {
  std::string relocated;
  // Replacing needs both addresses; with either one empty the text keeps the address it has. TABs
  // are removed before the search, so an address with a TAB in its middle is found as well. The
  // copy is declared outside this block because text views it until the end of the function.
  if (!quoting.oldRelocationPage.empty() && !quoting.relocationAddress.empty()) {
    relocated = replaceAll(withoutTabs(text), quoting.oldRelocationPage, quoting.relocationAddress);
    text = relocated;
  }
  // TABs go and quotes double in one pass; the TABs are already gone where the address was replaced.
  std::string quoted;
  // Room for the two outer quotes and for some doubled ones; it is only an estimate, and the
  // string grows by itself when there are more.
  quoted.reserve(text.size() + text.size() / 16 + 2);
  quoted += '"';
  // The text goes over in runs between the TABs and quotes, each found with a fast search.
  std::size_t nextTab = text.find('\t');
  std::size_t nextQuote = text.find('"');
  std::size_t from = 0;
  // npos is the largest value, so min picks whichever character was found, and the loop ends once
  // neither is left. Only the search that was used up is renewed, so the text is passed over about
  // once for TABs and once for quotes, even when one of them is rare.
  for (std::size_t special = std::min(nextTab, nextQuote); special != std::string_view::npos;
       special = std::min(nextTab, nextQuote)) {
    quoted.append(text, from, special - from);
    if (special == nextQuote) {
      quoted += "\"\"";
      nextQuote = text.find('"', special + 1);
    } else {
      nextTab = text.find('\t', special + 1);
    }
    from = special + 1;
  }
  // The rest after the last TAB or quote, or the whole text when there was none. When the text
  // ended in one, from equals the size, which append accepts and adds nothing.
  quoted.append(text, from);
  quoted += '"';
  return quoted;
}

// No quotes are put around this field, so a TAB inside it would start a new field and has to go
// too: "a", TAB, "b", CR LF, "c" gives "abc". Quotes inside are still doubled.
std::string sellPointForm(std::string_view text) {
  // A lone CR or LF would end the product's line as surely as a CR LF pair, so all three go.
  std::string result = replaceAll(withoutTabs(text), "\r\n", "");
  result = replaceAll(result, "\r", "");
  return doubledQuotes(replaceAll(result, "\n", ""));
}

// Two pieces ab and cd within the name length give "ab:1:0:|;cd:1:1:|;" in layout 5, and the same
// with ":0:" in place of ":1:" in the older one. A picture text without pieces gives two quotes
// with nothing between.
std::string pictureForm(std::string_view picture, AssistantLayout layout) {
  std::string form = "\"";
  std::size_t number = 0;
  for (std::string_view piece : picturePieces(picture)) {
    bool longer = false;
    characterPrefixBytes(piece, kPictureNameLength, &longer);
    if (!longer) {
      form.append(piece).append(layout == AssistantLayout::Layout5 ? ":1:" : ":0:");
      form.append(std::to_string(number)).append(":|;");
    } else {
      // A piece beyond the name length is taken to carry its own marks and gets no number; layout
      // 5 only changes each ":1:" in it to ":2:".
      form.append(layout == AssistantLayout::Layout5 ? replaceAll(piece, ":1:", ":2:") : std::string(piece)).append("|;");
    }
    // Longer pieces are counted too, so the number of a short one is its place in the whole list,
    // starting at 0.
    ++number;
  }
  return form + "\"";
}

// Splits at the first separator, so a later one stays inside the values. Without a separator the
// whole text becomes the ids and the values are empty, which still yields a quoted empty field in
// the line.
InputText splitInputText(std::string_view inputText) {
  const std::size_t at = inputText.find(kInputTextSeparator);
  if (at == std::string_view::npos) return {std::string(inputText), {}};
  return {std::string(inputText.substr(0, at)), std::string(inputText.substr(at + kInputTextSeparator.size()))};
}

// Appends to out without clearing it, so many products can be gathered in one string.
void appendAssistantLine(std::string& out, const AssistantProduct& product, AssistantLayout layout, const Quoting& quoting) {
  if (layout == AssistantLayout::Layout5)
    appendLine(out, kLayout5, product, layout, quoting);
  else
    appendLine(out, kOlder, product, layout, quoting);
}

std::string assistantLine(const AssistantProduct& product, AssistantLayout layout, const Quoting& quoting) {
  std::string line;
  appendAssistantLine(line, product, layout, quoting);
  return line;
}

std::string assistantFileBytes(std::string_view text) {
  // FF FE is the byte order mark of little-endian UTF-16 and has to come before the converted
  // text; it is written even when the text is empty.
  std::string bytes = "\xFF\xFE";
  appendUtf8AsUtf16le(bytes, text);
  return bytes;
}

}  // namespace qm
