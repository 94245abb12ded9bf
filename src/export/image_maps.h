#pragma once
// Image maps in a description: "<map>…</map>" blocks, "<area href>" tags and the "usemap"
// attributes that tie a picture to one. Each area is a clickable link, often to another shop,
// that plain link removal does not see.
#include <string>
#include <string_view>
#include <vector>

#include "textutil/markup_text.h"

namespace qm {

// The parts of `html` that make up image maps, in order and never overlapping: each map block
// (to its "</map>", or its opening tag alone when it is not closed), each "<area>" or "</map>"
// tag outside one, and each "usemap" attribute with the blanks before it.
std::vector<TextRun> imageMapParts(std::string_view html);

// `html` without them.
std::string withoutImageMaps(std::string_view html);

}  // namespace qm
