/*
 * Runs an HTTPS server on the loopback address with a key and self-signed certificate made afresh
 * for each instance. The certificate is written to a file that a client can load as its trusted
 * root. One route checks a sign-in form, the other redirects the form to an address set by the
 * test, and both record what they receive. The handlers run on the server's threads, so the record
 * and the redirect address are guarded by a mutex.
 */
#include "support/tls_sign_in_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qm::test {
namespace {

void addExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Issuer and subject are the same certificate because it signs itself.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (!extension) throw std::runtime_error("certificate extension");
  // X509_add_ext stores a copy, so the extension made here is freed afterwards.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// A self-signed certificate for 127.0.0.1, valid for a day.
X509* makeCertificate(EVP_PKEY* key) {
  X509* certificate = X509_new();
  // Versions count from zero: 2 means X.509 v3, the version that has extensions.
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
  // Starts a minute in the past, so a small clock difference doesn't make the certificate not yet
  // valid.
  X509_gmtime_adj(X509_getm_notBefore(certificate), -60);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  X509_set_issuer_name(certificate, name);
  X509_set_pubkey(certificate, key);
  addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
  // Clients that connect to an IP address look for it among the alternative names, so the common
  // name alone would not do.
  addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
  // Signing comes last, since the signature covers all the fields set above.
  if (X509_sign(certificate, key, EVP_sha256()) == 0) throw std::runtime_error("certificate signature");
  return certificate;
}

void writePem(X509* certificate, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("certificate file");
  PEM_write_X509(file, certificate);
  std::fclose(file);
}

}  // namespace

struct TlsSignInServer::Impl {
  // Members are initialised in the order declared: the certificate needs the key, and the server
  // needs both.
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = makeCertificate(key);
  std::string certificateFile;
  httplib::SSLServer server{certificate, key};
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::vector<SignInRequest> received;
  std::string plainAddress;

  ~Impl() {
    // Gives up this object's references; the server's TLS context holds its own until the member
    // is destroyed after this body.
    X509_free(certificate);
    EVP_PKEY_free(key);
  }
};

TlsSignInServer::TlsSignInServer(std::string user, std::string password, const std::string& directory)
    : impl_(std::make_unique<Impl>()) {
  Impl* impl = impl_.get();
  impl->certificateFile = directory + "/sign-in-certificate.pem";
  writePem(impl->certificate, impl->certificateFile);
  // The body must match this text exactly, in this field order and without any decoding: user a
  // and password b need "username=a&password=b".
  const std::string accepted = "username=" + user + "&password=" + password;
  impl->server.Post("/signin", [impl, accepted](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard lock(impl->mutex);
      impl->received.push_back({request.target, request.body});
    }
    response.status = request.body == accepted ? 200 : 403;
    response.set_content("", "text/plain");
  });
  impl->server.Post("/to-plain", [impl](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(impl->mutex);
    impl->received.push_back({request.target, request.body});
    // 307 tells the client to repeat the POST with its body, so a client that follows it sends the
    // credentials on to the plain address.
    response.set_redirect(impl->plainAddress, 307);
  });
  // Binding before the thread starts makes the port known here. The constructor then waits until
  // the server reports that it is running, so callers can connect at once.
  impl->port = impl->server.bind_to_any_port("127.0.0.1");
  if (impl->port <= 0) throw std::runtime_error("no loopback port");
  impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
  while (!impl->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TlsSignInServer::~TlsSignInServer() {
  // Stopping makes listen_after_bind return, which lets the join finish before the state used by
  // the handlers is destroyed.
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string TlsSignInServer::address(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(impl_->port) + path;
}

// The reference is valid for as long as this server object lives.
const std::string& TlsSignInServer::certificateFile() const { return impl_->certificateFile; }

void TlsSignInServer::redirectPlainTo(const std::string& address) {
  // The address may be changed while the server runs; the next redirect uses the new one.
  std::lock_guard lock(impl_->mutex);
  impl_->plainAddress = address;
}

std::vector<SignInRequest> TlsSignInServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

}  // namespace qm::test
