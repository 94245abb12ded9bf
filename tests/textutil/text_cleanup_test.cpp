/*
 * Fixes the exact results of the text clean-up functions: entity decoding, plain replacement,
 * splitting, and rebuilding a property alias. The last one builds on the same ideas as the others,
 * as its inputs are entity-decoded and read as separated lists. Most rows are edge cases whose
 * results depend on the order of steps, so a change of order shows up here.
 */
#include "textutil/text_cleanup.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(DecodeEntities, EveryReferenceInOrderInOnePass) {
  // The order of the replacement rows shows in the results: "&amp;lt;" first becomes "&lt;" and
  // then "<", because the row for "&lt;" comes after the one for "&amp;". The row for "&nbsp;" has
  // already passed by then.
  const std::pair<const char*, const char*> cases[] = {
      {"a&nbsp;b&amp;c&quote;d&lt;e&gt;f&quot;g&apos;h", "a b&c\\d<e>f\"g'h"},
      {"&lsquo;&rsquo;&ldquo;&rdquo;&hellip;&permil;&copy;&rarr;&mdash;&times;", "‘’“”…‰ →—×"},
      {"&rarr;", "→"},
      {"&amp;lt;", "<"},              // a later row is decoded in the same pass
      {"&amp;nbsp;", "&nbsp;"},       // the first row is not
      {"&amp;amp;", "&amp;"},
      {"&#60; &LT; &unknown; & ;", "&#60; &LT; &unknown; & ;"},
      {"墨黑 no ampersand", "墨黑 no ampersand"},
      {"", ""},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(decodeEntities(text), decoded) << text;
  EXPECT_EQ(decodeEntities(decodeEntities("&amp;amp;")), "&");
  // The second call finishes what one pass leaves: "&amp;nbsp;" becomes "&nbsp;", then a blank.
  EXPECT_EQ(decodeEntities(decodeEntities("&amp;nbsp;")), " ");
}

TEST(ReplaceAll, LeftToRightWithCaseAndNothingForAnEmptyPattern) {
  // "aA" is no match, the "aa" at index 2 becomes "b", and the last "a" has no partner left.
  EXPECT_EQ(replaceAll("aAaaa", "aa", "b"), "aAba");
  EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(replaceAll("", "a", "x"), "");
}

TEST(SplitParts, EmptyPartsKeptTrailingEmptyDropped) {
  using Parts = std::vector<std::string_view>;
  EXPECT_EQ(splitParts("a;;b;", ';'), (Parts{"a", "", "b"}));
  EXPECT_EQ(splitParts("a;;b", ';'), (Parts{"a", "", "b"}));
  // The part before the separator is kept although empty; only the one after it is dropped.
  EXPECT_EQ(splitParts(";", ';'), (Parts{""}));
  EXPECT_EQ(splitParts("", ';'), Parts{});
}

TEST(RebuildPropertyAlias, Examples) {
  struct Case {
    const char* names;
    const char* values;
    const char* alias;
    const char* result;
  };
  const char* names = "1:11:颜色分类:黑色;1:11:颜色分类:黑色;2:21:尺码:M;";
  // Valid alias entries come first in the result, then those entries of names whose value is
  // listed in values and whose number pair is not there yet. In the third row 1:11 keeps the alias
  // text, "bad:" is dropped and 2:21:M is added at the end. A repeated pair counts once, and its
  // first entry wins.
  const Case cases[] = {
      {names, "黑色,白色", "", "1:11:黑色;"},
      {names, "黑色,白色", "1:11:墨黑", "1:11:墨黑;"},              // the service's alias wins
      {names, "黑色,M", "3:31:x:y;1:11:墨黑;bad:", "3:31:x:y;1:11:墨黑;2:21:M;"},
      {"", "黑色", "", ""},
      {"", "", "1:11:墨黑;1:11:又一个;2", "1:11:墨黑;"},
      {"1:11:颜色分类:黑&amp;白;", "黑&amp;白", "", "1:11:黑&白;"},  // all three are decoded first
      {"1:11:黑色;", "黑色", "", "1:11:黑色;"},                      // not four pieces: kept whole
      {"1:11:颜色分类:黑色", "黑", "", ""},                           // whole values only
      {"1:11:颜色分类:黑色;2:21:尺码:M;", "M;白,黑色", "", "1:11:黑色;2:21:M;"},  // "," and ";" both separate
      {":;", "a,,b", "", ":;"},                                         // an empty value matches an empty one
      {":;", "a,b", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rebuildPropertyAlias(c.names, c.values, c.alias), c.result) << c.names << " | " << c.alias;
}

}  // namespace
}  // namespace qm
