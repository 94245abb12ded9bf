/*
 * Runs patterns through the two engines behind findAllMatches, Helper and BuiltIn, and pins down
 * where they agree and where they differ. One table must give equal results from both; further
 * tests cover letter case and line starts, and how patternEngineFor picks an engine. PatternHelper
 * is then driven directly in the order its state requires: create an expression, execute it on a
 * text, read the matches by number. The last test fixes which bytes md5Hex digests.
 */
#include "textutil/pattern_helper.h"

#include <gtest/gtest.h>

#include "textutil/md5.h"

namespace qm {
namespace {

using Texts = std::vector<std::string>;

// A description with everything the scans look for, in lower case so both engines agree.
const char* const kDescription =
    "<p><img src=\"http://img.example/a.jpg\" /><a href=\"http://s.example/1\" target=_blank>链接</a></p>\n"
    "<table background=\"http://img.example/bg.gif\"><td background=http://img.example/td.png >墨黑</td></table>\n"
    "<img src=\"http://img.example/b.jpg\"><voice>http://m.example/v1.amr</voice><img>http://m.example/p.jpg</img>\n"
    "<voice>http://m.example/v2.amr</voice><img>http://m.example/q.jpg</img><a>plain</a>";

// Group 0 asks for the whole match, 1 and up for a bracketed group; expected lists the texts in
// the order they are found.
struct ScanCase {
  const char* pattern;
  const char* text;
  int group;
  Texts expected;
};

TEST(PatternEngines, BothFindTheSameMatchesForTheSystemsPatterns) {
  // In the digits row "1:2:x;" gives nothing, since neither "1:2" nor "2:" is followed by ";". The
  // closing ":;" does match, because both digit groups may be empty.
  const ScanCase cases[] = {
      {"src=\"(.*?)\"", kDescription, 1, {"http://img.example/a.jpg", "http://img.example/b.jpg"}},
      {"background=(\".*?\"|.*? )", kDescription, 1, {"\"http://img.example/bg.gif\"", "http://img.example/td.png "}},
      {"(\\d*?):(\\d*?);", "20000:3275069;1627207:28341;;1:2:x;:;", 0, {"20000:3275069;", "1627207:28341;", ":;"}},
      {"(\\d*?):(\\d*?);", "20000:3275069;1627207:28341;", 2, {"3275069", "28341"}},
      {"<a(.*?)>", kDescription, 0, {"<a href=\"http://s.example/1\" target=_blank>", "<a>"}},
      {"<voice>(.*?)</voice>", kDescription, 1, {"http://m.example/v1.amr", "http://m.example/v2.amr"}},
      {"<img>(.*?)</img>", kDescription, 1, {"http://m.example/p.jpg", "http://m.example/q.jpg"}},
      {"x*", "a墨", 0, {"", "", ""}},  // empty matches step over whole characters
      {"(", "a", 0, {}},              // does not compile: nothing found
  };
  // Both engines must step by characters after an empty match: "a墨" is four bytes, so stepping by
  // bytes would give five empty matches instead of three.
  for (const ScanCase& c : cases)
    for (PatternEngine engine : {PatternEngine::Helper, PatternEngine::BuiltIn})
      EXPECT_EQ(findAllMatches(engine, c.pattern, c.text, c.group), c.expected)
          << c.pattern << (engine == PatternEngine::Helper ? " helper" : " built-in");
}

TEST(PatternEngines, OnlyTheHelperIgnoresCaseAndMatchesAtLineBreaks) {
  const char* text = "<IMG>x</IMG>\n<img>y</img>";
  EXPECT_EQ(findAllMatches(PatternEngine::Helper, "<img>(.*?)</img>", text, 1), (Texts{"x", "y"}));
  // The built-in engine passes over the upper-case pair and finds only the second one.
  EXPECT_EQ(findAllMatches(PatternEngine::BuiltIn, "<img>(.*?)</img>", text, 1), (Texts{"y"}));
  // For the helper "^" also matches after the line break; for the built-in engine it matches only
  // at the start of the text.
  EXPECT_EQ(findAllMatches(PatternEngine::Helper, "^<(\\w+)", text, 1), (Texts{"IMG", "img"}));
  EXPECT_EQ(findAllMatches(PatternEngine::BuiltIn, "^<(\\w+)", text, 1), (Texts{"IMG"}));
}

TEST(PatternEngines, SettingAndStartProbeChooseTheEngine) {
  EXPECT_EQ(patternEngineFor(1, false), PatternEngine::BuiltIn);
  EXPECT_EQ(patternEngineFor(0, false), PatternEngine::Helper);
  EXPECT_EQ(patternEngineFor(2, false), PatternEngine::Helper);
  // The same setting 0 that gave the helper above gives the built-in engine once the second
  // argument is true.
  EXPECT_EQ(patternEngineFor(0, true), PatternEngine::BuiltIn);
}

TEST(PatternHelper, CreateExecuteAndReadMatches) {
  PatternHelper helper;
  EXPECT_TRUE(helper.create("111"));
  EXPECT_EQ(helper.execute("a111b111"), 2);
  EXPECT_TRUE(helper.create("(\\d+)-(\\w)?"));
  EXPECT_EQ(helper.matchCount(), 0);  // a new expression forgets the old matches
  EXPECT_EQ(helper.execute("12- 7-x"), 2);
  EXPECT_EQ(helper.matchText(2), "7-x");
  // Matches and groups both count from 1: match 1 is "12-", with "12" as its group 1.
  EXPECT_EQ(helper.subMatch(1, 1), "12");
  EXPECT_EQ(helper.subMatch(1, 2), "");  // the group took no part
  EXPECT_EQ(helper.subMatch(2, 2), "x");
  // A match or group number past the end reads as empty text: there are two matches and two groups
  // here.
  EXPECT_EQ(helper.subMatch(3, 1), "");
  EXPECT_EQ(helper.subMatch(1, 3), "");
  EXPECT_TRUE(helper.create("\\d", true, true, false));
  EXPECT_EQ(helper.execute("1 2 3"), 1);  // not global: the first match only
  EXPECT_FALSE(helper.create("a)"));
  EXPECT_EQ(helper.execute("a)"), 0);
}

TEST(Md5, GbkBytesOfTheText) {
  // The first two digests are the same in GBK and UTF-8, as ASCII has the same bytes in both; only
  // the third row shows the encoding.
  EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5Hex("墨黑"), "2c192a4f866faefefc94156d52616836");  // of C4 AB BA DA, not of UTF-8
}

}  // namespace
}  // namespace qm
