#pragma once
// An HTTP server on 127.0.0.1 that works on bytes: it records each request exactly as received
// and answers with a header block given byte for byte, framed by length, by closing or in chunks,
// at once or slowly, or not at all. Each connection has its own thread, so held connections never
// block the others.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

struct ReceivedRequest {
  std::string raw;                       // the request line, header lines and blank line as received
  std::string requestLine;               // e.g. "GET /a HTTP/1.1"
  std::vector<std::string> headerLines;  // in arrival order, without CR LF
  // The value of the first header `name` (case ignored), or empty.
  std::string header(const std::string& name) const;
};

struct CannedAnswer {
  enum class Kind {
    Answer,
    Close,  // close the connection without a byte
    Hold,   // keep the connection open and silent until the server ends
  };
  enum class Framing {
    ContentLength,  // a "Content-Length" line is added after the head
    None,           // the end of the body is the end of the connection
    Chunked,        // a "Transfer-Encoding: chunked" line is added; each piece is one chunk
  };
  Kind kind = Kind::Answer;
  std::string head = "HTTP/1.1 200 OK\r\n";  // status and header lines, each ending in CR LF
  std::string body;
  Framing framing = Framing::ContentLength;
  std::size_t pieceSize = 0;  // 0: the body in one write
  std::chrono::milliseconds piecePause{0};
  // An endless answer sends its body again and again until the peer leaves or one of these
  // bounds passes, so that no test waits on it for ever. With Framing::ContentLength it
  // announces far more than it sends. 0: the body once.
  std::size_t endlessMostBytes = 0;
  std::chrono::milliseconds endlessMostTime{0};

  static CannedAnswer page(std::string body, Framing framing = Framing::ContentLength) {
    CannedAnswer answer;
    answer.body = std::move(body);
    answer.framing = framing;
    return answer;
  }
  // `head`: the status line and header lines, each ending in CR LF.
  static CannedAnswer withHead(std::string head, std::string body = "") {
    CannedAnswer answer = page(std::move(body));
    answer.head = std::move(head);
    return answer;
  }
  static CannedAnswer endless(std::size_t mostBytes, std::chrono::milliseconds mostTime,
                              Framing framing = Framing::None) {
    CannedAnswer answer = page(std::string(64 * 1024, 'x'), framing);
    answer.endlessMostBytes = mostBytes;
    answer.endlessMostTime = mostTime;
    return answer;
  }
  static CannedAnswer of(Kind kind) {
    CannedAnswer answer;
    answer.kind = kind;
    return answer;
  }
};

class RawHttpServer {
 public:
  using Responder = std::function<CannedAnswer(const ReceivedRequest&)>;

  // Listening when the constructor returns; port 0 picks a free one. Throws when the port is taken.
  explicit RawHttpServer(Responder responder, int port = 0);
  // Answers every request with `answer`.
  explicit RawHttpServer(CannedAnswer answer = {}, int port = 0);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string address(const std::string& path = "") const;
  std::vector<ReceivedRequest> requests() const;
  // Connections accepted and not yet closed by this server.
  int openConnections() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::test
