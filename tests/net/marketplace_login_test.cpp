// The login page the browser opens and the check that ends the login.
#include "net/marketplace_login.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// The account host ends in a slash and the seller host has a port, so that joining and matching
// are tried with both.
Endpoints hosts() {
  Endpoints e = Endpoints::defaults();
  e.loginHost = "https://login.example.com";
  e.homeHost = "https://www.example.com";
  e.myAccountHost = "https://my.example.com/";
  e.sellerHost = "http://seller.example.com:8080";
  return e;
}

TEST(MarketplaceLogin, LoginPageReturnsToThePercentEncodedAccountPage) {
  // The return address is percent-encoded whole, and the slash that ends the account host isn't
  // doubled.
  EXPECT_EQ(marketplaceLoginPage(hosts()),
            "https://login.example.com/member/login.jhtml?redirectURL=https%3A%2F%2Fmy.example.com%2Fmy_taobao.htm");
  // With either host missing there is no usable login page, so the result is empty and not half an
  // address.
  Endpoints noLogin = hosts();
  noLogin.loginHost.clear();
  EXPECT_EQ(marketplaceLoginPage(noLogin), "");
  Endpoints noAccount = hosts();
  noAccount.myAccountHost.clear();
  EXPECT_EQ(marketplaceLoginPage(noAccount), "");
}

TEST(MarketplaceLogin, LoggedInAddressesAfterHttpsBecomesHttp) {
  // The check looks for a host followed by "/" anywhere in the address, once "https:" has become
  // "http:". The login page carries the account page in its query, but as "https%3A%2F%2F", which
  // doesn't match; unencoded, it would count as logged in before the login began.
  const std::pair<const char*, bool> cases[] = {
      {"https://my.example.com/my_taobao.htm", true},
      {"http://www.example.com/", true},
      {"http://seller.example.com:8080/home", true},
      {"https://login.example.com/jump?to=https://www.example.com/index", true},  // only in the query
      {"HTTPS://www.example.com/", false},          // the replacement matches case
      {"https://www.example.com", false},           // no "/" after the host
      {"https://www.example.com.evil.net/", false},
      {"http://seller.example.com/home", false},    // another port
      {"https://login.example.com/member/login.jhtml?redirectURL=https%3A%2F%2Fmy.example.com%2Fmy_taobao.htm", false},
      {"", false},
  };
  for (const auto& [address, loggedIn] : cases) EXPECT_EQ(isLoggedInAddress(address, hosts()), loggedIn) << address;
  Endpoints none = hosts();
  // An unset host must match nothing; if it were searched for as a bare "/", nearly any address
  // would pass.
  none.homeHost = none.myAccountHost = none.sellerHost = "";
  EXPECT_FALSE(isLoggedInAddress("http://www.example.com/", none));
}

TEST(MarketplaceLogin, TheTagIsJudgedOnceInsteadOfTheCurrentAddress) {
  const Endpoints e = hosts();
  LoginCheck check(e);
  // The tag wins over the address passed in and is used up by that call, so the same call gives
  // true and then false.
  check.setTag("https://www.example.com/");
  EXPECT_TRUE(check.loggedIn("https://login.example.com/member/login.jhtml"));
  EXPECT_FALSE(check.loggedIn("https://login.example.com/member/login.jhtml"));
  // The other way round: a tag that isn't logged in hides an address that is, again for one call.
  check.setTag("https://login.example.com/");
  EXPECT_FALSE(check.loggedIn("https://www.example.com/"));
  EXPECT_TRUE(check.loggedIn("https://www.example.com/"));
}

}  // namespace
}  // namespace qm
