/*
 * Turns pasted text into a run's entries: lines are split, trimmed and lower-cased, those without
 * an item id are set aside, and a backward pass keeps the last line of each item. buildItemList
 * adds the writing of the list file. startCheckMessage stands apart and looks only at the raw text
 * of the address box.
 */
#include "acquisition/item_list.h"

#include <algorithm>
#include <unordered_map>

#include "acquisition/item_id.h"
#include "base/replace_file.h"
#include "textutil/encoding.h"
#include "textutil/unicode_blanks.h"

namespace qm {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool looksLikeItemAddress(std::string_view line) {
  return !line.empty() && (contains(line, ".taobao") || contains(line, ".tmall")) && contains(line, "http");
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  for (;;) {
    const std::size_t end = text.find('\n');
    // At the last piece `end` is npos and substr takes all that is left, so text ending in "\n"
    // gives one more, empty line.
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    result.push_back(line);
    if (end == std::string_view::npos) return result;
    text.remove_prefix(end + 1);
  }
}

// An address line with the item id it stands for.
struct KeyedLine {
  ItemEntry entry;
  std::string key;
};

}  // namespace

std::string itemListKey(std::string_view workingAddress, std::string_view taiwanItemHost) {
  return extractItemId(workingAddress, taiwanItemHost);
}

std::vector<ItemEntry> normaliseItemList(std::string_view text, std::string_view taiwanItemHost,
                                         std::vector<SetAsideLine>* setAside) {
  std::vector<KeyedLine> kept;
  std::vector<SetAsideLine> aside;
  int number = 0;
  for (std::string_view raw : lines(text)) {
    // Counted before blank lines are skipped, so that the numbers match the pasted text.
    ++number;
    const std::string_view typed = trimmedUnicodeBlanks(raw);
    if (typed.empty()) continue;
    std::string line = asciiLower(typed);
    std::string key = looksLikeItemAddress(line) ? itemListKey(line, taiwanItemHost) : std::string();
    if (key.empty())
      aside.push_back({number, std::string(typed), 0});
    else
      kept.push_back({{{}, line, line, number}, std::move(key)});
  }
  // From the last to the first, so that the last line of each item is the one that stays.
  std::unordered_map<std::string, int> fetchedLine;
  std::vector<bool> keep(kept.size(), false);
  for (std::size_t i = kept.size(); i-- > 0;) {
    const auto [at, first] = fetchedLine.emplace(kept[i].key, kept[i].entry.lineNumber);
    keep[i] = first;
    if (!first) aside.push_back({kept[i].entry.lineNumber, kept[i].entry.shownAddress, at->second});
  }
  std::vector<ItemEntry> entries;
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (keep[i]) entries.push_back(std::move(kept[i].entry));
  if (setAside) {
    // Lines without an id were added going forward and duplicates going backward, so sorting is
    // needed to restore the pasted order. Each number occurs once, so no ties arise.
    std::sort(aside.begin(), aside.end(), [](const SetAsideLine& a, const SetAsideLine& b) { return a.lineNumber < b.lineNumber; });
    *setAside = std::move(aside);
  }
  return entries;
}

std::string itemListFileBytes(const std::vector<ItemEntry>& entries) {
  std::string text;
  for (const ItemEntry& entry : entries) text += entry.workingAddress + "\r\n";
  return utf8ToGbk(text);
}

std::vector<ItemEntry> buildItemList(std::string_view text, std::string_view taiwanItemHost,
                                     const std::string& itemListFile, std::vector<SetAsideLine>* setAside) {
  std::vector<ItemEntry> entries = normaliseItemList(text, taiwanItemHost, setAside);
  (void)replaceFile(itemListFile, itemListFileBytes(entries));  // the list is for the user; a failure is no reason to stop
  return entries;
}

std::string startCheckMessage(std::string_view addressText, std::string_view tmallDomain) {
  if (addressText.empty()) return "请输入店铺地址或者类目地址";
  const std::string lowered = asciiLower(addressText);
  // An empty domain would be found in any text and let every address pass, so it is ruled out
  // first.
  const bool marketplace = contains(lowered, ".taobao") || (!tmallDomain.empty() && contains(lowered, asciiLower(tmallDomain)));
  return marketplace ? std::string() : "您输入的地址不正确!";
}

}  // namespace qm
