#include "ui/login/login_view.h"

#include <QLabel>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <filesystem>

#include "net/cookie_jar.h"
#include "ui/common/link_label_widget.h"
#include "ui/login/browser_cookie_sync.h"
#include "ui/login/stored_browser_cookies.h"

namespace qm {
namespace {

QWebEngineProfile* makeLastingProfile(const std::string& storageDirectory, QObject* parent) {
  // The cookie file holds the marketplace session: readable by its owner alone.
  std::error_code ignored;
  std::filesystem::create_directories(storageDirectory, ignored);
  std::filesystem::permissions(storageDirectory, std::filesystem::perms::owner_all, ignored);
  auto* profile = new QWebEngineProfile(QStringLiteral("login"), parent);
  const QString directory = QString::fromStdString(storageDirectory);
  profile->setPersistentStoragePath(directory);
  profile->setCachePath(directory + "/cache");
  // Lasting cookies are kept on disk; session cookies end with the process.
  profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  return profile;
}

}  // namespace

LoginView::LoginView(QWidget* page, QLabel* hint, LinkLabel* done, const Endpoints& endpoints,
                     const std::string& storageDirectory, QObject* parent)
    : QObject(parent),
      page_(page),
      endpoints_(endpoints),
      storageDirectory_(storageDirectory),
      check_(endpoints),
      hint_(hint),
      done_(done) {
  // Read from the browser's cookie file without starting the engine.
  addToSharedStore(readStoredBrowserCookies(storageDirectory_), CookieJar::shared());
  connect(done_, &LinkLabel::pressed, this, &LoginView::checkShownDocument);
  connect(done_, &LinkLabel::rightPressed, this, &LoginView::close);
}

// The page must go before its profile.
LoginView::~LoginView() { delete browser_; }

void LoginView::createBrowser() {
  profile_ = makeLastingProfile(storageDirectory_, this);
  auto* sync = new BrowserCookieSync(profile_->cookieStore(), CookieJar::shared(), profile_);
  // What the requests received before the browser existed.
  sync->putSharedCookiesIntoBrowser();
  browser_ = new QWebEngineView(page_);
  browser_->setObjectName(QStringLiteral("登陆网页框"));
  browser_->setPage(new QWebEnginePage(profile_, browser_));
  browser_->hide();
  connect(browser_, &QWebEngineView::loadFinished, this, &LoginView::checkLogin);
}

void LoginView::open() {
  if (!browser_) createBrowser();
  browser_->setGeometry(8, 32, 775, 400);
  browser_->setUrl(QUrl(QString::fromStdString(marketplaceLoginPage(endpoints_))));
  browser_->show();
  hint_->setGeometry(8, 8, 775, 25);
  // Over the list's headers: the hint covers them, "登陆完毕" stands on the hint.
  hint_->setAutoFillBackground(true);
  hint_->show();
  hint_->raise();
  done_->show();
  done_->raise();
}

void LoginView::close() {
  if (browser_) browser_->hide();
  hint_->hide();
  done_->hide();
}

bool LoginView::isOpen() const { return browser_ && !browser_->isHidden(); }

void LoginView::checkLogin() {
  if (browser_ && check_.loggedIn(browser_->url().toString().toStdString())) close();
}

// The page the user sees may have come without a finished load; its document knows where it is.
void LoginView::checkShownDocument() {
  if (!browser_) return;
  QPointer<LoginView> self(this);
  browser_->page()->runJavaScript(QStringLiteral("document.location.href"), QWebEngineScript::ApplicationWorld,
                                  [self](const QVariant& location) {
                                    if (!self) return;
                                    self->check_.setTag(location.toString().toStdString());
                                    self->checkLogin();
                                  });
}

}  // namespace qm
