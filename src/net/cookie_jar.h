#pragma once
// The process-wide cookie store of the browser session. The page reader, the XMLHTTP-style
// transport and the raw GET read it (the raw GET also writes to it); the login browser mirrors it
// both ways through addCookie and the added-cookie listeners. The WinHTTP-style transports never
// see it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef void CURL;

namespace qm {

struct Cookie {
  std::string domain;             // host name, without a leading dot
  bool includeSubdomains = false;  // set by a Domain attribute
  std::string path;
  bool secure = false;
  bool httpOnly = false;
  std::int64_t expires = 0;  // seconds since 1970; 0 for a session cookie
  std::string name;
  std::string value;
};

// A cookie as it entered the store: the address it was set for, its name and everything after
// the "=" (value and attributes) exactly as received.
struct CookieAdded {
  std::string address;
  std::string name;
  std::string data;
};

class CookieJar {
 public:
  using Listener = std::function<void(const CookieAdded&)>;

  // The one store of the process. It is never destroyed, so that a request still running at exit
  // never finds it gone.
  static CookieJar& shared();

  CookieJar(const CookieJar&) = delete;
  CookieJar& operator=(const CookieJar&) = delete;

  // Stores a cookie for `address` the way a browser takes "Set-Cookie: name=data" from it. A
  // cookie whose Domain attribute does not cover the address's host, or whose texts hold a tab or
  // a line break, is dropped. Listeners are told of every stored cookie.
  void addCookie(const std::string& address, const std::string& name, const std::string& data);
  // Drops the stored cookie of that domain (with its subdomain flag), path and name, if any.
  void removeCookie(const Cookie& cookie);
  std::vector<Cookie> cookies() const;
  void clear();

  // Listeners run on the thread that added the cookie; they must not add cookies themselves.
  int addListener(Listener listener);
  void removeListener(int id);

  // For the transports: a request handle that reads and extends the store ...
  void attach(CURL* handle) const;
  // ... or one that only sends the store's cookies: what it receives stays with the handle.
  void copyInto(CURL* handle) const;
  // Tells the listeners of a cookie the library stored by itself from a response.
  void announce(const CookieAdded& added) const;

 private:
  CookieJar();
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qm
