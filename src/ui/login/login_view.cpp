/*
 * Runs the marketplace login on the data page. The constructor only copies persisted browser
 * cookies into the shared store; the first open() builds the profile, the cookie sync and the web
 * view, then loads the login page. Two events lead to checkLogin: a finished page load, and a
 * press on the "done" label, which first asks the document for its location. A successful check
 * calls close(), which merely hides the widgets, so the profile and the sync live on between
 * openings.
 */
#include "ui/login/login_view.h"

#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <filesystem>

#include "net/cookie_jar.h"
#include "ui/common/link_label_widget.h"
#include "ui/common/web_engine_loader.h"
#include "ui/login/browser_cookie_sync.h"
#include "ui/login/stored_browser_cookies.h"

namespace qm {
namespace {

std::unique_ptr<BrowserProfile> makeLastingProfile(WebEngine& engine, const std::string& storageDirectory) {
  // The cookie file holds the marketplace session: readable by its owner alone.
  std::error_code ignored;
  std::filesystem::create_directories(storageDirectory, ignored);
  // Replaces the whole mode instead of adding to it: a directory created as 0755 ends up as 0700.
  std::filesystem::permissions(storageDirectory, std::filesystem::perms::owner_all, ignored);
  return engine.createLastingProfile(QStringLiteral("login"), QString::fromStdString(storageDirectory));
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
      done_(done),
      closeButton_(new QPushButton(QStringLiteral("关闭"), page)) {
  closeButton_->setObjectName(QStringLiteral("登陆关闭"));
  closeButton_->setToolTip(QStringLiteral("关闭登录页面 (Esc)"));
  closeButton_->hide();
  connect(closeButton_, &QPushButton::clicked, this, &LoginView::close);
  done_->setToolTip(QStringLiteral("登录后点击这里关闭登录页面; 右键点击直接关闭"));
  // Read from the browser's cookie file without starting the engine.
  addToSharedStore(readStoredBrowserCookies(storageDirectory_), CookieJar::shared());
  connect(done_, &LinkLabel::pressed, this, &LoginView::checkShownDocument);
  connect(done_, &LinkLabel::rightPressed, this, &LoginView::close);
}

// The page must go before its profile.
LoginView::~LoginView() { delete browser_; }

// The QPointer makes this null before the first open and also once the widget has been destroyed
// elsewhere.
WebView* LoginView::browser() const { return qobject_cast<WebView*>(browser_.data()); }

void LoginView::createBrowser() {
  WebEngine* engine = webEngine();
  if (!engine) return;
  profile_ = makeLastingProfile(*engine, storageDirectory_);
  // No QObject parent, because the unique_ptr owns it. It is built before the view so that it
  // already watches the cookie store when the first page loads.
  sync_ = std::make_unique<BrowserCookieSync>(profile_->cookieStore(), CookieJar::shared(), nullptr);
  // What the requests received before the browser existed.
  sync_->putSharedCookiesIntoBrowser();
  WebView* view = profile_->createView(page_);
  browser_ = view->widget();
  browser_->setObjectName(QStringLiteral("登陆网页框"));
  view->onLoadFinished([this] { checkLogin(); });
}

void LoginView::open() {
  // Without an engine browser_ stays null, so a later open() tries again.
  if (!browser_) createBrowser();
  if (browser_) {
    browser_->setGeometry(8, 32, 775, 400);
    browser()->load(QUrl(QString::fromStdString(marketplaceLoginPage(endpoints_))));
    browser_->show();
  }
  hint_->setGeometry(8, 8, 775, 25);
  // Over the list's headers: the hint covers them, "登陆完毕" stands on the hint.
  hint_->setAutoFillBackground(true);
  hint_->show();
  hint_->raise();
  done_->show();
  done_->raise();
  // The button is 50 wide and starts 56 left of the label, which leaves a gap of 6: a label at x =
  // 700 puts it at 644 to 694.
  closeButton_->setGeometry(done_->x() - 56, done_->y() - 3, 50, 23);
  closeButton_->show();
  closeButton_->raise();
}

void LoginView::close() {
  if (browser_) browser_->hide();
  hint_->hide();
  done_->hide();
  closeButton_->hide();
}

// isHidden() reports only an explicit hide, so the view still counts as open while its page is out
// of sight, where isVisible() would say no.
bool LoginView::isOpen() const { return browser_ && !browser_->isHidden(); }

bool LoginView::checkLogin() {
  WebView* view = browser();
  if (!view || !check_.loggedIn(view->url().toString().toStdString())) return false;
  close();
  return true;
}

void LoginView::tellNotLoggedIn() {
  QToolTip::showText(done_->mapToGlobal(QPoint(0, done_->height())), QStringLiteral("尚未登录"), done_, {}, 2000);
}

// The page the user sees may have come without a finished load; its document knows where it is.
void LoginView::checkShownDocument() {
  WebView* view = browser();
  if (!view) return;
  // The location arrives through a callback, possibly after this object is gone; the QPointer lets
  // it notice.
  QPointer<LoginView> self(this);
  view->readDocumentLocation([self](const QString& location) {
    if (!self) return;
    // Must come before checkLogin(), which itself passes on only the view's address.
    self->check_.setTag(location.toStdString());
    if (!self->checkLogin()) self->tellNotLoggedIn();
  });
}

}  // namespace qm
