/*
 * Joins a browser profile and its cookie store in one object over a QWebEngineProfile:
 * cookieStore() returns the object itself, so that reference lasts only as long as the profile.
 */
#pragma once
// The engine's profile behind the window's BrowserProfile, with its cookie store.
#include <QWebEngineProfile>

#include "ui/common/web_engine.h"

namespace qm {

class EngineBrowserProfile : public BrowserProfile, public BrowserCookieStore {
 public:
  EngineBrowserProfile(const QString& name, const QString& directory);

  BrowserCookieStore& cookieStore() override { return *this; }
  WebView* createView(QWidget* parent) override;

  void setCookie(const QNetworkCookie& cookie, const QUrl& origin) override;
  void watch(QObject* receiver, std::function<void(const QNetworkCookie&)> added,
             std::function<void(const QNetworkCookie&)> removed) override;

 private:
  // Pages made on this profile have to be deleted before it.
  QWebEngineProfile profile_;
};

}  // namespace qm
