// The operations: order of attempts, text from bytes, and what the downloads write.
#include "net/http_request.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "net/cookie_jar.h"
#include "net/transports.h"
#include "net/winhttp_downloader.h"
#include "support/file_size_limit.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

using test::CannedAnswer;
using test::RawHttpServer;

TEST(HttpRequestText, FallsBackToRawGetWhenTheFirstTransportIsRefused) {
  // The agent name tells the attempts apart: the request object is cut off without an answer, and
  // whatever asks next gets the page.
  RawHttpServer server([](const test::ReceivedRequest& request) {
    if (request.header("User-Agent") == kComRequestAgent) return CannedAnswer::of(CannedAnswer::Kind::Close);
    return CannedAnswer::page("the page");
  });
  EXPECT_EQ(HttpRequest({.netWork = 1}).fetchPageText(server.address("/p")), "the page");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("User-Agent"), kComRequestAgent);
  EXPECT_EQ(requests[1].header("Accept-Language"), "zh-cn");  // the raw GET
}

TEST(HttpRequestText, RemovesZeroBytesWithoutCuttingTheText) {
  // The length has to be given, or the string would end at its first zero byte. Three of the 12
  // bytes are zeros, which leaves the nine of "<a>xy</a>".
  const std::string withZeros("<a>\0x\0\0y</a>", 12);
  RawHttpServer server(CannedAnswer::page(withZeros, CannedAnswer::Framing::None));
  for (int netWork : {0, 1, 2}) {
    EXPECT_EQ(HttpRequest({.netWork = netWork, .speelMs = 0}).fetchPageText(server.address("/")), "<a>xy</a>")
        << "NetWork " << netWork;
  }
  EXPECT_EQ(server.requests().size(), 3u);  // each first attempt was enough
}

TEST(HttpRequestText, EmptyWhenEveryAttemptFails) {
  // An empty page counts as a failed attempt, so the fetch goes on to the next transport although
  // the server did answer.
  RawHttpServer server(CannedAnswer::page(""));
  EXPECT_EQ(HttpRequest({.speelMs = 0}).fetchPageText(server.address("/")), "");
  // reader, raw GET, request object, XMLHTTP and its raw GET
  EXPECT_EQ(server.requests().size(), 5u);
}

// One deadline holds for every attempt of an answer together, a stop ends them at once, and an
// answer that never ends or goes past the cap is told as such, not as no answer.
TEST(HttpRequestAnswer, OneDeadlineAStopAndHowTheAnswerEnded) {
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); };
  RawHttpServer silent(CannedAnswer::of(CannedAnswer::Kind::Hold));
  Clock::time_point start = Clock::now();
  // The server accepts and stays silent, so each attempt would use up its full time. With 1.5 s
  // for each, three attempts would already take 4.5 s and break the 3.5 s bound below; one shared
  // deadline keeps within it.
  PageAnswer answer = HttpRequest({.speelMs = 0, .answerDeadlineMs = 1500}).fetchPageAnswer(silent.address("/"));
  EXPECT_TRUE(answer.text.empty());
  // Silence is also reported as Whole, so a caller has to look at the text as well to know that
  // nothing came.
  EXPECT_EQ(answer.end, AnswerEnd::Whole);
  EXPECT_LT(seconds(start), 3.5);

  // Set by one thread while the fetch reads it in another, hence atomic.
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
  });
  // The clock starts again here: the stop comes about 0.3 s later, which leaves the fetch some 1.7
  // s to notice it.
  start = Clock::now();
  answer = HttpRequest({.speelMs = 0}).fetchPageAnswer(silent.address("/"), &stop);
  stopper.join();
  EXPECT_TRUE(answer.text.empty());
  EXPECT_LT(seconds(start), 2.0);

  // 1 MiB in pieces of 1024 bytes makes 1024 pieces, 50 ms apart. Bytes keep coming, so a limit on
  // silence alone would not end this; the deadline does, after about 30 pieces.
  auto slow = CannedAnswer::page(std::string(1u << 20, 'x'));  // 50 s at this pace
  slow.pieceSize = 1024;
  slow.piecePause = std::chrono::milliseconds(50);
  RawHttpServer trickle(slow);
  EXPECT_EQ(HttpRequest({.speelMs = 0, .answerDeadlineMs = 1500}).fetchPageAnswer(trickle.address("/")).end,
            AnswerEnd::Endless);
  // The server offers 1 MiB more than the limit, so the size ends this answer and not the clock.
  RawHttpServer huge(CannedAnswer::endless(kAnswerLimitBytes + (1u << 20), std::chrono::seconds(60)));
  EXPECT_EQ(HttpRequest({.speelMs = 0}).fetchPageAnswer(huge.address("/")).end, AnswerEnd::TooLarge);
  RawHttpServer page(CannedAnswer::page("<a>x</a>"));
  EXPECT_EQ(HttpRequest({.speelMs = 0}).fetchPageAnswer(page.address("/")).text, "<a>x</a>");
}

TEST(WinHttpDownloaderUrl, TakesThePortGivenOrTheOneOfTheScheme) {
  // Scheme and host are lowercased, while path and query keep their case because a server may tell
  // them apart. A missing path becomes "/", and an address without a scheme is taken as http,
  // hence port 80.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://Img.Example.com/Bao/A.jpg", "https://img.example.com:443/Bao/A.jpg"},
      {"HTTP://img.example.com:8080", "http://img.example.com:8080/"},
      {"https://h:4443/x?Y=1", "https://h:4443/x?Y=1"},
      {"img.example.com/a.png", "http://img.example.com:80/a.png"},
  };
  for (const auto& [address, url] : cases) EXPECT_EQ(winHttpDownloaderUrl(address), url) << address;
}

// What each download leaves in a file that held "old" before.
TEST(HttpRequestDownload, WritesOnlyWhatItsTransportAllows) {
  struct Case {
    const char* name;
    CannedAnswer answer;
    // One signature for the three ways to download, so that a single loop can run them all; the
    // request is built from the row's `options`.
    std::function<DownloadResult(const HttpRequest&, const std::string& address, const std::string& file)> download;
    HttpOptions options;
    std::optional<std::string> fileAfter;  // nullopt: the file is gone or was never there
    bool fileExistedBefore = true;
  };
  const auto byMode = [](const HttpRequest& r, const std::string& a, const std::string& f) { return r.downloadByMode(a, f); };
  const auto bySwitch = [](const HttpRequest& r, const std::string& a, const std::string& f) { return r.downloadBySwitch(a, f); };
  const auto plain = [](const HttpRequest& r, const std::string& a, const std::string& f) { return r.downloadPlain(a, f); };
  // The zero byte in the middle must survive: downloads keep the bytes as they came, unlike the
  // text fetch, which removes zeros. The length 9 keeps it in the literal.
  const CannedAnswer picture = CannedAnswer::page(std::string("JPEG\0data", 9));
  const CannedAnswer chunked = CannedAnswer::page("JPEG", CannedAnswer::Framing::Chunked);
  const CannedAnswer nothing = CannedAnswer::page("");
  // The head promises 100 bytes and four come. The part that arrived must never pass for the
  // picture: the downloader keeps the old file, the reader leaves an empty one.
  CannedAnswer cutShort = CannedAnswer::withHead("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n", "JPEG");
  cutShort.framing = CannedAnswer::Framing::None;
  // An error page is no download, whatever its body.
  const CannedAnswer notFound = CannedAnswer::withHead("HTTP/1.1 404 Not Found\r\n", "not found");
  // Failures come in two sorts. The downloader and the plain download leave an existing file
  // alone, while the reader, the request object, XMLHTTP and the switch when off replace it with
  // an empty one, shown as "". The downloader also needs a stated length above zero, so a chunked
  // answer that the reader accepts brings it nothing.
  const std::vector<Case> cases = {
      {"downloader, length given", picture, byMode, {.downPicMode = 1}, picture.body},
      {"downloader, chunked", chunked, byMode, {.downPicMode = 1}, std::nullopt, false},
      {"downloader, length 0", nothing, byMode, {.downPicMode = 1}, std::nullopt, false},
      {"downloader, no length", CannedAnswer::page("JPEG", CannedAnswer::Framing::None), byMode,
       {.downPicMode = 1}, std::nullopt, false},
      {"downloader, cut short", cutShort, byMode, {.downPicMode = 1}, "old"},
      {"reader", chunked, byMode, {.downPicMode = 0}, "JPEG"},
      {"reader, cut short", cutShort, byMode, {.downPicMode = 0}, ""},
      {"request object, nothing came", nothing, byMode, {.downPicMode = 2}, ""},
      {"XMLHTTP", picture, byMode, {.downPicMode = 3}, picture.body},
      {"unknown mode", picture, byMode, {.downPicMode = 7}, "old"},
      {"switch on", picture, bySwitch, {.winHttp = true}, picture.body},
      {"switch off, nothing came", nothing, bySwitch, {.winHttp = false}, ""},
      {"plain", picture, plain, {}, picture.body},
      {"plain, nothing came", nothing, plain, {}, "old"},
      {"downloader, not found", notFound, byMode, {.downPicMode = 1}, "old"},
      {"reader, not found", notFound, byMode, {.downPicMode = 0}, ""},
      {"request object, not found", notFound, byMode, {.downPicMode = 2}, ""},
      {"XMLHTTP, not found", notFound, byMode, {.downPicMode = 3}, ""},
      {"plain, not found", notFound, plain, {}, "old"},
  };
  for (const Case& c : cases) {
    // A fresh folder and server for each row, so neither the file nor the request count carries
    // over.
    test::TempDir folder;
    const std::string file = folder.file("pic.jpg");
    if (c.fileExistedBefore) test::writeFile(file, "old");
    RawHttpServer server(c.answer);
    const DownloadResult result = c.download(HttpRequest(c.options), server.address("/Pic.JPG"), file);
    // Written exactly when the answer's bytes are now the file.
    EXPECT_EQ(result.wasWritten(), c.fileAfter == c.answer.body && !c.answer.body.empty()) << c.name;
    // NotWritten is kept for bytes that came and could not be stored, so no row here may report
    // it, not even those that failed.
    EXPECT_NE(result.kind, DownloadResult::Kind::NotWritten) << c.name;
    if (c.fileAfter)
      EXPECT_EQ(test::readFile(file), *c.fileAfter) << c.name;
    else
      EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
    // Downloads make one request and don't fall back to another transport as the text fetch does.
    // An unknown mode sends none.
    EXPECT_EQ(server.requests().size(), c.options.downPicMode == 7 ? 0u : 1u) << c.name;
  }
}

// Bytes the disk refuses are told as such, with the system's reason, and leave the file as it was.
TEST(HttpRequestDownload, AWriteTheDiskRefusesIsToldApartFromNothingComing) {
  // Four times the 1024 bytes the limit below allows, while "old" fits easily.
  const std::string body(4096, 'p');
  RawHttpServer server(CannedAnswer::page(body));
  const std::vector<std::pair<const char*, std::function<DownloadResult(const std::string&, const std::string&)>>> downloads = {
      {"downloader", [](const std::string& a, const std::string& f) { return winHttpDownloader(a, f); }},
      {"reader", [](const std::string& a, const std::string& f) { return HttpRequest({.downPicMode = 0}).downloadByMode(a, f); }},
      {"switch", [](const std::string& a, const std::string& f) { return HttpRequest().downloadBySwitch(a, f); }},
      {"plain", [](const std::string& a, const std::string& f) { return HttpRequest().downloadPlain(a, f); }},
  };
  for (const auto& [name, download] : downloads) {
    test::TempDir folder;
    const std::string file = folder.file("pic.jpg");
    test::writeFile(file, "old");
    DownloadResult result;
    {
      // The limit lasts only for this block. It must be gone before the second download, which has
      // to store all 4096 bytes.
      test::FileSizeLimit limit(1024);
      result = download(server.address("/p.jpg"), file);
    }
    EXPECT_EQ(result.kind, DownloadResult::Kind::NotWritten) << name;
    // EFBIG is the system's error for a write past the file size limit; it has to reach the caller
    // unchanged.
    EXPECT_EQ(result.error, EFBIG) << name;
    EXPECT_EQ(test::readFile(file), "old") << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << name;  // no temporary left
    // The same call without the limit succeeds, so the limit alone caused the failure, and the
    // failed try left nothing that blocks another.
    EXPECT_TRUE(download(server.address("/p.jpg"), file).wasWritten()) << name;
    EXPECT_EQ(test::readFile(file), body) << name;
  }
}

// A download is on disk, beside its file, while the answer still comes; the file itself changes
// only when the answer is complete.
TEST(HttpRequestDownload, BytesGoToDiskAsTheyArrive) {
  const std::vector<std::pair<const char*, std::function<void(const std::string&, const std::string&)>>> downloads = {
      // The file shows what came; the downloader's own answer is not needed.
      {"downloader", [](const std::string& a, const std::string& f) { (void)winHttpDownloader(a, f); }},
      {"plain", [](const std::string& a, const std::string& f) { HttpRequest().downloadPlain(a, f); }},
  };
  for (const auto& [name, download] : downloads) {
    test::TempDir folder;
    const std::string file = folder.file("pic.jpg");
    test::writeFile(file, "old");
    CannedAnswer slow = CannedAnswer::page("first piece|second piece");
    // "first piece|" is exactly 12 bytes, so the first half arrives alone and the pause below
    // gives the time to look at the disk.
    slow.pieceSize = 12;
    slow.piecePause = std::chrono::milliseconds(1500);
    RawHttpServer server(slow);
    // `download` is a structured binding, which lambdas could not capture directly before C++20;
    // the named copy gets round that.
    std::thread downloading([&, download = download] { download(server.address("/p.jpg"), file); });
    bool seenOnDisk = false;
    // At most 100 waits of 10 ms, about 1 s in all. That is shorter than the 1.5 s pause, so the
    // search ends before the second piece is due.
    for (int wait = 0; wait < 100 && !seenOnDisk; ++wait) {
      // Looks for a neighbour of the target holding just the first piece. Its name doesn't matter,
      // only that it isn't the file itself.
      for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        seenOnDisk = seenOnDisk || (entry.path() != file && std::filesystem::file_size(entry.path()) == 12);
      if (!seenOnDisk) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // EXPECT and not ASSERT: returning here would destroy a thread that is still joinable, which
    // ends the process.
    EXPECT_TRUE(seenOnDisk) << name;
    // Has to be read before the join, while the second piece is still to come; afterwards the file
    // holds the full answer.
    EXPECT_EQ(test::readFile(file), "old") << name;
    downloading.join();
    EXPECT_EQ(test::readFile(file), "first piece|second piece") << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << name;
  }
}

TEST(HttpRequestDownload, DownloaderWritesNothingIntoAMissingFolder) {
  test::TempDir folder;
  RawHttpServer server(CannedAnswer::page("JPEG"));
  // The folder isn't created for the download. The last two checks repeat it with a folder that
  // exists, to show that the server's answer was not the cause.
  const std::string file = folder.file("missing/pic.jpg");
  EXPECT_FALSE(winHttpDownloader(server.address("/p.jpg"), file).wasWritten());
  EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
  EXPECT_TRUE(winHttpDownloader(server.address("/p.jpg"), folder.file("pic.jpg")).wasWritten());
  EXPECT_EQ(test::readFile(folder.file("pic.jpg")), "JPEG");
}

}  // namespace
}  // namespace qm
