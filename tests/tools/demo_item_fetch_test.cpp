// The item fetch against the demo item-data service on a free port: every catalogue item fetched
// and stored, the service's error answer, and answers made to fail.
#include <gtest/gtest.h>

#include "acquisition/item_fetcher.h"
#include "acquisition/media_item_media.h"
#include "product/product_saving.h"
#include "demo_catalogue.h"
#include "demo_service.h"
#include "media/picture_file.h"
#include "net/http_request.h"
#include "support/run_directory.h"
#include "support/stored_products.h"
#include "textutil/encoding.h"
#include "../acquisition/item_fetch_recorders.h"

namespace qm {
namespace {

const std::filesystem::path kCatalogue = QUILLMARK_DEMO_CATALOGUE_FOR_TESTS;
constexpr const char* kGroup = "演示";

// Surrounds the id with another parameter and a fragment, so that the fetch has to pick it out of
// the address.
std::string itemAddress(const std::string& id) { return "https://item.taobao.com/item.htm?spm=a1z10&id=" + id + "#detail"; }

// Fetches through real HTTP from a demo service into a run directory. The order matters: a test
// fills faults if it wants any, calls startService(), and only then takes a fetcher(). The service
// and the media are pointers because they cannot be built before the faults are known.
struct DemoFetchFixture : ::testing::Test {
  test::RunDirectory run;
  test::RecordingRows rows;
  std::map<std::string, demo::AnswerFault> faults;
  std::unique_ptr<demo::DemoService> service;
  std::unique_ptr<MediaItemMedia> media;
  Endpoints endpoints = Endpoints::defaults();

  void startService() {
    service = std::make_unique<demo::DemoService>(demo::ServiceOptions{kCatalogue, 0, faults});
    ASSERT_GT(service->start(0), 0);
    // Has to be set before the media are built below, since the description options are drawn from
    // these endpoints.
    endpoints.itemService = service->address();
    endpoints.installKey = "DEMO-KEY";
    // The settings are loaded first because the picture and description options, and later the
    // fetcher, take their values from this record.
    run.state.settings.load();
    const auto settings = run.state.settings.record();
    const int speel = run.state.settings.speel();
    media = std::make_unique<MediaItemMedia>(
        PictureStore(run.state.paths, kGroup, pictureOptionsFrom(*settings, speel)),
        DescriptionMedia(run.state.paths, kGroup, descriptionMediaOptionsFrom(*settings, speel, endpoints),
                         run.state.errorLog, rows, run.state.workerLock));
  }
  // Needs startService() to have built the media. Listed items are looked up at each call, so a
  // fetcher made earlier notices when the product list is filled later.
  ItemFetcher fetcher() {
    return ItemFetcher(ItemFetchContext{
        run.state.workerLock, rows, run.state.errorLog, *media,
        [this](const std::string& id) { return run.state.productList.listedItem(id); }, [] { return true; },
        ItemSource{endpoints, [](const std::string& address) { return HttpRequest().fetchPageText(address); }},
        run.state.settings.record()});
  }
  // The log is written in GBK; it is converted so that the UTF-8 texts in the tests can be found
  // in it.
  std::string logText() { return gbkToUtf8(test::readFile(run.state.paths.errorLogFile)); }

  // Every picture the field names is stored whole in the group's folder.
  void expectPicturesWhole(const ProductRecord& record) {
    const std::string folder = run.state.paths.groupPictureFolder(kGroup);
    std::size_t count = 0;
    // Each entry opens with a 32-character file name and runs to the next bar; what lies between
    // them is passed over. After "<name>:1:0:1627207:28320|" the next name starts just behind the
    // bar. Fewer than 32 remaining characters end the loop, so the bar closing the last entry does
    // no harm.
    for (std::size_t at = 0; at + 32 <= record[Slot::picture].size(); ++count) {
      const std::string file = folder + record[Slot::picture].substr(at, 32) + ".tbi";
      EXPECT_TRUE(hasContent(file) && endsAsWholePicture(file)) << record[Slot::item_id] << " " << file;
      const std::size_t bar = record[Slot::picture].find('|', at);
      if (bar == std::string::npos) break;
      at = bar + 1;
    }
    EXPECT_GT(count, 0u) << record[Slot::item_id];
  }
  // No description address points at the service any more; every local copy holds something.
  void expectMediaLocalised(const ProductRecord& record) {
    // The host and port under which the service hands out its media. Finding it in a description
    // would mean that an address was left unchanged.
    const std::string served = "127.0.0.1:" + std::to_string(service->port());
    for (Slot slot : {Slot::desc, Slot::wireless_desc}) {
      const std::string& text = record[slot];
      EXPECT_EQ(text.find(served), std::string::npos) << record[Slot::item_id] << ": " << text;
      const std::string root = run.state.paths.mediaDirectory;
      // Visits each address that lies under the media folder. The path ends at the first quote,
      // angle bracket or blank; if none follows, the length is larger than the text and substr
      // stops at its end.
      for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at + 1)) {
        const std::string path = text.substr(at, text.find_first_of("\"<> ", at) - at);
        // A background written without quotes ends in its blank, which no server knows: that
        // one is rewritten but not fetched.
        if (path.find('.', path.rfind('/')) != std::string::npos) {
          EXPECT_TRUE(hasContent(path)) << record[Slot::item_id] << " " << path;
        }
      }
    }
  }
};

TEST_F(DemoFetchFixture, EveryCatalogueItemIsFetchedAndStoredAndThenSkippedAsDuplicate) {
  startService();
  const std::vector<std::string> ids = demo::Catalogue::load(kCatalogue).ids();
  // Fixes the number so that the loop below cannot pass by having nothing to do.
  ASSERT_EQ(ids.size(), 20u);
  ItemFetcher fetch = fetcher();
  int row = 0;
  std::map<std::string, ProductRecord> fetched;
  for (const std::string& id : ids) {
    const FetchedItem item = fetch.fetch(itemAddress(id), row);
    const ProductRecord& record = item.record;
    EXPECT_EQ(item.outcome.fate, ItemFate::Fetched) << id;
    EXPECT_EQ(record[Slot::item_id], id);
    // Storing does not make an item a duplicate for this fetcher: that is decided by the product
    // list, which is filled only after the loop.
    EXPECT_TRUE(storeProduct(run.state.productStore, run.state.errorLog, record, kGroup)) << id;
    fetched[id] = record;
    if (id != "520000000013") expectPicturesWhole(record);  // 13 has sales-property pictures only
    expectMediaLocalised(record);
    ++row;
  }
  EXPECT_EQ(test::titlesUnder(run.state.productStore, kGroup).size(), ids.size());
  // Answers of every kind the catalogue holds arrive mapped.
  EXPECT_EQ(fetched["520000000008"][Slot::title], "西湖龙井2016新茶 明前特级绿茶250g");  // sent in GBK
  EXPECT_EQ(fetched["520000000008"][Slot::desc].find("&mdash;"), std::string::npos);
  EXPECT_EQ(fetched["520000000004"][Slot::freight_payer], "2");
  EXPECT_NE(fetched["520000000004"][Slot::food_security].find("factory:临安山核桃食品有限公司;"), std::string::npos);
  EXPECT_EQ(fetched["520000000005"][Slot::post_fee], "12.00");
  EXPECT_EQ(fetched["520000000011"][Slot::stuff_status], "1");
  EXPECT_EQ(fetched["520000000012"][Slot::stuff_status], "3");
  EXPECT_EQ(fetched["520000000014"][Slot::title], "【包邮】<新款> 男士真皮钱包 短款&nbsp;横款");
  EXPECT_EQ(fetched["520000000018"][Slot::property_alias], "1627207:28320:奶白色;1627207:28332:雾霾灰;");
  // 42 is the length of the expected text, so only the beginning of the field is compared.
  EXPECT_EQ(fetched["520000000001"][Slot::skus].substr(0, 42), "168.000000:20::1627207:28326;20509:28316;;");
  expectPicturesWhole(fetched["520000000013"]);
  // Position 32 is right behind the file name, so the first picture is the one tied to this
  // property value.
  EXPECT_EQ(fetched["520000000013"][Slot::picture].find(":1:0:1627207:28320|"), 32u);
  EXPECT_NE(fetched["520000000001"][Slot::wireless_desc].find(".mp3"), std::string::npos);
  EXPECT_EQ(logText().find("宝贝名称为空"), std::string::npos);

  // From here the list knows the stored products. The unchanged request count below shows that a
  // duplicate is recognised before the service is asked.
  run.state.productList.fill(ProductFilter{kGroup});
  const int requests = service->itemRequests();
  EXPECT_EQ(fetch.fetch(itemAddress(ids[3]), 99).outcome.fate, ItemFate::Duplicate);
  EXPECT_EQ(service->itemRequests(), requests);
}

TEST_F(DemoFetchFixture, UnknownItemsAndFailedAnswersAreToldAsFailures) {
  // Catalogue items that the test above fetches whole, so here the failure can come only from the
  // spoilt answer. The fourth case needs no fault, as its id is not in the catalogue.
  faults = {{"520000000002", demo::AnswerFault::CutShort},
            {"520000000003", demo::AnswerFault::Empty},
            {"520000000004", demo::AnswerFault::NotXml}};
  startService();
  ItemFetcher fetch = fetcher();
  struct Case {
    std::string id;
    ItemFate fate;
  } cases[] = {
      {"520000000099", ItemFate::ServiceError},
      {"520000000002", ItemFate::Unreadable},
      {"520000000003", ItemFate::NoAnswer},
      {"520000000004", ItemFate::NotXml},
  };
  int row = 0;
  for (const Case& c : cases) {
    const FetchedItem item = fetch.fetch(itemAddress(c.id), row);
    EXPECT_EQ(item.outcome.fate, c.fate) << c.id;
    // A failed fetch hands back no title, so the record cannot be taken for a product.
    EXPECT_EQ(item.record[Slot::title], "") << c.id;
    ++row;
  }
  const std::string logged = logText();
  // For an error answer the log names the item, the code and both messages. For the other three it
  // holds the requested address, with the key replaced by six asterisks.
  EXPECT_NE(logged.find("商品链接:520000000099|code:530|MsgRemote service error|sub_msg宝贝不存在:520000000099"), std::string::npos);
  for (const char* id : {"520000000002", "520000000003", "520000000004"})
    EXPECT_NE(logged.find("/TGetCode.aspx?SoftCode=BrevoltShop7&SoftKey=******&Goodsid=" + std::string(id) + "&V=2006\r\n"),
              std::string::npos) << id;
  // Searches the whole log, so the key showing up in any entry would fail the test, not just in
  // the address lines above.
  EXPECT_EQ(logged.find("DEMO-KEY"), std::string::npos);
}

}  // namespace
}  // namespace qm
