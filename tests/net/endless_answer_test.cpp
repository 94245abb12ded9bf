// A server that never stops sending: every transport gives up with nothing, in a process whose
// address space is limited to 1 GiB, and no download leaves a file. Runs in a child process of its
// own, so that a transport that keeps the whole answer ends only the child.
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/http_request.h"
#include "net/raw_get.h"
#include "net/transports.h"
#include "net/winhttp_downloader.h"
#include "support/raw_http_server.h"
#include "support/temp_dir.h"

// The sanitizers reserve far more address space than the limit allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QM_ADDRESS_SANITIZER 1
#endif
#endif

namespace qm {
namespace {

using namespace std::chrono_literals;
using test::CannedAnswer;
using test::RawHttpServer;

constexpr rlim_t kAddressSpace = 1ull << 30;
// Far more than the limited process could hold, and still bounded.
constexpr std::size_t kServerMostBytes = 3ull << 30;
constexpr auto kServerMostTime = 60s;
constexpr auto kChildMostTime = 120s;

bool folderEmpty(const test::TempDir& folder) { return std::filesystem::is_empty(folder.path()); }

struct EndlessCase {
  const char* name;
  CannedAnswer::Framing framing;
  std::function<bool(const std::string& address, const test::TempDir& folder)> givesNothing;
};

std::vector<EndlessCase> endlessCases() {
  using Framing = CannedAnswer::Framing;
  return {
      {"reader", Framing::None, [](auto& a, auto&) { return winInetReader(a).empty(); }},
      {"request object", Framing::None, [](auto& a, auto&) { return winHttpComRequest(a).empty(); }},
      {"XMLHTTP", Framing::None, [](auto& a, auto&) { return xmlHttpRequestBytes(a, 20000).empty(); }},
      {"rawGet", Framing::None, [](auto& a, auto&) { return rawGet(a, 20).empty(); }},
      {"fetchPageText", Framing::None, [](auto& a, auto&) { return HttpRequest({.speelMs = 0}).fetchPageText(a).empty(); }},
      {"downloader, no length", Framing::None,
       [](auto& a, auto& folder) { return !winHttpDownloader(a, folder.file("d.jpg")).wasWritten() && folderEmpty(folder); }},
      {"downloader, a length it never reaches", Framing::ContentLength,
       [](auto& a, auto& folder) { return !winHttpDownloader(a, folder.file("d.jpg")).wasWritten() && folderEmpty(folder); }},
      {"downloadPlain", Framing::None,
       [](auto& a, auto& folder) {
         HttpRequest().downloadPlain(a, folder.file("p.jpg"));
         return folderEmpty(folder);
       }},
  };
}

// Runs in the child: writes each case that fails to `reportFd` at once, so that a child that dies
// later has already named it. True when none failed.
bool runEndlessCases(int reportFd) {
  bool allPassed = true;
  const auto report = [&](const std::string& line) {
    allPassed = false;
    [[maybe_unused]] const ssize_t written = ::write(reportFd, line.data(), line.size());
  };
  for (const EndlessCase& c : endlessCases()) {
    RawHttpServer server(CannedAnswer::endless(kServerMostBytes, kServerMostTime, c.framing));
    test::TempDir folder;
    try {
      if (!c.givesNothing(server.address("/endless.jpg"), folder)) report(std::string(c.name) + " brought something\n");
    } catch (const std::exception& error) {
      report(std::string(c.name) + " threw " + error.what() + "\n");
    }
  }
  return allPassed;
}

bool limitAddressSpace() {
#ifdef QM_ADDRESS_SANITIZER
  return true;  // the sanitizer reserves terabytes of shadow memory up front
#else
  const rlimit limit{kAddressSpace, kAddressSpace};
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

[[noreturn]] void runChild(int reportFd) {
  if (!limitAddressSpace()) {
    const std::string line = "the address space could not be limited\n";
    [[maybe_unused]] const ssize_t written = ::write(reportFd, line.data(), line.size());
    ::_exit(1);
  }
  ::_exit(runEndlessCases(reportFd) ? 0 : 1);
}

std::string readUntilClosed(int fd, std::chrono::steady_clock::time_point deadline) {
  std::string text;
  char buffer[4096];
  pollfd entry{fd, POLLIN, 0};
  while (std::chrono::steady_clock::now() < deadline) {
    if (::poll(&entry, 1, 100) <= 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

TEST(EndlessAnswer, EveryTransportGivesNothingWithinALimitedAddressSpace) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    runChild(pipeFds[1]);
  }
  ::close(pipeFds[1]);
  const auto start = std::chrono::steady_clock::now();
  const std::string report = readUntilClosed(pipeFds[0], start + kChildMostTime);
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > start + kChildMostTime) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "still running after " << kChildMostTime.count() << " s";
    }
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_FALSE(WIFSIGNALED(status)) << "the child died of signal " << WTERMSIG(status) << "\n" << report;
  EXPECT_EQ(WEXITSTATUS(status), 0) << report;
  EXPECT_EQ(report, "");
}

}  // namespace
}  // namespace qm
