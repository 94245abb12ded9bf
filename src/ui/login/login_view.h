#pragma once
// The marketplace login on the data page: the browser "登陆网页框" with the hint above it and
// "登陆完毕" beside it. It notices when the user has logged in and closes; the session stays in
// the cookie stores, which the browser shares with the request layer.
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "net/marketplace_login.h"

class QLabel;
class QPushButton;
class QWidget;

namespace qm {

class BrowserCookieSync;
class BrowserProfile;
class LinkLabel;
class WebView;

class LoginView : public QObject {
  Q_OBJECT
 public:
  // The browser is placed on `page` beside `hint` ("登陆提示_标签") and `done` ("透明标签6"). Its
  // profile keeps its data under `storageDirectory`, so lasting cookies outlive the process; those
  // kept by an earlier run reach the shared store here, before any request goes out.
  LoginView(QWidget* page, QLabel* hint, LinkLabel* done, const Endpoints& endpoints,
            const std::string& storageDirectory, QObject* parent);
  ~LoginView() override;

  // Navigates to the login page anew and shows the three controls. The first call loads and starts
  // the browser engine: most sessions never log in, and the engine is the largest part of the
  // process. With no engine to be had the hint shows alone.
  void open();
  // Hides them, with no check.
  void close();
  bool isOpen() const;
  // Null until the first open.
  WebView* browser() const;

 private:
  void createBrowser();
  // True when the address shown is a logged-in one; the view is closed then.
  bool checkLogin();
  void checkShownDocument();
  // Says "尚未登录" under "登陆完毕" for a moment.
  void tellNotLoggedIn();

  QWidget* page_;
  const Endpoints& endpoints_;
  const std::string storageDirectory_;
  LoginCheck check_;
  // Declared in the order they are made; the view goes first by hand, then the sync, then the profile.
  std::unique_ptr<BrowserProfile> profile_;
  std::unique_ptr<BrowserCookieSync> sync_;
  QPointer<QWidget> browser_;
  QLabel* hint_;
  LinkLabel* done_;
  QPushButton* closeButton_;  // "关闭", beside "登陆完毕": a way out that shows
};

}  // namespace qm
