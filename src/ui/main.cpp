// Program start: the process-wide state, then the main window and the message loop.
#include <cstdio>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "base/app_paths.h"
#include "base/run_directory_lock.h"
#include "ui/window/main_window.h"
#include "app/process_state.h"
#include "ui/common/qt_chinese_texts.h"
#include "ui/common/qt_desktop.h"
#include "net/http_library.h"

namespace {

// A font that holds Chinese, so no text shows as boxes.
void chooseInterfaceFont(QApplication& app) {
  const QStringList families = QFontDatabase::families();
  for (const char* candidate : {"Noto Sans CJK SC", "WenQuanYi Zen Hei", "Noto Sans SC"}) {
    if (families.contains(QString::fromUtf8(candidate))) {
      QFont font(QString::fromUtf8(candidate));
      font.setPixelSize(12);
      app.setFont(font);
      return;
    }
  }
}

// The reason goes to the terminal or log that started the program as well as to the screen.
void refuseToStart(qm::Desktop& desktop, const std::string& reason, qm::MessageIcon icon) {
  std::fprintf(stderr, "%s\n", reason.c_str());
  std::fflush(stderr);
  desktop.showMessage({reason, qm::kMakerMessageTitle, icon});
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  chooseInterfaceFont(app);
  qm::loadQtChineseTexts(app);
  (void)qm::initHttpLibrary();  // the component check below tells the user when it did not start

  qm::QtDesktop desktop;
  const qm::AppPaths paths = qm::AppPaths::fromRunDirectory(qm::AppPaths::programDirectory());
  // Held until the process ends. A second copy is turned away before it opens or writes anything.
  const qm::RunDirectoryLock runDirectoryLock = qm::RunDirectoryLock::acquire(paths.runDirectory);
  if (runDirectoryLock.outcome() == qm::RunDirectoryLock::Outcome::HeldElsewhere) {
    refuseToStart(desktop, qm::runDirectoryInUseMessage(paths.runDirectory), qm::MessageIcon::Warning);
    return 1;
  }
  if (const std::string problem = qm::checkDirectoryWritable(paths.runDirectory); !problem.empty()) {
    refuseToStart(desktop, problem, qm::MessageIcon::Error);
    return 1;
  }
  if (!runDirectoryLock.held()) {
    refuseToStart(desktop, qm::runDirectoryNotLockedMessage(paths.runDirectory, runDirectoryLock.failure()),
                  qm::MessageIcon::Error);
    return 1;
  }
  // The directory is ours now: what killed writes of earlier runs left behind can go.
  paths.removeAbandonedTemporaries();

  qm::ProcessState state(paths);
  qm::MainWindow window(state, desktop);
  desktop.setParentWindow(&window);
  window.show();
  return app.exec();
}
