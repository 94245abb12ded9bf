/*
 * Wraps one named WebEngine profile that keeps its data in the caller's directory, makes views on
 * it and passes cookies to and from its store.
 */
#include "ui/webengine/engine_browser_profile.h"

#include <QWebEngineCookieStore>

#include "ui/webengine/engine_web_view.h"

namespace qm {

// A profile built with a name is not off-the-record, which is what lets it write to disk at all.
EngineBrowserProfile::EngineBrowserProfile(const QString& name, const QString& directory) : profile_(name) {
  profile_.setPersistentStoragePath(directory);
  profile_.setCachePath(directory + "/cache");
  // Lasting cookies are kept on disk; session cookies end with the process.
  profile_.setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
}

WebView* EngineBrowserProfile::createView(QWidget* parent) { return new EngineWebView(&profile_, parent); }

void EngineBrowserProfile::setCookie(const QNetworkCookie& cookie, const QUrl& origin) {
  profile_.cookieStore()->setCookie(cookie, origin);
}

void EngineBrowserProfile::watch(QObject* receiver, std::function<void(const QNetworkCookie&)> added,
                                 std::function<void(const QNetworkCookie&)> removed) {
  // Both connections take `receiver` as their context, so Qt drops them when it is destroyed.
  QWebEngineCookieStore* store = profile_.cookieStore();
  QObject::connect(store, &QWebEngineCookieStore::cookieAdded, receiver, std::move(added));
  QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, receiver, std::move(removed));
}

}  // namespace qm
