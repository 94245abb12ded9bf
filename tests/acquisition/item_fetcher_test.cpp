/*
 * Feeds canned service answers to the code that turns an item address into a product record, and
 * checks the record, the outcome, the progress rows, the log and the media calls. The first tests
 * call free functions for ids, fees, prices, property lists, folder names and the SKU walk. The
 * later ones run a whole ItemFetcher through a fixture whose members are its inputs: a test sets
 * answer, settings, listed or media, calls fetchItem, then reads what the recorders and the log
 * file kept. These members last for the whole test, so a test that fetches more than once clears
 * requested or media.calls before comparing them again.
 */
#include "acquisition/item_fetcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "acquisition/item_answer_fields.h"
#include "item_fetch_recorders.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"
#include "textutil/md5.h"

namespace qm {
namespace {

// The parameter name must match as a whole but in either case, so itemid=5 gives nothing while
// ID=123 gives 123. The value ends at & or #. The path form counts only on the host passed as
// second argument, compared without regard to case, and needs the .htm ending: /item/42 gives
// nothing. An address without an id gives an empty string.
TEST(ExtractItemId, TakesTheIdQueryValueOrTheTaiwanPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://item.taobao.com/item.htm?id=123#detail", "123"},
      {"https://item.taobao.com/item.htm?ID=123", "123"},
      {"https://item.taobao.com/item.htm?spm=a1&id=42&ns=1", "42"},
      {"https://item.taobao.com/item.htm?id=42", "42"},
      {"https://item.taobao.com/item.htm?itemid=5", ""},
      {"https://item.taobao.com/item.htm#id=7", "7"},
      {"http://tw.taobao.com/item/42.htm", "42"},
      {"http://TW.TAOBAO.COM/item/43.htm?spm=1", "43"},
      {"http://shop.example/item/42.htm", ""},
      {"http://tw.taobao.com/item/42", ""},
      {"", ""},
  };
  for (const auto& [address, id] : cases) EXPECT_EQ(extractItemId(address, "tw.taobao.com"), id) << address;
}

// An empty fee is filled from another one only while the ems fee is present: ("", 12.00, 20.00)
// becomes 12.00, 12.00, 20.00, but ("", 12.00, "") stays as it is. A fee of exactly 0.00 gives way
// to a real one even without ems: (5.00, 0.00, "") becomes 5.00, 5.00, "".
TEST(ItemAnswerFields, FeeRules) {
  struct Case {
    Fees answer, mapped;
  } cases[] = {
      {{"", "12.00", "20.00"}, {"12.00", "12.00", "20.00"}},
      {{"8.00", "", "20.00"}, {"8.00", "8.00", "20.00"}},
      {{"", "12.00", ""}, {"", "12.00", ""}},
      {{"5.00", "7.00", ""}, {"5.00", "7.00", ""}},
      {{"0.00", "0.00", "20.00"}, {"0.00", "0.00", "20.00"}},  // E is not empty, so P takes it
      {{"5.00", "0.00", ""}, {"5.00", "5.00", ""}},
      {{"0.00", "9.00", ""}, {"9.00", "9.00", ""}},
      {{"", "", "15.00"}, {"15.00", "15.00", "15.00"}},
      {{"0", "", "15.00"}, {"0", "0", "15.00"}},  // only "0.00" counts as zero
  };
  for (const Case& c : cases) {
    const Fees got = applyFeeRules(c.answer);
    // The three fees are joined with bars, so one comparison covers them and an empty fee still
    // shows in its place, as in "|12.00|".
    EXPECT_EQ(got.post + "|" + got.express + "|" + got.ems, c.mapped.post + "|" + c.mapped.express + "|" + c.mapped.ems)
        << c.answer.post << "|" << c.answer.express << "|" << c.answer.ems;
  }
}

// SKU prices get six decimals by arithmetic, never by appending zeros to what came.
TEST(ItemAnswerFields, SkuPricesHaveSixDecimals) {
  // Digits past the sixth are rounded and may carry through the whole number: 9.9999995 becomes
  // 10.000000. A text that is not a plain unsigned decimal gives an empty string and not zero, so
  // a trailing point, a sign or a thousands comma leaves the price empty.
  const std::pair<const char*, const char*> cases[] = {
      {"96.00", "96.000000"}, {"5", "5.000000"}, {"0.5", "0.500000"}, {"12.3456789", "12.345679"},
      {"9.9999995", "10.000000"}, {"", ""}, {"abc", ""}, {"5.", ""}, {"-3", ""}, {"1,000", ""},
  };
  for (const auto& [price, expected] : cases) EXPECT_EQ(skuPrice(price), expected) << price;
}

// Each entry has the form pid:vid:name:value and keeps its first two parts. An entry without them,
// such as "broken", is dropped, and a trailing semicolon adds no empty entry.
TEST(ItemAnswerFields, PropertiesFromTheirNames) {
  EXPECT_EQ(propertiesFromNames("20000:29534:品牌:莉莎雅;1627207:28341:颜色分类:黑色"), "20000:29534;1627207:28341");
  EXPECT_EQ(propertiesFromNames(""), "");
  EXPECT_EQ(propertiesFromNames("broken;1:2:a:b;"), "1:2");
}

// Characters that cannot stand in a folder name are dropped, not replaced, and so are spaces,
// dots, & and ;. A title made of nothing else therefore gives an empty name.
TEST(ItemAnswerFields, SafeFolderName) {
  EXPECT_EQ(productFolderName("a\\b/c:d*e?f<g>h|i\"j.k l&m;n", false), "abcdefghijklmn");
  EXPECT_EQ(productFolderName("\\/:*?<>|\". &;", false), "");
  EXPECT_EQ(productFolderName("连衣裙 2016.新款", false), "连衣裙2016新款");
  // With the digest asked for, the name is 16 lower-case hex digits. It is taken from the cleaned
  // title, which is why the spelling with a space and a dot and the one without them give the same
  // digest.
  const std::string digest = productFolderName("连衣裙 2016.新款", true);
  EXPECT_EQ(digest.size(), 16u);
  EXPECT_EQ(digest, productFolderName("连衣裙2016新款", true));
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// The walk asks the callback before it takes a SKU. The first 100,000 questions are answered with
// no, so SKUs 0 to 99,999 are taken, and question 100,001 ends the walk.
TEST(ItemAnswerFields, AStopEndsASkuWalkOfTwoHundredThousandWithinASecond) {
  constexpr int kSkus = 200'000, kBeforeStop = 100'000;
  std::string skus;
  for (int i = 0; i < kSkus; ++i) skus += "<sku><price>" + std::to_string(i) + "</price></sku>";
  XmlDoc doc;
  ASSERT_TRUE(doc.load("<item_get_response><item><skus>" + skus + "</skus></item></item_get_response>", true));
  int asked = 0;
  std::chrono::steady_clock::time_point stoppedAt;
  const SkuTexts taken = takeSkus(doc, [&] {
    // The clock starts at the first yes, so the limit of one second covers what the walk still
    // does after the stop and not the 100,000 SKUs before it.
    if (++asked == kBeforeStop + 1) stoppedAt = std::chrono::steady_clock::now();
    return asked > kBeforeStop;
  });
  EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, std::chrono::seconds(1));
  // One question more than the SKUs taken: after the first yes the walk must not ask again.
  EXPECT_EQ(asked, kBeforeStop + 1);
  // Number 99,999 opens the text with its price, and the three fields these SKUs lack, quantity,
  // outer id and properties, stay as empty places between the colons.
  EXPECT_TRUE(taken.skus.starts_with(std::to_string(kBeforeStop - 1) + ".000000:::;;"));  // last taken first
  EXPECT_TRUE(taken.skus.ends_with(";;0.000000:::;;"));
  // The SKUs not reached are still there for a later walk.
  EXPECT_EQ(doc.textAtPath("item_get_response/item/skus/sku/price"), std::to_string(kBeforeStop));
}

// One answer with every field; `change` replaces the text of the elements it names.
std::string itemAnswer(const std::map<std::string, std::string>& change = {}) {
  // The title is escaped several times over. Its &amp;amp;lt; needs three unescapings to become <.
  // The folder name expected in later tests comes from the form after one of them, &amp;lt;, which
  // turns into amplt once & and ; are dropped.
  std::map<std::string, std::string> f = {
      {"title", "&amp;amp;lt;春装&amp;amp;gt; 连衣裙 女"}, {"sell_point", "显瘦&amp;透气"},
      {"cid", "50010850"}, {"price", "168.00"}, {"city", "杭州"}, {"state", "浙江"},
      {"freight_payer", "buyer"}, {"post_fee", "10.00"}, {"express_fee", "12.00"}, {"ems_fee", "25.00"},
      {"stuff_status", "new"}, {"props", "20000:29534;1627207:28341"}, {"num", "180"}, {"outer_id", "LSY-1601"},
      {"desc", "&lt;p&gt;&lt;img src=&quot;http://p/d1.jpg&quot;&gt;&lt;/p&gt;"}, {"wireless_desc", "&lt;img&gt;http://p/w.jpg&lt;/img&gt;"},
      {"property_alias", "1627207:28341:墨黑"}, {"input_pids", "20000,1627207"}, {"input_str", "莉莎雅,黑色,白色"},
  };
  // A name the map does not have yet, such as props_name, is added here. When a test leaves it
  // out, the lookup below creates an empty text, and the answer carries an empty element.
  for (const auto& [name, text] : change) f[name] = text;
  std::string sku;
  // The columns are price, quantity, outer id and properties. The first SKU has no outer id, so
  // that tests see the empty place kept in the stored text, as in 10.000000:5::1627207:28341.
  const char* skus[][4] = {{"10.00", "5", "", "1627207:28341;20509:28315"},
                           {"11.00", "6", "B-1", "1627207:28320;20509:28315"},
                           {"12.00", "7", "C-1", "1627207:28326;20509:28315"}};
  // The colours 黑色 and 白色 also stand in input_str, but 红色 does not. The third SKU therefore adds
  // nothing to the property alias that is rebuilt from these names.
  const char* names[] = {"1627207:28341:颜色分类:黑色;20509:28315:尺码:M", "1627207:28320:颜色分类:白色;20509:28315:尺码:M",
                         "1627207:28326:颜色分类:红色;20509:28315:尺码:M"};
  for (int i = 0; i < 3; ++i)
    sku += std::string("<sku><price>") + skus[i][0] + "</price><quantity>" + skus[i][1] + "</quantity><outer_id>" +
           skus[i][2] + "</outer_id><properties>" + skus[i][3] + "</properties><properties_name>" + names[i] +
           "</properties_name></sku>";
  // food_security carries three fields here, and the record is expected to list the others with
  // empty values. The XML comment after the root element is part of the answer and must not
  // disturb the reading.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><item_get_response><item><cid>" + f["cid"] + "</cid><desc>" +
         f["desc"] + "</desc><ems_fee>" + f["ems_fee"] + "</ems_fee><express_fee>" + f["express_fee"] +
         "</express_fee><food_security><prd_license_no>QS3301</prd_license_no><factory>临安食品</factory>"
         "<stock_date_end>2016-04-20</stock_date_end></food_security><freight_payer>" + f["freight_payer"] +
         "</freight_payer><input_pids>" + f["input_pids"] + "</input_pids><input_str>" + f["input_str"] +
         "</input_str><item_imgs><item_img><url>http://p/m1.jpg</url></item_img><item_img><url>http://p/m2.jpg</url>"
         "</item_img></item_imgs><location><city>" + f["city"] + "</city><state>" + f["state"] + "</state></location><num>" +
         f["num"] + "</num><outer_id>" + f["outer_id"] + "</outer_id><post_fee>" + f["post_fee"] + "</post_fee><price>" +
         f["price"] + "</price><prop_imgs><prop_img><properties>1627207:28341</properties><url>http://p/black.jpg</url>"
         "</prop_img><prop_img><properties>1627207:28320</properties><url>http://p/white.jpg</url></prop_img></prop_imgs>"
         "<property_alias>" + f["property_alias"] + "</property_alias><props>" + f["props"] + "</props><props_name>" + f["props_name"] + "</props_name><sell_point>" +
         f["sell_point"] + "</sell_point><skus>" + sku + "</skus><stuff_status>" + f["stuff_status"] +
         "</stuff_status><title>" + f["title"] + "</title><wireless_desc>" + f["wireless_desc"] +
         "</wireless_desc></item></item_get_response><!--top010185218147.et2-->";
}

// The & and the space have to be percent-encoded in the request, as %26 and %20. A raw & would end
// the parameter early.
constexpr const char* kKey = "K&9 key";
constexpr const char* kAddress = "https://item.taobao.com/item.htm?id=520000000001";

// The fetcher works on these members through references and lambdas that capture this, so a test
// steers a fetch by changing them beforehand and reads the results from them afterwards.
struct FetchFixture : ::testing::Test {
  test::TempDir dir;
  WorkerLock lock;
  test::RecordingRows rows;
  // Members are built in the order they are declared, so dir has to stay above log, which takes
  // its path from it. On the way out the log goes before the folder does.
  ErrorLog log{dir.file("ErrorLog.log"), std::make_shared<test::FixedClock>()};
  test::RecordingMedia media;
  std::string answer = itemAnswer();
  std::vector<std::string> requested;
  std::map<std::string, ListedItem> listed;  // item id → its stored picture field and title
  bool sellPictures = true;
  Settings settings;

  // Every call builds a new fetcher, so nothing passes from one fetch to the next except through
  // the fixture's members. The settings are copied at this moment, and a change made later counts
  // for the next call.
  FetchedItem fetchItem(const std::string& address = kAddress, int row = 3) {
    Endpoints endpoints = Endpoints::defaults();
    endpoints.itemService = "http://svc.test";
    endpoints.installKey = kKey;
    ItemFetcher fetcher(ItemFetchContext{
        lock, rows, log, media,
        [this](const std::string& id) {
          // find is used and not operator[], which would add an empty entry for an unknown id and
          // make that item look listed on the next lookup.
          const auto found = listed.find(id);
          return found == listed.end() ? std::nullopt : std::optional<ListedItem>(found->second);
        },
        [this] { return sellPictures; },
        ItemSource{endpoints,
                   [this](const std::string& request) {
                     // The request is noted before the answer is returned, so the stop callback
                     // below already sees it when the fetcher asks after the request.
                     requested.push_back(request);
                     return answer;
                   }},
        std::make_shared<const Settings>(settings), [this] { return stopAfterRequest && !requested.empty(); }});
    return fetcher.fetch(address, row);
  }
  // Drops the outcome, for tests that look only at the record or the requests.
  ProductRecord fetch(const std::string& address = kAddress, int row = 3) { return fetchItem(address, row).record; }
  // With this set, the stop callback says yes as soon as requested holds an entry. A further fetch
  // in the same test would then be stopped from its start unless requested is cleared.
  bool stopAfterRequest = false;
  // The log is written in GBK and converted here so that it can be searched with the UTF-8
  // literals of the tests. It holds the lines of every fetch the test has made so far.
  std::string logText() { return gbkToUtf8(test::readFile(dir.file("ErrorLog.log"))); }
};

TEST_F(FetchFixture, MapsEveryFieldOfTheAnswer) {
  const FetchedItem item = fetchItem();
  const ProductRecord& r = item.record;
  EXPECT_EQ(item.outcome.fate, ItemFate::Fetched);
  // Has to be an ASSERT, because the next line reads the first element, which an empty list does
  // not have.
  ASSERT_EQ(requested.size(), 1u);
  EXPECT_EQ(requested[0], "http://svc.test/TGetCode.aspx?SoftCode=BrevoltShop7&SoftKey=K%269%20key&Goodsid=520000000001&V=2006");
  // The second status comes once the answer has proved to hold an item. The error and failed
  // answers further down stop at the first.
  EXPECT_EQ(rows.statuses(3), (std::vector<std::string>{"正在下载.", "正在下载.."}));
  // The SKUs come out in reverse order of the answer, each closed by two semicolons. The alias has
  // 1627207:28341 once, with the service's own text 墨黑, although its name 黑色 is an input value
  // too. 1627207:28320 is added with 白色.
  const std::pair<Slot, std::string> expected[] = {
      {Slot::title, "<春装> 连衣裙 女"},  // decoded twice; the folder is made after the first
      {Slot::item_id, "520000000001"},
      {Slot::sell_point, "显瘦&透气"},  // decoded once
      {Slot::cid, "50010850"},
      {Slot::price, "168.00"},
      {Slot::location_city, "杭州"},
      {Slot::location_state, "浙江"},
      {Slot::freight_payer, "1"},
      {Slot::post_fee, "10.00"},
      {Slot::express_fee, "12.00"},
      {Slot::ems_fee, "25.00"},
      {Slot::picture, "http://p/m1.jpg|http://p/m2.jpg|http://p/black.jpg:1:0:1627207:28341|http://p/white.jpg:1:0:1627207:28320|"},
      {Slot::stuff_status, "0"},
      {Slot::props, "20000:29534;1627207:28341;"},
      {Slot::desc, "local(<p><img src=\"http://p/d1.jpg\"></p>)"},
      {Slot::wireless_desc, "mobile(<img>http://p/w.jpg</img>)"},
      {Slot::num, "180"},
      {Slot::skus, "12.000000:7:C-1:1627207:28326;20509:28315;;11.000000:6:B-1:1627207:28320;20509:28315;;"
                   "10.000000:5::1627207:28341;20509:28315;;"},
      {Slot::input_text, "20000,1627207<:FG:>莉莎雅,黑色,白色"},
      {Slot::outer_id, "LSY-1601"},
      // The service's alias first, then the rebuilt entries whose value is an input value.
      {Slot::property_alias, "1627207:28341:墨黑;1627207:28320:白色;"},
      {Slot::food_security, "prd_license_no:QS3301;design_code:;factory:临安食品;factory_site:;contact:;mix:;"
                            "plan_storage:;period:;food_additive:;supplier:;product_date_start:;product_date_end:;"
                            "stock_date_start:;stock_date_end:2016-04-20;"},
      {Slot::list_time, "1980-1-1  0:00:00"},  // defaults applied
  };
  for (const auto& [slot, text] : expected) EXPECT_EQ(r[slot], text) << "slot " << static_cast<int>(slot);
  EXPECT_EQ(media.calls, (std::vector<std::string>{"local 3 amplt春装ampgt连衣裙女", "mobile 3 amplt春装ampgt连衣裙女"}));
  // The media layer makes the folders it writes in; the fetch makes none of its own.
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "Img"));
}

// A status other than new or unused, an empty one included, maps to 3. A fee the rules leave empty
// is stored as 0, as for the post fee when there is neither post nor ems. When the seller pays,
// the three fees are 0 whatever the answer says. Without props, the list is taken from props_name.
TEST_F(FetchFixture, AnswerVariantsMapAsTheRulesSay) {
  struct Case {
    std::map<std::string, std::string> change;
    Slot slot;
    std::string expected;
  } cases[] = {
      {{{"stuff_status", "unused"}}, Slot::stuff_status, "1"},
      {{{"stuff_status", "second"}}, Slot::stuff_status, "3"},
      {{{"stuff_status", ""}}, Slot::stuff_status, "3"},
      {{{"freight_payer", "seller"}}, Slot::freight_payer, "2"},
      {{{"freight_payer", "seller"}}, Slot::post_fee, "0"},
      {{{"freight_payer", "seller"}}, Slot::express_fee, "0"},
      {{{"freight_payer", "seller"}}, Slot::ems_fee, "0"},
      {{{"post_fee", ""}, {"express_fee", "12.00"}, {"ems_fee", "20.00"}}, Slot::post_fee, "12.00"},
      {{{"post_fee", "8.00"}, {"express_fee", ""}, {"ems_fee", "20.00"}}, Slot::express_fee, "8.00"},
      {{{"post_fee", ""}, {"express_fee", "12.00"}, {"ems_fee", ""}}, Slot::post_fee, "0"},
      {{{"props", ""}}, Slot::props, ";"},
      {{{"input_pids", ""}, {"input_str", ""}}, Slot::input_text, "<:FG:>"},
      {{{"input_str", "莉莎雅"}, {"property_alias", ""}}, Slot::property_alias, ""},
      {{{"title", "&quot;&amp;nbsp;&quot;"}}, Slot::title, "\" \""},
      {{{"stuff_status", "\n   new\n  "}}, Slot::stuff_status, "0"},  // pretty-printed values are trimmed
      {{{"freight_payer", " seller\r\n"}}, Slot::freight_payer, "2"},
      {{{"props", ""}, {"props_name", "1:2:a:b;3:4:c:d"}}, Slot::props, "1:2;3:4;"},
  };
  for (const Case& c : cases) {
    // The answer is built afresh from the defaults, so the changes of one case do not leak into
    // the next.
    answer = itemAnswer(c.change);
    // The message names only the first changed field in alphabetical order. For a case that
    // changes all three fees that is ems_fee, whichever slot is being checked.
    EXPECT_EQ(fetch()[c.slot], c.expected) << c.change.begin()->first << "=" << c.change.begin()->second;
  }
}

// With downDesPic 3 the description is relinked, with 0 or 1 its media are fetched, and with 2
// neither description causes a media call. The wireless description is still stored with 2, and it
// is left empty only when wireless is off.
TEST_F(FetchFixture, OptionsChooseWhatHappensToPicturesAndDescriptions) {
  struct Case {
    int downDesPic;
    bool wireless, newSku, titleMd5, sellPictures;
    std::vector<std::string> calls;
  } cases[] = {
      {3, true, true, false, true, {"relink", "mobile 3 "}},
      {2, true, true, false, true, {}},
      {0, false, true, false, true, {"local 3 "}},
      {1, true, false, true, false, {"local 3 ", "mobile 3 "}},
  };
  for (const Case& c : cases) {
    settings.downDesPic = c.downDesPic;
    settings.wireless = c.wireless;
    settings.newSku = c.newSku;
    settings.titleMd5 = c.titleMd5;
    sellPictures = c.sellPictures;
    media.calls.clear();
    const ProductRecord r = fetch();
    // The digest form is the middle of the MD5 hex text, 16 characters from position 8, taken over
    // the cleaned title and not over the raw one.
    const std::string folder = c.titleMd5 ? md5Hex("amplt春装ampgt连衣裙女").substr(8, 16) : "amplt春装ampgt连衣裙女";
    std::vector<std::string> calls = c.calls;
    // The calls in the table stop before the folder name, which depends on titleMd5 and is added
    // here. Relinking takes no folder, so its call stays as it is.
    for (std::string& call : calls)
      if (call != "relink") call += folder;
    EXPECT_EQ(media.calls, calls) << c.downDesPic;
    EXPECT_EQ(r[Slot::wireless_desc].empty(), !c.wireless) << c.downDesPic;
    // rfind with position 0 tests for a prefix. The recorder wraps what it handles in
    // relinked(...) or local(...), so a text that still begins with <p> has not gone through the
    // media layer.
    EXPECT_EQ(r[Slot::desc].rfind("<p>", 0) == 0, c.downDesPic == 2) << c.downDesPic;
    // Without newSku the service's alias is stored exactly as it came, without a closing
    // semicolon. With it the list is rebuilt, and each entry ends in one.
    EXPECT_EQ(r[Slot::property_alias], c.newSku ? "1627207:28341:墨黑;1627207:28320:白色;" : "1627207:28341:墨黑");
    // The recorder writes :1:0: for property pictures alone, so finding it tells whether they were
    // asked for.
    EXPECT_EQ(r[Slot::picture].find(":1:0:") != std::string::npos, c.sellPictures);
  }
}

TEST_F(FetchFixture, ErrorAnswerGivesCodeAndMessageAndALogLineWithoutTheKey) {
  answer = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>530</code><msg>Remote service error</msg>"
           "<sub_code>isv.item-not-exist</sub_code><sub_msg>宝贝不存在 K&amp;9 key</sub_msg></error_response>";
  const FetchedItem item = fetchItem();
  const ProductRecord& r = item.record;
  EXPECT_EQ(rows.statuses(3), (std::vector<std::string>{"正在下载."}));
  EXPECT_EQ(item.outcome.fate, ItemFate::ServiceError);
  EXPECT_EQ(item.outcome.code, "530");
  // The outcome keeps the general msg, while the status shown to the user is made from the more
  // telling sub_msg.
  EXPECT_EQ(item.outcome.message, "Remote service error");
  EXPECT_EQ(describeOutcome(item.outcome).status, "下载失败:宝贝不存在 K&amp;9 key");
  EXPECT_EQ(r[Slot::title], "");
  EXPECT_EQ(r[Slot::item_id], "");
  // A service error still brings a record with the defaults filled in, unlike the failed answers
  // of the next test, whose record equals ProductRecord{}.
  EXPECT_EQ(r[Slot::list_time], "1980-1-1  0:00:00");
  EXPECT_NE(logText().find("商品链接:520000000001|code:530|MsgRemote service error|sub_msg宝贝不存在 K&amp;9 key"),
            std::string::npos);
  EXPECT_TRUE(media.calls.empty());
}

// Every kind of answer that holds no item is a failure of its own kind, stores nothing and logs
// the request with the key masked.
TEST_F(FetchFixture, FailedAnswersAreToldByKindAndLoggedWithTheKeyMasked) {
  // The kinds differ by how far the reading gets. Blank text is no answer, text without markup is
  // not XML, and XML that is cut short or wrongly nested is unreadable. A well-formed answer whose
  // item has an empty title reads well but holds no item.
  const struct {
    std::string answer;
    ItemFate fate;
    std::string status;
  } cases[] = {
      {"", ItemFate::NoAnswer, "下载失败:无法连接商品数据服务"},
      {" \r\n", ItemFate::NoAnswer, "下载失败:无法连接商品数据服务"},
      {"Service Unavailable", ItemFate::NotXml, "下载失败:返回的数据不是商品数据"},
      {"<item_get_response><item><ti", ItemFate::Unreadable, "下载失败:返回的数据不完整"},
      {itemAnswer().substr(0, itemAnswer().size() / 2), ItemFate::Unreadable, "下载失败:返回的数据不完整"},
      {"<item_get_response><item></b></item_get_response>", ItemFate::Unreadable, "下载失败:返回的数据不完整"},
      {"<item_get_response><item><title></title></item></item_get_response>", ItemFate::NotItemData,
       "下载失败:返回的数据中没有商品"},
  };
  for (const auto& c : cases) {
    answer = c.answer;
    const FetchedItem item = fetchItem("https://item.taobao.com/item.htm?id=77", 5);
    EXPECT_EQ(item.outcome.fate, c.fate) << c.answer;
    EXPECT_EQ(describeOutcome(item.outcome).status, c.status) << c.answer;
    EXPECT_EQ(item.record, ProductRecord{}) << c.answer;
    // Row 5 gathers the statuses of all cases so far, so the last one is compared. It is still the
    // first download status, because none of these answers gets as far as the second.
    EXPECT_EQ(rows.statuses(5).back(), "正在下载.");
  }
  EXPECT_TRUE(media.calls.empty());  // nothing of a failed answer is downloaded
  const std::string logged = logText();
  // The log has the request with the key masked, a line break and then the raw answer.
  EXPECT_NE(logged.find("http://svc.test/TGetCode.aspx?SoftCode=BrevoltShop7&SoftKey=******&Goodsid=77&V=2006\r\nService Unavailable"),
            std::string::npos);
  // The key is looked for in both spellings, percent-encoded as in the request and plain as in the
  // settings.
  EXPECT_EQ(logged.find("K%269"), std::string::npos);
  EXPECT_EQ(logged.find("K&9"), std::string::npos);
  // The document takes an answer it reads instead of copying it; a failure still logs every byte.
  for (const auto& c : cases)
    if (c.fate != ItemFate::NoAnswer) { EXPECT_NE(logged.find("\r\n" + c.answer), std::string::npos) << c.answer; }
}

TEST_F(FetchFixture, AnAnswerWithoutItsPictureListStillGivesItsMainPicture) {
  answer = "<item_get_response><item><title>t</title><pic_url>\n  http://p/main.jpg\n</pic_url></item></item_get_response>";
  // Without item_imgs the picture comes from pic_url, and the line breaks and blanks around the
  // address are trimmed. The 18 characters are the 17 of the address and the bar the recorder
  // adds.
  EXPECT_EQ(fetch()[Slot::picture].substr(0, 18), "http://p/main.jpg|");
}

TEST_F(FetchFixture, AStopReachesAnItemBetweenItsSteps) {
  // The stop comes right after the service has answered. The answer is complete, yet the fetch
  // must give up before it touches the media layer and hand back a record without any of the
  // item's fields.
  stopAfterRequest = true;
  const FetchedItem item = fetchItem();
  EXPECT_EQ(item.outcome.fate, ItemFate::Stopped);
  EXPECT_EQ(item.record, ProductRecord{});
  EXPECT_TRUE(media.calls.empty());
}

TEST_F(FetchFixture, DuplicatesAndAddressesWithoutIdAreNeverRequested) {
  // The entry under the empty id is a trap: if an address without an id were looked up among the
  // listed products, it would come out as a duplicate and not as no item address.
  listed = {{"520000000001", {"m|"}}, {"", {"m|"}}};
  struct Case {
    std::string address;
    ItemFate fate;
  } cases[] = {
      {kAddress, ItemFate::Duplicate},
      {"https://item.taobao.com/item.htm?id=520000000001#x", ItemFate::Duplicate},
      {"https://item.taobao.com/item.htm?itemid=5", ItemFate::NotItemAddress},
      {"not an address", ItemFate::NotItemAddress},
  };
  for (const Case& c : cases) {
    const FetchedItem item = fetchItem(c.address, 0);
    EXPECT_EQ(item.outcome.fate, c.fate) << c.address;
    EXPECT_EQ(item.record, ProductRecord{}) << c.address;  // not even the defaults
  }
  EXPECT_TRUE(requested.empty());
  listed = {{"5200000000011", {"m|"}}};  // exact comparison: a longer id is no duplicate
  fetch();
  // The count is still 1 after the loop and this fetch, so the request comes from the longer id
  // alone not having matched.
  EXPECT_EQ(requested.size(), 1u);
}

// Pictures the media layer could not bring to disk are told with their names and reason and
// logged; the product still comes back to be stored.
TEST_F(FetchFixture, ANewProductWithPicturesMissingIsToldLoggedAndStillStored) {
  media.missing = {"name-a", "name-b"};
  const FetchedItem item = fetchItem();
  EXPECT_EQ(item.outcome.fate, ItemFate::PicturesMissing);
  EXPECT_EQ(item.outcome.missingPictures, (std::vector<std::string>{"name-a", "name-b"}));
  EXPECT_EQ(item.outcome.detail, "磁盘空间不足");
  EXPECT_EQ(item.record[Slot::title], "<春装> 连衣裙 女");  // the whole product, to be stored
  // PicturesMissing is used both for a new product and for one already listed. awaitsStore tells
  // them apart: true here, false for the listed product in the next test.
  EXPECT_TRUE(awaitsStore(item));
  EXPECT_EQ(describeOutcome(item.outcome).status, "缺少 2 张图片:磁盘空间不足");
  // The outcome carries the bare picture names, while the log line adds the file ending .tbi to
  // each.
  EXPECT_NE(logText().find("商品链接:520000000001|图片未能保存:磁盘空间不足|name-a.tbi,name-b.tbi"), std::string::npos);
}

// A listed product is a duplicate only while its pictures are on disk; otherwise the item is asked
// for again and only its pictures are fetched, from every address it gives, whatever the box says.
TEST_F(FetchFixture, AListedProductWithPicturesMissingHasThemFetchedAgainAndIsNotStoredAgain) {
  const std::string storedField = "m1|s1:1:0:1627207:28341|";
  struct Case {
    const char* label;
    std::vector<std::string> notOnDisk;
    std::vector<std::string> stillMissing;
    ItemFate fate;
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"all on disk", {}, {}, ItemFate::Duplicate, 0},
      {"repaired", {"s1"}, {}, ItemFate::PicturesRepaired, 1},
      {"still missing", {"s1"}, {"s1"}, ItemFate::PicturesMissing, 1},
  };
  // The listed title is left empty and no media shortfall is noted for this item, so the picture
  // files alone decide whether it is a duplicate.
  listed = {{"520000000001", {storedField}}};
  // Switched off to show that the repair does not depend on it: the addresses of the property
  // pictures are still handed over.
  sellPictures = false;
  for (const Case& c : cases) {
    requested.clear();
    media.calls.clear();
    media.notOnDisk = c.notOnDisk;
    media.missing = c.stillMissing;
    const FetchedItem item = fetchItem();
    EXPECT_EQ(item.outcome.fate, c.fate) << c.label;
    EXPECT_EQ(item.outcome.missingPictures, c.stillMissing) << c.label;
    EXPECT_EQ(item.record, ProductRecord{}) << c.label;  // never stored a second time
    EXPECT_FALSE(awaitsStore(item)) << c.label;
    EXPECT_EQ(requested.size(), c.requests) << c.label;
    // The recorder writes the stored field first, then the main picture addresses and then those
    // of the property pictures. The stored field is passed on unchanged, and no description call
    // may follow it.
    const std::vector<std::string> repair = {"repair " + storedField +
                                             " from http://p/m1.jpg http://p/m2.jpg http://p/black.jpg http://p/white.jpg"};
    EXPECT_EQ(media.calls, c.requests ? repair : std::vector<std::string>{}) << c.label;  // no description media
  }
  EXPECT_NE(logText().find("商品链接:520000000001|图片未能保存:磁盘空间不足|s1.tbi"), std::string::npos);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The same item as the service may send it: compact XML, pretty-printed XML (every value on an
// indented line of its own) and the platform's JSON form. All three map to one record.
TEST_F(FetchFixture, CompactPrettyAndJsonAnswersMapAlike) {
  const std::string compact =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><item_get_response><item><title>连衣裙 &lt;新&gt;</title>"
      "<cid>50010850</cid><price>168.00</price><location><city>杭州</city><state>浙江</state></location>"
      "<freight_payer>seller</freight_payer><stuff_status>new</stuff_status><item_imgs><item_img><url>http://p/m1.jpg</url>"
      "</item_img><item_img><url>http://p/m2.jpg</url></item_img></item_imgs><skus><sku><price>10.00</price>"
      "<quantity>5</quantity><outer_id></outer_id><properties>1627207:28341</properties><properties_name>"
      "1627207:28341:颜色分类:黑色</properties_name></sku><sku><price>11.00</price><quantity>6</quantity>"
      "<outer_id>B-1</outer_id><properties>1627207:28320</properties><properties_name>1627207:28320:颜色分类:白色"
      "</properties_name></sku></skus><props>20000:29534</props><num>180</num></item></item_get_response>";
  // The line breaks go around every tag, so each value gets blanks on both sides, and the text
  // even begins with a line break before the XML declaration. The title's own brackets are escaped
  // as &lt; and &gt;, so they are not split.
  std::string pretty;
  for (char c : compact) {
    if (c == '<') pretty += "\n    ";
    pretty += c;
    if (c == '>') pretty += "\n    ";
  }
  // cid, quantity and num are JSON numbers here, and repeated elements such as sku are arrays.
  // Both have to read like the XML texts and elements for the records to be equal.
  const std::string json =
      R"({"item_get_response":{"item":{"title":"连衣裙 <新>","cid":50010850,"price":"168.00",)"
      R"("location":{"city":"杭州","state":"浙江"},"freight_payer":"seller","stuff_status":"new",)"
      R"("item_imgs":{"item_img":[{"url":"http://p/m1.jpg"},{"url":"http://p/m2.jpg"}]},)"
      R"("skus":{"sku":[{"price":"10.00","quantity":5,"outer_id":"","properties":"1627207:28341",)"
      R"("properties_name":"1627207:28341:颜色分类:黑色"},{"price":"11.00","quantity":6,"outer_id":"B-1",)"
      R"("properties":"1627207:28320","properties_name":"1627207:28320:颜色分类:白色"}]},"props":"20000:29534","num":180}}})";
  settings.downDesPic = 2;
  answer = compact;
  const FetchedItem fromCompact = fetchItem();
  ASSERT_EQ(fromCompact.outcome.fate, ItemFate::Fetched);
  // These values are checked by themselves because comparing the records with each other would
  // also succeed if all the forms lost the same field.
  EXPECT_EQ(fromCompact.record[Slot::title], "连衣裙 <新>");
  EXPECT_EQ(fromCompact.record[Slot::stuff_status], "0");
  EXPECT_EQ(fromCompact.record[Slot::freight_payer], "2");
  for (const std::string& form : {pretty, json}) {
    answer = form;
    const FetchedItem item = fetchItem();
    ASSERT_EQ(item.outcome.fate, ItemFate::Fetched) << form;
    EXPECT_EQ(item.record, fromCompact.record) << form;
  }
  answer = R"({"error_response":{"code":530,"msg":"Remote service error","sub_code":"isv.item-not-exist","sub_msg":"宝贝不存在"}})";
  const FetchedItem refused = fetchItem();
  EXPECT_EQ(refused.outcome.fate, ItemFate::ServiceError);
  EXPECT_EQ(describeOutcome(refused.outcome).status, "下载失败:宝贝不存在");
  // JSON that is cut short gets the same fate as XML that is cut short.
  answer = R"({"item_get_response":{"item":{"title":"x")";  // cut short
  EXPECT_EQ(fetchItem().outcome.fate, ItemFate::Unreadable);
}

// Texts as the seller wrote them, entity references and markup included: the XML form carries
// them escaped, the JSON form as they are, and both store the same bytes.
TEST_F(FetchFixture, XmlAndJsonFormsOfOneItemStoreTheSameBytes) {
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"title", "春装 &amp; 连衣裙 &lt;b&gt;&nbsp;新"},
      {"sell_point", "显瘦&透气 <3> &nbsp;"},
      {"desc", "<p>a&nbsp;b &amp; c <img src=\"http://p/d.jpg\"></p>"},
      {"price", "168.00"},
  };
  // Each character is escaped once, so an entity the seller wrote survives: &nbsp; goes out as
  // &amp;nbsp; and is &nbsp; again after reading. Going byte by byte does not harm the Chinese
  // text, since no byte of a multi-byte UTF-8 character equals an ASCII one.
  const auto escaped = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
  };
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><item_get_response><item>";
  std::string json = R"({"item_get_response":{"item":{)";
  for (const auto& [name, value] : fields) {
    xml += "<" + name + ">" + escaped(value) + "</" + name + ">";
    std::string quoted;
    // Escaping the quotes is enough, because the values have no backslashes or control characters.
    // A new field with either would need more here.
    for (char c : value) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    // The text ends in an opening brace only before the first field, which is how the comma is
    // left out there.
    json += (json.back() == '{' ? "\"" : ",\"") + name + "\":\"" + quoted + "\"";
  }
  xml += "</item></item_get_response>";
  json += "}}}";
  // With 2 the description reaches the record without the recorder's wrapper, so the comparison is
  // about the text the reading gave.
  settings.downDesPic = 2;
  answer = xml;
  const FetchedItem fromXml = fetchItem();
  ASSERT_EQ(fromXml.outcome.fate, ItemFate::Fetched);
  answer = json;
  const FetchedItem fromJson = fetchItem();
  ASSERT_EQ(fromJson.outcome.fate, ItemFate::Fetched) << json;
  EXPECT_EQ(fromJson.record, fromXml.record);

  // One broken escape costs one character of its string, not the item.
  answer = R"({"item_get_response":{"item":{"title":"连衣裙\u12G4 \ud800!","price":"1.00"}}})";
  const FetchedItem broken = fetchItem();
  ASSERT_EQ(broken.outcome.fate, ItemFate::Fetched);
  EXPECT_EQ(broken.record[Slot::title], "连衣裙\uFFFDG4 \uFFFD!");
  EXPECT_EQ(broken.record[Slot::price], "1.00");
}

// Text read beyond its declared encoding, and SKU prices no number could be read from, are told
// in the outcome and the log; the product is stored all the same.
TEST_F(FetchFixture, RepairedTextAndUnreadablePricesAreTold) {
  answer = itemAnswer();
  // 16 is the length of encoding="utf-8" with its quotes. Only the declaration changes, so the
  // reader has to notice that the bytes do not fit it and still deliver the right title.
  answer.replace(answer.find("encoding=\"utf-8\""), 16, "encoding=\"GBK\"");  // the bytes are UTF-8
  FetchedItem item = fetchItem();
  ASSERT_EQ(item.outcome.fate, ItemFate::Fetched);
  EXPECT_EQ(item.record[Slot::title], "<春装> 连衣裙 女");
  EXPECT_EQ(item.outcome.notes, std::vector<std::string>{"文字编码已修复"});
  EXPECT_EQ(describeOutcome(item.outcome).status, "下载完毕; 文字编码已修复");
  EXPECT_NE(logText().find("商品链接:520000000001|文字编码已修复"), std::string::npos);

  // The note follows what the reading did: a byte that became U+FFFD is told.
  answer = itemAnswer();
  // The three characters take 9 bytes in UTF-8. A lone 0x80 is a continuation byte with nothing
  // before it, so it cannot be read and has to be replaced.
  answer.replace(answer.find("连衣裙"), 9, "\x80");
  item = fetchItem();
  ASSERT_EQ(item.outcome.fate, ItemFate::Fetched);
  EXPECT_EQ(item.record[Slot::title], "<春装> \uFFFD 女");
  // Both notes are expected, in this order: one tells that the text was repaired, the other that a
  // character was lost in doing so.
  EXPECT_EQ(item.outcome.notes, (std::vector<std::string>{kTextRepaired, kTextReplaced}));

  answer = itemAnswer();
  // Position 8 is the second digit of the price, after the 7 characters of <price>. It is 0 in
  // 10.00, which becomes abc, and 1 in 11.00, which becomes empty.
  for (const char* price : {"<price>10.00</price>", "<price>11.00</price>"})
    answer.replace(answer.find(price), std::string(price).size(), price[8] == '0' ? "<price>abc</price>" : "<price></price>");
  item = fetchItem();
  ASSERT_EQ(item.outcome.fate, ItemFate::Fetched);
  // The note lists the unreadable prices in the order of the answer and shows an empty one as (空).
  EXPECT_EQ(item.outcome.notes, std::vector<std::string>{"SKU 价格无法识别: abc, (空)"});
  // Only the price is left empty: quantity, outer id and properties keep their places. The SKU
  // with abc is the first of the answer and therefore the last of the stored text.
  EXPECT_TRUE(item.record[Slot::skus].ends_with(":5::1627207:28341;20509:28315;;"));  // stored as before
  EXPECT_NE(logText().find("商品链接:520000000001|SKU 价格无法识别: abc, (空)"), std::string::npos);
}

// Description media that did not come are told, logged and noted; copying the item again fetches
// only what is missing, and once all are there the item is a plain duplicate.
TEST_F(FetchFixture, MissingDescriptionMediaAreToldAndRepairedOnTheNextCopy) {
  settings.wireless = false;  // the description alone
  media.missingMedia = {"http://p/d1.jpg"};
  const FetchedItem first = fetchItem();
  ASSERT_EQ(first.outcome.fate, ItemFate::PicturesMissing);
  EXPECT_TRUE(awaitsStore(first));
  EXPECT_EQ(first.outcome.missingMedia, std::vector<std::string>{"http://p/d1.jpg"});
  EXPECT_EQ(describeOutcome(first.outcome).status, "描述图片缺少 1 个:404");
  EXPECT_TRUE(isFailure(first.outcome));
  EXPECT_NE(logText().find("商品链接:520000000001|描述图片缺少 1 个:404|http://p/d1.jpg"), std::string::npos);
  // The note is what a later copy goes by: while it is above 0, a listed item is asked for again
  // even though its pictures are on disk.
  EXPECT_EQ(media.notedMedia["520000000001"], 1u);

  // The media go where the stored description points, the folder the first copy made: with the
  // title as it was (read once, as the folder was named), and after the shop renamed the item.
  const std::string firstCall = media.calls.back();
  ASSERT_EQ(firstCall, "local 3 amplt春装ampgt连衣裙女");
  // Cleaning the stored title would give 春装连衣裙女, without amplt and ampgt. The first folder is
  // still expected, because the answer carries the same title as when that folder was named.
  listed = {{"520000000001", {"m1|", first.record[Slot::title]}}};
  media.missingMedia.clear();
  media.calls.clear();
  EXPECT_EQ(fetchItem().outcome.fate, ItemFate::PicturesRepaired);
  // A single call: the pictures are on disk, so there is no picture repair, and wireless is off,
  // so there is no mobile description.
  EXPECT_EQ(media.calls, std::vector<std::string>{firstCall});

  // Has to match the default title in itemAnswer letter for letter. If it is not found, replace
  // throws std::out_of_range.
  const std::string answeredTitle = "&amp;amp;lt;春装&amp;amp;gt; 连衣裙 女";
  answer.replace(answer.find(answeredTitle), answeredTitle.size(), "春装 半身裙 女");
  listed = {{"520000000001", {"m1|", "春装 连衣裙 女"}}};
  // The repair above has brought the note back to 0. Without setting it again the item would be a
  // plain duplicate and would not be requested.
  media.notedMedia["520000000001"] = 1;
  media.calls.clear();
  EXPECT_EQ(fetchItem().outcome.fate, ItemFate::PicturesRepaired);
  // The answer now says 半身裙, but the folder follows the stored title, because the stored
  // description points there.
  EXPECT_EQ(media.calls, std::vector<std::string>{"local 3 春装连衣裙女"});

  media.notedMedia["520000000001"] = 1;
  media.calls.clear();
  requested.clear();
  const FetchedItem again = fetchItem();
  EXPECT_EQ(again.outcome.fate, ItemFate::PicturesRepaired);
  // The product is told as a skipped duplicate, with the number of media that were made good,
  // which is the 1 noted before.
  EXPECT_EQ(describeOutcome(again.outcome).status, "重复跳过(已补全 1 张图片)");
  EXPECT_EQ(again.record, ProductRecord{});
  EXPECT_EQ(requested.size(), 1u);
  // A complete repair sets the note to 0, and this is what lets the next copy end as a duplicate
  // without a request.
  EXPECT_EQ(media.notedMedia["520000000001"], 0u);

  requested.clear();
  EXPECT_EQ(fetchItem().outcome.fate, ItemFate::Duplicate);
  EXPECT_TRUE(requested.empty());
}

}  // namespace
}  // namespace qm
