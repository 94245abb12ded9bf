/*
 * Serves canned replies over plain sockets on the loopback address. One thread accepts connections
 * and gives each its own thread, which reads a request up to its blank line, records it, asks the
 * responder for a reply and then sends that, holds the connection or closes it. The recorded
 * requests, the thread list and the count of open connections share one mutex. Waits for requests
 * and pauses between pieces watch a stop flag, which the destructor sets before it joins the
 * threads.
 */
#include "support/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "textutil/encoding.h"

namespace qm::test {
namespace {

// The longest single poll, so a thread waiting on a socket notices the stop flag within about 50
// ms.
constexpr int kPollMs = 50;
constexpr std::size_t kLargestRequest = 64 * 1024;

// Splits at LF and drops the CR before it. The first line becomes the request line, the others
// header lines, and the blank line ends the loop.
ReceivedRequest parseRequest(const std::string& raw) {
  ReceivedRequest request{raw, {}, {}};
  std::istringstream lines(raw);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    if (request.requestLine.empty())
      request.requestLine = line;
    else
      request.headerLines.push_back(line);
  }
  return request;
}

// Cuts the body into pieces of `pieceSize`, the last one shorter: 10 bytes with a size of 4 give
// 4, 4 and 2. An empty body gives no pieces, so the step of 0 it may cause is never taken.
std::vector<std::string> bodyPieces(const CannedAnswer& answer) {
  const std::size_t size = answer.pieceSize == 0 ? answer.body.size() : answer.pieceSize;
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < answer.body.size(); at += size) pieces.push_back(answer.body.substr(at, size));
  return pieces;
}

// The size goes out in hexadecimal, as chunked coding demands: a piece of 26 bytes starts with
// "1a". A piece of no bytes would read as the end of the body; bodyPieces makes none.
std::string chunk(const std::string& piece) {
  std::ostringstream text;
  text << std::hex << piece.size() << "\r\n" << piece << "\r\n";
  return text.str();
}

// 1 TiB, so that the client still expects more when an endless answer stops.
constexpr unsigned long long kEndlessAnnouncedLength = 1ull << 40;

// Adds the framing line and the blank line that ends the header block, so `answer.head` must end
// in CR LF and hold no blank line itself.
std::string headOf(const CannedAnswer& answer) {
  switch (answer.framing) {
    case CannedAnswer::Framing::ContentLength:
      return answer.head + "Content-Length: " +
             std::to_string(answer.endlessMostBytes > 0 ? kEndlessAnnouncedLength : answer.body.size()) + "\r\n\r\n";
    case CannedAnswer::Framing::Chunked:
      return answer.head + "Transfer-Encoding: chunked\r\n\r\n";
    case CannedAnswer::Framing::None:
      break;
  }
  return answer.head + "\r\n";
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that has left
// into an error result; without it SIGPIPE could end the whole test process.
bool sendAll(int socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string ReceivedRequest::header(const std::string& name) const {
  for (const std::string& line : headerLines) {
    const auto colon = line.find(':');
    if (colon != std::string::npos && equalsIgnoringAsciiCase(line.substr(0, colon), name)) {
      // Skips the spaces after the colon. A header with nothing but spaces gives an empty value,
      // the same as a missing header.
      const auto value = line.find_first_not_of(' ', colon + 1);
      return value == std::string::npos ? std::string() : line.substr(value);
    }
  }
  return {};
}

struct RawHttpServer::Impl {
  Responder responder;
  int listener = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  mutable std::mutex mutex;
  std::condition_variable stopped;
  std::vector<std::thread> connections;
  std::vector<ReceivedRequest> received;
  int open = 0;

  // False means that the server is stopping or poll failed; a timeout merely leads to another look
  // at the flag.
  bool waitReadable(int socket) {
    pollfd entry{socket, POLLIN, 0};
    while (!stopping.load()) {
      const int ready = ::poll(&entry, 1, kPollMs);
      if (ready > 0) return true;
      if (ready < 0) return false;
    }
    return false;
  }

  // Returns the text up to and including the blank line; bytes read past it, such as the start of
  // a body, are dropped. Empty when the peer leaves early, the server stops or the size limit is
  // reached without a blank line.
  std::string readRequest(int socket) {
    std::string raw;
    char buffer[4096];
    while (raw.find("\r\n\r\n") == std::string::npos && raw.size() < kLargestRequest && waitReadable(socket)) {
      const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
      if (n <= 0) return {};
      raw.append(buffer, static_cast<std::size_t>(n));
    }
    const auto end = raw.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : raw.substr(0, end + 4);
  }

  void sleepUnlessStopping(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex);
    // The predicate guards against early wake-ups and returns at once if the stop came before the
    // wait.
    stopped.wait_for(lock, pause, [this] { return stopping.load(); });
  }

  // Like sendAll, but gives up at `deadline` or when the server stops, even if the peer reads
  // nothing.
  bool sendUntil(int socket, const std::string& bytes, std::chrono::steady_clock::time_point deadline) {
    std::size_t sent = 0;
    pollfd entry{socket, POLLOUT, 0};
    while (sent < bytes.size()) {
      if (stopping.load() || std::chrono::steady_clock::now() >= deadline) return false;
      if (::poll(&entry, 1, kPollMs) <= 0) continue;
      // A writable socket may have room for only some of the bytes. MSG_DONTWAIT makes send take
      // what fits instead of blocking past the deadline.
      const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  void answerEndlessly(int socket, const CannedAnswer& answer) {
    const auto deadline = std::chrono::steady_clock::now() + answer.endlessMostTime;
    const bool chunked = answer.framing == CannedAnswer::Framing::Chunked;
    const std::string piece = chunked ? chunk(answer.body) : answer.body;
    if (!sendUntil(socket, headOf(answer), deadline)) return;
    // Counts body bytes without the chunk framing and checks before each copy: a bound of 100,000
    // with a body of 65,536 sends two copies. No closing chunk follows.
    for (std::size_t sent = 0; sent < answer.endlessMostBytes; sent += answer.body.size())
      if (!sendUntil(socket, piece, deadline)) return;
  }

  void answer(int socket, const CannedAnswer& answer) {
    if (answer.endlessMostBytes > 0) return answerEndlessly(socket, answer);
    const bool chunked = answer.framing == CannedAnswer::Framing::Chunked;
    if (!sendAll(socket, headOf(answer))) return;
    bool first = true;
    for (const std::string& piece : bodyPieces(answer)) {
      // The pause falls between pieces, so neither the first piece nor the end of the answer is
      // delayed.
      if (!first) sleepUnlessStopping(answer.piecePause);
      first = false;
      if (stopping.load() || !sendAll(socket, chunked ? chunk(piece) : piece)) return;
    }
    if (chunked) sendAll(socket, "0\r\n\r\n");
  }

  void serveConnection(int socket) {
    const std::string raw = readRequest(socket);
    if (!raw.empty()) {
      const ReceivedRequest request = parseRequest(raw);
      {
        // Recorded before the responder runs, so a client that has its answer finds its request in
        // requests(). The lock is released first, which lets the responder take its time without
        // blocking other connections.
        std::lock_guard lock(mutex);
        received.push_back(request);
      }
      const CannedAnswer reply = responder(request);
      if (reply.kind == CannedAnswer::Kind::Answer) answer(socket, reply);
      // Kind::Close matches neither branch and goes straight to the shutdown below.
      if (reply.kind == CannedAnswer::Kind::Hold) {
        std::unique_lock lock(mutex);
        stopped.wait(lock, [this] { return stopping.load(); });
      }
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    std::lock_guard lock(mutex);
    --open;
  }

  void acceptLoop() {
    while (waitReadable(listener)) {
      const int socket = ::accept(listener, nullptr, nullptr);
      if (socket < 0) continue;
      // Counting and storing the thread under one lock keeps both in step; the new thread waits
      // for this lock before it can record anything or lower the count.
      std::lock_guard lock(mutex);
      ++open;
      connections.emplace_back([this, socket] { serveConnection(socket); });
    }
  }
};

RawHttpServer::RawHttpServer(Responder responder, int port) : impl_(std::make_unique<Impl>()) {
  impl_->responder = std::move(responder);
  impl_->listener = ::socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  ::setsockopt(impl_->listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<std::uint16_t>(port));
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // getsockname overwrites `local` with the bound address, which is how port 0 turns into the real
  // port number.
  socklen_t length = sizeof local;
  if (::bind(impl_->listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::listen(impl_->listener, SOMAXCONN) != 0 ||
      ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    ::close(impl_->listener);
    throw std::runtime_error("no loopback port");
  }
  impl_->port = ntohs(local.sin_port);
  // Started last, when the socket already listens and the port is set. A failure above therefore
  // leaves no thread to join.
  impl_->acceptor = std::thread([impl = impl_.get()] { impl->acceptLoop(); });
}

RawHttpServer::RawHttpServer(CannedAnswer answer, int port)
    : RawHttpServer([answer](const ReceivedRequest&) { return answer; }, port) {}

RawHttpServer::~RawHttpServer() {
  {
    // Set under the mutex so that a thread between testing the flag and going to sleep can't miss
    // the notification.
    std::lock_guard lock(impl_->mutex);
    impl_->stopping.store(true);
  }
  impl_->stopped.notify_all();
  // The acceptor goes first because it adds to `connections`. The mutex must not be held during
  // the joins, as each connection thread needs it to finish.
  impl_->acceptor.join();
  for (std::thread& connection : impl_->connections) connection.join();  // no more are added now
  ::close(impl_->listener);
}

// Needs no lock: the port is written before the acceptor starts and stays the same.
int RawHttpServer::port() const { return impl_->port; }

std::string RawHttpServer::address(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::vector<ReceivedRequest> RawHttpServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

int RawHttpServer::openConnections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->open;
}

}  // namespace qm::test
