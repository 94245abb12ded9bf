#pragma once
// An https sign-in server on 127.0.0.1 with a certificate made for the test: POST /signin answers
// 200 for its one account and 403 for any other; /to-plain redirects to a plain http address.
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

struct SignInRequest {
  std::string target;  // path and query
  std::string body;
};

class TlsSignInServer {
 public:
  // The certificate goes into `directory` as a PEM file for the client to trust.
  TlsSignInServer(std::string user, std::string password, const std::string& directory);
  ~TlsSignInServer();
  TlsSignInServer(const TlsSignInServer&) = delete;
  TlsSignInServer& operator=(const TlsSignInServer&) = delete;

  // "https://127.0.0.1:<port>" followed by `path`.
  std::string address(const std::string& path = "/signin") const;
  const std::string& certificateFile() const;
  void redirectPlainTo(const std::string& address);
  std::vector<SignInRequest> requests() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qm::test
