#pragma once
// An HTTP server on 127.0.0.1 with an ephemeral port, for tests that make real requests.
#include <memory>
#include <string>
#include <vector>

#include "support/raw_http_server.h"

namespace qm::test {

class LoopbackServer {
 public:
  LoopbackServer();  // listening when the constructor returns
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Answers GET `path` with `body`.
  void serve(const std::string& path, const std::string& body, const std::string& contentType = "text/html");
  int port() const;
  // The requests received so far: request line and header lines as the server parsed them (the
  // header lines sorted by name, not in arrival order; RawHttpServer keeps the bytes).
  std::vector<ReceivedRequest> requests() const;
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string address(const std::string& path = "") const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::test
