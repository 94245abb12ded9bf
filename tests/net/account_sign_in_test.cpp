// The account check sends the password over https only, in the request body: any other address
// fails at once, and a redirect away from https is not followed.
#include "net/account_sign_in.h"

#include <gtest/gtest.h>

#include "support/raw_http_server.h"
#include "support/temp_dir.h"
#include "support/tls_sign_in_server.h"

namespace qm {
namespace {

TEST(AccountSignIn, WithoutAnHttpsAddressNothingIsSent) {
  test::RawHttpServer server(test::CannedAnswer::page("ok"));
  const std::string plain = server.address("/signin");
  for (const std::string& address : {std::string(), plain, "HTTP" + plain.substr(4), std::string("ftp://127.0.0.1/")})
    EXPECT_FALSE(signInAccepted(address, "seller", "secret")) << address;
  EXPECT_TRUE(server.requests().empty());
}

TEST(AccountSignIn, TheServersAnswerDecidesAndThePasswordTravelsInTheBodyOnly) {
  test::TempDir dir;
  test::TlsSignInServer server("seller", "s%C3%A9cret", dir.str());
  const std::string& trusted = server.certificateFile();
  EXPECT_TRUE(signInAccepted(server.address(), "seller", "s\xC3\xA9" "cret", trusted));
  EXPECT_FALSE(signInAccepted(server.address(), "seller", "wrong", trusted));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/signin");
  EXPECT_EQ(requests[0].body, "username=seller&password=s%C3%A9cret");
}

TEST(AccountSignIn, AnUntrustedCertificateOrARedirectToPlainHttpFails) {
  test::TempDir dir;
  test::TlsSignInServer server("seller", "secret", dir.str());
  EXPECT_FALSE(signInAccepted(server.address(), "seller", "secret"));  // not among the system's authorities
  EXPECT_TRUE(server.requests().empty());

  test::RawHttpServer plain(test::CannedAnswer::page("ok"));
  server.redirectPlainTo(plain.address("/signin"));
  EXPECT_FALSE(signInAccepted(server.address("/to-plain"), "seller", "secret", server.certificateFile()));
  EXPECT_TRUE(plain.requests().empty());
}

}  // namespace
}  // namespace qm
