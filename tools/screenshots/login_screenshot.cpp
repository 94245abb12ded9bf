// Draws the login view over a local stand-in login page, and the account panel of the property
// download, into build/shots/ for a person to look at. Run under a real display (xvfb-run).
#include <QAction>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "support/fixed_clock.h"
#include "support/loopback_server.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"
#include "ui/common/web_engine.h"
#include "ui/window/main_window.h"

namespace qm {

class LoginScreenshot : public QObject {
  Q_OBJECT
 private slots:
  void loginViewAndAccountPanel() {
    test::LoopbackServer site;
    site.serve("/member/login.jhtml",
               "<html><head><meta charset=\"utf-8\"></head><body style=\"font-family:sans-serif\">"
               "<h3>会员登录</h3><p>账户名: <input> 密码: <input type=password></p><button>登录</button></body></html>",
               "text/html; charset=utf-8");
    test::TempDir dir;
    ProcessState state{AppPaths::fromRunDirectory(dir.str()), std::make_shared<test::FixedClock>()};
    // Another name for the login host: an address on the my-account host counts as logged in.
    state.endpoints.loginHost = "http://localhost:" + std::to_string(site.port());
    state.endpoints.myAccountHost = site.address();
    test::RecordingDesktop desktop;
    MainWindow window(state, desktop, MainWindowOptions{true, false, false});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QMenu*>("列表框菜单")->findChild<QAction*>(QStringLiteral("登陆淘宝帐号"))->trigger();
    auto* browser = qobject_cast<WebView*>(window.findChild<QWidget*>("登陆网页框"));
    QVERIFY(browser);
    QTRY_VERIFY_WITH_TIMEOUT(browser->url().toString().contains("/member/login.jhtml") && !browser->isLoading(),
                             30000);
    QTest::qWait(1000);
    const QString folder = QStringLiteral(QUILLMARK_SHOTS_DIR);
    QDir().mkpath(folder);
    QVERIFY(window.grab().save(folder + "/login_view.png"));

    window.findChild<QPushButton*>("按钮2")->click();
    window.findChild<QLineEdit*>("编辑框3")->setText(QStringLiteral("演示帐号"));
    window.findChild<QLineEdit*>("编辑框4")->setText(QStringLiteral("secret"));
    QVERIFY(window.findChild<QFrame*>("画板3")->grab().save(folder + "/account_panel.png"));
  }
};

}  // namespace qm

QTEST_MAIN(qm::LoginScreenshot)
#include "login_screenshot.moc"
