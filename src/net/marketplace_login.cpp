/*
 * Builds the login page address and decides from an address text alone whether the user is logged
 * in. LoginCheck picks the address to judge, its tag before the browser's own, and hands it to
 * isLoggedInAddress together with the configured hosts.
 */
#include "net/marketplace_login.h"

#include "textutil/percent_encoding.h"
#include "textutil/text_cleanup.h"

namespace qm {
namespace {

// "https://www.example.com/" → "www.example.com": the part of a host setting that follows the
// scheme, up to the first "/".
std::string hostPart(const std::string& host) {
  const auto scheme = host.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  // Without a "/" the count is still larger than what is left, so substr takes the rest.
  return host.substr(start, host.find('/', start) - start);
}

}  // namespace

std::string marketplaceLoginPage(const Endpoints& endpoints) {
  if (endpoints.myAccountHost.empty()) return {};
  return endpoints.loginPage(percentEncode(joinAddress(endpoints.myAccountHost, "/my_taobao.htm")));
}

bool isLoggedInAddress(const std::string& address, const Endpoints& endpoints) {
  const std::string judged = replaceAll(address, "https", "http");
  for (const std::string* host : {&endpoints.homeHost, &endpoints.myAccountHost, &endpoints.sellerHost}) {
    const std::string part = hostPart(*host);
    if (!part.empty() && judged.find("http://" + part + "/") != std::string::npos) return true;
  }
  return false;
}

bool LoginCheck::loggedIn(const std::string& currentAddress) {
  std::string address = tag_.empty() ? currentAddress : std::move(tag_);
  tag_.clear();
  return isLoggedInAddress(address, endpoints_);
}

}  // namespace qm
