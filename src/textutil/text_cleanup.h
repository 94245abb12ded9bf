#pragma once
// Clean-up of the texts of an item-data answer: entity references decoded, and the sales-property
// aliases rebuilt from the SKUs.
#include <string>
#include <string_view>
#include <vector>

#include "textutil/text_parts.h"

namespace qm {

// Every occurrence of `from` in `text` replaced by `to`, left to right, letter case matched; an
// empty `from` replaces nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Replaces the seventeen entity references the service writes, one kind after the other in a
// fixed order, each over the whole text. "&amp;" goes second, so "&amp;lt;" becomes "<" in one
// pass while "&amp;nbsp;" needs two. Numeric and other references stay.
std::string decodeEntities(std::string_view text);
// The same within `text`: every reference is longer than what it stands for, so a large
// description is decoded without a second copy of it.
void decodeEntitiesInPlace(std::string& text);

// The sales-property alias list for an item: the SKUs' "pid:vid:name:value" entries (as
// `propertyNames`, ";"-separated) that name one of the input values (`inputValues`,
// ","-separated), as "pid:vid:value;", with the service's own `alias` entries first and the first
// entry for each "pid:vid" winning.
std::string rebuildPropertyAlias(std::string_view propertyNames, std::string_view inputValues,
                                 std::string_view alias);

}  // namespace qm
