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
  int lineNumber = 0;          // its line in the pasted text, from 1
};

// A pasted line that is not blank and is not fetched: no item address, or a line of an item that a
// later line lists again.
struct SetAsideLine {
  int lineNumber = 0;  // from 1
  std::string text;    // the line trimmed (lower-cased when it is an item address)
  int sameAsLine = 0;  // the line of the same item that is fetched; 0 when the line is no item address
};

// Splits the text into lines (at "\r\n", and at a lone "\n" as Linux text has it), trims every
// Unicode blank around each and lower-cases it, keeps the lines that look like marketplace item
// addresses and carry an item id (extractItemId) and removes duplicate items, the last line of
// each item staying at its own place. With `setAside`, every other line that is not blank is added
// there, so that each pasted line is accounted for once.
std::vector<ItemEntry> normaliseItemList(std::string_view text, std::string_view taiwanItemHost,
                                         std::vector<SetAsideLine>* setAside = nullptr);

// The key under which two entries are the same item: the item id the fetch will ask for.
std::string itemListKey(std::string_view workingAddress, std::string_view taiwanItemHost = {});

// List.txt's bytes: each working address followed by "\r\n", in GBK.
std::string itemListFileBytes(const std::vector<ItemEntry>& entries);

// normaliseItemList, then List.txt written through a temporary file. A file that cannot be
// written does not stop the run; the entries come back all the same.
std::vector<ItemEntry> buildItemList(std::string_view text, std::string_view taiwanItemHost,
                                     const std::string& itemListFile, std::vector<SetAsideLine>* setAside = nullptr);

// The start button's checks on the address box: empty when a run may start, else the message to
// show. `tmallDomain` is the marketplace's Tmall domain ("tmall.com").
std::string startCheckMessage(std::string_view addressText, std::string_view tmallDomain);

}  // namespace qm
