#pragma once
// An HTTP server on 127.0.0.1 with an ephemeral port, for tests that make real requests.
#include <memory>
#include <string>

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
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string address(const std::string& path = "") const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::test
