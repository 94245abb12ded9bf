#pragma once
// The parts of an HTML text a reader sees: the runs between its tags.
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One run of text: `length` bytes from `offset`.
struct TextRun {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// The runs outside tags, in order. A tag runs from "<" to the next ">"; a "<" with no ">" after it
// is text, so nothing is ever hidden by a tag that does not close.
std::vector<TextRun> textOutsideTags(std::string_view html);

// `text` without the runs, which are in order and do not overlap.
std::string withoutRuns(std::string_view text, const std::vector<TextRun>& runs);

}  // namespace qm
