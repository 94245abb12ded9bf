#pragma once
// Every outside host the program talks to, in one place. Each has a default and can be
// overridden in Config.ini, section [Hosts]. A host left empty turns off what uses it.
#include <string>
#include <string_view>

namespace qm {

class IniFile;

struct Endpoints {
  // The maker's hosts: no public counterpart, so only the item-data service has a default (the
  // local demo service).
  std::string itemService;     // Hosts/ItemService, plain http
  std::string directoryHost;   // Hosts/DirectoryHost: "get.txt", "/repic.asp", "r.asp?u="
  std::string relocationHost;  // Hosts/RelocationHost: the default current "/repic.asp"
  std::string makerSite;       // Hosts/MakerSite: home, help, settings help, software description
  std::string timePage;        // Hosts/TimePage: a whole address of a page showing the time
  // The marketplace's public hosts.
  std::string loginHost;       // Hosts/LoginHost, https
  std::string homeHost;        // Hosts/HomeHost
  std::string myAccountHost;   // Hosts/MyAccountHost
  std::string sellerHost;      // Hosts/SellerHost
  std::string itemHost;        // Hosts/ItemHost
  std::string tmallDomain;     // Hosts/TmallDomain, a domain text tested in addresses
  std::string taiwanItemHost;  // Hosts/TaiwanItemHost, a host text tested in addresses
  // The marketplace's sign-in for the account check of the property download (Hosts/SignInAddress):
  // a whole https address; empty by default, when every check fails without sending anything.
  std::string signInAddress;
  // The installation key sent to the item-data service (Hosts/SoftKey). Never log it in the clear.
  std::string installKey;

  static Endpoints defaults();
  // The defaults, with every key present in [Hosts] taking its place.
  static Endpoints fromSettings(const IniFile& ini);

  // Addresses built from a host and the fixed path and query of its endpoint. Each is empty when
  // its host is empty, so that the action using it does nothing.
  std::string makerHomePage() const;
  std::string makerHelpPage() const;           // "/Copy/Help.html"
  std::string makerExitPage() const;           // home page + "?Brevolt2006"
  std::string settingsHelpPage() const;        // "go.asp?id=Brevolt-Set2"
  std::string softwareDescriptionPage() const; // "/SoftDes.aspx?SoftName=BrevoltShop7"
  // The key and the id percent-encoded.
  std::string itemDataAddress(std::string_view itemId) const;
  std::string directoryTextAddress() const;    // "get.txt"
  std::string directoryRelocationPage() const; // "/repic.asp" on the directory host
  std::string defaultRelocationPage() const;   // "/repic.asp" on the relocation host
  std::string relocationLinkPrefix() const;    // "r.asp?u="
  std::string loginPage(std::string_view redirectUrl) const;
  std::string itemPage(std::string_view itemId, bool itemIdKey) const;  // "id=" or "item_id="
};

// `text` with every occurrence of `secret` replaced by "******", for logs and messages.
std::string redactSecret(std::string text, std::string_view secret);

// Joins a host and a path with exactly one "/" between them.
std::string joinAddress(std::string_view host, std::string_view path);

}  // namespace qm
