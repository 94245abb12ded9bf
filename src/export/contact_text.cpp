/*
 * Finds mobile numbers and keyword contacts between the tags of an HTML text and cuts them out.
 * contactsIn hands each run between tags to addContactsOfRun, which at a digit tries a mobile
 * number and at any other byte a keyword followed by an id. The matchers return the end of what
 * they recognise, or npos, and look at the bytes before their start to refuse parts of longer
 * words and numbers. Offsets stay those of the whole HTML, so withoutContacts can cut the runs
 * directly.
 */
#include "export/contact_text.h"

#include <algorithm>
#include <array>

#include "textutil/text_parts.h"

namespace qm {
namespace {

enum class IdKind { Qq, WeChat };

struct Keyword {
  std::string_view text;  // ASCII keywords match in either case
  IdKind kind;
};

// Letters here must be lower case, because keywordAt lowers the text and not the keyword.
constexpr std::array<Keyword, 6> kKeywords = {{
    {"qq", IdKind::Qq},
    {"微信", IdKind::WeChat},
    {"vx", IdKind::WeChat},
    {"wx", IdKind::WeChat},
    {"v信", IdKind::WeChat},
    {"weixin", IdKind::WeChat},
}};

// What may stand between a keyword and its id.
constexpr std::array<std::string_view, 9> kBetween = {" ", "\t", ":", "：", "号", "码", "群", "是", "&nbsp;"};

// Plain ASCII ranges: the bytes of a Chinese character are neither digits nor letters, so the
// number in "电话13812345678" still counts as standing alone.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isWordByte(char c) { return isDigit(c) || isAsciiLetter(c); }
bool isIdByte(char c) { return isWordByte(c) || c == '_' || c == '-'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `at` must not lie beyond the end of the text, since the unsigned subtraction would wrap round.
bool keywordAt(std::string_view text, std::size_t at, std::string_view keyword) {
  if (text.size() - at < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i)
    if (lower(text[at + i]) != keyword[i]) return false;
  return true;
}

// Skips any number of these pieces in any order: in "QQ群号: 123456" it passes "群", "号", ":" and the
// blank and stops at "1". The result may be the end of the text.
std::size_t skipBetween(std::string_view text, std::size_t at) {
  for (bool moved = true; moved && at < text.size();) {
    moved = false;
    for (std::string_view between : kBetween)
      if (text.substr(at).starts_with(between)) {
        at += between.size();
        moved = true;
        break;
      }
  }
  return at;
}

// The end of the id of `kind` that begins at `at`, or npos when none does.
std::size_t idEnd(std::string_view text, std::size_t at, IdKind kind) {
  std::size_t end = at;
  if (kind == IdKind::Qq) {
    while (end < text.size() && isDigit(text[end])) ++end;
    const std::size_t digits = end - at;
    // The digits are counted to their end first, so a row of 12 is refused and not cut down to 11.
    return digits >= 5 && digits <= 11 ? end : std::string_view::npos;
  }
  if (at >= text.size() || !isWordByte(text[at])) return std::string_view::npos;
  while (end < text.size() && isIdByte(text[end])) ++end;
  return end - at >= 5 ? end : std::string_view::npos;
}

// The end of a keyword contact at `at`, or npos.
std::size_t keywordContactEnd(std::string_view text, std::size_t at) {
  // A letter in front makes the keyword the tail of a longer word; a digit or a Chinese character
  // in front does not.
  if (at > 0 && isAsciiLetter(text[at - 1])) return std::string_view::npos;
  for (const Keyword& keyword : kKeywords) {
    if (!keywordAt(text, at, keyword.text)) continue;
    const std::size_t end = idEnd(text, skipBetween(text, at + keyword.text.size()), keyword.kind);
    if (end != std::string_view::npos) return end;
  }
  return std::string_view::npos;
}

// The end of a mobile number at `at`, or npos.
std::size_t mobileEnd(std::string_view text, std::size_t at) {
  // A digit in front also keeps the tail of a longer number from matching when the caller moves on
  // byte by byte.
  if (at > 0 && (isWordByte(text[at - 1]) || text[at - 1] == '.')) return std::string_view::npos;
  if (text.substr(0, at).ends_with("¥") || text.substr(0, at).ends_with("￥")) return std::string_view::npos;
  std::size_t end = at;
  std::size_t digits = 0;
  char separator = 0;
  // A separator is taken after the third digit, and after the seventh only if the same one came
  // before: "138-1234-5678" passes, while "1381234-5678" ends at seven digits and is refused.
  while (end < text.size() && digits < 11) {
    const char c = text[end];
    if (isDigit(c)) {
      ++digits;
      ++end;
    } else if ((c == '-' || c == ' ') && (digits == 3 || digits == 7) && (separator == 0 || separator == c) &&
               (digits == 3 || separator == c)) {
      separator = c;
      ++end;
    } else {
      break;
    }
  }
  // The count is tested first: with 11 digits gathered, `at` and `at + 1` are both digits inside
  // the text.
  if (digits != 11 || text[at] != '1' || text[at + 1] < '3') return std::string_view::npos;
  // Written 3-4-4, the number carries both separators or neither.
  if (separator && end - at != 13) return std::string_view::npos;
  // A full stop may end a sentence, so "13812345678." is a number, but "13812345678.5" is a
  // decimal and refused.
  if (end < text.size() && (isWordByte(text[end]) || (text[end] == '.' && end + 1 < text.size() && isDigit(text[end + 1]))))
    return std::string_view::npos;
  if (text.substr(end).starts_with("元")) return std::string_view::npos;
  return end;
}

void addContactsOfRun(std::string_view text, const TextRun& run, std::vector<TextRun>& found) {
  // The view begins at the start of the HTML so that the matchers can look back, and ends with the
  // run so that no contact reaches into a tag.
  const std::string_view part = text.substr(0, run.offset + run.length);
  for (std::size_t at = run.offset; at < part.size();) {
    std::size_t end = isDigit(part[at]) ? mobileEnd(part, at) : keywordContactEnd(part, at);
    if (end == std::string_view::npos) {
      ++at;
      continue;
    }
    found.push_back({at, end - at});
    at = end;
  }
}

}  // namespace

std::vector<TextRun> contactsIn(std::string_view html) {
  std::vector<TextRun> found;
  for (const TextRun& run : textOutsideTags(html)) addContactsOfRun(html, run, found);
  return found;
}

std::string withoutContacts(std::string_view html) { return withoutRuns(html, contactsIn(html)); }

}  // namespace qm
