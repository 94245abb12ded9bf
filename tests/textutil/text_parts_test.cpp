// The shared pieces of plain-text reading: trims, numbers and the splitter's last part.
#include "textutil/text_parts.h"

#include <gtest/gtest.h>

#include <climits>

namespace qm {
namespace {

TEST(LeadingNumber, ReadsSignAndDigitsAfterBlanksAndSaturates) {
  // A sign counts only directly before a digit, so "- 3" reads as 0. Numbers outside the range
  // stop at the nearest limit instead of wrapping round.
  const struct { const char* text; long long value; } cases[] = {
      {"42", 42},           {"  \t-7 items", -7},   {"+15", 15},         {"12abc", 12},
      {"", 0},              {"abc", 0},             {"- 3", 0},          {"007", 7},
      {"9223372036854775807", LLONG_MAX},           {"99999999999999999999", LLONG_MAX},
      {"-9223372036854775808", LLONG_MIN},          {"-99999999999999999999", LLONG_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << c.text;
}

TEST(WholeNumber, OnlyTheWholeTextInRangeCounts) {
  EXPECT_EQ(wholeNumber<int>("2026"), 2026);
  EXPECT_EQ(wholeNumber<int>("-5"), -5);
  // Unlike leadingNumber, blanks, a plus sign or trailing text refuse the whole text. 99999999999
  // is beyond a 32-bit int and is refused too, not cut to the limit.
  for (const char* refused : {"", " 1", "1 ", "+1", "1x", "99999999999"})
    EXPECT_FALSE(wholeNumber<int>(refused).has_value()) << refused;
}

TEST(Trimmed, TakesTheGivenBlanksFromBothEnds) {
  EXPECT_EQ(trimmed(" \t a b \r\n"), "a b");
  // Only a space counts as a blank here, so trimming stops at the tab.
  EXPECT_EQ(trimmed(" \t a ", " "), "\t a");
  EXPECT_EQ(trimmed("   "), "");
}

TEST(SplitParts, KeepsAnEmptyLastPartWhenAsked) {
  using Parts = std::vector<std::string_view>;
  EXPECT_EQ(splitParts("a\tb\t", '\t', LastPart::KeptWhenEmpty), (Parts{"a", "b", ""}));
  // An empty text has one empty part in this mode, while the default mode gives no parts at all.
  EXPECT_EQ(splitParts("", '\t', LastPart::KeptWhenEmpty), Parts{""});
  EXPECT_EQ(splitParts("a\tb\t", '\t'), (Parts{"a", "b"}));
}

}  // namespace
}  // namespace qm
