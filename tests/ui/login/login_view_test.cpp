// The marketplace login through the window, against a local server standing in for the login,
// my-account and home hosts.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QTest>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "net/cookie_jar.h"
#include "net/http_request.h"
#include "net/transports.h"
#include "ui/common/link_label_widget.h"
#include "ui/common/web_engine.h"
#include "ui/window/main_window.h"
#include "support/fixed_clock.h"
#include "support/raw_http_server.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"

namespace qm {

// Longest wait in milliseconds for anything that depends on a page load.
constexpr int kLoadMs = 30000;

// Answers the login page with whatever the test sets, and every other path with a small page.
class MarketplaceStandIn {
 public:
  MarketplaceStandIn()
      : server_([this](const test::ReceivedRequest& request) { return answer(request); }) {}

  void setLoginAnswer(test::CannedAnswer answer) {
    // The lock covers loginAnswer_, which the test writes here while answer() may be reading it
    // for a request.
    std::lock_guard lock(mutex_);
    loginAnswer_ = std::move(answer);
  }
  // Both host addresses lead to the same server, so server_.requests() holds the traffic of the
  // two together.
  std::string loginHost() const { return "http://localhost:" + std::to_string(server_.port()); }
  std::string accountHost() const { return server_.address(); }
  int loginPageRequests() const {
    int count = 0;
    // Only login requests that carry a redirectURL are counted, which is the form the window's own
    // navigation has.
    for (const auto& request : server_.requests())
      if (request.requestLine.find("/member/login.jhtml?redirectURL=") != std::string::npos) ++count;
    return count;
  }
  // The last request for `path`; the browser's own requests (a page's icon) may come after it.
  std::optional<test::ReceivedRequest> lastRequestFor(const std::string& path) const {
    const auto received = server_.requests();
    // Searches from the newest request back. The spaces around the path match it whole in the
    // request line: " /record " is found in "GET /record HTTP/1.1" but not in a request for
    // /record-winhttp.
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      if (it->requestLine.find(" " + path + " ") != std::string::npos) return *it;
    return std::nullopt;
  }
  QString cookieSentTo(const std::string& path) const {
    const auto request = lastRequestFor(path);
    // A request without cookies gives an empty string, so a request that never came needs a text
    // of its own to be told apart.
    return request ? QString::fromStdString(request->header("Cookie")) : QString("(no request)");
  }

 private:
  test::CannedAnswer answer(const test::ReceivedRequest& request) {
    if (request.requestLine.find("/member/login.jhtml") != std::string::npos) {
      std::lock_guard lock(mutex_);
      return loginAnswer_;
    }
    // The picture inside the /unfinished page asks for /held. Its answer is held back, so the page
    // has an address and content but its load does not finish.
    if (request.requestLine.find("/held") != std::string::npos) return test::CannedAnswer::of(test::CannedAnswer::Kind::Hold);
    if (request.requestLine.find("/unfinished") != std::string::npos)
      return test::CannedAnswer::page("<html><body>busy<img src=\"/held\"></body></html>");
    return test::CannedAnswer::page("<html><body>page</body></html>");
  }

  std::mutex mutex_;
  test::CannedAnswer loginAnswer_ = test::CannedAnswer::page("<html><body>login form</body></html>");
  // Declared last so that the mutex and the answer exist before the server can call answer(), and
  // are destroyed only after the server is gone.
  test::RawHttpServer server_;
};

test::CannedAnswer redirectTo(const std::string& address, const std::string& cookieLines = "") {
  // `cookieLines` goes straight into the response head, so each cookie line has to end with its
  // own \r\n.
  return test::CannedAnswer::withHead("HTTP/1.1 302 Found\r\nLocation: " + address + "\r\n" + cookieLines);
}

bool jarHolds(const std::string& name) {
  // Compares names only, whatever host or path the cookie belongs to.
  for (const Cookie& cookie : CookieJar::shared().cookies())
    if (cookie.name == name) return true;
  return false;
}

class LoginViewTest : public QObject {
  Q_OBJECT

  struct Fixture {
    explicit Fixture(MarketplaceStandIn& site, test::TempDir& dir) : dir_(dir) {
      // The jar is shared by the whole process, so cookies of an earlier test would otherwise
      // still be in it.
      CookieJar::shared().clear();
      state = std::make_unique<ProcessState>(AppPaths::fromRunDirectory(dir.str()), std::make_shared<test::FixedClock>());
      // The hosts are replaced before the window is built, so no login can start with the real
      // addresses.
      state->endpoints.loginHost = site.loginHost();
      state->endpoints.myAccountHost = site.accountHost();
      // The .test domain is reserved and names no public site. The tests use the home address only
      // as text inside another address.
      state->endpoints.homeHost = "https://home.test";
      state->endpoints.sellerHost = "https://seller.test";
      window = std::make_unique<MainWindow>(*state, desktop, MainWindowOptions{true, false, false});
      window->show();
    }
    ~Fixture() {
      // The window was built on *state, so it has to go first.
      window.reset();
      state.reset();
    }
    // Null until the first login has been opened. loginShown() and loginHidden() use the result
    // unchecked, so call openLogin() before them.
    QWidget* browserWidget() const { return window->findChild<QWidget*>(QStringLiteral("登陆网页框")); }
    WebView* browser() const { return qobject_cast<WebView*>(browserWidget()); }
    LinkLabel* doneLabel() const { return window->findChild<LinkLabel*>(QStringLiteral("透明标签6")); }
    void openLogin() const { window->findChild<QAction*>(QStringLiteral("登陆淘宝帐号"))->trigger(); }
    bool loginShown() const {
      // isHidden() tells whether a widget was explicitly hidden, so the answer does not depend on
      // the window being exposed on the screen.
      const bool shown = !browserWidget()->isHidden();
      const bool hintShown = !window->findChild<QLabel*>(QStringLiteral("登陆提示_标签"))->isHidden();
      return shown && hintShown && !doneLabel()->isHidden();
    }
    bool loginHidden() const {
      // Not the plain opposite of loginShown(): when only some of the three widgets are hidden,
      // both return false.
      return browserWidget()->isHidden() && window->findChild<QLabel*>(QStringLiteral("登陆提示_标签"))->isHidden() &&
             doneLabel()->isHidden();
    }

    test::TempDir& dir_;
    test::RecordingDesktop desktop;
    std::unique_ptr<ProcessState> state;
    std::unique_ptr<MainWindow> window;
  };

 private slots:
  void loginEndingOnTheAccountPageClosesAndTheSessionTravelsWithTheReader() {
    MarketplaceStandIn site;
    test::TempDir dir;
    Fixture f(site, dir);
    // The answer comes from the login host and sets sid there, then sends the browser to the
    // account page that ends the login.
    site.setLoginAnswer(redirectTo(site.accountHost() + "/my_taobao.htm", "Set-Cookie: sid=abc; Path=/\r\n"));
    QVERIFY(!f.browserWidget());  // the engine starts with the first login, not with the window
    f.openLogin();
    QVERIFY(f.browser());
    QVERIFY(f.loginShown());
    QCOMPARE(f.browserWidget()->geometry(), QRect(8, 32, 775, 400));
    QTRY_VERIFY_WITH_TIMEOUT(f.loginHidden(), kLoadMs);
    // One login must ask for the login page once, with no second navigation on opening.
    QCOMPARE(site.loginPageRequests(), 1);
    // The cookie reaches the shared jar on its own path, which may be later than the closing of
    // the view, so it is waited for.
    QTRY_VERIFY(jarHolds("sid"));
    const auto access = std::filesystem::status(f.dir_.file("browser")).permissions();
    // The mask keeps only the group and other bits, so the browser's folder, which holds the
    // session, must be open to its owner alone.
    QCOMPARE(access & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);

    HttpRequest().fetchPageText(site.loginHost() + "/record");
    QCOMPARE(site.cookieSentTo("/record"), QString("sid=abc"));
    // The WinHTTP style request does not use the shared jar. The empty text proves that the
    // request arrived without a cookie, since a missing one would read "(no request)".
    winHttpComRequest(site.loginHost() + "/record-winhttp");
    QCOMPARE(site.cookieSentTo("/record-winhttp"), QString());
  }

  void cookiesTheRequestsReceiveReachTheBrowser() {
    MarketplaceStandIn site;
    test::TempDir dir;
    Fixture f(site, dir);
    CookieJar::shared().addCookie(site.accountHost() + "/", "early", "6; Path=/");  // before the browser exists
    f.openLogin();
    QTest::qWait(500);  // the browser's stored cookies come first
    CookieJar::shared().addCookie(site.accountHost() + "/", "fromRequest", "7; Path=/");
    // Loads a page in the browser itself, so the Cookie header the server gets shows what the
    // browser's own store holds.
    f.browser()->load(QUrl(QString::fromStdString(site.accountHost() + "/echo")));
    QTRY_VERIFY_WITH_TIMEOUT(site.lastRequestFor("/echo").has_value(), kLoadMs);
    // Both must be there: the cookie added before the engine started and the one added while it
    // was running.
    QCOMPARE(site.cookieSentTo("/echo"), QString("early=6; fromRequest=7"));
  }

  void aHomeAddressInsideTheQueryAlsoCloses() {
    MarketplaceStandIn site;
    test::TempDir dir;
    Fixture f(site, dir);
    // The page reached is on the login host and only its query names the home host, so the check
    // has to look at the whole address and not just at its host.
    site.setLoginAnswer(redirectTo(site.loginHost() + "/jump?to=https://home.test/index"));
    f.openLogin();
    QTRY_VERIFY_WITH_TIMEOUT(f.loginHidden(), kLoadMs);
  }

  void leftClickJudgesTheShownPageEvenWithoutAFinishedLoad() {
    MarketplaceStandIn site;
    test::TempDir dir;
    Fixture f(site, dir);
    site.setLoginAnswer(redirectTo(site.accountHost() + "/unfinished"));
    f.openLogin();
    // The address changes once the page is committed, which comes before the load finishes, so it
    // can be waited for here.
    QTRY_VERIFY_WITH_TIMEOUT(f.browser()->url().toString().endsWith("/unfinished"), kLoadMs);
    // Gives the view time to close by itself, which it must not do while the load is unfinished.
    QTest::qWait(1000);
    QVERIFY(f.loginShown());  // the held picture keeps the load from finishing
    QTest::mouseClick(f.doneLabel(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.loginHidden(), kLoadMs);
  }

  void rightClickClosesAndReopeningNavigatesToTheLoginPageAgain() {
    MarketplaceStandIn site;
    test::TempDir dir;
    Fixture f(site, dir);
    f.openLogin();
    // The default answer is a login form without a redirect, so this waits for an ordinary
    // finished load.
    QTRY_VERIFY_WITH_TIMEOUT(site.loginPageRequests() == 1 && !f.browser()->isLoading(), kLoadMs);
    QVERIFY(f.loginShown());  // the login form is no logged-in page
    // Leaves the login page so that reopening has to navigate again. Showing the old page would
    // keep the count at 1 and the address at /somewhere.
    f.browser()->load(QUrl(QString::fromStdString(site.loginHost() + "/somewhere")));
    QTRY_VERIFY_WITH_TIMEOUT(f.browser()->url().toString().endsWith("/somewhere") && !f.browser()->isLoading(), kLoadMs);
    QTest::mouseClick(f.doneLabel(), Qt::LeftButton);  // not logged in: says so and stays
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("尚未登录"));
    QVERIFY(f.loginShown());
    // Unlike the left click above, the right click closes without judging the page.
    QTest::mouseClick(f.doneLabel(), Qt::RightButton);
    QVERIFY(f.loginHidden());
    f.openLogin();
    QVERIFY(f.loginShown());
    QTRY_VERIFY_WITH_TIMEOUT(site.loginPageRequests() == 2, kLoadMs);
    QTRY_VERIFY(f.browser()->url().toString().contains("/member/login.jhtml"));

    // The visible ways out: its 关闭 button and Esc.
    auto* closeButton = f.window->findChild<QPushButton*>(QStringLiteral("登陆关闭"));
    QVERIFY(closeButton->isVisible());
    QTest::mouseClick(closeButton, Qt::LeftButton);
    QVERIFY(f.loginHidden());
    QVERIFY(closeButton->isHidden());
    f.openLogin();
    // The key press is handled only when the window is active, so that is asked for and waited for
    // first.
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    QVERIFY(f.loginHidden());
  }

  // The first run is a process of its own, as a real restart is.
  void lastingCookiesOutliveARestartAndSessionCookiesDoNot() {
    MarketplaceStandIn site;
    test::TempDir dir;
    // Max-Age=86400 gives the first cookie a day (24 × 60 × 60 seconds). The second has no
    // lifetime and so ends with the browser session.
    site.setLoginAnswer(redirectTo(site.accountHost() + "/my_taobao.htm",
                                   "Set-Cookie: lasting=1; Path=/; Max-Age=86400\r\nSet-Cookie: session=2; Path=/\r\n"));
    QProcess firstRun;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables go only into the child's environment. They make main() run loginAndQuit()
    // there instead of the tests, with this process's server and directory.
    environment.insert("QM_FIRST_RUN_DIRECTORY", QString::fromStdString(dir.str()));
    environment.insert("QM_FIRST_RUN_LOGIN_HOST", QString::fromStdString(site.loginHost()));
    environment.insert("QM_FIRST_RUN_ACCOUNT_HOST", QString::fromStdString(site.accountHost()));
    firstRun.setProcessEnvironment(environment);
    // Passes the child's output through, so its messages show up in this test's log.
    firstRun.setProcessChannelMode(QProcess::ForwardedChannels);
    firstRun.start(QCoreApplication::applicationFilePath(), {});
    // Twice the child's own page deadline: a login that hangs ends in the child after 30 seconds
    // with exit code 1, before this wait of 60 seconds runs out.
    QVERIFY(firstRun.waitForFinished(2 * kLoadMs));
    QCOMPARE(firstRun.exitCode(), 0);

    // The fixture empties the shared jar and opens a window on the same directory, so a cookie
    // found now was read from disk.
    Fixture restarted(site, dir);
    QVERIFY(jarHolds("lasting"));  // already when the window stands
    QVERIFY(!jarHolds("session"));
  }
};

}  // namespace qm

namespace qm {

// The first run of the restart test: log in, see both cookies reach the shared store, quit.
int loginAndQuit() {
  const auto setting = [](const char* name) { return qEnvironmentVariable(name).toStdString(); };
  test::RecordingDesktop desktop;
  ProcessState state(AppPaths::fromRunDirectory(setting("QM_FIRST_RUN_DIRECTORY")), std::make_shared<test::FixedClock>());
  state.endpoints.loginHost = setting("QM_FIRST_RUN_LOGIN_HOST");
  state.endpoints.myAccountHost = setting("QM_FIRST_RUN_ACCOUNT_HOST");
  MainWindow window(state, desktop, MainWindowOptions{true, false, false});
  window.findChild<QAction*>(QStringLiteral("登陆淘宝帐号"))->trigger();
  const auto browser = window.findChild<QWidget*>(QStringLiteral("登陆网页框"));
  // Without a browser widget there is nothing to wait for, and the parent sees the failure as exit
  // code 1.
  if (!browser) return 1;
  QDeadlineTimer deadline(kLoadMs);
  // Waits for both cookies, so that the session cookie's absence after the restart means it was
  // dropped and not that it never came. qWait keeps the event loop turning, which the browser
  // needs to make progress.
  while (!(browser->isHidden() && jarHolds("lasting") && jarHolds("session")) && !deadline.hasExpired())
    QTest::qWait(50);
  return browser->isHidden() && jarHolds("lasting") ? 0 : 1;
}

}  // namespace qm

// Written out instead of QTEST_MAIN because the same program also plays the first run of the
// restart test. That choice has to come before qExec, or the child would run the whole test class
// again.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("QM_FIRST_RUN_DIRECTORY")) return qm::loginAndQuit();
  qm::LoginViewTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "login_view_test.moc"
