#include "textutil/encoding.h"
#include "textutil/xml_encoding.h"

#include <gtest/gtest.h>

#include <set>

namespace qm {
namespace {

TEST(Encoding, GbkUtf8AndUtf16RoundTrip) {
  const std::string text = "墨黑 1:11;连衣裙€";
  EXPECT_EQ(utf8ToGbk("墨黑"), "\xC4\xAB\xBA\xDA");
  EXPECT_EQ(gbkToUtf8(utf8ToGbk(text)), text);
  EXPECT_EQ(utf8ToUtf16le("A墨"), std::string("A\0\xA8\x58", 4));
  EXPECT_EQ(utf8ToUtf16le("\u00E9\U0001F600"), std::string("\xE9\0\x3D\xD8\x00\xDE", 6));
  // Broken or overlong sequences take the careful road: each becomes "?".
  EXPECT_EQ(utf8ToUtf16le("a\xFF" "b"), std::string("a\0?\0b\0", 6));
  EXPECT_EQ(utf8ToUtf16le("\xC0\xAF"), std::string("?\0", 2));
  EXPECT_EQ(utf16leToUtf8(utf8ToUtf16le(text)), text);
  EXPECT_EQ(gbkLength("a墨黑"), 5u);
}

// ASCII runs of every length around longer characters and a broken byte: the text comes back
// whole, and the broken byte alone becomes "?".
TEST(Encoding, Utf16OfAsciiRunsOfEveryLength) {
  for (std::size_t run = 0; run <= 20; ++run) {
    const std::string ascii = std::string("abcdefghijklmnopqrstuvwxyz").substr(0, run);
    const std::string text = ascii + "墨" + ascii + "\U0001F600" + ascii + "\u00E9" + ascii;
    EXPECT_EQ(utf16leToUtf8(utf8ToUtf16le(text)), text) << run;
    EXPECT_EQ(utf8ToUtf16le(ascii + "墨").size(), 2 * run + 2) << run;
    std::string widened;
    for (char c : ascii + "?" + ascii) widened.append({c, '\0'});
    EXPECT_EQ(utf8ToUtf16le(ascii + "\xFF" + ascii), widened) << run;
  }
}

// UTF-16LE read back at every boundary of UTF-8's lengths, and the units that are not well-formed
// (a surrogate without its partner, an odd byte at the end): each broken unit becomes "?" and the
// rest of the text survives.
TEST(Encoding, Utf16leToUtf8AtEveryBoundary) {
  const auto units = [](std::initializer_list<unsigned> list) {
    std::string bytes;
    for (unsigned unit : list) bytes.append({static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)});
    return bytes;
  };
  const struct {
    std::string utf16le;
    std::string utf8;
  } cases[] = {
      {units({0x41, 0x7F, 0x80, 0x7FF, 0x800}), "A߿ࠀ"},
      {units({0xD7FF, 0xE000, 0xFFFD, 0xFEFF}), "퟿�﻿"},
      {units({0xD800, 0xDC00, 0xDBFF, 0xDFFF}), "𐀀􏿿"},
      {units({0x61, 0xD800, 0x62}), "a?b"},          // a high surrogate alone
      {units({0x61, 0xDC00, 0x62}), "a?b"},          // a low surrogate alone
      {units({0x61, 0xD83D}), "a?"},                 // cut inside a pair
      {units({0x61, 0x58A8}) + "A", "a墨?"},       // an odd byte at the end
  };
  for (const auto& c : cases) EXPECT_EQ(utf16leToUtf8(c.utf16le), c.utf8) << c.utf8;
}

TEST(Encoding, BadInputBecomesQuestionMarksNotLoss) {
  EXPECT_EQ(gbkToUtf8("a\xFF" "b"), "a?b");
  EXPECT_EQ(gbkToUtf8("ab\xC4"), "ab?");  // cut inside a double-byte character
  EXPECT_EQ(utf8ToGbk("a\xE4\xB8" "b"), "a??b");  // each stray byte, never the "b" after them
}

// Every double-byte code, the user-defined areas included, reads as a character of its own and
// is written back as the same two bytes.
TEST(Encoding, EveryDoubleByteGbkCodeRoundTripsToADistinctCharacter) {
  std::set<std::string> characters;
  int codes = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      ++codes;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string text = gbkToUtf8(code);
      EXPECT_EQ(utf8ToGbk(text), code) << std::hex << lead << trail;
      characters.insert(text);
    }
  }
  EXPECT_EQ(codes, 23940);
  EXPECT_EQ(characters.size(), 23940u);
  EXPECT_EQ(utf8ToGbk(gbkToUtf8("\xAA\xA1")), "\xAA\xA1");  // a user-defined code
}

// Characters GBK lacks take their GB18030 codes and read back as themselves; the euro sign of
// files written with GBK's single byte still reads.
TEST(Encoding, CharactersOutsideGbkSurviveTheRoundTrip) {
  for (const std::string text : {"a😀b", "한국어", "₹100", "𠀀字", "𝄞"}) {
    EXPECT_EQ(gbkToUtf8(utf8ToGbk(text)), text) << text;
  }
  EXPECT_EQ(utf8ToGbk("a😀b"), "a\x94\x39\xFC\x36" "b");
  EXPECT_EQ(gbkToUtf8("1\x80" "2"), "1€2");
  EXPECT_NE(utf8ToGbk("😀"), utf8ToGbk("🙂"));
}

TEST(Encoding, AsciiCaseOnly) {
  EXPECT_EQ(asciiLower("HTTP://Item.TAOBAO.com/墨Ä"), "http://item.taobao.com/墨Ä");
  EXPECT_TRUE(equalsIgnoringAsciiCase("UTF-8", "utf-8"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("utf-8", "utf-16"));
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Whatever an answer declares and whatever bytes it holds, what comes out is well-formed UTF-8
// that means what the bytes meant.
TEST(XmlAnswerEncoding, EveryDeclarationAndEveryByteReadsAsWellFormedUtf8) {
  const std::string gbk = utf8ToGbk("连衣裙");
  const std::string utf8Text = "连衣裙";
  const auto declared = [](const std::string& encoding, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><t>" + body + "</t>";
  };
  const struct {
    std::string data;
    bool takeUndeclaredAsUtf8;
    std::string expected;
  } cases[] = {
      {declared("gb2312", gbk), true, declared("gb2312", utf8Text)},
      {declared("GBK", gbk), true, declared("GBK", utf8Text)},
      {declared("gb18030", gbk + utf8ToGbk("\U0001F600")), true, declared("gb18030", utf8Text + "\U0001F600")},
      {declared("UTF-8", utf8Text), true, declared("UTF-8", utf8Text)},
      {declared("utf-8", gbk), true, declared("utf-8", utf8Text)},  // mislabelled GBK
      {"<t>" + gbk + "</t>", true, "<t>" + utf8Text + "</t>"},  // undeclared GBK
      {"\xEF\xBB\xBF<t>" + utf8Text + "</t>", false, "<t>" + utf8Text + "</t>"},  // the mark says UTF-8
      {declared("utf-8", "a\xFF\xFE" "b"), true, declared("utf-8", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b")},
      {declared("gbk", "a\xFF" "b"), true, declared("gbk", "a\xEF\xBF\xBD" "b")},
      // A lone 0x80 passes the GBK test (the code page's euro sign) but is no GB18030 character.
      {declared("gbk", gbk + "a\x80" "b"), true, declared("gbk", utf8Text + "a\xEF\xBF\xBD" "b")},
      {"<t>" + utf8Text + " a\x80" "b</t>", true, "<t>" + utf8Text + " a\xEF\xBF\xBD" "b</t>"},
  };
  const std::string replacement = "\xEF\xBF\xBD";
  for (const auto& c : cases) {
    std::string converted;
    TextReading reading;
    const std::string text(xmlTextAsUtf8(c.data, c.takeUndeclaredAsUtf8, converted, &reading));
    EXPECT_EQ(text, c.expected) << c.data;
    EXPECT_TRUE(isWellFormedUtf8(text)) << c.data;
    // Whatever became U+FFFD is told.
    EXPECT_EQ(reading.replaced, text.find(replacement) != std::string::npos) << c.data;
  }
}

// The bytes decide before the declaration: a mark wins, UTF-8 that cannot be GBK is UTF-8, and a
// stray GBK stretch in UTF-8 is read as GBK alone. What was read beyond the declaration is told.
TEST(XmlAnswerEncoding, TheBytesWinOverAWrongDeclaration) {
  const std::string utf8Text = "连衣裙 女";  // odd length in UTF-8 bytes: no GBK reading
  const std::string gbk = utf8ToGbk("连衣裙");
  const std::string both = "连衣裙女";  // its UTF-8 bytes are well-formed GBK too: the declaration decides
  const auto declared = [](const std::string& encoding, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><t>" + body + "</t>";
  };
  const struct {
    const char* name;
    std::string data;
    std::string expected;
    bool repaired;
  } cases[] = {
      {"UTF-8 declared GBK", declared("GBK", utf8Text), declared("GBK", utf8Text), true},
      {"UTF-8 declared gb2312 with a mark", "\xEF\xBB\xBF" + declared("gb2312", utf8Text), declared("gb2312", utf8Text), false},
      {"marked UTF-8 with a GBK field", "\xEF\xBB\xBF<a>" + utf8Text + "</a><b>" + gbk + "</b>",
       "<a>" + utf8Text + "</a><b>连衣裙</b>", true},
      {"UTF-8 with a GBK field", declared("utf-8", utf8Text + "<b>" + gbk + "</b>"), declared("utf-8", utf8Text + "<b>连衣裙</b>"), true},
      {"GBK declared GBK", declared("gbk", gbk), declared("gbk", "连衣裙"), false},
      {"GBK undeclared", "<t>" + gbk + "</t>", "<t>连衣裙</t>", false},
      {"GBK declared UTF-8", declared("utf-8", gbk), declared("utf-8", "连衣裙"), true},
      {"UTF-8 declared UTF-8", declared("utf-8", utf8Text), declared("utf-8", utf8Text), false},
      {"GBK and UTF-8 at once, declared GBK", declared("gbk", both), declared("gbk", gbkToUtf8(both)), false},
      {"GBK and UTF-8 at once, declared UTF-8", declared("utf-8", both), declared("utf-8", both), false},
  };
  for (const auto& c : cases) {
    std::string converted;
    TextReading reading;
    const std::string text(xmlTextAsUtf8(c.data, true, converted, &reading));
    EXPECT_EQ(text, c.expected) << c.name;
    EXPECT_EQ(reading.repaired, c.repaired) << c.name;
    EXPECT_FALSE(reading.replaced) << c.name;
  }
  // Even where nothing is declared and GBK is the rule, UTF-8 that cannot be GBK stays UTF-8.
  std::string converted;
  EXPECT_EQ(xmlTextAsUtf8("<t>" + utf8Text + "</t>", false, converted), "<t>" + utf8Text + "</t>");
}

TEST(XmlAnswerEncoding, MalformedUtf8IsFoundAndReplaced) {
  EXPECT_TRUE(isWellFormedUtf8("abc 连衣裙 \U0001F600"));
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE4\xB8", "\x80", "\xF5\x80\x80\x80"}) {
    EXPECT_FALSE(isWellFormedUtf8(std::string("ok") + bad)) << bad;
    EXPECT_TRUE(isWellFormedUtf8(withMalformedUtf8Replaced(std::string("ok") + bad + "连"))) << bad;
  }
  EXPECT_EQ(withMalformedUtf8Replaced("a\xE4\xB8" "b"), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace qm
