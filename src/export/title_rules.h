#pragma once
// The title a listing is exported with: literal replacements in order, the seller's prefix and
// suffix, and a limit in GBK bytes (the marketplace refuses titles over 60).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The marketplace's limit, and the limit a title rule uses when none is given.
inline constexpr std::size_t kMarketplaceTitleBytes = 60;
// A cut moves back to the last blank when one is within this many bytes of the limit.
inline constexpr std::size_t kTitleCutBlankReach = 10;

struct TitleReplacement {
  std::string from;
  std::string to;

  bool operator==(const TitleReplacement&) const = default;
};

// The entries of a TitleReplace text: "OLD=>NEW" joined by "|"; an entry without "=>" or with an
// empty OLD is malformed, and gives nothing.
std::optional<std::vector<TitleReplacement>> parseTitleReplacements(std::string_view text);

// Every occurrence of each entry's OLD made its NEW, the entries taken in order (a later entry
// sees what an earlier one wrote).
std::string withTitleReplacements(std::string_view title, const std::vector<TitleReplacement>& replacements);

// The longest start of `title` that takes at most `limitBytes` bytes in GBK (a character GBK has
// no code for takes its four GB18030 bytes), never cutting a character; when a blank lies within
// the last kTitleCutBlankReach bytes of it, the cut moves back to that blank. Blanks at the end go.
std::string titleWithinBytes(std::string_view title, std::size_t limitBytes);

}  // namespace qm
