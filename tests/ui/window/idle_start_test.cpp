// The real program at rest: the browser engine is neither linked nor loaded until a web page is
// shown, so a session that shows none never pays for the engine's libraries.
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "started_program.h"

namespace qm {

class IdleStartTest : public QObject {
  Q_OBJECT

  static std::string mappedFiles(qint64 pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    return {std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  }

 private slots:
  void theStartedWindowHoldsNoPartOfTheBrowserEngine() {
    test::TempDir dir;
    QProcess program;
    test::startProgram(program, test::placeProgram(dir.path()));
    QVERIFY(program.waitForStarted());
    // The window has opened the product database, the last of its start-up steps to leave a trace.
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(dir.file("Ydata.db-wal")), 60000);
    QTest::qWait(1000);
    QCOMPARE(program.state(), QProcess::Running);
    const std::string maps = mappedFiles(program.processId());
    QVERIFY(maps.find("libQt6Widgets") != std::string::npos);  // the maps are readable at all
    for (const char* part : {"libQt6WebEngineCore", "quillmark-webengine", "libQt6Quick"})
      QVERIFY2(maps.find(part) == std::string::npos, part);
    program.kill();
    program.waitForFinished();
  }
};

}  // namespace qm

QTEST_MAIN(qm::IdleStartTest)
#include "idle_start_test.moc"
