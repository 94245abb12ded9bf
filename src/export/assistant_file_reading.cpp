/*
 * Turns an exported UTF-16 table of tab-separated fields into lines of UTF-8 fields.
 * assistantFileText decodes the bytes first; readAssistantFile then takes the decoded text,
 * matches the header against the known layouts and hands each data line to the caller. The header
 * decides how the data is read: with a layout matched exactly, only certain columns may be quoted,
 * otherwise any field may be.
 */
#include "export/assistant_file_reading.h"

#include <algorithm>

#include "textutil/encoding.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr std::string_view kVersionLine = "version";
constexpr std::string_view kFieldEnds = "\t\r\n";

// Counts "\r\n" once, at its "\n", and a lone "\r" as a break of its own: "a\r\nb\rc\n" gives 3.
std::size_t countLineBreaks(std::string_view text) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++breaks;
  return breaks;
}

// Walks the text a line of fields at a time, each character once.
class FieldScanner {
 public:
  explicit FieldScanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return at_ >= text_.size(); }
  std::size_t lineNumber() const { return line_; }

  // The fields of the next line; `quotable(i)` says whether field i may be in quoted form.
  template <typename Quotable>
  std::vector<std::string> readLine(const Quotable& quotable) {
    // A tab always opens another field, so "a\t" gives "a" and an empty field, and an empty line
    // gives one empty field. The scanner must not be at the end when a line is expected, as it
    // would return one empty field there too.
    std::vector<std::string> fields;
    for (;;) {
      std::string field;
      if (quotable(fields.size()) && at_ < text_.size() && text_[at_] == '"') readQuoted(field);
      // Whatever follows a closing quote up to the field's end is kept as it stands.
      const std::size_t end = std::min(text_.find_first_of(kFieldEnds, at_), text_.size());
      field.append(text_.substr(at_, end - at_));
      at_ = end;
      fields.push_back(std::move(field));
      if (at_ < text_.size() && text_[at_] == '\t') {
        ++at_;
        continue;
      }
      takeLineBreak();
      return fields;
    }
  }

 private:
  // From the opening quote to the closing one, which is a quote not followed by another; a
  // quote never closed takes the rest of the text.
  void readQuoted(std::string& field) {
    ++at_;
    for (;;) {
      const std::size_t quote = std::min(text_.find('"', at_), text_.size());
      const std::string_view run = text_.substr(at_, quote - at_);
      // Line breaks inside quotes belong to the field and do not end the line, but they still
      // count, so that later line numbers match the file.
      line_ += countLineBreaks(run);
      field.append(run);
      if (quote == text_.size()) {
        at_ = quote;
        return;
      }
      // A doubled quote stands for one quote: from "a""b"c this method takes a"b, and readLine
      // then appends the c.
      if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
        field += '"';
        at_ = quote + 2;
        continue;
      }
      at_ = quote + 1;
      return;
    }
  }

  void takeLineBreak() {
    if (at_ >= text_.size()) return;
    // Steps over the "\r" so that the pair "\r\n" counts as one break.
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
};

bool isEmptyLine(const std::vector<std::string>& fields) { return fields.size() == 1 && fields[0].empty(); }

// Compares count, order and exact spelling, without trimming; headerFrom falls back to looking up
// single names when this fails.
template <typename Text>
bool sameNames(std::span<const AssistantColumn> columns, const std::vector<std::string>& names, Text text) {
  if (columns.size() != names.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] != columns[i].*text) return false;
  return true;
}

const AssistantColumn* columnNamed(std::string_view name, std::span<const AssistantColumn> columns,
                                   const char* AssistantColumn::*text) {
  // A column may have no text of the chosen kind; the null test keeps it from being compared.
  for (const AssistantColumn& column : columns)
    if (*(column.*text) && name == column.*text) return &column;
  return nullptr;
}

// The columns of a header, each by name (after "version") or by title.
AssistantHeader headerFrom(const std::vector<std::string>& names, bool english) {
  AssistantHeader header;
  const AssistantLayout layout = english ? AssistantLayout::Layout5 : AssistantLayout::Older;
  const auto text = english ? &AssistantColumn::name : &AssistantColumn::title;
  if (sameNames(assistantColumns(layout), names, text)) {
    header.kind = english ? HeaderKind::Layout5 : HeaderKind::Older;
    for (const AssistantColumn& column : assistantColumns(layout)) header.columns.push_back(&column);
    return header;
  }
  for (const std::string& name : names) {
    const std::string_view bare = trimmed(name);
    const AssistantColumn* column = columnNamed(bare, assistantColumns(layout), text);
    if (!column && english) column = columnNamed(bare, newerLayoutExtraColumns(), text);
    // An unknown name is kept as null, so that position i in the columns still belongs to field i
    // of each line.
    header.columns.push_back(column);
  }
  return header;
}

// The test for a usable header: without a title column in one of these two forms,
// readAssistantFile refuses the text.
bool holdsTitle(const AssistantHeader& header) {
  return std::any_of(header.columns.begin(), header.columns.end(), [](const AssistantColumn* column) {
    return column && column->slot == Slot::title && (column->form == FieldForm::Stored || column->form == FieldForm::Quoted);
  });
}

// Whether this program writes the column's field in quotes.
bool writtenQuoted(FieldForm form) {
  return form == FieldForm::Quoted || form == FieldForm::Description || form == FieldForm::Pictures ||
         form == FieldForm::InputValues;
}

}  // namespace

// Needs a byte order mark and an even byte count; on failure the reason goes to `problem`, which
// must not be null.
std::optional<std::string> assistantFileText(std::string_view bytes, std::string* problem) {
  const bool little = bytes.starts_with("\xFF\xFE");
  if (!little && !bytes.starts_with("\xFE\xFF")) {
    *problem = "文件不是 UTF-16 编码 (开头没有字节顺序标记 FF FE), 不是淘宝助理的数据文件";
    return std::nullopt;
  }
  if (bytes.size() % 2 != 0) {
    *problem = "文件不是完整的 UTF-16 文本 (字节数为奇数), 可能只复制了一部分";
    return std::nullopt;
  }
  bytes.remove_prefix(2);
  if (little) return utf16leToUtf8(bytes);
  std::string swapped(bytes);
  // Big-endian text is brought to little-endian by swapping each pair: 00 41 becomes 41 00, the
  // letter A.
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  return utf16leToUtf8(swapped);
}

// Returns a message when the header is not recognised and nothing otherwise, also when onLine ends
// the reading early by returning false.
std::optional<std::string> readAssistantFile(std::string_view text, AssistantHeader& header,
                                             const std::function<bool(AssistantLine&&)>& onLine) {
  FieldScanner scanner(text);
  const auto anyQuoted = [](std::size_t) { return true; };
  const std::vector<std::string> first = scanner.readLine(anyQuoted);
  // A first line starting with "version" means three header lines: version, names, titles.
  // Otherwise the first line itself holds the titles.
  const bool versioned = !first.empty() && trimmed(first[0]).starts_with(kVersionLine);
  if (versioned) {
    header = headerFrom(scanner.readLine(anyQuoted), true);
    (void)scanner.readLine(anyQuoted);  // the Chinese titles repeat what the names say
    header.lines = 3;
  } else {
    header = headerFrom(first, false);
    header.lines = 1;
  }
  if (!holdsTitle(header))
    return versioned ? "文件第二行没有可识别的列名 (title 等), 不是淘宝助理的数据文件"
                     : "文件第一行没有可识别的列标题 (宝贝名称 等), 不是淘宝助理的数据文件";

  const bool ownLayout = header.kind != HeaderKind::Named;
  const auto quotable = [&header, ownLayout](std::size_t i) {
    if (!ownLayout) return true;
    // No null test is needed: an exact match fills the columns from the layout's own table. In a
    // column not written quoted, and in fields beyond the header, a leading quote is plain text;
    // reading it as an opening quote could swallow the following lines.
    return i < header.columns.size() && writtenQuoted(header.columns[i]->form);
  };
  while (!scanner.atEnd()) {
    AssistantLine line;
    // Taken before reading, since a quoted field can carry the scanner several lines further; the
    // number is that of the line's start.
    line.lineNumber = scanner.lineNumber();
    line.fields = scanner.readLine(quotable);
    if (!isEmptyLine(line.fields) && !onLine(std::move(line))) break;
  }
  return std::nullopt;
}

}  // namespace qm
