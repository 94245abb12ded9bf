/*
 * Builds the addresses the program uses from a set of hosts that starts as built-in defaults and
 * is overlaid with the [Hosts] settings. Apart from makerHomePage and itemDataAddress, the address
 * methods hand a host and a path to addressIfHost, which calls joinAddress only for a host that is
 * set. redactSecret stands apart: it masks a secret in text meant for logs.
 */
#include "net/endpoints.h"

#include "base/ini_file.h"
#include "textutil/percent_encoding.h"

namespace qm {
namespace {

constexpr const char* kHostsSection = "Hosts";
// The demo item-data service that ships beside the program listens here.
constexpr const char* kDemoItemService = "http://127.0.0.1:18790";

// Without the test an empty host would still yield a path: joinAddress("", "get.txt") returns
// "/get.txt".
std::string addressIfHost(const std::string& host, std::string_view path) {
  return host.empty() ? std::string() : joinAddress(host, path);
}

}  // namespace

std::string joinAddress(std::string_view host, std::string_view path) {
  // All trailing slashes go, so "host//" with "/a" gives "host/a".
  std::string address(host);
  while (!address.empty() && address.back() == '/') address.pop_back();
  if (path.empty()) return address;
  // A query follows the host directly: "host/" with "?x" gives "host?x", while "get.txt" gives
  // "host/get.txt".
  if (path.front() != '/' && path.front() != '?') address += '/';
  address += path;
  return address;
}

// Hosts not named here, such as directoryHost and makerSite, stay empty, so the addresses built
// from them are empty until the settings fill them in.
Endpoints Endpoints::defaults() {
  Endpoints e;
  e.itemService = kDemoItemService;
  e.loginHost = "https://login.taobao.com";
  e.homeHost = "https://www.taobao.com";
  e.myAccountHost = "https://i.taobao.com";
  e.sellerHost = "https://myseller.taobao.com";
  e.itemHost = "https://item.taobao.com";
  e.tmallDomain = "tmall.com";
  e.taiwanItemHost = "tw.taobao.com";
  // The default item service is the demo, which, like the real one, refuses a request without a
  // key: the default key is one it takes. An installation sets its own in [Hosts] SoftKey.
  e.installKey = "QUILLMARK-DEMO";
  return e;
}

Endpoints Endpoints::fromSettings(const IniFile& ini) {
  Endpoints e = defaults();
  // Each pointer aims into the local e, so the loop below changes the struct that is returned; a
  // new setting needs a row here as well as its field.
  const std::pair<const char*, std::string*> keys[] = {
      {"ItemService", &e.itemService},     {"DirectoryHost", &e.directoryHost},
      {"RelocationHost", &e.relocationHost}, {"MakerSite", &e.makerSite},
      {"TimePage", &e.timePage},           {"LoginHost", &e.loginHost},
      {"HomeHost", &e.homeHost},           {"MyAccountHost", &e.myAccountHost},
      {"SellerHost", &e.sellerHost},       {"ItemHost", &e.itemHost},
      {"TmallDomain", &e.tmallDomain},     {"TaiwanItemHost", &e.taiwanItemHost},
      {"SoftKey", &e.installKey},          {"SignInAddress", &e.signInAddress},
  };
  for (const auto& [key, field] : keys)
    if (auto value = ini.value(kHostsSection, key)) *field = *value;
  return e;
}

std::string Endpoints::makerHomePage() const { return makerSite; }
std::string Endpoints::makerHelpPage() const { return addressIfHost(makerSite, "/Copy/Help.html"); }
std::string Endpoints::makerExitPage() const { return addressIfHost(makerSite, "?Brevolt2006"); }
std::string Endpoints::settingsHelpPage() const { return addressIfHost(makerSite, "go.asp?id=Brevolt-Set2"); }
std::string Endpoints::softwareDescriptionPage() const {
  return addressIfHost(makerSite, "/SoftDes.aspx?SoftName=BrevoltShop7");
}

std::string Endpoints::itemDataAddress(std::string_view itemId) const {
  if (itemService.empty()) return {};
  // The id comes from a pasted address and the key from the settings: encoded, neither can add
  // to or cut the query.
  return joinAddress(itemService, "/TGetCode.aspx?SoftCode=BrevoltShop7&SoftKey=" + percentEncode(installKey) +
                                      "&Goodsid=" + percentEncode(itemId) + "&V=2006");
}

std::string Endpoints::directoryTextAddress() const { return addressIfHost(directoryHost, "get.txt"); }
std::string Endpoints::directoryRelocationPage() const { return addressIfHost(directoryHost, "/repic.asp"); }
std::string Endpoints::defaultRelocationPage() const { return addressIfHost(relocationHost, "/repic.asp"); }
std::string Endpoints::relocationLinkPrefix() const { return addressIfHost(directoryHost, "r.asp?u="); }

std::string Endpoints::loginPage(std::string_view redirectUrl) const {
  return addressIfHost(loginHost, "/member/login.jhtml?redirectURL=" + std::string(redirectUrl));
}

std::string Endpoints::itemPage(std::string_view itemId, bool itemIdKey) const {
  return addressIfHost(itemHost, std::string("/item.htm?") + (itemIdKey ? "item_id=" : "id=") + std::string(itemId));
}

std::string redactSecret(std::string text, std::string_view secret) {
  // An empty secret is found at every position, so the loop would insert asterisks without end.
  if (secret.empty()) return text;
  // The search resumes six characters on, just past the mask, so a secret made of asterisks is not
  // found again in its own replacement.
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 6))
    text.replace(at, secret.size(), "******");
  return text;
}

}  // namespace qm
