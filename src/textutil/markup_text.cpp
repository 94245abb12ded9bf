/*
 * Finds the stretches of an HTML text that lie outside its tags, and removes given stretches by
 * turning each into an empty replacement for replacedAt.
 */
#include "textutil/markup_text.h"

#include "textutil/text_parts.h"

namespace qm {

std::vector<TextRun> textOutsideTags(std::string_view html) {
  std::vector<TextRun> runs;
  std::size_t from = 0;
  while (from < html.size()) {
    const std::size_t open = html.find('<', from);
    const std::size_t close = open == std::string_view::npos ? open : html.find('>', open + 1);
    // In "a<b>c" the runs are {0, 1} and {4, 1}; in "a<b" no ">" follows, so one run reaches the
    // end, {0, 3}.
    const std::size_t end = close == std::string_view::npos ? html.size() : open;
    if (end > from) runs.push_back({from, end - from});
    if (close == std::string_view::npos) break;
    from = close + 1;
  }
  return runs;
}

std::string withoutRuns(std::string_view text, const std::vector<TextRun>& runs) {
  if (runs.empty()) return std::string(text);
  std::vector<TextReplacement> cuts;
  cuts.reserve(runs.size());
  for (const TextRun& run : runs) cuts.push_back({run.offset, run.length, {}});
  return replacedAt(text, std::move(cuts));
}

}  // namespace qm
