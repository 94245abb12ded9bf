#pragma once
// The program's one road to the network: page texts and file downloads, each choosing its
// transport from the options and falling back to the others when one brings nothing. Every
// operation is synchronous and silent: an empty result (or no file) is the only sign of failure,
// except that a download tells a disk that refused its bytes from an answer that brought none.
#include <atomic>
#include <chrono>
#include <string>

#include "net/download_result.h"
#include "net/raw_get.h"

namespace qm {

class FileReplacement;

// What the operations read from the settings; callers fill it from their snapshot at each use.
// How an answer ended, beyond its text.
enum class AnswerEnd {
  Whole,        // it came whole (or nothing came: the text is empty)
  TooLarge,     // it went past kAnswerLimitBytes
  Endless,      // bytes kept coming until the deadline
  OutOfMemory,  // no memory was left to keep it
};

// An answer's text and how it ended. A text alone is a whole answer.
struct PageAnswer {
  PageAnswer() = default;
  PageAnswer(std::string body) : text(std::move(body)) {}  // NOLINT: a page text is a whole answer
  PageAnswer(std::string body, AnswerEnd how) : text(std::move(body)), end(how) {}
  std::string text;
  AnswerEnd end = AnswerEnd::Whole;
};

// How long one answer or one picture may take, all its attempts together, unless the
// AnswerTimeOut setting says otherwise; in the settings file's words too.
inline constexpr int kAnswerDeadlineMs = 60000;
inline constexpr const char* kAnswerDeadlineText = "60000";

struct HttpOptions {
  int netWork = 0;              // NetWork: 1 request object, 2 XMLHTTP, else the page reader first
  int downPicMode = 1;          // DownPicMode: 0 reader, 1 downloader, 2 request object, 3 XMLHTTP
  bool winHttp = true;          // WinHttp: downloadBySwitch uses the request object, else XMLHTTP
  int downPicTimeOutMs = 30000;  // DownPicTimeOut: limit of XMLHTTP byte fetches; 0 counts as 30000
  int speelMs = 100;            // Speel: pause before each XMLHTTP text fetch
  // One deadline for every attempt of one answer together (fetchPageAnswer), and for every
  // attempt of the downloads of one HttpRequest, counted from its making: one per picture.
  int answerDeadlineMs = kAnswerDeadlineMs;
  // Once set, transfers end at once (a run that gives up its items).
  const std::atomic<bool>* stop = nullptr;
};

enum class Transport { WinInetReader, WinHttpComRequest, XmlHttpRequest };

struct TransferRequest;

class HttpRequest {
 public:
  explicit HttpRequest(HttpOptions options = {});

  // The first transport by NetWork, then rawGet, the request object and XMLHTTP, until one
  // brings text. Zero bytes are removed.
  std::string fetchPageText(const std::string& address) const;
  std::string fetchBytes(Transport transport, const std::string& address) const;
  // The same attempts within one deadline for them all (answerDeadlineMs), each ending early once
  // `stop` is set; an answer past the size cap, one that never ended and one no memory was left
  // for end the attempts and are told.
  PageAnswer fetchPageAnswer(const std::string& address, const std::atomic<bool>* stop = nullptr) const;

  // Write whatever their transport returned, replacing the file; nothing came, an empty file.
  // An answer whose status is not a success (2xx) counts as nothing: an error page is never
  // written. An unknown DownPicMode leaves the file alone. The bytes go to disk as they arrive;
  // bytes the disk refuses leave the file as it was and come back as NotWritten.
  DownloadResult downloadByMode(const std::string& address, const std::string& filePath) const;
  DownloadResult downloadBySwitch(const std::string& address, const std::string& filePath) const;
  // The page reader; the file is written only when bytes came.
  DownloadResult downloadPlain(const std::string& address, const std::string& filePath) const;

  // The same three into a replacement the caller puts in place (or drops): each forgets what the
  // replacement held and leaves in it the whole answer, or nothing. A caller trying several
  // attempts for one file thus writes one temporary file and renames it once.
  DownloadResult downloadByMode(const std::string& address, FileReplacement& file) const;
  DownloadResult downloadBySwitch(const std::string& address, FileReplacement& file) const;
  DownloadResult downloadPlain(const std::string& address, FileReplacement& file) const;

  const HttpOptions& options() const { return options_; }

 private:
  TransferRequest requestFor(Transport transport, const std::string& address) const;
  // A failed transfer counts as no bytes; no bytes leave an empty file when `evenWhenEmpty`,
  // else the file as it was.
  DownloadResult streamInto(Transport transport, const std::string& address, const std::string& filePath, bool evenWhenEmpty) const;
  DownloadResult streamInto(Transport transport, const std::string& address, FileReplacement& file) const;
  int byteLimitMs() const;
  std::string firstAttemptText(const std::string& address) const;
  long downloadTimeLeftMs() const;
  bool downloadTimeUp() const;

  HttpOptions options_;
  std::chrono::steady_clock::time_point deadline_;  // of the downloads
};

}  // namespace qm
