/*
 * Checks how the program's web addresses are put together from a set of hosts and keys. The set
 * comes either from built-in defaults or from the [hosts] section of a settings file, which
 * replaces only the entries it names. An address whose host is unset comes out empty instead of as
 * a bare path. The item data query is examined most closely, since it carries the install key: the
 * key must not reach a log, and neither it nor the item id may add parameters of its own.
 */
#include "net/endpoints.h"

#include <gtest/gtest.h>

#include "base/ini_file.h"

namespace qm {
namespace {

TEST(Endpoints, DefaultsHaveMarketplaceHostsAndNoMakerHosts) {
  const Endpoints e = Endpoints::defaults();
  EXPECT_EQ(e.itemPage("123", false), "https://item.taobao.com/item.htm?id=123");
  EXPECT_EQ(e.itemPage("123", true), "https://item.taobao.com/item.htm?item_id=123");
  EXPECT_EQ(e.loginPage("https://i.taobao.com/"),
            "https://login.taobao.com/member/login.jhtml?redirectURL=https://i.taobao.com/");
  EXPECT_EQ(e.itemDataAddress("123"),
            "http://127.0.0.1:18790/TGetCode.aspx?SoftCode=BrevoltShop7&SoftKey=QUILLMARK-DEMO&Goodsid=123&V=2006");
  // The maker's pages have no host: every address built on them is empty, so nothing opens.
  for (const std::string& address : {e.makerHelpPage(), e.makerExitPage(), e.makerHomePage(),
                                     e.settingsHelpPage(), e.softwareDescriptionPage(), e.directoryTextAddress(),
                                     e.relocationLinkPrefix(), e.defaultRelocationPage(), e.timePage})
    EXPECT_EQ(address, "");
}

TEST(Endpoints, HostsSectionOverridesByKeyInAnyCase) {
  const IniFile ini = IniFile::fromBytes(
      "[Set]\r\nThread=3\r\n[hosts]\r\nmakersite=http://maker.example/\r\nSOFTKEY=K-123\r\n"
      "ItemService=http://10.0.0.1:81\r\nDirectoryHost=http://dir.example\r\n");
  const Endpoints e = Endpoints::fromSettings(ini);
  // The site was given with a trailing slash, yet the page has a single one and the exit page
  // below has none before its "?".
  EXPECT_EQ(e.makerHelpPage(), "http://maker.example/Copy/Help.html");
  EXPECT_EQ(e.makerExitPage(), "http://maker.example?Brevolt2006");
  EXPECT_EQ(e.settingsHelpPage(), "http://maker.example/go.asp?id=Brevolt-Set2");
  EXPECT_EQ(e.softwareDescriptionPage(), "http://maker.example/SoftDes.aspx?SoftName=BrevoltShop7");
  EXPECT_EQ(e.itemDataAddress("9"), "http://10.0.0.1:81/TGetCode.aspx?SoftCode=BrevoltShop7&SoftKey=K-123&Goodsid=9&V=2006");
  EXPECT_EQ(e.directoryTextAddress(), "http://dir.example/get.txt");
  EXPECT_EQ(e.relocationLinkPrefix(), "http://dir.example/r.asp?u=");
  EXPECT_EQ(e.itemHost, "https://item.taobao.com");  // not overridden
}

TEST(Endpoints, InstallKeyIsRedactedForLogs) {
  Endpoints e = Endpoints::defaults();
  e.installKey = "SECRET42";
  const std::string logged = redactSecret(e.itemDataAddress("5"), e.installKey);
  EXPECT_EQ(logged.find("SECRET42"), std::string::npos);
  // Six asterisks stand for a key of eight characters, so the mask doesn't give away the length.
  EXPECT_NE(logged.find("SoftKey=******&Goodsid=5"), std::string::npos);
  // An empty secret leaves the text as it is.
  EXPECT_EQ(redactSecret("abc", ""), "abc");
}

TEST(Endpoints, ItemIdAndKeyCannotChangeTheItemQuery) {
  Endpoints e = Endpoints::defaults();
  // Unescaped, this key would end at "&" and add a second V parameter. The space becomes %20, not
  // "+", and the Chinese character becomes its three UTF-8 bytes, E4 B8 AD.
  e.installKey = "k&V=1 中";
  EXPECT_EQ(e.itemDataAddress("42&SoftKey=x#y"),
            "http://127.0.0.1:18790/TGetCode.aspx?SoftCode=BrevoltShop7&SoftKey=k%26V%3D1%20%E4%B8%AD"
            "&Goodsid=42%26SoftKey%3Dx%23y&V=2006");
}

}  // namespace
}  // namespace qm
