#pragma once
// Keeps the login browser's cookie store and the shared cookie store of the request layer in
// step: every cookie the browser adds or removes reaches the shared store at once, and every
// cookie the session transports receive reaches the browser. So the requests carry the login the
// user made in the browser.
#include <QList>
#include <QObject>
#include <set>
#include <memory>
#include <string>

#include "net/cookie_jar.h"

class QNetworkCookie;
class QUrl;

namespace qm {

class BrowserCookieStore;

class BrowserCookieSync : public QObject {
  Q_OBJECT
 public:
  // Lives on the interface thread with `store`.
  BrowserCookieSync(BrowserCookieStore& store, CookieJar& jar, QObject* parent);
  ~BrowserCookieSync() override;

  // Hands every cookie of the shared store to the browser, as when the requests had received
  // them with the browser open.
  void putSharedCookiesIntoBrowser();

 private:
  struct ListenerGuard;

  void onBrowserAdded(const QNetworkCookie& cookie);
  void onBrowserRemoved(const QNetworkCookie& cookie);
  void putIntoBrowser(const CookieAdded& added);
  void putIntoBrowser(const QNetworkCookie& cookie, const QUrl& origin);

  BrowserCookieStore& store_;
  CookieJar& jar_;
  std::shared_ptr<ListenerGuard> guard_;
  int listener_ = 0;
  // Names of cookies handed to the browser whose "added" has not come back yet: the browser
  // reports a replaced cookie as removed first, and that removal must not reach the shared store.
  std::multiset<std::string> pendingEchoes_;
};

// The shared store's form of a browser cookie: the address it belongs to and everything after
// its "=" (value and attributes).
CookieAdded cookieForSharedStore(const QNetworkCookie& cookie);

// Puts browser cookies (those it kept from earlier runs) into the shared store.
void addToSharedStore(const QList<QNetworkCookie>& cookies, CookieJar& jar);

}  // namespace qm
