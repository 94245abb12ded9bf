#pragma once
// Small pieces of plain-text handling that many readers share: trimming, numbers at the start of
// a text or as the whole of it, and splitting at a separator.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qm {

inline constexpr std::string_view kBlanks = " \t\r\n";

// `text` without the characters of `blanks` at either end.
std::string_view trimmed(std::string_view text, std::string_view blanks = kBlanks);

// The whole number the text begins with, after blanks and an optional sign; 0 when there is none.
// Digits beyond the range of long long give its nearest end.
long long leadingNumber(std::string_view text);

// The text read as a number of type `Number` when it is nothing else (no blanks, no "+"), else
// nothing; a value out of the type's range is nothing too.
template <typename Number>
std::optional<Number> wholeNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Whether the whole text is a decimal number written plainly: an optional sign, digits, and an
// optional point followed by digits ("12", "-0.5", ".5"; not "1.", "1e3", " 1").
bool isDecimalNumber(std::string_view text);

// Whether an empty text after the last separator counts as a part.
enum class LastPart { DroppedWhenEmpty, KeptWhenEmpty };

// Splits at `separator`: every separator ends a part, empty parts kept; the text after the last
// separator is a part when it is not empty, or always with LastPart::KeptWhenEmpty.
std::vector<std::string_view> splitParts(std::string_view text, std::string_view separator,
                                         LastPart last = LastPart::DroppedWhenEmpty);
std::vector<std::string_view> splitParts(std::string_view text, char separator,
                                         LastPart last = LastPart::DroppedWhenEmpty);

// `length` characters of a text from `offset` on, to be replaced by `with`.
struct TextReplacement {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string with;
};

// `text` with each replacement made where it stands, in one pass over the text: what a replacement
// puts in is never searched again. Replacements are taken in the order of their offsets; one that
// overlaps an earlier one or reaches past the end of the text is left out.
std::string replacedAt(std::string_view text, std::vector<TextReplacement> replacements);

}  // namespace qm
