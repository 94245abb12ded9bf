#pragma once
// The marketplace login on the data page: the browser "登陆网页框" with the hint above it and
// "登陆完毕" beside it. It notices when the user has logged in and closes; the session stays in
// the cookie stores, which the browser shares with the request layer.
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
  // The browser is placed on `page` beside `hint` ("登陆提示_标签") and `done` ("透明标签6"). Its
  // profile keeps its data under `storageDirectory`, so lasting cookies outlive the process; those
  // kept by an earlier run reach the shared store here, before any request goes out.
  LoginView(QWidget* page, QLabel* hint, LinkLabel* done, const Endpoints& endpoints,
            const std::string& storageDirectory, QObject* parent);
  ~LoginView() override;

  // Navigates to the login page anew and shows the three controls. The first call starts the
  // browser engine: most sessions never log in, and the engine is the largest part of the process.
  void open();
  // Hides them, with no check.
  void close();
  bool isOpen() const;
  // Null until the first open.
  QWebEngineView* browser() const { return browser_; }

 private:
  void createBrowser();
  void checkLogin();
  void checkShownDocument();

  QWidget* page_;
  const Endpoints& endpoints_;
  const std::string storageDirectory_;
  LoginCheck check_;
  QWebEngineProfile* profile_ = nullptr;
  QPointer<QWebEngineView> browser_;
  QLabel* hint_;
  LinkLabel* done_;
};

}  // namespace qm
