// "补全商品属性" against the demo item-data service: products reading "无属性" get the
// properties the service knows for their item ids; the others keep what they had.
#include <gtest/gtest.h>

#include "acquisition/attribute_completion.h"
#include "demo_service.h"
#include "net/account_sign_in.h"
#include "net/http_request.h"
#include "support/recording_busy_panel.h"
#include "support/recording_desktop.h"
#include "support/run_directory.h"
#include "support/stored_products.h"
#include "support/temp_dir.h"
#include "support/tls_sign_in_server.h"

namespace qm {
namespace {

const std::filesystem::path kCatalogue = QUILLMARK_DEMO_CATALOGUE_FOR_TESTS;
const std::string kGroup = "演示";
// The properties the service holds for item 520000000001, and below them those for 520000000002,
// written as the store keeps them: number pairs, each closed by a semicolon.
const std::string kFirstProps = "20000:29534;1627207:28341;1627207:28320;1627207:28326;20509:28314;20509:28315;20509:28316;";
const std::string kSecondProps = "20000:3271307;1627207:28332;1627207:28341;20509:28315;20509:28316;20509:28317;";

// Joins a run directory's state to a running demo service. A test stores products, calls
// fillGroup() so that the list shows them, and runs a pass from completion(). It then compares the
// panel's calls, the addresses asked for and the stored column.
struct AttributeCompletionFixture : ::testing::Test {
  test::RunDirectory run;
  demo::DemoService service{demo::ServiceOptions{kCatalogue, 0, {}}};
  // Owned by the fixture. panelPointer() wraps it in a shared pointer with an empty owner, so
  // letting go of the last copy does not delete it, and the fixture has to outlive whoever holds
  // one.
  test::RecordingBusyPanel panel;
  std::vector<std::string> asked;

  // The panel as the window's face of the counts holds it.
  std::shared_ptr<BusyPanel> panelPointer() { return {std::shared_ptr<BusyPanel>{}, &panel}; }
  // Port 0 lets the system choose a free one, and start() returns it. If it fails, the fatal
  // assertion keeps the test body from running.
  void SetUp() override { ASSERT_GT(service.start(0), 0); }

  // Needs the service started, because its address goes into the endpoints. The result works on
  // the state in run and records into asked, so it must not outlive the fixture.
  AttributeCompletion completion() {
    Endpoints endpoints = Endpoints::defaults();
    endpoints.itemService = service.address();
    // The demo service answers an empty key with an error, so some text has to stand here.
    endpoints.installKey = "DEMO-KEY";
    return {run.state.productList, run.state.productStore, run.state.currentGroupKey,
            ItemSource{endpoints, [this](const std::string& address) {
                         // Noted before the request is made, so a fetch that fails is counted as
                         // well.
                         asked.push_back(address);
                         return HttpRequest().fetchPageText(address);
                       }}};
  }
  // Call this after the products are stored: the list shows what the store held when it was
  // filled.
  void fillGroup() {
    run.state.currentGroupKey.set(kGroup);
    run.state.productList.fill({kGroup, ProductOrder::Stored});
  }
  // Reads the column straight from the database, past the product list, so it shows what a pass
  // really wrote. Ordering by number gives the values in the order the tests stored the products.
  std::vector<std::string> storedProperties() {
    std::vector<std::string> values;
    ProductCursor cursor = run.state.productStore.query("select 宝贝属性 from 商品数据 order by 编号");
    for (; !cursor.atEnd(); cursor.next()) values.push_back(cursor.field(0));
    return values;
  }
  // The progress counts every product in the group, also those that need no fetch. For 2 products
  // that makes six calls: the opening, "1/2", "2/2" and the three closing ones, where the final
  // text is shown and then hidden.
  std::vector<std::string> expectedCalls(std::size_t count) {
    std::vector<std::string> calls = {"show 开始读取商品属性..."};
    for (std::size_t i = 1; i <= count; ++i)
      calls.push_back("show 正在读取" + std::to_string(i) + "/" + std::to_string(count) + "的属性,请稍等....");
    for (const char* text : {"show 商品属于下载完毕.开始更新属性", "show 更新商品属性完毕..", "hide 更新商品属性完毕.."})
      calls.push_back(text);
    return calls;
  }
};

// Two products can be completed, one already has properties and one has an id the service does not
// know. So the panel counts to 4, three addresses are asked for, and the result is 2 completed and
// 1 failed.
TEST_F(AttributeCompletionFixture, ProductsWithoutPropertiesGetThoseTheServiceKnows) {
  ASSERT_EQ(test::storeProducts(run.state.productStore, {{"一", kGroup, "1", "520000000001", ""},
                                                         {"二", kGroup, "1", "520000000003", "1:2;"},
                                                         {"三", kGroup, "1", "520000000002", ""},
                                                         {"四", kGroup, "1", "999999", ""}}),
            "");
  fillGroup();
  const PropertyPassResult result = completion().runFirstPass(panel, propertyPassProgressFace(panelPointer()));
  EXPECT_EQ(result.completed, 2);
  EXPECT_EQ(result.failed, 1);  // the service does not know 999999
  EXPECT_EQ(result.firstFailure.fate, ItemFate::ServiceError);
  // The message's first line, up to the line break, carries the same counts as the report.
  EXPECT_EQ(propertyPassMessage(result).substr(0, propertyPassMessage(result).find("\r\n")),
            "补全商品属性完毕: 补全 2 件, 失败 1 件");
  const Report report = propertyPassReport(result);
  EXPECT_EQ(report.counts, "补全商品属性完毕: 补全 2 件, 失败 1 件");
  ASSERT_EQ(report.lines.size(), 1u);
  // A failure line opens with the product's title; finding it at position 0 means it stands at the
  // very start.
  EXPECT_EQ(report.lines[0].rfind("四: ", 0), 0u) << report.lines[0];
  EXPECT_EQ(panel.calls(), expectedCalls(4));
  EXPECT_EQ(asked.size(), 3u);  // the product with properties is not asked for
  EXPECT_EQ(storedProperties(), (std::vector<std::string>{kFirstProps, "1:2;", kSecondProps, ""}));
  const auto rows = run.state.productList.rows();
  ASSERT_EQ(rows->size(), 4u);
  const bool shown[] = {true, true, true, false};  // the list was reloaded
  for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(rows->row(r).hasAttributes, shown[r]) << r;
}

TEST_F(AttributeCompletionFixture, WithEveryProductHavingPropertiesThePassOnlyCountsAndReloads) {
  ASSERT_EQ(test::storeProducts(run.state.productStore, {{"一", kGroup, "1", "520000000001", "1:2;"},
                                                         {"二", kGroup, "1", "520000000002", "3:4;"}}),
            "");
  fillGroup();
  // The properties stay as they are in this test, so the contents cannot show that the list was
  // reloaded. A different pointer after the pass can.
  const auto before = run.state.productList.rows();
  completion().runFirstPass(panel, propertyPassProgressFace(panelPointer()));
  EXPECT_EQ(panel.calls(), expectedCalls(2));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(storedProperties(), (std::vector<std::string>{"1:2;", "3:4;"}));
  EXPECT_NE(run.state.productList.rows(), before);
}

// Puts messages and captions into one list, captions marked by a prefix, so that a test can also
// check the order between them.
class RecordingAccountPanel : public AccountPanel {
 public:
  void appendMessage(const std::string& text) override { lines.push_back(text); }
  void setButtonCaption(const std::string& caption) override { lines.push_back("caption " + caption); }
  std::vector<std::string> lines;
};

// Adds what the second pass reports to and a group of three products, of which the first and third
// lack properties. The base SetUp runs first to start the service.
struct SecondPassFixture : AttributeCompletionFixture {
  RecordingAccountPanel accountPanel;
  test::RecordingDesktop desktop;

  void SetUp() override {
    AttributeCompletionFixture::SetUp();
    ASSERT_EQ(test::storeProducts(run.state.productStore, {{"一", kGroup, "1", "520000000001", ""},
                                                           {"二", kGroup, "1", "520000000003", "1:2;"},
                                                           {"三", kGroup, "1", "520000000002", ""}}),
              "");
    fillGroup();
  }
};

// With an empty sign-in address the account is not accepted. The pass then shows one message, sets
// the button's caption back and leaves the service unasked.
TEST_F(SecondPassFixture, WithoutASignInAddressThePassEndsWithItsMessage) {
  completion().runSecondPass(accountPanel, desktop, [] { return signInAccepted("", "seller", "secret"); },
                             [] { return false; });
  ASSERT_EQ(desktop.messages().size(), 1u);
  EXPECT_EQ(desktop.messages()[0].text, "您输入的用户与密码不正确，请重新输入！");
  EXPECT_EQ(accountPanel.lines, (std::vector<std::string>{"caption 开始下载"}));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(storedProperties(), (std::vector<std::string>{"", "1:2;", ""}));
}

TEST_F(SecondPassFixture, AnAccountTheSignInServerAcceptsCollectsLikeTheFirstPass) {
  test::TempDir dir;
  test::TlsSignInServer signIn("seller", "secret", dir.str());
  // Runs only when the pass calls it, so the single request counted below is the pass's own
  // sign-in.
  const auto accepted = [&] { return signInAccepted(signIn.address(), "seller", "secret", signIn.certificateFile()); };
  completion().runSecondPass(accountPanel, desktop, accepted, [] { return false; });
  EXPECT_EQ(signIn.requests().size(), 1u);
  // The numbers are places in the list: the second product has its properties and is passed over
  // without a line, so 1 is followed by 3.
  EXPECT_EQ(accountPanel.lines, (std::vector<std::string>{"开始下载商品属性...\r\n", "开始下载第1件商品\r\n",
                                                           "开始下载第3件商品\r\n", "商品属于下载完毕.开始更新属性\r\n",
                                                           "更新商品属性完毕..\r\n",
                                                           "补全商品属性完毕: 补全 2 件, 失败 0 件\r\n",
                                                           "caption 开始下载"}));
  EXPECT_TRUE(desktop.messages().empty());
  EXPECT_EQ(storedProperties(), (std::vector<std::string>{kFirstProps, "1:2;", kSecondProps}));
  EXPECT_TRUE(run.state.productList.rows()->row(2).hasAttributes);
}

// The stop check answers true from the call after checksBeforeStop. With 0 the very first check
// stops the pass, before any line although the sign-in was accepted. With 2 the third check stops
// it, after the first product was begun. Its properties are not in the store, because writing
// waits until all are collected.
TEST_F(SecondPassFixture, AStopEndsThePassBeforeItsNextProductWithNothingWritten) {
  const struct {
    int checksBeforeStop;
    std::vector<std::string> lines;
  } cases[] = {
      {0, {}},  // stopped during the sign-in
      {2, {"开始下载商品属性...\r\n", "开始下载第1件商品\r\n"}},
  };
  for (const auto& c : cases) {
    // The panel is shared by both rounds. The products need no reset, since a stopped pass leaves
    // them as they were.
    accountPanel.lines.clear();
    int checks = 0;
    completion().runSecondPass(accountPanel, desktop, [] { return true; }, [&] { return ++checks > c.checksBeforeStop; });
    EXPECT_EQ(accountPanel.lines, c.lines) << c.checksBeforeStop;
    EXPECT_EQ(storedProperties(), (std::vector<std::string>{"", "1:2;", ""}));
  }
}

}  // namespace
}  // namespace qm
