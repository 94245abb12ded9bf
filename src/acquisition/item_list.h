#pragma once
// The addresses typed into the download panel become the run's item entries: normalised,
// filtered, one per item, and kept in List.txt for the user.
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct ItemEntry {
  std::string first;           // not used
  std::string shownAddress;    // shown in the progress list
  std::string workingAddress;  // handed to the item fetch
};

// Splits the text into lines (at "\r\n", and at a lone "\n" as Linux text has it), lower-cases
// and trims each, keeps the lines that look like marketplace item addresses and removes
// duplicate items, the last line of each item staying at its own place. With `skippedLines`, the
// lines that are not blank but no item address either are added there, as typed.
std::vector<ItemEntry> normaliseItemList(std::string_view text, std::vector<std::string>* skippedLines = nullptr);

// The key under which two entries are the same item: the text between the first "id=" of the
// address and the next "&" or "#" (empty without "id=").
std::string itemListKey(std::string_view workingAddress);

// List.txt's bytes: each working address followed by "\r\n", in GBK.
std::string itemListFileBytes(const std::vector<ItemEntry>& entries);

// normaliseItemList, then List.txt written through a temporary file. A file that cannot be
// written does not stop the run; the entries come back all the same.
std::vector<ItemEntry> buildItemList(std::string_view text, const std::string& itemListFile,
                                     std::vector<std::string>* skippedLines = nullptr);

// The start button's checks on the address box: empty when a run may start, else the message to
// show. `tmallDomain` is the marketplace's Tmall domain ("tmall.com").
std::string startCheckMessage(std::string_view addressText, std::string_view tmallDomain);

}  // namespace qm
