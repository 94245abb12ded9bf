/*
 * Checks the in-memory product record: which slots fillDefaults overwrites, which it fills when
 * empty and which it leaves alone, and that a copy shares no text with its source.
 */
#include "product/product_record.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ProductRecord, FillDefaultsSetsTheFixedSlotsAndOnlyEmptyFees) {
  ProductRecord record;
  // A distinct text in each slot makes any overwritten or swapped slot show.
  for (std::size_t i = 0; i < ProductRecord::kSlotCount; ++i) record.at(i) = "x" + std::to_string(i);
  record[Slot::post_fee].clear();
  record[Slot::ems_fee] = "12.00";
  record[Slot::express_fee].clear();
  record.fillDefaults();

  // The fixed slots lose their text even though it was not empty, so slot 7 goes from "x7" to "".
  // The last row holds the fees: 13 and 15 were emptied and become "0", while 14 keeps "12.00".
  const std::pair<std::size_t, const char*> fixed[] = {
      {3, "0"},  {7, ""},   {9, "0"},  {11, "7"}, {16, "0"}, {17, "1"}, {18, "0"}, {19, "0"},
      {20, "0"}, {21, "0"}, {22, "0"}, {23, "1980-1-1  0:00:00"},      {29, "0"}, {30, "0"},
      {31, "0"}, {32, "0"}, {34, "200"}, {35, ""},
      {13, "0"}, {14, "12.00"}, {15, "0"},
  };
  for (const auto& [slot, value] : fixed) EXPECT_EQ(record.at(slot), value) << "slot " << slot;
  // Everything else, the reserved 24 and 33 included, keeps what it held.
  for (std::size_t i : {0u, 1u, 2u, 4u, 8u, 10u, 12u, 24u, 25u, 26u, 33u, 36u, 41u})
    EXPECT_EQ(record.at(i), "x" + std::to_string(i)) << "slot " << i;
}

TEST(ProductRecord, EmptyRecordAfterFillDefaultsHasNoTitleSoIsNeverStored) {
  ProductRecord record;
  record.fillDefaults();
  EXPECT_TRUE(record[Slot::title].empty());
  EXPECT_TRUE(record.at(24).empty());
  EXPECT_EQ(record[Slot::post_fee], "0");
}

TEST(ProductRecord, CopyIsDeep) {
  ProductRecord source;
  source[Slot::title] = "连衣裙";
  // Long enough to need heap storage, where a shared buffer would let the edit below reach the
  // source.
  source[Slot::desc] = std::string(100000, 'd');
  ProductRecord copy = source;
  copy[Slot::title] += "-改";
  copy[Slot::desc][0] = 'X';
  EXPECT_EQ(source[Slot::title], "连衣裙");
  EXPECT_EQ(source[Slot::desc][0], 'd');
  EXPECT_NE(copy, source);
}

}  // namespace
}  // namespace qm
