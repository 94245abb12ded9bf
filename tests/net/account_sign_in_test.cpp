// The account check sends the password over https only: any other address fails at once.
#include "net/account_sign_in.h"

#include <gtest/gtest.h>

#include "support/raw_http_server.h"

namespace qm {
namespace {

TEST(AccountSignIn, WithoutAnHttpsAddressNothingIsSent) {
  test::RawHttpServer server(test::CannedAnswer::page("ok"));
  const std::string plain = server.address("/signin");
  for (const std::string& address : {std::string(), plain, "HTTP" + plain.substr(4), std::string("ftp://127.0.0.1/")})
    EXPECT_FALSE(signInAccepted(address, "seller", "secret")) << address;
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace qm
