#include "textutil/xml_encoding.h"

#include <gtest/gtest.h>

#include "textutil/encoding.h"

namespace qm {
namespace {

// Both quick checks must agree with the sequence-by-sequence reading on every lead byte and second
// byte, with the third byte from each class that matters and with a fourth, at the end of the
// text, at the end of a whole 32-byte read, inside one and across the edge between two of them.
TEST(Utf8Check, AgreesWithTheSequenceBySequenceReading) {
  const unsigned char thirds[] = {0x00, 0x41, 0x7F, 0x80, 0xA5, 0xBF, 0xC0, 0xE4, 0xFF};
  const std::string before(14, 'a');
  const std::string full(32, 'a');
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int second = 0; second <= 0xFF; ++second) {
      for (unsigned char third : thirds) {
        const std::string sequence{static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)};
        for (const std::string& text : {sequence, sequence.substr(0, 2), sequence + "z", sequence + "0123456789abcdef",
                                        "ab" + sequence, before + sequence, before + sequence + "\x80\x80" + before,
                                        sequence + "\x80", before + sequence + "\x80" + before,
                                        full.substr(3) + sequence, full.substr(2) + sequence.substr(0, 2)}) {
          const bool expected = wellFormedUtf8Prefix(text) == text.size();
          ASSERT_EQ(isWellFormedUtf8(text), expected)
              << std::hex << lead << " " << second << " " << static_cast<int>(third) << " in " << text.size();
          ASSERT_EQ(isWellFormedUtf8WithoutVectors(text), expected)
              << std::hex << lead << " " << second << " " << static_cast<int>(third) << " in " << text.size();
        }
      }
    }
  }
}

TEST(Utf8Check, FindsEachByteWhereverItStands) {
  for (const auto check : {&isWellFormedUtf8, &isWellFormedUtf8WithoutVectors}) {
    for (std::size_t at = 0; at < 70; ++at) {
      std::string text(70, 'a');
      EXPECT_TRUE(check(text.substr(0, at) + "连衣裙" + text.substr(at))) << at;
      EXPECT_TRUE(check(text.substr(0, at) + "\U0001F600" + text.substr(at))) << at;
      EXPECT_FALSE(check(text.substr(0, at) + "\xF0\x9F\x98")) << at;  // cut at the very end
      text[at] = '\x80';
      EXPECT_FALSE(check(text)) << at;
      text[at] = '\xE4';
      EXPECT_FALSE(check(text)) << at;
    }
    // After a four-byte character the general check goes on to the end.
    EXPECT_FALSE(check("\U0001F600 连衣裙 ok ok ok ok ok ok \xC0\xAF"));
    EXPECT_TRUE(check(""));
  }
}

}  // namespace
}  // namespace qm
