#include "acquisition/item_list.h"

#include <unordered_set>

#include "base/replace_file.h"
#include "textutil/encoding.h"
#include "textutil/text_parts.h"

namespace qm {
namespace {

std::string_view trimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool looksLikeItemAddress(std::string_view line) {
  return !line.empty() && (contains(line, ".taobao") || contains(line, ".tmall")) && contains(line, "http");
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    result.push_back(line);
    if (end == std::string_view::npos) return result;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string itemListKey(std::string_view workingAddress) {
  const std::string address = std::string(workingAddress) + "&";
  const std::size_t start = address.find("id=");
  if (start == std::string::npos) return {};
  const std::size_t from = start + 3;
  // The id ends where the item fetch ends it too, so "?id=X" and "?id=X#detail" are one item.
  return address.substr(from, address.find_first_of("&#", from) - from);
}

std::vector<ItemEntry> normaliseItemList(std::string_view text, std::vector<std::string>* skippedLines) {
  std::vector<ItemEntry> kept;
  for (std::string_view raw : lines(text)) {
    const std::string line(trimSpaces(asciiLower(raw)));
    if (looksLikeItemAddress(line))
      kept.push_back({{}, line, line});
    else if (skippedLines && !trimmed(raw).empty())
      skippedLines->emplace_back(trimmed(raw));
  }
  // From the last to the first, so that the last line of each item is the one that stays.
  std::unordered_set<std::string> seen;
  std::vector<bool> keep(kept.size(), false);
  for (std::size_t i = kept.size(); i-- > 0;) keep[i] = seen.insert(itemListKey(kept[i].workingAddress)).second;
  std::vector<ItemEntry> entries;
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (keep[i]) entries.push_back(std::move(kept[i]));
  return entries;
}

std::string itemListFileBytes(const std::vector<ItemEntry>& entries) {
  std::string text;
  for (const ItemEntry& entry : entries) text += entry.workingAddress + "\r\n";
  return utf8ToGbk(text);
}

std::vector<ItemEntry> buildItemList(std::string_view text, const std::string& itemListFile,
                                     std::vector<std::string>* skippedLines) {
  std::vector<ItemEntry> entries = normaliseItemList(text, skippedLines);
  (void)replaceFile(itemListFile, itemListFileBytes(entries));  // the list is for the user; a failure is no reason to stop
  return entries;
}

std::string startCheckMessage(std::string_view addressText, std::string_view tmallDomain) {
  if (addressText.empty()) return "请输入店铺地址或者类目地址";
  const std::string lowered = asciiLower(addressText);
  const bool marketplace = contains(lowered, ".taobao") || (!tmallDomain.empty() && contains(lowered, asciiLower(tmallDomain)));
  return marketplace ? std::string() : "您输入的地址不正确!";
}

}  // namespace qm
