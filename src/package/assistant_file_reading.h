#pragma once
// The assistant's data file read back: UTF-16 with a byte-order mark, fields separated by TAB,
// lines by CR LF (a lone LF or CR is taken too), a field in double quotes holding doubled quotes,
// TABs and line breaks. The header says which column is which: a file that begins with a
// "version" line names its columns in English on the second line (layout 5 and the assistant's
// newer layouts, which add columns), an older file has one line of Chinese titles.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/read_file.h"
#include "package/assistant_csv.h"

namespace qm {

// The file's bytes as UTF-8 text; nothing, with the reason in `problem`, when they are not UTF-16
// with a byte-order mark.
std::optional<std::string> assistantFileText(std::string_view bytes, std::string* problem);

// How the columns of a file were recognised.
enum class HeaderKind {
  Layout5,  // exactly the 46 English names this program writes
  Older,    // exactly the 49 Chinese titles this program writes
  Named,    // another header: its columns found by English name (after "version") or by title
};

// The file's columns: for each of its fields the column it holds, or none for one this program
// does not keep.
struct AssistantHeader {
  HeaderKind kind = HeaderKind::Named;
  std::vector<const AssistantColumn*> columns;
  std::size_t lines = 0;  // how many lines the header takes
};

// One product line: where it begins (1 for the file's first line) and its fields, each with the
// enclosing quotes removed and doubled quotes made single where it was in quoted form.
struct AssistantLine {
  std::size_t lineNumber = 0;
  std::vector<std::string> fields;
  bool oversized = false;  // longer than the bound: passed over unread, with no fields
};

// How reading a file ended: an empty problem when it was read to its end (or the caller stopped).
struct AssistantReadEnd {
  std::string problem;
  bool beforeLines = false;  // the problem came before any product line: the file is no package
};

// Reads the file's text: recognises the header, then calls `onLine` for each product line in
// order (empty lines are passed over) until it returns false. Nothing when the header is recognised, else why not. A
// field is taken as quoted when it begins with a double quote, except in the columns of the
// layouts this program writes that it writes without quotes (whose text may begin with one).
std::optional<std::string> readAssistantFile(std::string_view text, AssistantHeader& header,
                                             const std::function<bool(AssistantLine&&)>& onLine);

// The same for a file on disk, read a piece at a time: the memory it takes is bounded by the
// longest line it reads. A line over `lineBytes` of text is passed to `onLine` marked oversized,
// and reading goes on after its next line break.
AssistantReadEnd readAssistantFile(OutsideFile& file, std::uint64_t lineBytes, AssistantHeader& header,
                                   const std::function<bool(AssistantLine&&)>& onLine);

}  // namespace qm
