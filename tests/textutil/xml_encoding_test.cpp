#include "textutil/xml_encoding.h"

#include <gtest/gtest.h>

#include "textutil/encoding.h"

namespace qm {
namespace {

// The quick check must agree with the general one on every lead byte and second byte, with the
// third byte from each class that matters, at the end of the text and inside a sixteen-byte read.
TEST(AnswerUtf8Check, AgreesWithTheGeneralCheck) {
  const unsigned char thirds[] = {0x00, 0x41, 0x7F, 0x80, 0xA5, 0xBF, 0xC0, 0xE4, 0xFF};
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int second = 0; second <= 0xFF; ++second) {
      for (unsigned char third : thirds) {
        const std::string sequence{static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)};
        for (const std::string& text : {sequence, sequence.substr(0, 2), sequence + "z", sequence + "0123456789abcdef", "ab" + sequence}) {
          ASSERT_EQ(answerIsWellFormedUtf8(text), isWellFormedUtf8(text))
              << std::hex << lead << " " << second << " " << static_cast<int>(third) << " in " << text.size();
        }
      }
    }
  }
}

TEST(AnswerUtf8Check, FindsEachByteWhereverItStands) {
  for (std::size_t at = 0; at < 40; ++at) {
    std::string text(40, 'a');
    EXPECT_TRUE(answerIsWellFormedUtf8(text.substr(0, at) + "连衣裙" + text.substr(at))) << at;
    EXPECT_TRUE(answerIsWellFormedUtf8(text.substr(0, at) + "\U0001F600" + text.substr(at))) << at;
    text[at] = '\x80';
    EXPECT_FALSE(answerIsWellFormedUtf8(text)) << at;
    text[at] = '\xE4';
    EXPECT_FALSE(answerIsWellFormedUtf8(text)) << at;
  }
  // After a four-byte character the general check goes on to the end.
  EXPECT_FALSE(answerIsWellFormedUtf8("\U0001F600 连衣裙 ok ok ok ok ok ok \xC0\xAF"));
  EXPECT_TRUE(answerIsWellFormedUtf8(""));
}

}  // namespace
}  // namespace qm
