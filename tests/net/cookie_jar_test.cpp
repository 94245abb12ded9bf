// The browser session's store: what a cookie added for an address becomes.
#include "net/cookie_jar.h"

#include <gtest/gtest.h>

#include "net/transports.h"
#include "support/raw_http_server.h"

namespace qm {
namespace {

// A row with `stored` false leaves `expected` empty, because the loop moves on before it compares
// fields. `expected.expires` isn't compared here either; the test below covers lifetimes.
struct AddCase {
  const char* name;
  std::string address;
  std::string cookieName;
  std::string data;
  bool stored;
  Cookie expected;
};

TEST(CookieJar, AddedCookiesTakeHostPathAndAttributes) {
  // With no Path attribute the path is the address up to its last slash, so "/a/b.htm" gives "/a".
  // Domain=.example.com loses its dot and sets includeSubdomains. "ample.com" is the tail of
  // "shop.example.com" as text but doesn't begin at a dot, so the cookie is refused.
  const std::vector<AddCase> cases = {
      {"session cookie", "http://Shop.Example.com:8080/a/b.htm", "sid", "1", true,
       {"shop.example.com", false, "/a", false, false, 0, "sid", "1"}},
      {"attributes", "https://shop.example.com/", "t", "v w; Path=/x; Domain=.example.com; Secure; HttpOnly", true,
       {"example.com", true, "/x", true, true, 0, "t", "v w"}},
      {"foreign domain", "http://shop.example.com/", "t", "v; Domain=other.com", false, {}},
      {"domain that only ends alike", "http://shop.example.com/", "t", "v; Domain=ample.com", false, {}},
      {"line break", "http://shop.example.com/", "t", "v\r\nX: y", false, {}},
      {"no host", "not an address", "t", "v", false, {}},
  };
  for (const AddCase& c : cases) {
    CookieJar& jar = CookieJar::shared();
    // The jar is shared by the whole process, so each row starts by dropping what the row before
    // it stored.
    jar.clear();
    std::vector<CookieAdded> announced;
    const int listener = jar.addListener([&](const CookieAdded& added) { announced.push_back(added); });
    jar.addCookie(c.address, c.cookieName, c.data);
    // The listener writes to `announced`, which lives for one row only. It has to go before the
    // ASSERT lines, since a failing ASSERT leaves the function at once.
    jar.removeListener(listener);
    const std::vector<Cookie> cookies = jar.cookies();
    ASSERT_EQ(cookies.size(), c.stored ? 1u : 0u) << c.name;
    ASSERT_EQ(announced.size(), c.stored ? 1u : 0u) << c.name;
    if (!c.stored) continue;
    // Listeners get the data as it was given, attributes included, while the stored value is only
    // the part before the first semicolon: "v w".
    EXPECT_EQ(announced[0].data, c.data) << c.name;
    const Cookie& got = cookies[0];
    EXPECT_EQ(got.domain, c.expected.domain) << c.name;
    EXPECT_EQ(got.includeSubdomains, c.expected.includeSubdomains) << c.name;
    EXPECT_EQ(got.path, c.expected.path) << c.name;
    EXPECT_EQ(got.secure, c.expected.secure) << c.name;
    EXPECT_EQ(got.httpOnly, c.expected.httpOnly) << c.name;
    EXPECT_EQ(got.name, c.expected.name) << c.name;
    EXPECT_EQ(got.value, c.expected.value) << c.name;
  }
  CookieJar::shared().clear();
}

TEST(CookieJar, ExpiresAndMaxAgeSetTheLifetime) {
  CookieJar& jar = CookieJar::shared();
  jar.clear();
  jar.addCookie("http://a.example/", "dated", "1; Expires=Wed, 01 Jan 2031 00:00:00 GMT");
  // A lifetime of zero is already over, so this cookie must not be listed.
  jar.addCookie("http://a.example/", "gone", "1; Max-Age=0");
  const std::vector<Cookie> cookies = jar.cookies();
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].name, "dated");
  EXPECT_EQ(cookies[0].expires, 1924992000);
  jar.clear();
}

// The browser removes cookies one by one (a logout, an expiry); the shared store follows, whether
// the cookie came from the browser or from an answer to a request.
TEST(CookieJar, RemovedCookiesAreNeitherListedNorSent) {
  CookieJar& jar = CookieJar::shared();
  jar.clear();
  test::RawHttpServer server(test::CannedAnswer::withHead("HTTP/1.1 200 OK\r\nSet-Cookie: answered=2; Path=/\r\n", "x"));
  const std::string host = server.address();
  jar.addCookie(host + "/", "given", "1; Path=/");
  jar.addCookie(host + "/", "kept", "3; Path=/");
  winInetReader(host + "/set");
  ASSERT_EQ(jar.cookies().size(), 3u);
  // The value is left empty although "1" and "2" are stored: domain, flag, path and name are
  // enough to pick the cookie.
  for (const char* name : {"given", "answered"}) jar.removeCookie({"127.0.0.1", false, "/", false, false, 0, name, ""});
  jar.removeCookie({"127.0.0.1", true, "/", false, false, 0, "kept", ""});  // another domain flag: another cookie
  const std::vector<Cookie> cookies = jar.cookies();
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].name, "kept");
  winInetReader(host + "/after");
  // Judge the request, not the jar: this answer sets "answered" again, which is also why `cookies`
  // was read before it.
  EXPECT_EQ(server.requests().back().header("Cookie"), "kept=3");
  jar.clear();
}

}  // namespace
}  // namespace qm
