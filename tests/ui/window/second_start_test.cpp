// The real program started twice from one folder: the second copy is turned away before it
// opens or writes any of the first one's files.
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <map>

#include "base/run_directory_lock.h"
#include "groups/category_file.h"
#include "support/temp_dir.h"
#include "started_program.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> folderContent(const fs::path& folder) {
  std::map<std::string, std::string> content;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    content[entry.path().string()] = entry.is_regular_file() ? test::readFile(entry.path().string()) : "<folder>";
  return content;
}

}  // namespace

class SecondStartTest : public QObject {
  Q_OBJECT

 private slots:
  void aSecondCopyIsTurnedAwayTouchingNothing() {
    test::TempDir dir;
    const fs::path program = test::placeProgram(dir.path());
    test::writeFile(dir.file("Category.sdb"),
                    serializeCategoryFile({{"所有分组", 0, 0, 0, kBoldBit | kExpandedBit, 1}, {"改过名的分组", 0, 0, 0, 0, 2}}));

    QProcess first;
    test::startProgram(first, program);
    QVERIFY(first.waitForStarted());
    // The first copy has opened the product database: its journal stands beside the file.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(dir.file("Ydata.db-wal")), 60000);
    QTest::qWait(1000);
    const auto before = folderContent(dir.path());

    QProcess second;
    test::startProgram(second, program);
    QVERIFY(second.waitForStarted());
    // It says why on its way out (and waits on the same message on screen, which no test answers).
    const QByteArray inUse = QByteArray::fromStdString(runDirectoryInUseMessage(dir.str()));
    QByteArray said;
    auto hasSaid = [&] {
      said += second.readAllStandardError();
      return said.contains(inUse);
    };
    QTRY_VERIFY_WITH_TIMEOUT(hasSaid() || second.state() == QProcess::NotRunning, 60000);
    QVERIFY2(hasSaid(), said.constData());
    QTest::qWait(500);
    QCOMPARE(folderContent(dir.path()), before);
    QCOMPARE(first.state(), QProcess::Running);

    second.kill();
    second.waitForFinished();
    first.kill();
    first.waitForFinished();
  }
};

}  // namespace qm

QTEST_MAIN(qm::SecondStartTest)
#include "second_start_test.moc"
