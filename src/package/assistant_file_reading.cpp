#include "package/assistant_file_reading.h"

#include <algorithm>
#include <limits>

#include "textutil/encoding.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr std::string_view kVersionLine = "version";
constexpr std::string_view kFieldEnds = "\t\r\n";

std::size_t countLineBreaks(std::string_view text) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++breaks;
  return breaks;
}

// Walks the text a line of fields at a time, each character once. The text may be the start of
// more (`final` false): a line that runs to its end is then left unread, to be read again when
// more text has come.
class FieldScanner {
 public:
  FieldScanner(std::string_view text, bool final, std::size_t firstLine)
      : text_(text), final_(final), line_(firstLine) {}

  bool atEnd() const { return at_ >= text_.size(); }
  std::size_t lineNumber() const { return line_; }
  std::size_t offset() const { return at_; }

  // The fields of the next line; `quotable(i)` says whether field i is in quoted form when it
  // begins with a double quote. False, with nothing taken, when the line needs more text.
  template <typename Quotable>
  bool readLine(const Quotable& quotable, std::vector<std::string>& fields) {
    const std::size_t lineStart = at_, lineNumber = line_;
    fields.clear();
    for (;;) {
      std::string field;
      if (at_ < text_.size() && text_[at_] == '"') (void)(quotable(fields.size()) ? readQuoted(field) : readSpreadsheetQuoted(field));
      // Whatever follows a closing quote up to the field's end is kept as it stands.
      const std::size_t end = std::min(text_.find_first_of(kFieldEnds, at_), text_.size());
      if (!complete(end)) return rewind(lineStart, lineNumber);
      field.append(text_.substr(at_, end - at_));
      at_ = end;
      fields.push_back(std::move(field));
      if (at_ < text_.size() && text_[at_] == '\t') {
        ++at_;
        continue;
      }
      if (!takeLineBreak()) return rewind(lineStart, lineNumber);
      return true;
    }
  }

 private:
  // Whether the text up to `end` is all of it that the line needs.
  bool complete(std::size_t end) const { return final_ || end < text_.size(); }

  bool rewind(std::size_t lineStart, std::size_t lineNumber) {
    at_ = lineStart;
    line_ = lineNumber;
    return false;
  }

  // From the opening quote to the closing one, which is a quote not followed by another; a
  // quote never closed takes the rest of the text. Always true: the field was quoted.
  bool readQuoted(std::string& field) {
    ++at_;
    for (;;) {
      const std::size_t quote = std::min(text_.find('"', at_), text_.size());
      const std::string_view run = text_.substr(at_, quote - at_);
      line_ += countLineBreaks(run);
      field.append(run);
      if (quote == text_.size() || (quote + 1 == text_.size() && !final_)) {
        at_ = text_.size();  // with more text to come the line is read again
        return true;
      }
      if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
        field += '"';
        at_ = quote + 2;
        continue;
      }
      at_ = quote + 1;
      return true;
    }
  }

  // A column this program writes without quotes, after a spreadsheet saved the file again: the
  // spreadsheet quotes a field that holds a double quote. Taken as quoted when the closing quote
  // ends the field before any TAB or line break and the field holds a quote; else the text
  // stands as written (a stored title may begin with a quote).
  bool readSpreadsheetQuoted(std::string& field) {
    std::string value;
    for (std::size_t at = at_ + 1;;) {
      const std::size_t stop = std::min(text_.find_first_of(std::string_view("\"\t\r\n"), at), text_.size());
      value.append(text_.substr(at, stop - at));
      if (stop == text_.size() || text_[stop] != '"') return false;
      if (stop + 1 < text_.size() && text_[stop + 1] == '"') {
        value += '"';
        at = stop + 2;
        continue;
      }
      const bool fieldEnds = stop + 1 == text_.size() || kFieldEnds.find(text_[stop + 1]) != std::string_view::npos;
      if (!fieldEnds || value.find('"') == std::string::npos) return false;
      field = std::move(value);
      at_ = stop + 1;
      return true;
    }
  }

  // False when the line's end may lie in text still to come.
  bool takeLineBreak() {
    if (at_ >= text_.size()) return final_;
    if (text_[at_] == '\r' && at_ + 1 == text_.size() && !final_) return false;  // LF may follow
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
    return true;
  }

  std::string_view text_;
  bool final_;
  std::size_t at_ = 0;
  std::size_t line_;
};

// Lines of fields from text that comes a piece at a time, holding no more than the line being
// read and the piece after it: a line longer than the bound is passed over.
class LineSource {
 public:
  LineSource(const std::function<bool(std::string&)>& more, std::uint64_t lineBytes)
      : more_(more), lineBytes_(lineBytes) {}

  enum class Got { Line, Oversized, End };

  template <typename Quotable>
  Got next(const Quotable& quotable, AssistantLine& line) {
    for (;;) {
      if (at_ >= text_.size() && !pull(1)) return Got::End;
      FieldScanner scanner(std::string_view(text_).substr(at_), final_, line_);
      if (scanner.readLine(quotable, line.fields)) {
        line.lineNumber = line_;
        at_ += scanner.offset();
        line_ = scanner.lineNumber();
        if (scanner.offset() <= lineBytes_) return Got::Line;
        line.fields.clear();  // whole in the piece read, but over the bound all the same
        return Got::Oversized;
      }
      if (text_.size() - at_ > lineBytes_) {
        line.lineNumber = line_;
        line.fields.clear();
        passOverLine();
        return Got::Oversized;
      }
      // At least as much again as the line holds so far (each line is scanned a bounded number
      // of times over), but not much past the bound.
      const std::uint64_t held = text_.size() - at_;
      (void)pull(static_cast<std::size_t>(std::min<std::uint64_t>(held, lineBytes_ + 1 - held)));
    }
  }

 private:
  // Appends at least `bytes` of text when there is that much; false when none came.
  bool pull(std::size_t bytes) {
    if (at_ > 0) {
      text_.erase(0, at_);
      at_ = 0;
    }
    const std::size_t before = text_.size();
    while (!final_ && text_.size() - before < bytes)
      if (!more_(text_)) final_ = true;
    return text_.size() > before;
  }

  // To the next line break, whatever quotes say: the line is not read.
  void passOverLine() {
    for (;;) {
      const std::size_t lineFeed = text_.find('\n', at_);
      if (lineFeed != std::string::npos) {
        at_ = lineFeed + 1;
        break;
      }
      text_.clear();
      at_ = 0;
      if (!pull(1)) break;
    }
    ++line_;
  }

  const std::function<bool(std::string&)>& more_;
  std::uint64_t lineBytes_;
  std::string text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  bool final_ = false;
};

// "version" and a number, as the assistant writes it ("version 1.00").
bool isVersionField(std::string_view field) {
  field = trimmed(field);
  if (!field.starts_with(kVersionLine)) return false;
  const std::string_view number = trimmed(field.substr(kVersionLine.size()));
  return !number.empty() && number.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool isEmptyLine(const std::vector<std::string>& fields) { return fields.size() == 1 && fields[0].empty(); }

template <typename Text>
bool sameNames(std::span<const AssistantColumn> columns, const std::vector<std::string>& names, Text text) {
  if (columns.size() != names.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] != columns[i].*text) return false;
  return true;
}

const AssistantColumn* columnNamed(std::string_view name, std::span<const AssistantColumn> columns,
                                   const char* AssistantColumn::*text) {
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
    header.columns.push_back(column);
  }
  return header;
}

bool holds(const AssistantHeader& header, bool (*wanted)(const AssistantColumn&)) {
  return std::any_of(header.columns.begin(), header.columns.end(),
                     [wanted](const AssistantColumn* column) { return column && wanted(*column); });
}

bool isTitle(const AssistantColumn& column) {
  return column.slot == Slot::title && (column.form == FieldForm::Stored || column.form == FieldForm::Quoted);
}
bool isPrice(const AssistantColumn& column) { return column.form == FieldForm::Stored && column.slot == Slot::price; }
bool isPictures(const AssistantColumn& column) {
  return column.form == FieldForm::Pictures || (column.form == FieldForm::Stored && column.slot == Slot::picture);
}

// The assistant's header names at least the title, the price and the pictures; any other text
// is no package, whatever else it holds.
std::optional<std::string> missingColumns(const AssistantHeader& header, bool versioned) {
  std::string missing;
  if (!holds(header, isTitle)) missing += versioned ? " title" : " 宝贝名称";
  if (!holds(header, isPrice)) missing += versioned ? " price" : " 宝贝价格";
  if (!holds(header, isPictures)) missing += versioned ? " picture" : " 新图片";
  if (missing.empty()) return std::nullopt;
  return std::string(versioned ? "文件第二行缺少列名" : "文件第一行缺少列标题") + missing +
         ", 不是淘宝助理的数据文件";
}

// Whether this program writes the column's field in quotes.
bool writtenQuoted(FieldForm form) {
  return form == FieldForm::Quoted || form == FieldForm::Description || form == FieldForm::Pictures ||
         form == FieldForm::InputValues;
}

}  // namespace

namespace {

// Why a file that begins with `start` and has `size` bytes is no UTF-16 text with its mark; empty
// when it is one.
std::string utf16Problem(std::string_view start, std::uint64_t size) {
  if (!start.starts_with("\xFF\xFE") && !start.starts_with("\xFE\xFF"))
    return "文件不是 UTF-16 编码 (开头没有字节顺序标记 FF FE), 不是淘宝助理的数据文件";
  if (size % 2 != 0) return "文件不是完整的 UTF-16 文本 (字节数为奇数), 可能只复制了一部分";
  return {};
}

}  // namespace

std::optional<std::string> assistantFileText(std::string_view bytes, std::string* problem) {
  *problem = utf16Problem(bytes, bytes.size());
  if (!problem->empty()) return std::nullopt;
  const bool little = bytes.starts_with("\xFF\xFE");
  bytes.remove_prefix(2);
  if (little) return utf16leToUtf8(bytes);
  std::string swapped(bytes);
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  return utf16leToUtf8(swapped);
}

namespace {

// The header's lines, then each product line, from `source`.
AssistantReadEnd readLines(LineSource& source, AssistantHeader& header,
                           const std::function<bool(AssistantLine&&)>& onLine) {
  const auto anyQuoted = [](std::size_t) { return true; };
  AssistantLine first, names, titles;
  const auto headerLine = [&](AssistantLine& line) { return source.next(anyQuoted, line) == LineSource::Got::Line; };
  if (!headerLine(first)) return {"文件第一行太长或为空, 不是淘宝助理的数据文件", true};
  const bool versioned = !first.fields.empty() && isVersionField(first.fields[0]);
  if (versioned) {
    if (!headerLine(names)) return {"文件第二行太长或不存在, 不是淘宝助理的数据文件", true};
    header = headerFrom(names.fields, true);
    (void)headerLine(titles);  // the Chinese titles repeat what the names say
    header.lines = 3;
  } else {
    header = headerFrom(first.fields, false);
    header.lines = 1;
  }
  if (std::optional<std::string> missing = missingColumns(header, versioned)) return {std::move(*missing), true};

  const bool ownLayout = header.kind != HeaderKind::Named;
  const auto quotable = [&header, ownLayout](std::size_t i) {
    if (!ownLayout) return true;
    return i < header.columns.size() && writtenQuoted(header.columns[i]->form);
  };
  for (;;) {
    AssistantLine line;
    const LineSource::Got got = source.next(quotable, line);
    if (got == LineSource::Got::End) break;
    line.oversized = got == LineSource::Got::Oversized;
    if ((line.oversized || !isEmptyLine(line.fields)) && !onLine(std::move(line))) break;
  }
  return {};
}

constexpr std::size_t kPieceBytes = 1 << 20;

// The text of a UTF-16 file after its mark, a piece at a time. A surrogate pair split by a piece
// waits for the next one.
class Utf16Pieces {
 public:
  Utf16Pieces(OutsideFile& file, bool bigEndian) : file_(file), bigEndian_(bigEndian) {}

  bool more(std::string& text) {
    std::string bytes = std::move(held_);
    held_.clear();
    const std::size_t kept = bytes.size();
    bytes.resize(kept + kPieceBytes);
    const std::optional<std::size_t> got = file_.read(bytes.data() + kept, kPieceBytes);
    if (!got || (*got == 0 && kept == 0)) return false;
    bytes.resize(kept + *got);
    if (bigEndian_)
      for (std::size_t i = kept; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    if (*got > 0 && endsInHighSurrogate(bytes)) {
      held_ = bytes.substr(bytes.size() - 2);
      bytes.resize(bytes.size() - 2);
    }
    text += utf16leToUtf8(bytes);
    return true;
  }

 private:
  static bool endsInHighSurrogate(std::string_view bytes) {
    if (bytes.size() < 2) return false;
    const unsigned high = static_cast<unsigned char>(bytes[bytes.size() - 1]);
    return high >= 0xD8 && high <= 0xDB;
  }

  OutsideFile& file_;
  bool bigEndian_;
  std::string held_;  // already in little-endian order
};

}  // namespace

std::optional<std::string> readAssistantFile(std::string_view text, AssistantHeader& header,
                                             const std::function<bool(AssistantLine&&)>& onLine) {
  bool given = false;
  const std::function<bool(std::string&)> more = [&](std::string& into) {
    if (given) return false;
    given = true;
    into.append(text);
    return !text.empty();
  };
  LineSource source(more, std::numeric_limits<std::uint64_t>::max());
  AssistantReadEnd end = readLines(source, header, onLine);
  if (end.problem.empty()) return std::nullopt;
  return std::move(end.problem);
}

AssistantReadEnd readAssistantFile(OutsideFile& file, std::uint64_t lineBytes, AssistantHeader& header,
                                   const std::function<bool(AssistantLine&&)>& onLine) {
  if (file.failure()) return {describeFileFailure(*file.failure()), true};
  char mark[2] = {};
  std::size_t got = 0;
  while (got < 2) {
    const std::optional<std::size_t> piece = file.read(mark + got, 2 - got);
    if (!piece) return {describeFileFailure(*file.failure()), true};
    if (*piece == 0) break;
    got += *piece;
  }
  const std::string_view start(mark, got);
  if (std::string problem = utf16Problem(start, file.size()); !problem.empty()) return {std::move(problem), true};
  Utf16Pieces pieces(file, start == "\xFE\xFF");
  const std::function<bool(std::string&)> more = [&pieces](std::string& into) { return pieces.more(into); };
  LineSource source(more, lineBytes);
  AssistantReadEnd end = readLines(source, header, onLine);
  if (end.problem.empty() && file.failure()) end = {describeFileFailure(*file.failure()), false};
  return end;
}

}  // namespace qm
