#include "product/record_reading.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "product/product_store.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

// More products than one read takes, so that the list crosses the reads' boundaries.
constexpr int kStored = 1234;

struct ManyProducts {
  test::TempDir dir;
  ProductStore store{dir.file("Ydata.db")};

  ManyProducts() {
    EXPECT_FALSE(store.open());
    ProductStore::Transaction transaction = store.begin();
    for (int i = 1; i <= kStored; ++i)
      EXPECT_EQ(transaction.execute("INSERT INTO \"商品数据\" (宝贝名称,宝贝描述) VALUES (?,?)",
                                    {"商品 " + std::to_string(i), "描述 " + std::to_string(i)}),
                "");
    EXPECT_EQ(transaction.commit(), "");
  }
};

// The list's order, a number given twice, numbers without a product and numbers written as other
// text all come out as reading each number alone gives them; a number without a product gives no
// record and is listed as missing.
TEST(ReadExportRecords, FollowsTheListAsReadingEachAloneDoes) {
  ManyProducts f;
  std::vector<std::string> numbers;
  for (int i = kStored; i >= 1; i -= 2) numbers.push_back(std::to_string(i));
  const std::vector<std::string> odd = {"7", "0007", "7", "99999", "0", "-3", "12a", "", " 8", "8.0",
                                        "1234567890123456789012", std::to_string(kStored)};
  numbers.insert(numbers.begin() + 499, odd.begin(), odd.end());  // across the first boundary
  numbers.insert(numbers.end(), odd.begin(), odd.end());

  const auto read = readExportRecords(f.store, numbers, [] { return false; });
  ASSERT_TRUE(read);
  const std::vector<ProductRecord>* records = &read->records;
  std::vector<ProductRecord> alone;
  std::vector<std::string> missing;
  for (const std::string& number : numbers) {
    if (std::optional<ProductRecord> record = readExportRecord(f.store, number))
      alone.push_back(std::move(*record));
    else
      missing.push_back(number);
  }
  ASSERT_EQ(*records, alone);
  EXPECT_EQ(read->missing, missing);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "99999"), 2);

  EXPECT_EQ((*records)[0][Slot::title], "商品 " + std::to_string(kStored));
  EXPECT_EQ((*records)[0][Slot::desc], "描述 " + std::to_string(kStored));
  EXPECT_EQ((*records)[0][Slot::post_fee], "0");  // defaults filled in
  EXPECT_EQ((*records)[499][Slot::title], "商品 7");
  EXPECT_EQ((*records)[500][Slot::title], "商品 7");
  EXPECT_EQ((*records)[501][Slot::title], "商品 7");
}

// The stop is asked once before each product, and a stop ends the reading there.
TEST(ReadExportRecords, AsksForAStopBeforeEachProduct) {
  ManyProducts f;
  std::vector<std::string> numbers;
  for (int i = 1; i <= kStored; ++i) numbers.push_back(std::to_string(i));
  for (int stopAt : {1, 500, 501, kStored}) {
    int checks = 0;
    EXPECT_FALSE(readExportRecords(f.store, numbers, [&] { return ++checks >= stopAt; })) << stopAt;
    EXPECT_EQ(checks, stopAt);
  }
  int checks = 0;
  EXPECT_TRUE(readExportRecords(f.store, numbers, [&] { return ++checks > kStored; }));
  EXPECT_EQ(checks, kStored);
}

// The products are read as their turn comes: one deleted after the list was chosen, before the
// export reached it, is passed over and listed as missing, and the rest come out in order.
TEST(StoredRecordSource, AProductDeletedBeforeItsTurnIsMissing) {
  ManyProducts f;
  std::vector<std::string> numbers;
  for (int i = 1; i <= kStored; ++i) numbers.push_back(std::to_string(i));
  const auto remove = [&](const std::string& number) {
    ASSERT_EQ(f.store.write("DELETE FROM \"商品数据\" WHERE \"编号\"=?", {number}), "");
  };
  StoredRecordSource source(f.store, numbers, [] { return false; });
  EXPECT_EQ(source.count(), numbers.size());
  remove("1");  // before the first product was asked for
  std::vector<std::string> given;
  while (given.size() < 600 && source.next()) given.push_back(source.number());
  remove("1100");  // in a later read
  while (const ProductRecord* record = source.next()) {
    EXPECT_EQ((*record)[Slot::title], "商品 " + source.number());
    given.push_back(source.number());
  }
  EXPECT_FALSE(source.stopped());
  EXPECT_EQ(source.missing(), (std::vector<std::string>{"1", "1100"}));
  ASSERT_EQ(given.size(), numbers.size() - 2);
  EXPECT_EQ(given.front(), "2");
  EXPECT_EQ(given.back(), std::to_string(kStored));
}

}  // namespace
}  // namespace qm
