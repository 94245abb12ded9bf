#pragma once
// The marketplace login on the data page: the browser "登陆网页框" with the hint above it and
// "登陆完毕" beside it. It notices when the user has logged in and closes; the session stays in
// the cookie stores, which the browser shares with the request layer.
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QWebEngineView>
#include <string>

#include "net/marketplace_login.h"

class QLabel;
class QWebEngineProfile;
class QWidget;

namespace qm {

class LinkLabel;

class LoginView : public QObject {
  Q_OBJECT
 public:
  // `page` holds "登陆提示_标签" and "透明标签6"; the browser is placed there too. Its profile
  // keeps its data under `storageDirectory`, so lasting cookies outlive the process.
  LoginView(QWidget* page, const Endpoints& endpoints, const std::string& storageDirectory, QObject* parent);
  ~LoginView() override;

  // Navigates to the login page anew and shows the three controls.
  void open();
  // Hides them, with no check.
  void close();
  bool isOpen() const;
  QWebEngineView* browser() const { return browser_; }

 private:
  void checkLogin();
  void checkShownDocument();

  const Endpoints& endpoints_;
  LoginCheck check_;
  QList<QNetworkCookie> storedCookies_;
  QWebEngineProfile* profile_;
  QPointer<QWebEngineView> browser_;
  QLabel* hint_;
  LinkLabel* done_;
};

}  // namespace qm
