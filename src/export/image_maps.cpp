/*
 * Locates image-map markup in HTML and cuts it out. The scan runs over a lower-cased copy, and the
 * runs found there are applied to the caller's own text, so both must have the same byte offsets.
 * Each tag is visited once from left to right; a map block is taken whole, while other tags are
 * searched for the attribute that refers to a map.
 */
#include "export/image_maps.h"

#include "textutil/encoding.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

bool isNameEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/'; }

// Whether a tag named `name` (lower case) opens at `at`: "<name" followed by the end of the name.
bool tagAt(std::string_view lower, std::size_t at, std::string_view name) {
  // "<area" matches "<area>" and "<area/", but not "<areas>"; text that stops right after the name
  // also counts.
  return lower.substr(at).starts_with(name) && (at + name.size() == lower.size() || isNameEnd(lower[at + name.size()]));
}

// One past the closing '>', or the end of the text when the tag is never closed.
std::size_t tagEnd(std::string_view lower, std::size_t at) {
  const std::size_t close = lower.find('>', at);
  return close == std::string_view::npos ? lower.size() : close + 1;
}

// The "usemap" attributes inside the tag lower[from, to), with the blanks before each.
void addUsemapAttributes(std::string_view lower, std::size_t from, std::size_t to, std::vector<TextRun>& parts) {
  constexpr std::string_view kName = "usemap";
  for (std::size_t at = lower.find(kName, from); at != std::string_view::npos && at < to; at = lower.find(kName, at + 1)) {
    std::size_t start = at;
    while (start > from && (lower[start - 1] == ' ' || lower[start - 1] == '\t' || lower[start - 1] == '\n' || lower[start - 1] == '\r'))
      --start;
    // Without a blank in front, as in "data-usemap", the match is the tail of a longer name.
    if (start == at) continue;  // part of another name
    std::size_t end = at + kName.size();
    while (end < to && lower[end] == ' ') ++end;
    if (end < to && lower[end] == '=') {
      ++end;
      while (end < to && lower[end] == ' ') ++end;
      if (end < to && (lower[end] == '"' || lower[end] == '\'')) {
        const std::size_t closing = lower.find(lower[end], end + 1);
        // With no closing quote inside the tag, the run stops one byte short of the end so that
        // the '>' stays.
        end = closing == std::string_view::npos || closing >= to ? to - 1 : closing + 1;
      } else {
        while (end < to && lower[end] != ' ' && lower[end] != '>' && lower[end] != '/') ++end;
      }
    }
    // In <img usemap="#m"> the run starts at the blank, offset 4, and is 12 bytes long, which
    // leaves <img>.
    parts.push_back({start, end - start});
    // The loop adds one, so the search resumes right after the run and a "usemap" inside the value
    // is not matched.
    at = end - 1;
  }
}

}  // namespace

std::vector<TextRun> imageMapParts(std::string_view html) {
  const std::string lower = asciiLower(html);
  std::vector<TextRun> parts;
  for (std::size_t at = lower.find('<'); at != std::string::npos; at = lower.find('<', at)) {
    const std::size_t end = tagEnd(lower, at);
    if (tagAt(lower, at, "<map")) {
      const std::size_t closing = lower.find("</map", end);
      // An unclosed map loses only its opening tag; otherwise the rest of the description would go
      // with it.
      const std::size_t blockEnd = closing == std::string::npos ? end : tagEnd(lower, closing);
      parts.push_back({at, blockEnd - at});
      // Jumping past the block keeps the areas inside it from being listed a second time.
      at = blockEnd;
      continue;
    }
    if (tagAt(lower, at, "<area") || tagAt(lower, at, "</map"))
      parts.push_back({at, end - at});
    else
      addUsemapAttributes(lower, at + 1, end, parts);
    at = end;
  }
  return parts;
}

std::string withoutImageMaps(std::string_view html) { return withoutRuns(html, imageMapParts(html)); }

}  // namespace qm
