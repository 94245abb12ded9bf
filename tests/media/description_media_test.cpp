// Description and mobile-description media: what the scans find, where the files go, how the
// texts are rewritten, and the relocation links.
#include "media/description_media.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/error_log.h"
#include "base/progress_rows.h"
#include "base/ranked_mutex.h"
#include "support/fixed_clock.h"
#include "support/loopback_server.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"
#include "textutil/encoding.h"
#include "textutil/md5.h"

namespace qm {
namespace {

using test::readFile;

// Opens and closes with the JPEG start and end markers, so it is accepted as a picture where a
// page of HTML is not. The same bytes serve for the .gif and .png addresses.
const std::string kPicture = std::string("\xFF\xD8picture\xFF\xD9");

// Records the status calls and whether another thread could take WorkerLock during each.
class RecordingRows : public ProgressRows {
 public:
  explicit RecordingRows(WorkerLock& lock) : lock_(lock) {}
  // A probe still waiting for the lock ends when the lock is released, and a thread destroyed
  // unjoined would end the process. The lock therefore has to be free, and still alive, when the
  // rows go.
  ~RecordingRows() override {
    for (auto& probe : probes_) probe.join();
  }
  void setRowStatus(int row, const std::string& status) override {
    calls.push_back(std::to_string(row) + ":" + status);
    // Shared with the probe because the probe may set the flag long after this call has returned.
    auto taken = std::make_shared<std::atomic<bool>>(false);
    // The attempt needs a thread of its own: it asks whether others are shut out, which the
    // calling thread, possibly the lock's holder, cannot find out by locking.
    probes_.emplace_back([this, taken] {
      std::lock_guard lock(lock_);
      *taken = true;
    });
    // Gives the probe 20 ms to get a free lock. A held lock keeps it waiting past this point, and
    // the flag is still false when it is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (*taken) lockFree = true;
  }
  std::vector<std::string> calls;
  bool lockFree = false;  // WorkerLock was free during a call

 private:
  WorkerLock& lock_;
  std::vector<std::thread> probes_;
};

class DescriptionMediaTest : public ::testing::Test {
 protected:
  // Builds a new object per call, so whatever one call leaves for the next, a downloaded file or a
  // note, has to be on disk. A regExp of 0 ignores case in the scans and 1 matches it.
  DescriptionMedia media(int regExp = 0, std::string relocationPrefix = "") {
    return DescriptionMedia(AppPaths::fromRunDirectory(dir.str()), "G1", {.regExp = regExp, .relocationLinkPrefix = relocationPrefix},
                            errorLog, rows, workerLock);
  }
  std::string localFile(const std::string& relative) const { return dir.str() + "Img/" + relative; }
  std::size_t requestCount() const { return server.requests().size(); }

  test::TempDir dir;
  test::LoopbackServer server;
  ErrorLog errorLog{dir.str() + "ErrorLog.log", std::make_shared<test::FixedClock>()};
  WorkerLock workerLock;
  // Declared after workerLock, so it is destroyed first and its probes are joined while the lock
  // still exists.
  RecordingRows rows{workerLock};
};

TEST_F(DescriptionMediaTest, AWebpSuffixIsLeftOffTheFetchAndTheWholeAddressReplaced) {
  server.serve("/a.jpg", kPicture);
  const std::string address = server.address("/a.jpg");
  const std::string text = "<p><img src=\"" + address + "_.webp\"></p>";
  // The file is named by the MD5 of the address without the suffix, while the replacement covers
  // the suffix as well.
  const std::string local = localFile("G1/item/" + md5Hex(address) + ".jpg");
  EXPECT_EQ(media().localiseDescription(text, 4, "item"), "<p><img src=\"file://" + local + "\"></p>");
  EXPECT_EQ(readFile(local), kPicture);
  EXPECT_EQ(server.requests().at(0).requestLine, "GET /a.jpg HTTP/1.1");
  EXPECT_EQ(rows.calls, std::vector<std::string>{"4:正在下载[1/1]"});
  // The download holds WorkerLock while it reports its status, so no probe gets in during the
  // call.
  EXPECT_FALSE(rows.lockFree);
}

TEST_F(DescriptionMediaTest, TheSamePictureTwiceGivesTwoRecordsAndOneFile) {
  server.serve("/b.gif", kPicture);
  const std::string address = server.address("/b.gif");
  const std::string text = "<img src=\"" + address + "\"><img src=\"" + address + "\">";
  // The scan yields one record per occurrence, which is why the status counts to 2 although a
  // single file results.
  ASSERT_EQ(media().scanDescription(text).size(), 2u);
  const std::string local = localFile("G1/p/" + md5Hex(address) + ".gif");
  const std::string link = "<img src=\"file://" + local + "\">";
  EXPECT_EQ(media().localiseDescription(text, 0, "p"), link + link);
  EXPECT_EQ(rows.calls, (std::vector<std::string>{"0:正在下载[1/2]", "0:正在下载[2/2]"}));
  EXPECT_EQ(requestCount(), 1u);  // the second found the file present
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "Img" / "G1" / "p"), {}), 1);
}

TEST_F(DescriptionMediaTest, ASchemelessAddressIsFetchedOverHttpAndReplacedAsItStood) {
  server.serve("/c.png", kPicture);
  const std::string address = "//127.0.0.1:" + std::to_string(server.port()) + "/c.png";
  // The name is hashed from the address as written, without the http: that is added for the fetch;
  // hashing the completed address would give another file name.
  const std::string local = localFile("G1/p/" + md5Hex(address) + ".png");
  EXPECT_EQ(media().localiseDescription("<img src=\"" + address + "\">", 0, "p"), "<img src=\"file://" + local + "\">");
  EXPECT_EQ(readFile(local), kPicture);
}

TEST_F(DescriptionMediaTest, MobileMediaGoToTheWirelessFolderAndGetTheBarePath) {
  server.serve("/v", "voice bytes");
  server.serve("/m.jpg", kPicture);
  const std::string voice = server.address("/v");
  const std::string picture = server.address("/m.jpg");
  const std::string text = "<voice>" + voice + "</voice><img>\"" + picture + "\"</img>";
  const std::string voiceFile = localFile("wireless/G1/p/" + md5Hex(voice) + ".mp3");
  const std::string pictureFile = localFile("wireless/G1/p/" + md5Hex(picture) + ".jpg");
  EXPECT_EQ(media().localiseMobileDescription(text, 2, "p"),
            "<voice>" + voiceFile + "</voice><img>\"" + pictureFile + "\"</img>");
  EXPECT_EQ(readFile(voiceFile), "voice bytes");
  EXPECT_EQ(readFile(pictureFile), kPicture);
}

TEST_F(DescriptionMediaTest, AFolderThatCannotBeMadeIsLoggedAndTheMediaRootServes) {
  server.serve("/d.jpg", kPicture);
  std::filesystem::create_directories(dir.path() / "Img");
  // A plain file in the group folder's place makes creating anything below it fail, whatever
  // rights the test runs with.
  test::writeFile(dir.file("Img/G1"), "a file where the group folder should be");
  const std::string address = server.address("/d.jpg");
  const std::string local = localFile(md5Hex(address) + ".jpg");
  EXPECT_EQ(media().localiseDescription("src=\"" + address + "\"", 0, "p"), "src=\"file://" + local + "\"");
  EXPECT_EQ(readFile(local), kPicture);
  // The log is written in GBK, so it is converted before the UTF-8 text is searched for.
  EXPECT_NE(gbkToUtf8(readFile(dir.file("ErrorLog.log"))).find("]创建目录失败:" + localFile("G1/p/")), std::string::npos);
}

TEST_F(DescriptionMediaTest, AProductFolderCannotLeaveTheMediaFolder) {
  for (const std::string folder : {"../../outside", "..", "a/../../b"}) {
    // No picture is set up for this address, and the text is rewritten all the same, so the path
    // can be read from the result.
    const std::string text = media().localiseDescription("src=\"" + server.address("/none") + "\"", 0, folder);
    const std::string root = localFile("");
    const std::size_t at = text.find("file://");
    ASSERT_NE(at, std::string::npos) << folder;
    const std::string path = text.substr(at + 7, text.size() - at - 8);
    // weakly_canonical resolves the dots even where the path does not exist, and rfind from
    // position 0 tests for a prefix. Comparing the raw text would let Img/../../outside pass.
    EXPECT_EQ(std::filesystem::weakly_canonical(path).string().rfind(root, 0), 0u) << folder << " -> " << path;
  }
}

// A medium that did not come is told with its address, whatever stood in its way; a page answered
// in place of a picture is no picture. The note it leaves makes the next copy fetch it.
TEST_F(DescriptionMediaTest, MediaThatDidNotComeAreToldAndNoted) {
  test::RawHttpServer raw([](const test::ReceivedRequest& request) {
    // Cuts the path out of a line such as "GET /html.jpg HTTP/1.1": it starts behind the 4
    // characters of "GET " and ends at the next blank.
    const std::string path = request.requestLine.substr(4, request.requestLine.find(' ', 4) - 4);
    if (path.starts_with("/html")) return test::CannedAnswer::page("<html>no such picture</html>");
    if (path.starts_with("/missing")) return test::CannedAnswer::withHead("HTTP/1.1 404 Not Found\r\n", "gone");
    // Redirects to the same path again, so the fetch can end only by the client giving up.
    if (path.starts_with("/loop")) return test::CannedAnswer::withHead("HTTP/1.1 302 Found\r\nLocation: " + path + "\r\n");
    // Sent the same way as the HTML page, yet accepted for a voice: the refusal of pages concerns
    // pictures.
    if (path.starts_with("/sound")) return test::CannedAnswer::page("ID3 sound");
    return test::CannedAnswer::page("");  // empty
  });
  for (const char* path : {"/html.jpg", "/missing.jpg", "/empty.jpg", "/loop.png"}) {
    MediaShortfall shortfall;
    const std::string address = raw.address(path);
    (void)media().localiseDescription("<img src=\"" + address + "\">", 0, "p", {}, &shortfall);
    EXPECT_EQ(shortfall.missing, std::vector<std::string>{address}) << path;
    EXPECT_FALSE(shortfall.reason.empty()) << path;
    const std::string ending = std::string(path).substr(std::string(path).rfind('.'));
    // A file left here would pass for a finished download, since a medium already present is not
    // fetched again.
    EXPECT_FALSE(std::filesystem::exists(localFile("G1/p/" + md5Hex(address) + ending))) << path;
  }
  MediaShortfall sound;
  (void)media().localiseMobileDescription("<voice>" + raw.address("/sound.mp3") + "</voice>", 0, "p", {}, &sound);
  EXPECT_TRUE(sound.missing.empty());

  MediaShortfall two{{"http://a/1.jpg", "http://a/2.jpg"}, "没有下载到"};
  media().noteShortfall("520000000001", two);
  // Asked of another object than the one that noted it, so the note has to outlive its writer. The
  // number is the count of missing addresses, here 2.
  EXPECT_EQ(media().notedShortfall("520000000001"), 2u);
  EXPECT_EQ(media().notedShortfall("520000000002"), 0u);
  // An empty shortfall clears the note, so a later complete copy no longer counts as lacking
  // media.
  media().noteShortfall("520000000001", {});
  EXPECT_EQ(media().notedShortfall("520000000001"), 0u);
}

TEST_F(DescriptionMediaTest, TheTextComesBackUnchangedWithoutMedia) {
  EXPECT_EQ(media().localiseDescription("<p>no pictures</p>", 0, "p"), "<p>no pictures</p>");
  EXPECT_EQ(media().localiseMobileDescription("", 0, "p"), "");
  EXPECT_TRUE(rows.calls.empty());
  // The folder is not created before there is a medium to put in it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Img" / "G1"));
}

struct ScanCase {
  const char* label;
  bool mobile;
  int regExp;
  std::string text;
  std::vector<std::pair<std::string, std::string>> found;  // address, extension
};

TEST_F(DescriptionMediaTest, ScansFindAddressesAndExtensions) {
  // The extensions follow from the last four characters: a dot and three letters or digits count,
  // anything else gives none. So a.jpeg ends in "jpeg" and has none, and neither has the unquoted
  // background, whose address takes in the blank behind it.
  const std::vector<ScanCase> cases = {
      {"capitals, case ignored", false, 0, R"(<IMG SRC="http://h/a.jpg">)", {{"http://h/a.jpg", ".jpg"}}},
      {"capitals, case matched", false, 1, R"(<IMG SRC="http://h/a.jpg">)", {}},
      {"four-letter extension", false, 0, R"(src="http://h/a.jpeg")", {{"http://h/a.jpeg", ""}}},
      {"webp suffix", false, 1, R"(src="http://h/a.png_.webp")", {{"http://h/a.png", ".png"}}},
      {"unquoted background up to the blank", false, 0, "<td background=http://h/b.gif width=1>",
       {{"http://h/b.gif ", ""}}},
      {"quoted background", false, 0, R"(<td background="http://h/b.gif">)", {{"http://h/b.gif", ".gif"}}},
      {"sources before backgrounds", false, 0, R"(background="http://h/1.gif" src="http://h/2.jpg")",
       {{"http://h/2.jpg", ".jpg"}, {"http://h/1.gif", ".gif"}}},
      {"extension of letters and digits only", false, 0, R"(src="http://h/a./.."  src="http://h/a.j%2")",
       {{"http://h/a./..", ""}, {"http://h/a.j%2", ""}}},
      {"voice without extension", true, 0, "<voice>http://h/v?id=1</voice>", {{"http://h/v?id=1", ".mp3"}}},
      {"voice with extension", true, 0, "<voice>http://h/v.amr</voice>", {{"http://h/v.amr", ".amr"}}},
      {"voices before pictures, quotes dropped", true, 0, R"(<img>"http://h/i.jpg"</img><voice>http://h/v</voice>)",
       {{"http://h/v", ".mp3"}, {"http://h/i.jpg", ".jpg"}}},
      {"mobile picture without extension", true, 0, "<img>http://h/i</img>", {{"http://h/i", ""}}},
  };
  for (const ScanCase& c : cases) {
    const DescriptionMedia scanner = media(c.regExp);
    const std::vector<MediaRecord> records = c.mobile ? scanner.scanMobileDescription(c.text) : scanner.scanDescription(c.text);
    std::vector<std::pair<std::string, std::string>> found;
    for (const MediaRecord& record : records) {
      found.emplace_back(record.address, record.extension);
      // The hash covers the address exactly as found, including the trailing blank of an unquoted
      // background.
      EXPECT_EQ(record.name, md5Hex(record.address)) << c.label;
    }
    EXPECT_EQ(found, c.found) << c.label;
  }
}

std::string hexOfGbk(const std::string& text) {
  std::string hex;
  char digits[3];
  // The byte has to be unsigned: a negative char would be widened to something like FFFFFFCD, and
  // the three-character buffer would keep "FF" instead of "CD".
  for (unsigned char byte : utf8ToGbk(text)) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    hex += digits;
  }
  return hex;
}

TEST_F(DescriptionMediaTest, RelinksPicturesThroughTheRelocationService) {
  const std::string prefix = "http://relocate.example/r.asp?u=";
  const std::string picture = "http://h/图.jpg";
  const std::string text = "<img src=\"" + picture + "\"><td background=http://h/b.gif width=1>";
  // The blank that ends the unquoted background belongs to its value and is encoded with it as 20,
  // so width=1 follows the digits directly.
  EXPECT_EQ(media(0, prefix).relinkDescription(text),
            "<img src=\"" + prefix + hexOfGbk(picture) + "\"><td background=" + prefix + hexOfGbk("http://h/b.gif ") +
                "width=1>");
  // The bytes of "a b" are 61, 20 and 62 in hexadecimal.
  EXPECT_EQ(relocationLink("p=", "a b"), "p=612062");
  // Matching with case, whatever RegExp says.
  EXPECT_EQ(media(0, prefix).relinkDescription("<IMG SRC=\"x\">"), "<IMG SRC=\"x\">");
  // Without a prefix there is no service to link through, and the text is returned as it came.
  EXPECT_EQ(media(0, "").relinkDescription(text), text);
}

std::string repeated(int times, const std::string& text) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// A hostile text built twice: as handed in (`rewritten` false) and as it should come back.
struct HostileCase {
  const char* label;
  bool mobile;
  // One function builds both texts, so they differ just where a value is expected to be replaced.
  std::function<std::string(bool rewritten)> text;
};

constexpr auto kPromptly = std::chrono::seconds(5);

TEST_F(DescriptionMediaTest, HostileTextsComeBackPromptlyAndAtMostOnePathLongerPerRecord) {
  server.serve("/a", kPicture);
  server.serve("/a.jpg", kPicture);
  const std::string a = server.address("/a");
  // Replacing by searching the text for the shorter address would also hit the start of this one;
  // the values have to be replaced at the places where they were found.
  const std::string b = server.address("/a.jpg");  // begins with the other address
  const std::string folder = localFile("G1/p/");
  const std::string mobileFolder = localFile("wireless/G1/p/");
  const auto picture = [&](const std::string& address, bool rewritten) {
    return rewritten ? "file://" + folder + md5Hex(address) + mediaExtension(address) : address;
  };
  // The extension is passed in because a voice without one gets .mp3, which cannot be told from
  // the address alone.
  const auto mobilePicture = [&](const std::string& address, const std::string& extension, bool rewritten) {
    return rewritten ? mobileFolder + md5Hex(address) + extension : address;
  };
  // Values such as "/" or "1" also occur inside the paths put in. A replacement throughout the
  // text would rewrite its own results and grow with each record, so these short values must come
  // back untouched.
  const std::vector<HostileCase> cases = {
      {"bare sources", false, [](bool) { return "<p>x</p>" + repeated(8, R"(<img src="/">)"); }},
      {"digits", false, [](bool) { return std::string(R"(<img src="1"><img src="12"><img src="123">)"); }},
      {"bare backgrounds", false, [](bool) { return repeated(8, "<td background=/ >"); }},
      {"mixed with real addresses", false,
       [&](bool rewritten) {
         // The address also stands outside an attribute, and as the start of the other one.
         return repeated(4, R"(<img src="/">)") + "<img src=\"" + picture(a, rewritten) + "\"><td background=\"" +
                picture(b, rewritten) + "\"><img src=\"7\"><a href=\"" + a + "\">" + a + "</a><img src=\"" +
                (rewritten ? picture(b, true) : b + "_.webp") + "\">" + repeated(4, "<td background=/ >");
       }},
      {"mobile, mixed", true,
       [&](bool rewritten) {
         // The address ending in x is not served, yet it is rewritten to a path without extension;
         // the bare slashes and the 1 stay as they are.
         return repeated(8, "<img>/</img>") + "<voice>1</voice><img>\"" + mobilePicture(b, ".jpg", rewritten) +
                "\"</img><voice>" + mobilePicture(a, ".mp3", rewritten) + "</voice><img>" + mobilePicture(a + "x", "", rewritten) + "</img>" +
                repeated(8, "<voice>/</voice>");
       }},
  };
  for (const HostileCase& c : cases) {
    const DescriptionMedia localiser = media();
    const std::string text = c.text(false);
    const auto started = std::chrono::steady_clock::now();
    const std::string result =
        c.mobile ? localiser.localiseMobileDescription(text, 0, "p") : localiser.localiseDescription(text, 0, "p");
    EXPECT_LT(std::chrono::steady_clock::now() - started, kPromptly) << c.label;
    EXPECT_EQ(result, c.text(true)) << c.label;
    const std::size_t records = (c.mobile ? localiser.scanMobileDescription(text) : localiser.scanDescription(text)).size();
    const std::size_t longestPath = std::string("file://").size() + mobileFolder.size() + 32 + 4;
    EXPECT_LE(result.size(), text.size() + records * longestPath) << c.label;
  }
}

TEST_F(DescriptionMediaTest, HostileTextsAreRelinkedWhereTheValuesStand) {
  const std::string prefix = "http://relocate.example/r.asp?u=";
  const std::string a = "http://h/a";
  const std::string b = "http://h/a.jpg";
  const auto link = [&](const std::string& value, bool rewritten) { return rewritten ? prefix + hexOfGbk(value) : value; };
  const std::vector<HostileCase> cases = {
      {"bare sources", false, [](bool) { return "<p>x</p>" + repeated(8, R"(<img src="/">)"); }},
      {"digits", false, [](bool) { return std::string(R"(<img src="1"><img src="12"><img src="123">)"); }},
      {"bare backgrounds", false, [](bool) { return repeated(8, "<td background=/ >"); }},
      {"mixed with real addresses", false,
       [&](bool rewritten) {
         // Relinking takes the quotes of a background as part of its value, so they are encoded
         // too, while a source keeps its quotes around the link.
         return repeated(4, R"(<img src="/">)") + "<img src=\"" + link(a, rewritten) + "\"><td background=" +
                link("\"" + b + "\"", rewritten) + "><a href=\"" + a + "\">" + a + "</a><img src=\"" +
                link(b, rewritten) + "\"><td background=" + link(a + " ", rewritten) + "width=1>" +
                repeated(4, "<td background=/ >");
       }},
      {"a background inside a source", false,
       [&](bool rewritten) { return "<img src=\"" + link(a + " background=" + b + " ", rewritten) + "\">"; }},
  };
  const DescriptionMedia relinker = media(0, prefix);
  for (const HostileCase& c : cases) {
    const std::string text = c.text(false);
    const auto started = std::chrono::steady_clock::now();
    const std::string result = relinker.relinkDescription(text);
    EXPECT_LT(std::chrono::steady_clock::now() - started, kPromptly) << c.label;
    EXPECT_EQ(result, c.text(true)) << c.label;
    // A value of 10 bytes becomes the prefix and 20 digits. Three times the text leaves room for
    // the text itself and for the digits of its values.
    const std::size_t records = relinker.scanDescription(text).size();
    // Each value at most doubles as hexadecimal digits behind one prefix.
    EXPECT_LE(result.size(), 3 * text.size() + records * prefix.size()) << c.label;
  }
}

TEST_F(DescriptionMediaTest, AStopSkipsTheDownloadsNotYetBegun) {
  std::vector<std::string> addresses;
  for (const char* path : {"/s1.jpg", "/s2.jpg", "/s3.jpg"}) {
    server.serve(path, kPicture);
    addresses.push_back(server.address(path));
  }
  std::string text, mobileText;
  for (const std::string& address : addresses) {
    text += "<img src=\"" + address + "\">";
    mobileText += "<img>" + address + "</img>";
  }
  // The stop is already true before the first medium, so nothing is requested or reported and both
  // texts return unchanged.
  EXPECT_EQ(media().localiseDescription(text, 0, "p", [] { return true; }), text);
  EXPECT_EQ(media().localiseMobileDescription(mobileText, 0, "p", [] { return true; }), mobileText);
  EXPECT_EQ(requestCount(), 0u);
  EXPECT_TRUE(rows.calls.empty());

  // The stop comes while the first medium is being fetched.
  const auto stopOnceBegun = [&] { return !rows.calls.empty(); };
  const std::string first = md5Hex(addresses[0]) + ".jpg";
  // Searching from position 1 passes over the tag at the start, so the remainder begins at the
  // second picture, which keeps its address.
  EXPECT_EQ(media().localiseDescription(text, 3, "p", stopOnceBegun),
            "<img src=\"file://" + localFile("G1/p/" + first) + "\">" + text.substr(text.find("<img", 1)));
  EXPECT_EQ(rows.calls, std::vector<std::string>{"3:正在下载[1/3]"});
  // The stop condition reads this list; a call left over from the first run would stop the mobile
  // run before it fetched anything.
  rows.calls.clear();
  EXPECT_EQ(media().localiseMobileDescription(mobileText, 3, "p", stopOnceBegun),
            "<img>" + localFile("wireless/G1/p/" + first) + "</img>" + mobileText.substr(mobileText.find("<img", 1)));
  EXPECT_EQ(rows.calls, std::vector<std::string>{"3:正在下载[1/3]"});
  // One fetch in each run: the mobile copy has a folder of its own and does not find the picture
  // stored for the description.
  EXPECT_EQ(requestCount(), 2u);
}

}  // namespace
}  // namespace qm
