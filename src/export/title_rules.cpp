/*
 * Rewrites a title by literal replacements and shortens it to a byte limit. The text is UTF-8
 * while the limit counts GBK bytes, so the cut walks character by character, keeping the UTF-8
 * position and the GBK size side by side.
 */
#include "export/title_rules.h"

#include "textutil/encoding.h"
#include "textutil/text_cleanup.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr std::string_view kArrow = "=>";

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  // Continuation bytes (10xxxxxx) are taken up to the next lead byte or the end, so a cut never
  // falls between them.
  std::size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end - at;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::vector<TitleReplacement>> parseTitleReplacements(std::string_view text) {
  std::vector<TitleReplacement> replacements;
  for (std::string_view entry : splitParts(text, '|')) {
    if (entry.empty()) continue;
    // Only the first arrow splits an entry: "a=>b=>c" turns "a" into "b=>c".
    const std::size_t arrow = entry.find(kArrow);
    if (arrow == std::string_view::npos || arrow == 0) return std::nullopt;
    replacements.push_back({std::string(entry.substr(0, arrow)), std::string(entry.substr(arrow + kArrow.size()))});
  }
  return replacements;
}

std::string withTitleReplacements(std::string_view title, const std::vector<TitleReplacement>& replacements) {
  std::string text(title);
  for (const TitleReplacement& replacement : replacements) text = replaceAll(text, replacement.from, replacement.to);
  return text;
}

std::string titleWithinBytes(std::string_view title, std::size_t limitBytes) {
  std::size_t bytes = 0;
  std::size_t at = 0;
  std::size_t lastBlank = std::string_view::npos;
  std::size_t bytesAtLastBlank = 0;
  while (at < title.size()) {
    const std::size_t length = utf8SequenceLength(title, at);
    const std::size_t gbk = length == 1 ? 1 : gbkLength(title.substr(at, length));
    if (bytes + gbk > limitBytes) break;
    if (title[at] == ' ') {
      lastBlank = at;
      // The size before the blank, since the cut drops the blank too.
      bytesAtLastBlank = bytes;
    }
    bytes += gbk;
    at += length;
  }
  if (at == title.size()) return std::string(title);
  // Measured in GBK bytes from the cut: with 59 bytes taken, a blank at 50 is 9 back and is used,
  // one at 48 is 11 back and is not.
  if (lastBlank != std::string_view::npos && bytes - bytesAtLastBlank <= kTitleCutBlankReach) at = lastBlank;
  return std::string(withoutTrailingBlanks(title.substr(0, at)));
}

}  // namespace qm
