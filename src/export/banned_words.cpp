/*
 * Parses the list's text into entries sorted longest first, and finds them in a text in one pass
 * from left to right. withoutBannedWords builds its replacements from the hits of bannedWordsIn,
 * so what a check reports and what an export changes rest on the same search. A hit points at its
 * entry inside the caller's list, which must therefore stay alive and unchanged while the hits are
 * in use.
 */
#include "export/banned_words.h"

#include <algorithm>
#include <array>

#include "textutil/markup_text.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

constexpr std::string_view kReplacementMark = "=";

constexpr std::string_view kDefaultText =
    "# 违禁词: 每行一个, \"词\" 导出时删去, \"词=替换\" 导出时替换; # 开头的行是说明.\n"
    "# 广告法禁用的绝对化用语 (卖家常被罚款、下架的词):\n"
    "国家级\n最高级\n最佳\n世界级\n顶级\n极品\n第一\n唯一\n首个\n首选\n最好\n最大\n最低\n最便宜\n"
    "全网销量第一\n万能\n绝无仅有\n顶尖\n销量冠军\n独一无二\n史无前例\n100%\n";

// Runs of `text` to search: all of it, or what lies between its tags.
std::vector<TextRun> searchedRuns(std::string_view text, bool markup) {
  if (!markup) return {{0, text.size()}};
  return textOutsideTags(text);
}

}  // namespace

BannedWordList parseBannedWords(std::string_view text) {
  BannedWordList list;
  // Left in place, a byte order mark would become part of the first line and hide its "#" or spoil
  // its word.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (std::string_view line : splitParts(text, '\n')) {
    line = trimmed(line);
    if (line.empty() || line.starts_with('#')) continue;
    // The first "=" divides the entry: "a=b=c" gives the word "a" and the replacement "b=c".
    // Without one, npos makes substr take the whole line.
    const std::size_t mark = line.find(kReplacementMark);
    BannedWord entry{std::string(trimmed(line.substr(0, mark))), {}};
    if (mark != std::string_view::npos) entry.replacement = std::string(trimmed(line.substr(mark + 1)));
    if (entry.word.empty()) continue;
    // Word and replacement are compared together, so "最佳" and "最佳=很好" both stay; the stable sort
    // then leaves the earlier of them in front, and that one is found.
    if (std::find(list.words.begin(), list.words.end(), entry) == list.words.end()) list.words.push_back(std::move(entry));
  }
  // Lengths are in bytes. bannedWordsIn takes the first entry that matches, so this order is what
  // makes the longer word win.
  std::stable_sort(list.words.begin(), list.words.end(),
                   [](const BannedWord& a, const BannedWord& b) { return a.word.size() > b.word.size(); });
  return list;
}

std::string_view defaultBannedWordsText() { return kDefaultText; }

std::vector<BannedWordHit> bannedWordsIn(std::string_view text, const BannedWordList& list, bool markup) {
  std::vector<BannedWordHit> hits;
  if (list.words.empty()) return hits;
  // Only a byte that begins some word is worth trying the words at.
  std::array<bool, 256> begins{};
  // Reading the first byte relies on the parser having dropped entries with an empty word; an
  // empty word would also keep the search below from moving on.
  for (const BannedWord& entry : list.words) begins[static_cast<unsigned char>(entry.word[0])] = true;
  for (const TextRun& run : searchedRuns(text, markup)) {
    const std::string_view part = text.substr(run.offset, run.length);
    for (std::size_t at = 0; at < part.size();) {
      const BannedWord* found = nullptr;
      if (begins[static_cast<unsigned char>(part[at])])
        for (const BannedWord& entry : list.words)
          if (part.substr(at).starts_with(entry.word)) {
            found = &entry;
            break;
          }
      if (!found) {
        ++at;
        continue;
      }
      hits.push_back({run.offset + at, found});
      // The search resumes behind the whole word, so "第一" inside a found "全网销量第一" gives no second
      // hit.
      at += found->word.size();
    }
  }
  return hits;
}

std::string withoutBannedWords(std::string_view text, const BannedWordList& list, bool markup) {
  std::vector<TextReplacement> replacements;
  for (const BannedWordHit& hit : bannedWordsIn(text, list, markup))
    replacements.push_back({hit.offset, hit.entry->word.size(), hit.entry->replacement});
  if (replacements.empty()) return std::string(text);
  return replacedAt(text, std::move(replacements));
}

}  // namespace qm
