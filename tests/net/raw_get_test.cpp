// The raw GET: its address splitting, its cookie capture and its time limit.
#include "net/raw_get.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "net/cookie_jar.h"
#include "support/raw_http_server.h"

namespace qm {
namespace {

using std::chrono::steady_clock;
using test::CannedAnswer;
using test::RawHttpServer;

// Collects what the store announces while it lives.
class CookieRecorder {
 public:
  CookieRecorder() : id_(CookieJar::shared().addListener([this](const CookieAdded& c) { added.push_back(c); })) {}
  ~CookieRecorder() { CookieJar::shared().removeListener(id_); }
  std::vector<CookieAdded> added;

 private:
  int id_;
};

class RawGet : public ::testing::Test {
 protected:
  void SetUp() override { CookieJar::shared().clear(); }
  void TearDown() override {
    CookieJar::shared().clear();
    // Abandoned workers end by themselves; none may outlive the test.
    const auto deadline = steady_clock::now() + std::chrono::seconds(20);
    while (rawGetWorkersRunning() > 0 && steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(rawGetWorkersRunning(), 0);
  }
};

TEST_F(RawGet, KnowsOnlyHttpAndSendsSlashForAnAddressWithoutPath) {
  RawHttpServer server(CannedAnswer::page("page"));
  EXPECT_EQ(rawGet("https://127.0.0.1:" + std::to_string(server.port()) + "/a", 5), "");
  EXPECT_TRUE(server.requests().empty());

  EXPECT_EQ(rawGet(server.address(), 5), "page");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].requestLine, "GET / HTTP/1.1");
}

TEST_F(RawGet, ConnectsToTheGivenPortAndStoresCookiesForTheHostWithoutIt) {
  std::unique_ptr<RawHttpServer> server;
  try {
    server = std::make_unique<RawHttpServer>(
        CannedAnswer::withHead("HTTP/1.1 200 OK\r\nSet-Cookie: sid=abc\r\n", "on 8080"), 8080);
  } catch (const std::exception&) {
    GTEST_SKIP() << "port 8080 is taken on this machine";
  }
  CookieRecorder recorder;
  EXPECT_EQ(rawGet("http://127.0.0.1:8080/x?y=1", 5), "on 8080");
  ASSERT_EQ(server->requests().size(), 1u);
  EXPECT_EQ(server->requests()[0].requestLine, "GET /x?y=1 HTTP/1.1");
  ASSERT_EQ(recorder.added.size(), 1u);
  EXPECT_EQ(recorder.added[0].address, "http://127.0.0.1");
  const std::vector<Cookie> cookies = CookieJar::shared().cookies();
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].domain, "127.0.0.1");
  EXPECT_EQ(cookies[0].value, "abc");
}

// Cookie capture: every "Set-Cookie: " line is split at its first "=" and stored with its
// attributes as received; a header block that does not fit 1,024 bytes gives no cookies.
TEST_F(RawGet, CapturesCookieLinesFromHeaderBlocksThatFit) {
  struct Case {
    const char* name;
    std::string cookieLines;
    std::string padding;
    std::vector<std::pair<std::string, std::string>> announced;  // name, data
  };
  const std::vector<Case> cases = {
      {"attributes kept", "Set-Cookie: a=b; Path=/shop;  HttpOnly\r\n", "", {{"a", "b; Path=/shop;  HttpOnly"}}},
      {"value with =", "SET-COOKIE: t=x=y\r\nset-cookie: u=\r\n", "", {{"t", "x=y"}, {"u", ""}}},
      {"block over 1,024 bytes", "Set-Cookie: a=b\r\n", "X-Pad: " + std::string(1000, 'p') + "\r\n", {}},
  };
  for (const Case& c : cases) {
    CookieJar::shared().clear();
    RawHttpServer server(CannedAnswer::withHead("HTTP/1.1 200 OK\r\n" + c.cookieLines + c.padding, "body"));
    CookieRecorder recorder;
    EXPECT_EQ(rawGet(server.address("/"), 5), "body") << c.name;
    std::vector<std::pair<std::string, std::string>> announced;
    for (const CookieAdded& added : recorder.added) announced.emplace_back(added.name, added.data);
    EXPECT_EQ(announced, c.announced) << c.name;
    EXPECT_EQ(CookieJar::shared().cookies().size(), c.announced.size()) << c.name;
  }
}

TEST_F(RawGet, StoredCookieTakesItsAttributes) {
  RawHttpServer server(CannedAnswer::withHead("HTTP/1.1 200 OK\r\nSet-Cookie: a=b; Path=/shop\r\n"));
  rawGet(server.address("/"), 5);
  const std::vector<Cookie> kept = CookieJar::shared().cookies();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "a");
  EXPECT_EQ(kept[0].value, "b");
  EXPECT_EQ(kept[0].path, "/shop");
}

TEST_F(RawGet, ReturnsEmptyAtItsLimitWhileTheServerStillHoldsTheConnection) {
  RawHttpServer server(CannedAnswer::of(CannedAnswer::Kind::Hold));
  const auto start = steady_clock::now();
  EXPECT_EQ(rawGet(server.address("/slow"), 1), "");
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(990));
  EXPECT_LT(waited, std::chrono::milliseconds(1900));
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.openConnections(), 1);
}

// Many abandoned calls at once: every worker ends by itself and frees what it shared with its
// caller (the sanitizer build checks that nothing is touched after it was freed or left behind).
TEST_F(RawGet, AbandonedCallsEndByThemselves) {
  RawHttpServer server(CannedAnswer::of(CannedAnswer::Kind::Hold));
  constexpr int kCallers = 40;
  constexpr int kCallsEach = 5;
  std::atomic<int> empty{0};
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i)
    callers.emplace_back([&] {
      for (int call = 0; call < kCallsEach; ++call)
        if (rawGet(server.address("/held"), 1).empty()) ++empty;
    });
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(empty.load(), kCallers * kCallsEach);
}

}  // namespace
}  // namespace qm
