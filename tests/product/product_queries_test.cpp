/*
 * Checks the named product statements against a small store whose three products differ in group,
 * price, item number and pictures. One test runs them in sequence on the same store, so each step
 * depends on the changes before it: reads come first, then an update and a move in one
 * transaction, then deletions by number and by group. After each change the products that should
 * be untouched are checked along with the changed ones.
 */
#include "product/product_queries.h"

#include <gtest/gtest.h>

#include "product/record_reading.h"
#include "support/export_products.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

// Three products: two in group g (one with an item number), one in group h.
struct ThreeProducts {
  test::TempDir dir;
  ProductStore store{dir.file("Ydata.db")};
  // The values storeRow returned for the three rows, passed below wherever a product number is
  // wanted.
  std::string a, b, c;

  // EXPECT is used here because the fatal ASSERT macros return from the function, which a
  // constructor does not allow.
  ThreeProducts() {
    EXPECT_FALSE(store.open());
    a = test::storeRow(store, {{"宝贝名称", "A"}, {"宝贝价格", "30"}, {"宝贝链接", "1001"}, {"宝贝图片", "p1|"}, {"分类", "g"}});
    b = test::storeRow(store, {{"宝贝名称", "B"}, {"宝贝价格", "4"}, {"宝贝图片", "p2|"}, {"分类", "g"}});
    c = test::storeRow(store, {{"宝贝名称", "C"}, {"宝贝价格", "5"}, {"分类", "h"}});
  }
  // Runs the statement productListQuery builds together with its bound values and collects the
  // titles in row order. An empty optional lists every group.
  std::vector<std::string> titlesListed(const std::optional<std::string>& group, ProductOrder order) {
    const ProductQuery query = productListQuery(group, order);
    std::vector<std::string> titles;
    for (ProductCursor cursor = store.query(query.sql, query.values); !cursor.atEnd(); cursor.next())
      titles.push_back(cursor.field(kListTitle));
    return titles;
  }
};

// Each named statement reaches the products it names and no other.
TEST(ProductQueries, EachStatementTouchesOnlyTheProductsItNames) {
  ThreeProducts f;
  EXPECT_EQ(countGroupProducts(f.store, "g"), 2u);
  EXPECT_EQ(countGroupProducts(f.store, "none"), 0u);

  const std::vector<ProductIdentity> identities = identitiesOfGroup(f.store, "g");
  ASSERT_EQ(identities.size(), 2u);
  EXPECT_EQ(identities[0].itemId, "1001");
  EXPECT_EQ(identities[1].title, "B");
  EXPECT_EQ(identities[1].pictures, "p2|");

  // The result follows the order of the given list, not of the store, and the unknown "x" is
  // passed over: C comes first, then A.
  const std::vector<ProductFiles> files = filesOfProducts(f.store, {f.c, "x", f.a});
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].groupKey, "h");
  EXPECT_EQ(files[1].pictures, "p1|");
  EXPECT_EQ(filesOfGroup(f.store, "g").size(), 2u);

  // Prices are compared as numbers: 4 comes before 30, while as text "30" would come first.
  EXPECT_EQ(f.titlesListed(std::string("g"), ProductOrder::PriceAscending), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(f.titlesListed(std::nullopt, ProductOrder::Stored), (std::vector<std::string>{"A", "B", "C"}));

  {
    ProductStore::Transaction transaction = f.store.begin();
    EXPECT_EQ(updateProductProperties(transaction, f.b, "20000:1;"), "");
    // C is the one product in h, so h drops to 0 and g2 rises to 1.
    EXPECT_EQ(moveGroupProducts(transaction, "h", "g2"), "");
    EXPECT_EQ(transaction.commit(), "");
  }
  EXPECT_EQ((*readExportRecord(f.store, f.b))[Slot::props], "20000:1;");
  EXPECT_EQ((*readExportRecord(f.store, f.a))[Slot::props], "");
  EXPECT_EQ(countGroupProducts(f.store, "h"), 0u);
  EXPECT_EQ(countGroupProducts(f.store, "g2"), 1u);

  // The entry that is not a number causes no error and does not keep A from being deleted.
  EXPECT_EQ(deleteProductsByNumber(f.store, {f.a, "not a number"}), "");
  EXPECT_EQ(f.titlesListed(std::nullopt, ProductOrder::Stored), (std::vector<std::string>{"B", "C"}));
  {
    ProductStore::Transaction transaction = f.store.begin();
    // B is all that is left in g here, since A was deleted above; C escapes because it was moved
    // to g2.
    EXPECT_EQ(deleteGroupProducts(transaction, "g"), "");
    EXPECT_EQ(transaction.commit(), "");
  }
  EXPECT_EQ(f.titlesListed(std::nullopt, ProductOrder::Stored), (std::vector<std::string>{"C"}));
}

}  // namespace
}  // namespace qm
