#pragma once
// Contact details that lead buyers off the marketplace: mainland mobile numbers and the QQ or
// WeChat ids written after "QQ", "微信", "VX", "wx" or "V信".
#include <string>
#include <string_view>
#include <vector>

#include "textutil/markup_text.h"

namespace qm {

// Each contact in the text between the tags of `html`, in order: a mobile number (11 digits
// from 13 to 19, alone or written 3-4-4 with "-" or a blank, not part of a longer number, a
// word, a decimal or an amount of yuan), or a keyword with the id after it (QQ: 5 to 11 digits;
// WeChat: 5 or more letters, digits, "_" or "-", beginning with a letter or digit), blanks,
// colons and "号", "码", "群" or "是" allowed between them. A keyword alone is no contact.
std::vector<TextRun> contactsIn(std::string_view html);

// `html` with each contact removed.
std::string withoutContacts(std::string_view html);

}  // namespace qm
