/*
 * Runs one HTTP GET on a worker thread while the caller waits for a limited time. rawGet writes
 * the request into a HandOffStream and starts runWorker, which clears the stream, performs the
 * transfer and writes marker, header and body back into it. Both sides hold the same RawGetCall,
 * so a caller may leave early while the worker still uses it. The stream and the done flag are
 * touched under the call's mutex once the worker has started, and the answer is read only after
 * done is set.
 */
#include "net/raw_get.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/worker_threads.h"
#include "net/cookie_jar.h"
#include "net/curl_transfer.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

constexpr char kRequestMarker[] = "MissWho";
constexpr char kAnswerMarker[] = "MissWho_OK";
constexpr int kUnusedRequestTexts = 6;  // method, proxy, user, password, extra headers, body
constexpr std::size_t kHeaderBufferSize = 1024;
constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr char kAccept[] =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
constexpr char kCookieLineStart[] = "Set-Cookie: ";

// Raised by rawGet before the thread starts and lowered by the worker as its last step, or by
// rawGet when no thread could be started.
std::atomic<int> workersRunning{0};

// The in-memory record passed between the caller and its worker: length-prefixed texts.
class HandOffStream {
 public:
  void write(const std::string& text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    bytes_.append(reinterpret_cast<const char*>(&size), sizeof size);
    bytes_ += text;
  }
  bool read(std::string& text) {
    std::uint32_t size = 0;
    // The position moves only past bytes known to be there, so it never exceeds the size and this
    // subtraction cannot wrap.
    if (bytes_.size() - position_ < sizeof size) return false;
    std::memcpy(&size, bytes_.data() + position_, sizeof size);
    position_ += sizeof size;
    if (bytes_.size() - position_ < size) return false;
    text = bytes_.substr(position_, size);
    position_ += size;
    return true;
  }
  // The last text of the stream, moved out rather than copied (it is the body); the stream is
  // empty afterwards.
  bool readLast(std::string& text) {
    std::uint32_t size = 0;
    if (bytes_.size() - position_ < sizeof size) return false;
    std::memcpy(&size, bytes_.data() + position_, sizeof size);
    // The length must match the remaining bytes exactly; anything left over after the text counts
    // as a failure, just as missing bytes do.
    if (bytes_.size() - position_ - sizeof size != size) return false;
    bytes_.erase(0, position_ + sizeof size);
    text = std::move(bytes_);
    clear();
    return true;
  }
  void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  void rewind() { position_ = 0; }
  void clear() { bytes_.clear(), position_ = 0; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

// Everything a call and its worker share; each holds it, so whichever ends last frees it.
struct RawGetCall {
  // Guards done and stream. The abandoned flag is atomic instead, because the transfer is given a
  // pointer to it and the worker reads it without the lock.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  HandOffStream stream;
  std::atomic<bool> abandoned{false};
};

struct RawGetTarget {
  std::string host;
  std::string port;
  std::string path;
};

// Only "http://" is known: any other address is taken from its first character.
RawGetTarget splitAddress(const std::string& address) {
  const std::string prefix = "http://";
  const std::size_t hostStart = address.rfind(prefix, 0) == 0 ? prefix.size() : 0;
  const std::size_t slash = address.find('/', hostStart);
  const std::string hostPart = address.substr(hostStart, slash == std::string::npos ? std::string::npos : slash - hostStart);
  RawGetTarget target{asciiLower(hostPart), "80", slash == std::string::npos ? "/" : address.substr(slash)};
  const std::size_t colon = hostPart.rfind(':');
  if (colon != std::string::npos) {
    const std::string digits = hostPart.substr(colon + 1);
    // At most five digits keeps std::stoi within range. With "Example.com:8080" the host becomes
    // "example.com" and the port "8080"; with ":70000" the number is cut off the host but port 80
    // stays.
    const bool isPort = !digits.empty() && digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string::npos;
    if (isPort) {
      target.host = asciiLower(hostPart.substr(0, colon));
      if (std::stoi(digits) > 0 && std::stoi(digits) <= 65535) target.port = digits;
    }
  }
  return target;
}

// Every header line holding "Set-Cookie: " (any case) becomes a cookie of "http://" + host:
// the line's first 12 characters dropped, the rest split at its first "=".
void storeReceivedCookies(const std::string& headerText, const std::string& host) {
  const std::string wanted = asciiLower(kCookieLineStart);
  std::size_t lineStart = 0;
  while (lineStart < headerText.size()) {
    std::size_t lineEnd = headerText.find("\r\n", lineStart);
    if (lineEnd == std::string::npos) lineEnd = headerText.size();
    const std::string line = headerText.substr(lineStart, lineEnd - lineStart);
    if (asciiLower(line).find(wanted) != std::string::npos) {
      // The line holds the whole marker, so it has at least 12 characters and substr cannot throw.
      const std::string rest = line.substr(std::strlen(kCookieLineStart));
      const std::size_t equals = rest.find('=');
      // "a=1; path=/" gives the name "a" and the value "1; path=/"; a line without "=" becomes a
      // name with an empty value.
      CookieJar::shared().addCookie("http://" + host, rest.substr(0, equals),
                                    equals == std::string::npos ? std::string() : rest.substr(equals + 1));
    }
    // After a last line without CR LF this lands beyond the end, which ends the loop.
    lineStart = lineEnd + 2;
  }
}

TransferRequest requestFor(const RawGetTarget& target, const std::string& address, int limitSeconds,
                           const std::atomic<bool>* abandoned) {
  TransferRequest request;
  request.url = "http://" + target.host + ":" + target.port + target.path;
  request.headerLines = {std::string("User-Agent: ") + kAgent, std::string("Accept: ") + kAccept,
                         "Referer: " + address, "Accept-Language: zh-cn"};
  request.connectMs = limitSeconds * 1000L;
  request.stallSeconds = limitSeconds;
  // With a limit of 90 the connection may take 90000 ms and the whole transfer 92000 ms.
  request.totalMs = limitSeconds * 1000L + 2000;  // a worker never outlives its caller by much
  request.cookies = SessionCookies::SendOnly;
  request.abandoned = abandoned;
  request.direct = true;
  return request;
}

void finish(RawGetCall& call) {
  // done changes under the mutex the caller waits with, so the change cannot slip in between its
  // check and its sleep.
  std::lock_guard lock(call.mutex);
  call.done = true;
  call.ended.notify_all();
}

void runWorker(std::shared_ptr<RawGetCall> call, int limitSeconds) {
  std::string marker;
  std::string address;
  {
    std::lock_guard lock(call->mutex);
    call->stream.rewind();
    // Only the marker and the address are used; the empty texts after them go with the clear,
    // which also makes room for the answer.
    const bool asked = call->stream.read(marker) && marker == kRequestMarker && call->stream.read(address);
    call->stream.clear();
    if (!asked) address.clear();
  }
  // The address is copied into the Referer line, where a CR or LF would end that line and begin
  // another.
  const bool safeAddress = address.find_first_of("\r\n") == std::string::npos;
  if (!address.empty() && safeAddress) {
    const RawGetTarget target = splitAddress(address);
    TransferResult result = performTransfer(requestFor(target, address, limitSeconds, &call->abandoned));
    if (result.answered && !result.tooLarge && !call->abandoned.load()) {
      // A header block of 1024 bytes or more is passed on as an empty text, and then no cookies
      // are stored from it either; 1023 bytes still fit.
      const std::string headerText = result.headerBlock.size() < kHeaderBufferSize ? result.headerBlock : "";
      {
        std::lock_guard lock(call->mutex);
        // Sized once and the body freed at once: a large answer is held twice only while copied.
        call->stream.reserve(3 * sizeof(std::uint32_t) + sizeof kAnswerMarker + headerText.size() + result.body.size());
        call->stream.write(kAnswerMarker);
        call->stream.write(headerText);
        call->stream.write(result.body);
        std::string().swap(result.body);
      }
      // Done before finish, so the cookies are already in the jar when the caller gets its body,
      // and outside the lock, so a caller whose time is up need not wait for the jar.
      storeReceivedCookies(headerText, target.host);
    }
  }
  // This order matters: the caller is woken first, then the worker gives up its share of the call,
  // and only then does the count drop, so a count of zero means that no worker still holds a call.
  finish(*call);
  call.reset();
  workersRunning.fetch_sub(1);
}

}  // namespace

std::string rawGet(const std::string& address, int limitSeconds, const std::atomic<bool>* stop) {
  if (limitSeconds <= 0) limitSeconds = kRawGetDefaultLimitSeconds;
  auto call = std::make_shared<RawGetCall>();
  call->stream.write(kRequestMarker);
  call->stream.write(address);
  for (int i = 0; i < kUnusedRequestTexts; ++i) call->stream.write("");

  // Counted before the start, so a worker that ends at once cannot bring the count below zero.
  workersRunning.fetch_add(1);
  const bool started = startThread([call, limitSeconds](std::intptr_t) mutable { runWorker(std::move(call), limitSeconds); }, 0);
  if (!started) {
    workersRunning.fetch_sub(1);
    return {};
  }
  std::unique_lock lock(call->mutex);
  // In slices, so that a stop reaches a waiting caller at once.
  constexpr auto kSlice = std::chrono::milliseconds(200);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  // The time limit is looked at only when a slice ends without an answer, so the return may come
  // up to about 200 ms after it, and an answer found at that moment still counts.
  while (!call->ended.wait_for(lock, kSlice, [&] { return call->done; })) {
    if ((stop && stop->load()) || std::chrono::steady_clock::now() >= deadline) {
      call->abandoned.store(true);
      return {};
    }
  }
  std::string marker;
  std::string header;
  std::string body;
  call->stream.rewind();
  // A worker that failed leaves the stream empty, so the first read fails here and the caller gets
  // an empty text.
  if (!call->stream.read(marker) || marker != kAnswerMarker || !call->stream.read(header) || !call->stream.readLast(body))
    return {};
  return body;
}

int rawGetWorkersRunning() { return workersRunning.load(); }

}  // namespace qm
