/*
 * Fetches page texts and downloads files over transports chosen from the options. Page fetches try
 * the transports in turn until one yields text; fetchPageAnswer does so under a single deadline
 * and tells how the answer ended. A download makes one attempt per call: streamInto writes the
 * body to a FileReplacement as it arrives, while mode 1 hands the file to winHttpDownloader. The
 * download deadline is fixed when the object is made and shared by its downloads.
 */
#include "net/http_request.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "base/replace_file.h"
#include "net/transports.h"
#include "net/winhttp_downloader.h"

namespace qm {
namespace {

constexpr int kTextLimitMs = 5000;
constexpr int kDefaultByteLimitMs = 30000;

}  // namespace

// Only requestFor's XMLHTTP branch uses this limit; page texts go by kTextLimitMs.
int HttpRequest::byteLimitMs() const {
  return options_.downPicTimeOutMs == 0 ? kDefaultByteLimitMs : options_.downPicTimeOutMs;
}

std::string HttpRequest::firstAttemptText(const std::string& address) const {
  switch (options_.netWork) {
    case 1:
      return removeZeroBytes(winHttpComRequest(address));
    case 2:
      return xmlHttpRequestText(address, kTextLimitMs, options_.speelMs);
    default:
      return removeZeroBytes(winInetReader(address));
  }
}

namespace {

using Clock = std::chrono::steady_clock;

// Rounds toward zero: 0.9 ms left already gives 0, and a deadline that has passed gives zero or a
// negative number.
long msUntil(Clock::time_point deadline) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

}  // namespace

PageAnswer HttpRequest::fetchPageAnswer(const std::string& address, const std::atomic<bool>* stop) const {
  const auto deadline = Clock::now() + std::chrono::milliseconds(options_.answerDeadlineMs);
  const auto left = [&] { return msUntil(deadline); };
  // With answerDeadlineMs at 0 this is true from the start and no transport is tried, whereas
  // downloads take 0 as no deadline.
  const auto stopped = [&] { return (stop && stop->load()) || left() <= 0; };
  const Transport first = options_.netWork == 1   ? Transport::WinHttpComRequest
                          : options_.netWork == 2 ? Transport::XmlHttpRequest
                                                  : Transport::WinInetReader;
  // The same order as fetchPageText: the first by NetWork, the raw reader, the request object, XMLHTTP.
  const std::optional<Transport> order[] = {first, std::nullopt, Transport::WinHttpComRequest, Transport::XmlHttpRequest};
  for (const std::optional<Transport>& transport : order) {
    if (stopped()) break;
    if (!transport) {
      // The time left is passed in whole seconds: 2500 ms become 2, and anything under a second is
      // raised to 1, so the limit is never 0.
      std::string text = removeZeroBytes(rawGet(address, static_cast<int>(std::max(1L, left() / 1000)), stop));
      if (!text.empty()) return text;
      continue;
    }
    // Built directly for XMLHTTP because requestFor would give it the byte limit instead of the
    // 5000 ms for texts.
    TransferRequest request = *transport == Transport::XmlHttpRequest ? xmlHttpRequestFor(address, kTextLimitMs)
                                                                      : requestFor(*transport, address);
    if (*transport == Transport::XmlHttpRequest) request.pauseBeforeSendMs = options_.speelMs;
    // left() is read anew for each attempt, which makes them share the time: after 20000 of 60000
    // ms the next one gets 40000.
    boundByDeadline(request, left(), stop);
    TransferResult result = performTransfer(request);
    if (result.outOfMemory) return {{}, AnswerEnd::OutOfMemory};
    if (result.tooLarge) return {{}, AnswerEnd::TooLarge};
    // Bytes that still came when the whole time was used: an answer that does not end.
    constexpr long kClockSlackMs = 200;
    // With 150 ms left, an incomplete body counts as endless; with 5000 ms left it was cut short
    // earlier, so the next transport is tried. A set stop flag rules this out, since the caller
    // ended the transfer.
    if (!result.completed && !result.body.empty() && left() <= kClockSlackMs && !(stop && stop->load()))
      return {{}, AnswerEnd::Endless};
    if (result.completed) {
      std::string text = removeZeroBytes(std::move(result.body));
      if (!text.empty()) return text;
    }
  }
  return {};
}

// A transport can run twice: with NetWork 2 the order is XMLHTTP, raw reader, request object,
// XMLHTTP. No common deadline spans the attempts.
std::string HttpRequest::fetchPageText(const std::string& address) const {
  std::string text = firstAttemptText(address);
  if (text.empty()) text = removeZeroBytes(rawGet(address));
  if (text.empty()) text = removeZeroBytes(winHttpComRequest(address));
  if (text.empty()) text = xmlHttpRequestText(address, kTextLimitMs, options_.speelMs);
  return text;
}

TransferRequest HttpRequest::requestFor(Transport transport, const std::string& address) const {
  switch (transport) {
    case Transport::WinHttpComRequest:
      return winHttpComRequestFor(address);
    case Transport::XmlHttpRequest:
      return xmlHttpRequestFor(address, byteLimitMs());
    case Transport::WinInetReader:
      break;
  }
  return winInetReaderRequest(address);
}

std::string HttpRequest::fetchBytes(Transport transport, const std::string& address) const {
  return completedBody(requestFor(transport, address));
}

HttpRequest::HttpRequest(HttpOptions options)
    : options_(options), deadline_(Clock::now() + std::chrono::milliseconds(options.answerDeadlineMs)) {}

// Zero means either no deadline or one just reached, so callers must ask downloadTimeUp() first.
long HttpRequest::downloadTimeLeftMs() const { return options_.answerDeadlineMs > 0 ? msUntil(deadline_) : 0; }

bool HttpRequest::downloadTimeUp() const {
  return (options_.stop && options_.stop->load()) || (options_.answerDeadlineMs > 0 && downloadTimeLeftMs() <= 0);
}

DownloadResult HttpRequest::streamInto(Transport transport, const std::string& address, FileReplacement& file) const {
  if (downloadTimeUp()) return {};
  // Clears what an earlier attempt left, so that its bytes neither precede this answer nor count
  // in bytesWritten() below.
  file.discard();
  TransferRequest request = requestFor(transport, address);
  if (options_.answerDeadlineMs > 0) boundByDeadline(request, downloadTimeLeftMs(), options_.stop);
  // An error page is not read: its transfer ends as failed, which counts as nothing.
  request.bodySink = [&file](const TransferResult& soFar, std::string_view bytes) {
    return isSuccessStatus(soFar.headerBlock) && file.write(bytes);
  };
  const TransferResult result = performTransfer(request);
  // Tested before completion, because a refused write makes the sink return false and so fails the
  // transfer too; otherwise a full disk would look like an answer that brought nothing.
  if (file.error() != 0) return DownloadResult::notWritten(file.error());
  if (!result.completed) file.discard();
  return file.bytesWritten() > 0 ? DownloadResult::written() : DownloadResult{};
}

DownloadResult HttpRequest::streamInto(Transport transport, const std::string& address, const std::string& filePath,
                                      bool evenWhenEmpty) const {
  // Checked before the replacement exists, so time already used up leaves the file untouched even
  // with evenWhenEmpty.
  if (downloadTimeUp()) return {};
  FileReplacement file(filePath);
  const DownloadResult streamed = streamInto(transport, address, file);
  if (streamed.kind == DownloadResult::Kind::NotWritten) return streamed;
  const bool came = streamed.wasWritten();
  if (!came && !evenWhenEmpty) return {};
  // Reached without bytes only when evenWhenEmpty is set; the result then still says NothingCame,
  // though an empty file may now be in place.
  const std::optional<FileFailure> failure = file.finish();
  // An empty file that cannot be put in place changes nothing the caller looks at.
  if (failure && came) return DownloadResult::notWritten(failure->error);
  return streamed;
}

DownloadResult HttpRequest::downloadByMode(const std::string& address, const std::string& filePath) const {
  switch (options_.downPicMode) {
    case 0:
      return streamInto(Transport::WinInetReader, address, filePath, true);
    case 1:
      // This branch bypasses streamInto, whose time check is therefore repeated here.
      if (downloadTimeUp()) return {};
      return winHttpDownloader(address, filePath, downloadTimeLeftMs(), options_.stop);
    case 2:
      return streamInto(Transport::WinHttpComRequest, address, filePath, true);
    case 3:
      return streamInto(Transport::XmlHttpRequest, address, filePath, true);
    default:
      return {};
  }
}

DownloadResult HttpRequest::downloadBySwitch(const std::string& address, const std::string& filePath) const {
  return streamInto(options_.winHttp ? Transport::WinHttpComRequest : Transport::XmlHttpRequest, address, filePath, true);
}

DownloadResult HttpRequest::downloadPlain(const std::string& address, const std::string& filePath) const {
  return streamInto(Transport::WinInetReader, address, filePath, false);
}

DownloadResult HttpRequest::downloadByMode(const std::string& address, FileReplacement& file) const {
  switch (options_.downPicMode) {
    case 0:
      return streamInto(Transport::WinInetReader, address, file);
    case 1:
      if (downloadTimeUp()) return {};
      return winHttpDownloader(address, file, downloadTimeLeftMs(), options_.stop);
    case 2:
      return streamInto(Transport::WinHttpComRequest, address, file);
    case 3:
      return streamInto(Transport::XmlHttpRequest, address, file);
    default:
      return {};
  }
}

DownloadResult HttpRequest::downloadBySwitch(const std::string& address, FileReplacement& file) const {
  return streamInto(options_.winHttp ? Transport::WinHttpComRequest : Transport::XmlHttpRequest, address, file);
}

// There is no evenWhenEmpty here: whether an empty replacement is put in place is up to the
// caller.
DownloadResult HttpRequest::downloadPlain(const std::string& address, FileReplacement& file) const {
  return streamInto(Transport::WinInetReader, address, file);
}

}  // namespace qm
