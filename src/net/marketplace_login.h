#pragma once
// The marketplace login as the browser view runs it: the page it opens and the check that tells
// when the user has logged in. The view keeps no session of its own; the session lives in the
// shared cookie store.
#include <string>

#include "net/endpoints.h"

namespace qm {

// The member login page on the login host, returning to the my-account page ("my_taobao.htm" at
// the my-account host's root) once logged in; that return address is percent-encoded. Empty
// when either host is empty.
std::string marketplaceLoginPage(const Endpoints& endpoints);

// True when `address`, with every "https" turned into "http", holds "http://" + host + "/" for
// the home, my-account or seller host, anywhere in it (a logged-in address may arrive inside the
// query of another).
bool isLoggedInAddress(const std::string& address, const Endpoints& endpoints);

// The check on the browser's address. A left click on "登陆完毕" first puts the location of the
// document shown into the tag, so that the check judges the page the user sees.
class LoginCheck {
 public:
  explicit LoginCheck(const Endpoints& endpoints) : endpoints_(endpoints) {}

  void setTag(std::string address) { tag_ = std::move(address); }
  // Judges the tag when it holds a text (and clears it), else `currentAddress`.
  bool loggedIn(const std::string& currentAddress);

 private:
  const Endpoints& endpoints_;
  std::string tag_;
};

}  // namespace qm
