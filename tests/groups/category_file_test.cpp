/*
 * Feeds hand-built bytes to the category file parser and compares the records it returns, and the
 * bytes written back from them. A record is a GBK name, a zero byte and five 32-bit integers, low
 * byte first. The helpers build such records, and parseExact passes them on in a block with
 * nothing of theirs behind it.
 */
#include "groups/category_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "textutil/encoding.h"

namespace qm {
namespace {

std::string littleEndian(std::initializer_list<std::uint32_t> values) {
  std::string out;
  for (std::uint32_t v : values)
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(v >> shift & 0xFF));
  return out;
}

std::string record(const std::string& utf8Name, std::initializer_list<std::uint32_t> integers) {
  return utf8ToGbk(utf8Name) + std::string(1, '\0') + littleEndian(integers);
}

// Parses from a heap block of exactly the file's size, so that a read past its end is caught.
CategoryFileContent parseExact(const std::string& bytes) {
  // A std::string keeps a terminator after its bytes, which would hide a read one past the end.
  // The block is freed on return, so the content must not point into it.
  auto block = std::make_unique<char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), block.get());
  return parseCategoryFile(std::string_view(block.get(), bytes.size()));
}

TEST(CategoryFile, RecordsRoundTripThroughTheirBytes) {
  const std::string bytes = record("所有分组", {0, 0, 0, 3, 1}) + record("默认分组", {0, 0, 0, 0, 2}) +
                            record("", {7, 0xFFFFFFFF, 0x80000000u, 0xF0000002u, 2});
  const CategoryFileContent content = parseExact(bytes);
  ASSERT_FALSE(content.damaged);
  ASSERT_EQ(content.records.size(), 3u);
  EXPECT_EQ(content.records[0], (TreeItemRecord{"所有分组", 0, 0, 0, 3, 1}));
  // The second and third integers come back signed, 0xFFFFFFFF as -1, while the fourth keeps its
  // high bit as unsigned. An empty name is just its zero byte.
  EXPECT_EQ(content.records[2], (TreeItemRecord{"", 7, -1, INT32_MIN, 0xF0000002u, 2}));
  EXPECT_EQ(serializeCategoryFile(content.records), bytes);
}

TEST(CategoryFile, ADamagedEndKeepsTheCompleteRecordsBeforeIt) {
  const std::string whole = record("所有分组", {0, 0, 0, 3, 1}) + record("默认分组", {0, 0, 0, 0, 2});
  // 8 bytes of name, the zero byte and 5 x 4 bytes of integers.
  const std::size_t first = 29;
  struct Cut { const char* where; std::size_t length; std::size_t kept; };
  const Cut cuts[] = {
      {"inside the first name", 3, 0},    {"just before the first integers", 9, 0},
      {"inside the first integers", 20, 0}, {"one byte short of a record", first - 1, 0},
      {"inside the second name", first + 5, 1}, {"inside the second integers", first + 9 + 7, 1},
      {"one byte short of the end", whole.size() - 1, 1},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.where);
    const CategoryFileContent content = parseExact(whole.substr(0, cut.length));
    EXPECT_TRUE(content.damaged);
    EXPECT_EQ(content.records.size(), cut.kept);
  }
  EXPECT_FALSE(parseExact(whole).damaged);
  // An empty file is whole: it ends on a record boundary, with no records.
  EXPECT_FALSE(parseExact("").damaged);
}

}  // namespace
}  // namespace qm
