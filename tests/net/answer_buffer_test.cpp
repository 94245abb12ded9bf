// An answer's buffer holds at most one piece beyond the bytes that came, however they arrive.
#include "net/answer_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(AnswerBuffer, HoldsLittleMoreThanWhatArrivedAndGivesItBackWhole) {
  struct Case {
    std::size_t total;
    std::size_t step;  // as the library hands the bytes over
  };
  for (const Case c : {Case{10, 3}, Case{16 * 1024, 16 * 1024}, Case{(9u << 20) + 5, 16 * 1024}, Case{(3u << 20) + 5, 90 * 1024},
                       Case{(5u << 20) + 1, (3u << 20) + 7}}) {
    AnswerBuffer buffer;
    std::string expected;
    for (std::size_t sent = 0; sent < c.total; sent += c.step) {
      std::string piece(std::min(c.step, c.total - sent), '\0');
      for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>('a' + (sent + i) % 26);
      buffer.append(piece);
      expected += piece;
      ASSERT_LE(buffer.capacity(), buffer.size() + AnswerBuffer::kPieceBytes) << c.total << " at " << sent;
    }
    EXPECT_EQ(buffer.size(), c.total);
    const std::string whole = buffer.take();
    EXPECT_EQ(whole, expected) << c.total;
    EXPECT_EQ(buffer.size(), 0u);
  }
}

}  // namespace
}  // namespace qm
