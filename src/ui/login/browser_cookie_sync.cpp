#include "ui/login/browser_cookie_sync.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkCookie>
#include <QUrl>
#include <mutex>

#include "ui/common/web_engine.h"

namespace qm {
namespace {

// Set while a browser cookie is being stored, so that the shared store's announcement of it does
// not travel back to the browser.
thread_local bool storingFromBrowser = false;

std::string nameOf(const QNetworkCookie& cookie) { return cookie.name().toStdString(); }

// The browser writes a cookie for a domain and its subdomains as ".domain".
struct CookieScope {
  QString host;
  bool includeSubdomains;
  QString path;
};

CookieScope scopeOf(const QNetworkCookie& cookie) {
  const QString domain = cookie.domain();
  const bool includeSubdomains = domain.startsWith('.');
  return {includeSubdomains ? domain.mid(1) : domain, includeSubdomains,
          cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path()};
}

}  // namespace

// The shared store calls its listeners on any thread, possibly just after the listener was
// removed; the guard lets such a late call find the sync object gone instead of dangling.
struct BrowserCookieSync::ListenerGuard {
  std::mutex mutex;
  BrowserCookieSync* target = nullptr;
};

CookieAdded cookieForSharedStore(const QNetworkCookie& cookie) {
  const CookieScope scope = scopeOf(cookie);
  CookieAdded added;
  added.address = ((cookie.isSecure() ? "https://" : "http://") + scope.host + scope.path).toStdString();
  added.name = nameOf(cookie);
  QString data = QString::fromLatin1(cookie.value()) + "; Path=" + scope.path;
  if (scope.includeSubdomains) data += "; Domain=" + cookie.domain();
  if (cookie.isSecure()) data += "; Secure";
  if (cookie.isHttpOnly()) data += "; HttpOnly";
  if (!cookie.isSessionCookie())
    data += "; Expires=" + QLocale::c().toString(cookie.expirationDate().toUTC(), "ddd, dd MMM yyyy hh:mm:ss 'GMT'");
  added.data = data.toStdString();
  return added;
}

BrowserCookieSync::BrowserCookieSync(BrowserCookieStore& store, CookieJar& jar, QObject* parent)
    : QObject(parent), store_(store), jar_(jar), guard_(std::make_shared<ListenerGuard>()) {
  guard_->target = this;
  store_.watch(this, [this](const QNetworkCookie& cookie) { onBrowserAdded(cookie); },
               [this](const QNetworkCookie& cookie) { onBrowserRemoved(cookie); });
  listener_ = jar_.addListener([guard = guard_](const CookieAdded& added) {
    if (storingFromBrowser) return;
    std::lock_guard lock(guard->mutex);
    if (!guard->target) return;
    // Queued even on the interface thread: the browser store is not to be changed from inside
    // a request's completion.
    QMetaObject::invokeMethod(guard->target, [target = guard->target, added] { target->putIntoBrowser(added); },
                              Qt::QueuedConnection);
  });
}

void addToSharedStore(const QList<QNetworkCookie>& cookies, CookieJar& jar) {
  for (const QNetworkCookie& cookie : cookies) {
    const CookieAdded added = cookieForSharedStore(cookie);
    storingFromBrowser = true;
    jar.addCookie(added.address, added.name, added.data);
    storingFromBrowser = false;
  }
}

void BrowserCookieSync::putSharedCookiesIntoBrowser() {
  for (const Cookie& stored : jar_.cookies()) {
    QNetworkCookie cookie(QByteArray::fromStdString(stored.name), QByteArray::fromStdString(stored.value));
    const QString host = QString::fromStdString(stored.domain);
    cookie.setDomain(stored.includeSubdomains ? "." + host : host);
    cookie.setPath(QString::fromStdString(stored.path));
    cookie.setSecure(stored.secure);
    cookie.setHttpOnly(stored.httpOnly);
    if (stored.expires != 0) cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(stored.expires, Qt::UTC));
    putIntoBrowser(cookie, QUrl((stored.secure ? "https://" : "http://") + host + "/"));
  }
}

BrowserCookieSync::~BrowserCookieSync() {
  jar_.removeListener(listener_);
  std::lock_guard lock(guard_->mutex);
  guard_->target = nullptr;
}

void BrowserCookieSync::onBrowserAdded(const QNetworkCookie& cookie) {
  if (auto pending = pendingEchoes_.find(nameOf(cookie)); pending != pendingEchoes_.end()) pendingEchoes_.erase(pending);
  addToSharedStore({cookie}, jar_);
}

void BrowserCookieSync::onBrowserRemoved(const QNetworkCookie& cookie) {
  if (auto pending = pendingEchoes_.find(nameOf(cookie)); pending != pendingEchoes_.end()) {
    pendingEchoes_.erase(pending);  // the first half of replacing it with the one handed over
    return;
  }
  const CookieScope scope = scopeOf(cookie);
  Cookie removed;
  removed.includeSubdomains = scope.includeSubdomains;
  removed.domain = scope.host.toStdString();
  removed.path = scope.path.toStdString();
  removed.name = nameOf(cookie);
  jar_.removeCookie(removed);
}

void BrowserCookieSync::putIntoBrowser(const CookieAdded& added) {
  const QUrl origin(QString::fromStdString(added.address));
  for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(QByteArray::fromStdString(added.name + "=" + added.data)))
    putIntoBrowser(cookie, origin);
}

void BrowserCookieSync::putIntoBrowser(const QNetworkCookie& cookie, const QUrl& origin) {
  pendingEchoes_.insert(nameOf(cookie));
  store_.setCookie(cookie, origin);
}

}  // namespace qm
