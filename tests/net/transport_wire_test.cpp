// What each transport puts on the wire, byte for byte, and whether it carries the browser session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "net/cookie_jar.h"
#include "net/plain_get.h"
#include "net/raw_get.h"
#include "net/transports.h"
#include "net/winhttp_downloader.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

using test::CannedAnswer;
using test::RawHttpServer;

struct TransportCase {
  const char* name;
  std::function<void(const std::string& address)> call;
  std::string linesAfterHost;  // every line after "Host: ...", blank line included
  bool carriesSession;
  bool mayUseEnvironmentProxy;
};

const std::string kRawGetAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

// `address` is the one the rawGet case sends as its Referer.
std::vector<TransportCase> transportCases(const std::string& file, const std::string& address) {
  return {
      {"WinInetReader", [](const std::string& a) { winInetReader(a); }, "\r\n", true, true},
      {"WinHttpComRequest", [](const std::string& a) { winHttpComRequest(a); },
       "Content-Type: application/x-www-form-urlencoded\r\n"
       "User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; SV1; .NET CLR 2.0.1124)\r\n\r\n",
       false, true},
      {"XmlHttpRequest", [](const std::string& a) { xmlHttpRequestBytes(a, 5000); }, "\r\n", true, true},
      {"WinHttpDownloader", [file](const std::string& a) { (void)winHttpDownloader(a, file); },
       "Accept:*/*\r\nUser-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; rv:23.0) Gecko/20100101 Firefox/23.0\r\n\r\n",
       false, false},
      {"rawGet", [](const std::string& a) { rawGet(a, 5); },
       "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n" + kRawGetAccept + "Referer: " + address +
           "\r\nAccept-Language: zh-cn\r\n\r\n",
       true, false},
  };
}

class TransportWire : public ::testing::Test {
 protected:
  void SetUp() override { CookieJar::shared().clear(); }
  void TearDown() override { CookieJar::shared().clear(); }
  test::TempDir folder_;
  const std::string file_ = folder_.file("picture.jpg");
};

TEST_F(TransportWire, EachTransportSendsExactlyItsOwnLines) {
  RawHttpServer server(CannedAnswer::page("ok"));
  const std::string path = "/shop/Item.htm?id=7&x=Y";
  const std::string address = server.address(path);
  for (const TransportCase& c : transportCases(file_, address)) {
    const std::size_t before = server.requests().size();
    c.call(address);
    ASSERT_EQ(server.requests().size(), before + 1) << c.name;
    EXPECT_EQ(server.requests().back().raw,
              "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n" + c.linesAfterHost)
        << c.name;
  }
}

// An address with spaces goes out with each escaped, as the platform's stack sent it.
TEST_F(TransportWire, EachTransportEscapesSpacesInTheAddress) {
  RawHttpServer server(CannedAnswer::page("ok"));
  const std::string address = server.address("/a b/Pic 1.jpg?q=x y");
  for (const TransportCase& c : transportCases(file_, address)) {
    const std::size_t before = server.requests().size();
    c.call(address);
    ASSERT_EQ(server.requests().size(), before + 1) << c.name;
    EXPECT_EQ(server.requests().back().requestLine, "GET /a%20b/Pic%201.jpg?q=x%20y HTTP/1.1") << c.name;
  }
}

// Sets an environment variable for one test and puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (before_)
      ::setenv(name_, before_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// rawGet and the downloader connect directly even when the environment names a proxy; the others
// go through it.
TEST_F(TransportWire, OnlyRawGetAndTheDownloaderIgnoreTheEnvironmentsProxy) {
  RawHttpServer server(CannedAnswer::page("direct"));
  RawHttpServer proxy(CannedAnswer::page("proxied"));
  const ScopedEnvironment httpProxy("http_proxy", proxy.address().c_str());
  const ScopedEnvironment noProxy("no_proxy", nullptr);
  const ScopedEnvironment noProxyUpper("NO_PROXY", nullptr);
  const std::string address = server.address("/p");
  for (const TransportCase& c : transportCases(file_, address)) {
    const std::size_t directBefore = server.requests().size();
    const std::size_t proxiedBefore = proxy.requests().size();
    c.call(address);
    EXPECT_EQ(proxy.requests().size() - proxiedBefore, c.mayUseEnvironmentProxy ? 1u : 0u) << c.name;
    EXPECT_EQ(server.requests().size() - directBefore, c.mayUseEnvironmentProxy ? 0u : 1u) << c.name;
  }
}

// The three session transports send the store's cookies and keep those they receive; the two
// others do neither.
TEST_F(TransportWire, OnlyTheSessionTransportsSendAndKeepCookies) {
  RawHttpServer server(CannedAnswer::withHead("HTTP/1.1 200 OK\r\nSet-Cookie: fresh=1\r\n", "ok"));
  const std::string address = server.address("/page");
  for (const TransportCase& c : transportCases(file_, address)) {
    CookieJar::shared().clear();
    CookieJar::shared().addCookie(server.address("/"), "sid", "42");
    c.call(address);
    EXPECT_EQ(server.requests().back().header("Cookie"), c.carriesSession ? "sid=42" : "") << c.name;
    bool keptFresh = false;
    for (const Cookie& cookie : CookieJar::shared().cookies()) keptFresh = keptFresh || cookie.name == "fresh";
    EXPECT_EQ(keptFresh, c.carriesSession) << c.name;
  }
}

// A service that sends the client to another host (another port is another host) must not hand
// that host the lines of the request: the raw GET's Referer holds the whole address, key included.
// Only the lines that describe the client go along; the redirect's own body is never the answer.
TEST_F(TransportWire, ARedirectToAnotherHostCarriesNoneOfTheRequestsOwnLines) {
  RawHttpServer second(CannedAnswer::page("second host"));
  const std::string target = second.address("/elsewhere");
  RawHttpServer first(CannedAnswer::withHead("HTTP/1.1 302 Found\r\nLocation: " + target + "\r\n", "moved"));
  const std::string address = first.address("/TGetCode.aspx?SoftCode=1&SoftKey=K3Y-SECRET&Goodsid=9");
  for (const TransportCase& c : transportCases(file_, address)) {
    const std::size_t before = second.requests().size();
    c.call(address);
    ASSERT_EQ(second.requests().size(), before + 1) << c.name;
    const test::ReceivedRequest arrived = second.requests().back();
    EXPECT_EQ(arrived.raw.find("K3Y-SECRET"), std::string::npos) << c.name << "\n" << arrived.raw;
    for (const char* name : {"Referer", "Content-Type"}) EXPECT_EQ(arrived.header(name), "") << c.name << " " << name;
  }
  EXPECT_NE(first.requests().back().raw.find("Referer: " + address), std::string::npos);
  EXPECT_EQ(second.requests().back().header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(winInetReader(address), "second host");
  ASSERT_TRUE(winHttpDownloader(address, file_).wasWritten());
  EXPECT_EQ(test::readFile(file_), "second host");
}

// On its own host a redirect keeps every line the transport sends.
TEST_F(TransportWire, ARedirectOnTheSameHostKeepsTheLines) {
  std::string self;
  RawHttpServer server([&self](const test::ReceivedRequest& request) {
    if (request.requestLine.find("/start") != std::string::npos)
      return CannedAnswer::withHead("HTTP/1.1 301 Moved\r\nLocation: " + self + "\r\n");
    return CannedAnswer::page("here");
  });
  self = server.address("/end");
  const std::string address = server.address("/start?SoftKey=K");
  for (const TransportCase& c : transportCases(file_, address)) {
    const std::size_t before = server.requests().size();
    c.call(address);
    ASSERT_EQ(server.requests().size(), before + 2) << c.name;
    const std::string raw = server.requests().back().raw;
    EXPECT_EQ(raw.substr(raw.find("\r\n", raw.find("Host: ")) + 2), c.linesAfterHost) << c.name;
  }
}

// An address from a page must never read a local file, whatever the transport.
TEST_F(TransportWire, AFileAddressGivesNothingOnEveryTransport) {
  const std::string secret = folder_.file("secret.txt");
  test::writeFile(secret, "local bytes");
  const std::string address = "file://" + secret;
  const std::vector<std::pair<const char*, std::function<std::string()>>> reads = {
      {"WinInetReader", [&] { return winInetReader(address); }},
      {"WinHttpComRequest", [&] { return winHttpComRequest(address); }},
      {"XmlHttpRequest", [&] { return xmlHttpRequestBytes(address, 5000); }},
      {"XmlHttpRequest text", [&] { return xmlHttpRequestText(address, 5000, 0); }},
      {"rawGet", [&] { return rawGet(address, 5); }},
      {"plainGet", [&] { return plainGet(address); }},
      {"WinHttpDownloader", [&] { return winHttpDownloader(address, file_).wasWritten() ? test::readFile(file_) : std::string(); }},
  };
  for (const auto& [name, read] : reads) EXPECT_EQ(read(), "") << name;
  EXPECT_FALSE(std::filesystem::exists(file_));
}

}  // namespace
}  // namespace qm
