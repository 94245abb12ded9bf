// Product pictures: names, wholeness, the order of attempts, re-encoding, the picture field and
// two workers on one picture.
#include "media/picture_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "media/jpeg_reencode.h"
#include "media/picture_file.h"
#include "net/transports.h"
#include "support/loopback_server.h"
#include "support/picture_fixtures.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"
#include "textutil/md5.h"

namespace qm {
namespace {

using test::CannedAnswer;
using test::RawHttpServer;
using test::readFile;
using test::writeFile;

// The opening and closing markers are enough for the two-byte end test, but there is no picture
// data between them, so this serves tests about storing, not decoding. The text after a hex escape
// must not begin with a hex digit, or the compiler would read it as part of the escape; the "p"
// ends it here.
const std::string kWholeJpeg = std::string("\xFF\xD8picture bytes\xFF\xD9");
const std::string kCutShort = std::string("\xFF\xD8picture by");

// The target is searched with a space on both sides, as it stands in "GET /T1cut.jpg?99 HTTP/1.1".
// Counting "/T1cut.jpg" therefore leaves out requests that carry the suffix.
std::size_t requestsFor(const std::vector<test::ReceivedRequest>& requests, const std::string& target) {
  std::size_t count = 0;
  for (const auto& request : requests)
    if (request.requestLine.find(" " + target + " ") != std::string::npos) ++count;
  return count;
}

// A directory iterator gives its entries in no fixed order, so the names are sorted before they
// are compared with an expected list.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The tail is what follows the last slash. For "/bao/T1abc.jpg" it is "T1abc.jpg" and "1abc.jpg"
// is digested, while an address with no slash is digested whole. Host and folder play no part, so
// two addresses with the same tail share one name and one stored file.
TEST(PictureName, DigestsTheTailWithoutItsFirstCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://img.example.com/bao/T1abc.jpg", "1abc.jpg"},
      {"http://img.example.com/bao/T1图片.jpg", "1图片.jpg"},  // GBK bytes of the tail
      {"no-slash.jpg", "no-slash.jpg"},
      {"http://img.example.com/bao/", ""},
  };
  for (const auto& [address, digested] : cases) EXPECT_EQ(pictureName(address), md5Hex(digested)) << address;
  // An MD5 digest written in hex has 32 digits, whatever the length of the address.
  EXPECT_EQ(pictureName("http://a/T1abc.jpg").size(), 32u);
}

TEST(WholePicture, TestsOnlyTheThreeNamedEndingsByTheirLastTwoBytes) {
  test::TempDir dir;
  struct Case {
    std::string name;
    std::string bytes;
    bool whole;
  };
  // Endings match in any letter case, and the ending does not decide which closing bytes are
  // wanted: a ".jpg" closing like a PNG still counts as whole. The GIF bytes need an explicit
  // length, because a string built from the bare literal would stop at the zero byte.
  const std::vector<Case> cases = {
      {"a.tbi", kWholeJpeg, true},
      {"b.TBI", kCutShort, false},
      {"c.jpg", std::string("x\x60\x82"), true},        // PNG's end chunk
      {"d.Gif", std::string("x\x00\x3B", 3), true},     // GIF trailer
      {"e.gif", std::string("x\x3B", 2), false},
      {"f.png", kCutShort, true},                        // never tested
      {"g.tbi", "", false},                              // empty
  };
  for (const Case& c : cases) {
    writeFile(dir.file(c.name), c.bytes);
    EXPECT_EQ(isWholePicture(dir.file(c.name)), c.whole) << c.name;
  }
  // The same missing file gives opposite answers under two endings. True for an untested ending is
  // thus no proof that the file exists.
  EXPECT_FALSE(isWholePicture(dir.file("missing.jpg")));
  EXPECT_TRUE(isWholePicture(dir.file("missing.png")));
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder and a server
// that has seen no requests. The store and the reader must agree on "images/" and the key "G1".
// dir.str() is joined without a separator, so it has to end in one.
class PictureStoreTest : public ::testing::Test {
 protected:
  PictureStore store(PictureOptions options = {}) const { return PictureStore(dir.str() + "images/", "G1", options); }
  std::string stored(const std::string& name) const { return readFile(dir.str() + "images/G1/" + name + ".tbi"); }

  test::TempDir dir;
  test::LoopbackServer server;
};

TEST_F(PictureStoreTest, StoresThePictureUnderItsNameAndCreatesTheFolders) {
  server.serve("/bao/T1abc.jpg", kWholeJpeg, "image/jpeg");
  const std::string name = store().fetchPicture(server.address("/bao/T1abc.jpg")).name;
  EXPECT_EQ(name, md5Hex("1abc.jpg"));
  EXPECT_EQ(stored(name), kWholeJpeg);
  // The whole folder is compared, not just the one file, so a leftover working file would fail
  // here.
  EXPECT_EQ(filesIn(dir.path() / "images" / "G1"), std::vector<std::string>{name + ".tbi"});  // no temporary left
}

// The name is worked out from the address alone, so it comes back even when the download fails. A
// caller cannot take a name as a sign that a file was stored.
TEST_F(PictureStoreTest, GivesTheNameWhenNothingCouldBeFetched) {
  const std::string address = server.address("/bao/T1missing.jpg");  // 404 with an empty body
  EXPECT_EQ(store().fetchPicture(address).name, pictureName(address));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "images" / "G1" / (pictureName(address) + ".tbi")));
}

TEST_F(PictureStoreTest, GroupKeyCannotLeaveTheImagesFolder) {
  server.serve("/p.jpg", kWholeJpeg);
  // The slash in "../.." becomes an underscore, which leaves the single folder name ".._..". A key
  // of ".." has no slash to replace and would still mean the parent folder, so it becomes "_".
  for (const auto& [key, folder] : {std::pair{"../..", ".._.."}, std::pair{"..", "_"}}) {
    const std::string name = PictureStore(dir.str() + "images/", key, {}).fetchPicture(server.address("/p.jpg")).name;
    EXPECT_EQ(readFile(dir.str() + "images/" + folder + "/" + name + ".tbi"), kWholeJpeg) << key;
  }
}

TEST_F(PictureStoreTest, ASecondFetchOfTheSameItemDownloadsNothing) {
  const std::vector<std::string> mainAddresses = {server.address("/Tm1.jpg"), server.address("/Tm2.jpg")};
  const std::vector<PropertyPicture> properties = {{server.address("/Ts1.jpg"), "1:2"}};
  for (const char* path : {"/Tm1.jpg", "/Tm2.jpg", "/Ts1.jpg"}) server.serve(path, kWholeJpeg);
  // The served bytes end like a whole picture, so the files stored by the first call pass the end
  // test and the second call has nothing to fetch. With cut bytes the second call would send
  // retries.
  const PictureStore pictures = store();
  const std::string first = buildPictureField(pictures, mainAddresses, properties, [] { return true; }).field;
  const std::size_t requests = server.requests().size();
  // Two main pictures and one sales picture make three requests, so the default options take every
  // main picture.
  EXPECT_EQ(requests, 3u);
  EXPECT_EQ(buildPictureField(pictures, mainAddresses, properties, [] { return true; }).field, first);
  EXPECT_EQ(server.requests().size(), requests);
}

TEST_F(PictureStoreTest, ACutShortPictureIsFetchedAgainWithTheRetrySuffix) {
  RawHttpServer pictures([](const test::ReceivedRequest& request) {
    // The space after "?99" ties the match to the end of the target. The bare address gets the cut
    // picture and only the suffixed one gets the whole picture, so the stored result shows which
    // request it came from.
    const bool retry = request.requestLine.find("?99 ") != std::string::npos;
    return CannedAnswer::page(retry ? kWholeJpeg : kCutShort);
  });
  const std::string name = store().fetchPicture(pictures.address("/T1cut.jpg")).name;
  EXPECT_EQ(stored(name), kWholeJpeg);
  const auto requests = pictures.requests();
  ASSERT_EQ(requests.size(), 2u);  // the first transport brought the cut picture, the switch the whole one
  EXPECT_EQ(requests[1].requestLine, "GET /T1cut.jpg?99 HTTP/1.1");
  EXPECT_EQ(requests[1].header("User-Agent"), kComRequestAgent);
}

TEST_F(PictureStoreTest, ARetryThatBringsNothingLeavesTheCutPictureAsItWas) {
  RawHttpServer pictures([](const test::ReceivedRequest& request) {
    const bool retry = request.requestLine.find("?99 ") != std::string::npos;
    // An empty answer stands for a retry that brings nothing. The cut picture must survive it,
    // since part of a picture is kept in preference to no file.
    return CannedAnswer::page(retry ? "" : kCutShort);
  });
  const std::string name = store().fetchPicture(pictures.address("/T1cut.jpg")).name;
  EXPECT_EQ(stored(name), kCutShort);
  EXPECT_EQ(requestsFor(pictures.requests(), "/T1cut.jpg?99"), 2u);  // switch, then plain
  // The stored cut picture is retried the next time, and again kept when nothing comes.
  (void)store().fetchPicture(pictures.address("/T1cut.jpg"));
  EXPECT_EQ(stored(name), kCutShort);
  // Each call adds two suffixed requests, so two calls make four. Requests for the bare address
  // are not in this count.
  EXPECT_EQ(requestsFor(pictures.requests(), "/T1cut.jpg?99"), 4u);
}

TEST_F(PictureStoreTest, WithoutContentLengthTheDownloaderWritesNothingAndTheSwitchStoresIt) {
  RawHttpServer pictures(CannedAnswer::page(kWholeJpeg, CannedAnswer::Framing::None));
  // Mode 1 puts the downloader first. The body itself is whole, so the second request comes from
  // the missing length and not from a failed end test.
  const std::string name = store({.http = {.downPicMode = 1}}).fetchPicture(pictures.address("/T1x.jpg")).name;
  EXPECT_EQ(stored(name), kWholeJpeg);
  const auto requests = pictures.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Accept"), "*/*");  // the downloader
  EXPECT_EQ(requests[1].header("User-Agent"), kComRequestAgent);
}

TEST_F(PictureStoreTest, APngNamedPictureIsNeverTestedForWholeness) {
  // The store's own files end in ".tbi"; a ".png" name is what the description media keep.
  test::TempDir folder;
  writeFile(folder.file("a.png"), kCutShort);
  EXPECT_TRUE(isWholePicture(folder.file("a.png")));
  writeFile(folder.file("a.tbi"), kCutShort);
  EXPECT_FALSE(isWholePicture(folder.file("a.tbi")));
}

struct ReencodeCase {
  const char* label;
  std::string bytes;
  bool reencoded;
};

TEST_F(PictureStoreTest, LargePicturesAreReencodedAsColourJpeg) {
  const std::string jpeg = test::noiseJpeg(300, 300);
  const std::string png = test::photoPng(700, 700);
  // If the generated PNG fell below the threshold, it would be left alone for its size and the PNG
  // case would say nothing about the format, so the test stops here.
  ASSERT_GE(png.size(), kReencodeThreshold);
  // The filler alone reaches the threshold, and the two closing bytes make the file pass the end
  // test. What keeps it unchanged is therefore neither its size nor a cut end.
  std::string gif = "GIF89a" + std::string(kReencodeThreshold, 'g');
  gif += std::string("\x00\x3B", 2);
  // The two JPEG cases stand on either side of the bound: 512,000 bytes is re-encoded and 511,999
  // is not, so the threshold itself counts as large.
  const std::vector<ReencodeCase> cases = {
      {"jpeg of 512,000 bytes", test::paddedJpeg(jpeg, 512000), true},
      {"jpeg of 511,999 bytes", test::paddedJpeg(jpeg, 511999), false},
      {"png", png, true},
      {"png with transparency", test::photoPng(700, 700, true), true},
      {"gif", gif, false},
  };
  for (const ReencodeCase& c : cases) {
    server.serve("/big.pic", c.bytes);
    const std::string name = store().fetchPicture(server.address("/big.pic")).name;
    const std::string result = stored(name);
    EXPECT_EQ(result != c.bytes, c.reencoded) << c.label;
    // Changed bytes alone could also mean a damaged file, so the result is decoded as well. Three
    // components for the transparent PNG show that its alpha channel is gone.
    if (c.reencoded) {
      const test::JpegInfo info = test::readJpeg(result);
      EXPECT_TRUE(info.valid) << c.label;
      EXPECT_EQ(info.components, 3) << c.label;
    }
    // Every case uses one address and so one name. A file left behind would count as already
    // stored, and the next case would compare the previous picture.
    std::filesystem::remove(dir.path() / "images" / "G1" / (name + ".tbi"));
  }
}

TEST_F(PictureStoreTest, ReencodingIsOffWithoutCPImages) {
  // At 600,000 bytes this JPEG is above the size that is re-encoded by default, so the option
  // alone accounts for the unchanged bytes.
  const std::string big = test::paddedJpeg(test::noiseJpeg(300, 300), 600000);
  server.serve("/big.jpg", big);
  EXPECT_EQ(stored(store({.cpImages = false}).fetchPicture(server.address("/big.jpg")).name), big);
}

// The re-encode is called directly here, without a download or the store's size threshold. A false
// result has to go with an untouched file, so both are checked.
TEST(Reencode, APictureThatCannotBeReadWhollyStaysUnchanged) {
  test::TempDir dir;
  const std::string jpeg = test::noiseJpeg(300, 300);
  const std::string png = test::photoPng(300, 300);
  // A JPEG cut short would otherwise come back whole with a made-up grey end, and never be fetched again.
  for (const std::string& bytes : {jpeg.substr(0, jpeg.size() / 2), png.substr(0, png.size() / 2),
                                   std::string("\x89PNG\r\n\x1a\nbroken"), std::string("GIF89a;")}) {
    writeFile(dir.file("a.tbi"), bytes);
    EXPECT_FALSE(reencodeAsJpeg(dir.file("a.tbi")));
    EXPECT_EQ(readFile(dir.file("a.tbi")), bytes);
  }
}

// The two counts say how many of the three prepared addresses are handed over, and salesPictures
// is what the callback answers. A case can thus offer sales pictures and still refuse them.
struct FieldCase {
  const char* label;
  bool downAllPic;
  bool downTwoPic;
  int mainPictures;
  bool salesPictures;
  int propertyPictures;
  std::vector<std::string> expected;  // "m<i>" a main picture's name, "s<i>" a property entry, "|"
};

// The field that `parts` stand for: "m<i>" a main picture's name, "s<i>" a property entry, "|".
std::string fieldOf(const std::vector<std::string>& parts, const std::vector<std::string>& mainAddresses,
                    const std::vector<PropertyPicture>& properties) {
  std::string field;
  for (const std::string& part : parts) {
    // "m2" gives '2' - '1' = 1, the second address, so parts are numbered from one with a single
    // digit. A property entry brings its own closing "|", which is why the expected lists write
    // "|" only after main pictures.
    const int i = part == "|" ? 0 : part[1] - '1';
    if (part[0] == 'm') field += pictureName(mainAddresses[i]);
    else if (part[0] == 's') field += pictureName(properties[i].url) + ":1:0:" + properties[i].properties + "|";
    else field += part;
  }
  return field;
}

TEST_F(PictureStoreTest, BuildsThePictureFieldByTheOptions) {
  // Taking all pictures puts "|" after each name; taking one adds it only when sales entries
  // follow. Starting from the second needs a second picture: three give "m2|m3|", but a single one
  // is still used as m1. With no main picture the field begins directly with the sales entries.
  const std::vector<FieldCase> cases = {
      {"all, from the second, three", true, true, 3, false, 0, {"m2", "|", "m3", "|"}},
      {"all, three", true, false, 3, false, 0, {"m1", "|", "m2", "|", "m3", "|"}},
      {"all, from the second, one", true, true, 1, false, 0, {"m1", "|"}},
      {"one, from the second, one", false, true, 1, false, 0, {"m1"}},
      {"one, from the second, three", false, true, 3, false, 0, {"m2"}},
      {"one, three", false, false, 3, false, 0, {"m1"}},
      {"one and two sales", false, true, 1, true, 2, {"m1", "|", "s1", "s2"}},
      {"all and two sales", true, false, 2, true, 2, {"m1", "|", "m2", "|", "s1", "s2"}},
      {"sales unchecked", false, false, 1, false, 2, {"m1"}},
      {"no main picture", true, false, 0, true, 2, {"s1", "s2"}},
  };
  std::vector<std::string> mainAddresses, names;
  std::vector<PropertyPicture> properties;
  for (int i = 1; i <= 3; ++i) {
    const std::string path = "/T1m" + std::to_string(i) + ".jpg";
    server.serve(path, kWholeJpeg);
    mainAddresses.push_back(server.address(path));
    const std::string salePath = "/T1s" + std::to_string(i) + ".jpg";
    server.serve(salePath, kWholeJpeg);
    properties.push_back({server.address(salePath), "1627207:" + std::to_string(i)});
  }
  for (const FieldCase& c : cases) {
    // Files from earlier cases stay in the folder. That does not disturb the comparison, because
    // the field is made of names and not of what was downloaded.
    const PictureStore pictures = store({.downAllPic = c.downAllPic, .downTwoPic = c.downTwoPic});
    const std::string expected = fieldOf(c.expected, mainAddresses, properties);
    const std::vector<std::string> main(mainAddresses.begin(), mainAddresses.begin() + c.mainPictures);
    const std::vector<PropertyPicture> sales(properties.begin(), properties.begin() + c.propertyPictures);
    EXPECT_EQ(buildPictureField(pictures, main, sales, [&] { return c.salesPictures; }).field, expected) << c.label;
  }
}

TEST_F(PictureStoreTest, TheSalesPictureBoxIsReadAfterTheMainPictures) {
  server.serve("/T1m.jpg", kWholeJpeg);
  server.serve("/T1s.jpg", kWholeJpeg);
  std::atomic<int> reads{0};
  const std::string field = buildPictureField(store(), {server.address("/T1m.jpg")}, {{server.address("/T1s.jpg"), "p"}},
                                              [&] {
                                                ++reads;
                                                // If the callback were asked before the main picture
                                                // was fetched, the server would have seen no
                                                // request, the answer would be false and the sales
                                                // entry would be missing from the field.
                                                return server.requests().size() == 1;  // main picture fetched
                                              }).field;
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(field, pictureName(server.address("/T1m.jpg")) + "|" + pictureName(server.address("/T1s.jpg")) + ":1:0:p|");
}

struct StopCase {
  const char* label;
  bool downAllPic;
  std::size_t stopAfter;  // downloads before the stop comes
  std::vector<std::string> expected;  // as in FieldCase
};

TEST_F(PictureStoreTest, AStopSkipsThePicturesNotYetBegun) {
  // The fourth download is the first sales picture, after three main ones, so the field ends with
  // s1. A stop after the first main picture still leaves that picture's "|" in place.
  const std::vector<StopCase> cases = {
      {"before the first", true, 0, {}},
      {"before the only one", false, 0, {}},
      {"after the first main picture", true, 1, {"m1", "|"}},
      {"after the first sales picture", true, 4, {"m1", "|", "m2", "|", "m3", "|", "s1"}},
  };
  std::vector<std::string> mainAddresses;
  std::vector<PropertyPicture> properties;
  for (int i = 1; i <= 3; ++i) {
    const std::string path = "/T1m" + std::to_string(i) + ".jpg";
    server.serve(path, kWholeJpeg);
    mainAddresses.push_back(server.address(path));
  }
  for (int i = 1; i <= 2; ++i) {
    const std::string path = "/T1s" + std::to_string(i) + ".jpg";
    server.serve(path, kWholeJpeg);
    properties.push_back({server.address(path), "p" + std::to_string(i)});
  }
  for (const StopCase& c : cases) {
    test::TempDir folder;  // nothing stored yet: every picture is a download
    const PictureStore pictures(folder.str() + "images/", "G1", {.downAllPic = c.downAllPic});
    // The server's request list grows over all cases, so each case counts from its own starting
    // point. With stopAfter 0 the condition holds at once and not even the first picture is
    // fetched.
    const std::size_t before = server.requests().size();
    const auto stop = [&] { return server.requests().size() - before >= c.stopAfter; };
    const std::string expected = fieldOf(c.expected, mainAddresses, properties);
    EXPECT_EQ(buildPictureField(pictures, mainAddresses, properties, [] { return true; }, stop).field, expected) << c.label;
    // Each whole picture costs one request, so an exact match shows that the stop is asked before
    // each new picture and that nothing is fetched after it.
    EXPECT_EQ(server.requests().size() - before, c.stopAfter) << c.label;
  }
}

TEST(PictureStoreConcurrency, WorkersFetchingOnePictureLeaveOneWholeFile) {
  test::TempDir dir;
  const std::string picture = test::noiseJpeg(200, 200);
  CannedAnswer slow = CannedAnswer::page(picture);
  // Sending the body in about eight pieces, 5 ms apart, stretches the download so that the workers
  // overlap and a file written in place would be seen half done.
  slow.pieceSize = picture.size() / 8;
  slow.piecePause = std::chrono::milliseconds(5);
  RawHttpServer server(slow);
  const PictureStore store(dir.str() + "images/", "G", {});
  const std::string target = store.pictureFile(pictureName(server.address("/T1p.jpg")));
  std::atomic<bool> done{false};
  std::atomic<int> partialSeen{0};
  std::thread watcher([&] {
    bool appeared = false;  // once whole, the file must stay whole: never half, empty or gone
    while (!done) {
      // Before the picture first appears, an empty read is accepted as a file not there yet. After
      // that, anything but the full bytes counts as partial.
      const std::string seen = readFile(target);
      if (seen == picture) appeared = true;
      else if (appeared || !seen.empty()) ++partialSeen;
    }
  });
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) workers.emplace_back([&] { (void)store.fetchPicture(server.address("/T1p.jpg")); });
  for (auto& worker : workers) worker.join();
  // The flag is set after all workers have ended, so the watcher covers every replacement of the
  // file. It is joined before its count is read.
  done = true;
  watcher.join();
  EXPECT_EQ(readFile(target), picture);
  EXPECT_EQ(partialSeen, 0);
  EXPECT_EQ(filesIn(dir.path() / "images" / "G"), std::vector<std::string>{pictureName(server.address("/T1p.jpg")) + ".tbi"});
}

}  // namespace
}  // namespace qm
