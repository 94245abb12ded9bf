/*
 * Tests the demo service from outside, over loopback connections with hand-written HTTP requests,
 * and calls its catalogue and its picture maker directly. A request goes through get(), or through
 * sendRaw() if it is meant to be malformed; body() cuts off the headers, and XmlDoc lets a test
 * compare single fields. Each fixture test starts a service of its own on a free port, with one
 * item set to answer badly.
 */
#include "demo_service.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "demo_catalogue.h"
#include "demo_pictures.h"
#include "textutil/xml_doc.h"

namespace qm::demo {
namespace {

const std::filesystem::path kCatalogue = QUILLMARK_DEMO_CATALOGUE_FOR_TESTS;

// Sends `request` as it stands and returns whatever comes back before the peer closes or stays
// silent for `patienceMs`.
std::string sendRaw(int port, const std::string& request, int patienceMs = 3000) {
  // A plain socket, because an HTTP client would not send the malformed requests these tests need.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Splits milliseconds into seconds and microseconds: 300 becomes 0 and 300000. The limit holds
  // for each receive, so an answer arriving in pieces may take longer in all.
  const timeval patience{patienceMs / 1000, (patienceMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<std::uint16_t>(port));
  peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // A failed connection gives an empty answer, the same as silence. MSG_NOSIGNAL turns a peer that
  // closes early into a failed send; otherwise the signal would end the whole test program.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[65536];
    // Receive returns 0 when the peer closes and a negative value on a timeout or error; either
    // ends the loop with what has arrived so far.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return answer;
}

std::string get(int port, const std::string& target) {
  // Asks the service to close after answering, so that sendRaw() need not wait out its patience.
  return sendRaw(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

std::string body(const std::string& response) {
  const std::size_t at = response.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : response.substr(at + 4);
}

// Puts key and id in as they are, so a caller has to percent-encode special characters itself.
std::string itemQuery(const std::string& key, const std::string& id) {
  return "/TGetCode.aspx?SoftCode=BrevoltShop7&SoftKey=" + key + "&Goodsid=" + id + "&V=2006";
}

struct ServiceFixture : ::testing::Test {
  DemoService service{ServiceOptions{kCatalogue, 0, {{"520000000003", AnswerFault::NotXml}}}};
  int port = 0;
  void SetUp() override { ASSERT_GT(port = service.start(0), 0); }
};

TEST(DemoCatalogue, HoldsTwentyItemsThatAllLoadAsItemAnswers) {
  const Catalogue catalogue = Catalogue::load(kCatalogue);
  ASSERT_EQ(catalogue.size(), 20u);
  for (const std::string& id : catalogue.ids()) {
    XmlDoc doc;
    // The given host takes the place of the {{host}} marks in the stored answer, and the last
    // check makes sure that none is left.
    ASSERT_TRUE(doc.load(*catalogue.answer(id, "http://h"), true)) << id;
    EXPECT_FALSE(doc.textAtPath("item_get_response/item/title").empty()) << id;
    EXPECT_EQ(doc.loadedData().find("{{host}}"), std::string::npos) << id;
  }
}

// A well-formed but unknown id gives 530, an empty key 11, and a missing or malformed id 41. With
// neither key nor id the answer is 41, so the id is judged before the key. A key holding markup
// characters must still lead to readable XML.
TEST_F(ServiceFixture, AnswersKnownItemsAndGivesErrorAnswersForBadQueries) {
  struct Case {
    std::string target, code;  // code empty: an item answer
  } cases[] = {
      {itemQuery("k", "520000000001"), ""},
      {itemQuery("k", "520000000099"), "530"},
      {itemQuery("", "520000000001"), "11"},
      {"/TGetCode.aspx?SoftCode=BrevoltShop7&SoftKey=k&V=2006", "41"},
      {"/TGetCode.aspx", "41"},
      {itemQuery("k", "5200%00%ff%3C%3E"), "41"},
      {itemQuery("k", "52000000000000000000000001"), "41"},
      {itemQuery("k", "%3C%2Fcode%3E"), "41"},
      {itemQuery("%26%3C%22", "520000000001"), ""},
  };
  for (const Case& c : cases) {
    XmlDoc doc;
    ASSERT_TRUE(doc.load(body(get(port, c.target)), true)) << c.target;
    // An item answer has no such path and gives empty text, which equals the empty code of those
    // cases.
    EXPECT_EQ(doc.textAtPath("error_response/code"), c.code) << c.target;
    if (c.code.empty()) {
      EXPECT_FALSE(doc.textAtPath("item_get_response/item/title").empty()) << c.target;
    }
  }
}

TEST_F(ServiceFixture, MalformedRequestsNeverStopIt) {
  const std::string huge(100000, '9');
  const std::string requests[] = {
      "GET " + itemQuery("k", huge) + " HTTP/1.1\r\nHost: x\r\n\r\n",
      "GET /TGetCode.aspx?" + std::string(20000, '&') + " HTTP/1.1\r\n\r\n",
      "GET /TGetCode.aspx?SoftKey=\x01\x02\xff\xfe&Goodsid=\x80\x81 HTTP/1.1\r\n\r\n",
      "GET /bao/uploaded/i1/TB1x_999999999999.jpg HTTP/1.1\r\n\r\n",
      "GET /bao/uploaded/i1/TB1x_99999999.gif HTTP/1.1\r\n\r\n",
      "GET /../../../etc/passwd HTTP/1.1\r\n\r\n",
      "GET /a.jpg%00.png HTTP/1.1\r\n\r\n",
      "POST /TGetCode.aspx HTTP/1.1\r\nContent-Length: 99999999\r\n\r\nabc",
      "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03",
      "GET\r\n\r\n",
      "GET / HTTP/1.1\r\n" + std::string(70000, 'H') + ": v\r\n\r\n",
      "",
  };
  for (const std::string& request : requests) {
    // The short patience is for requests that never become complete, where the service may go on
    // waiting. Silence is accepted, but whatever does come back has to start as an HTTP answer.
    const std::string answer = sendRaw(port, request, 300);
    if (!answer.empty()) {
      EXPECT_EQ(answer.rfind("HTTP/1.1 ", 0), 0u) << request.substr(0, 60);
    }
  }
  // The name asks for 99999999 bytes; the service has to stay within its own limit. This and the
  // item query below also show that it still answers after all the malformed requests.
  const std::string capped = get(port, "/bao/uploaded/i1/TB1x_99999999.gif");
  EXPECT_LE(body(capped).size(), kMaxMediaBytes);
  XmlDoc doc;
  ASSERT_TRUE(doc.load(body(get(port, itemQuery("k", "520000000001"))), true));
  EXPECT_EQ(doc.textAtPath("item_get_response/item/num_iid"), "520000000001");
}

TEST_F(ServiceFixture, ChosenAnswersFailAndItemRequestsAreCounted) {
  const int before = service.itemRequests();
  // An answer made to fail still counts as an item request.
  EXPECT_EQ(body(get(port, itemQuery("k", "520000000003"))).rfind("Service Unavailable", 0), 0u);
  EXPECT_EQ(service.itemRequests(), before + 1);
}

TEST(DemoPictures, AreWholeOfTheAskedSizeAndFollowFromTheName) {
  struct Case {
    const char* name;
    std::size_t size;
    // The length is given for the GIF endings because they start with a zero byte, at which a
    // plain string literal would be cut off.
    std::string end;  // the last two bytes, when the kind has an end marker
  } cases[] = {
      {"TB1a_600000.jpg", 600000, "\xFF\xD9"}, {"TB1b_512000.JPG", 512000, "\xFF\xD9"},
      {"TB1c_530000.png", 530000, "\x60\x82"}, {"TB1d_20000.gif", 20000, std::string("\0;", 2)},
      {"TB1e_256.gif", 256, std::string("\0;", 2)}, {"TB1f_70000.jpeg", 70000, "\xFF\xD9"},
      {"dressvoice_20000.mp3", 20000, ""},
  };
  for (const Case& c : cases) {
    MediaKind kind;
    ASSERT_TRUE(mediaKindOf(c.name, kind)) << c.name;
    const std::string bytes = makeMedia(kind, seedOf(c.name), requestedSize(c.name, 1000));
    EXPECT_EQ(bytes.size(), c.size) << c.name;
    // Made a second time from the same name and size, the bytes have to be identical, so nothing
    // random may enter them.
    EXPECT_EQ(bytes, makeMedia(kind, seedOf(c.name), c.size)) << c.name;
    if (!c.end.empty()) {
      EXPECT_EQ(bytes.substr(bytes.size() - 2), c.end) << c.name;
    }
  }
  EXPECT_NE(makeMedia(MediaKind::Jpeg, seedOf("a.jpg"), 5000), makeMedia(MediaKind::Jpeg, seedOf("b.jpg"), 5000));
  // A name without a size falls back to the given one. So does "_12a", since digits followed by a
  // letter are not taken as 12.
  EXPECT_EQ(requestedSize("TB1x.jpg", 7), 7u);
  EXPECT_EQ(requestedSize("TB1x_12a.jpg", 7), 7u);
}

}  // namespace
}  // namespace qm::demo
