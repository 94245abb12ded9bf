// Program start: the process-wide state, then the main window and the message loop.
#include <cstdio>
#include <optional>
#include <string_view>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#include "base/app_paths.h"
#include "base/run_directory_choice.h"
#include "base/run_directory_lock.h"
#include "ui/window/main_window.h"
#include "app/process_state.h"
#include "ui/common/qt_chinese_texts.h"
#include "ui/common/qt_desktop.h"
#include "net/http_library.h"
#include "quillmark_version.h"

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

struct Arguments {
  std::string runDirectory;  // --run-dir DIR; empty when not given
  std::optional<int> exitNow;  // set after --version, --help or a usage error
};

constexpr const char* kUsage =
    "usage: quillmark [--run-dir DIR] [Qt options]\n"
    "       quillmark --version | --help\n"
    "  --run-dir DIR  keep the data in DIR (else $QUILLMARK_RUN_DIR, else the program's folder when it\n"
    "                 holds Config.ini or Ydata.db, else $XDG_DATA_HOME/quillmark, by default\n"
    "                 ~/.local/share/quillmark)\n";

// Read before Qt sees the command line, so that --version and --help need no display. Options
// this program does not know are left to Qt.
Arguments readArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version") {
      std::printf("quillmark %s\n", kQuillmarkVersion);
      arguments.exitNow = 0;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      arguments.exitNow = 0;
    } else if (arg == qm::kRunDirectoryFlag) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fputs(kUsage, stderr);
        arguments.exitNow = 2;
      } else {
        arguments.runDirectory = argv[++i];
      }
    }
    if (arguments.exitNow) break;
  }
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = readArguments(argc, argv);
  if (arguments.exitNow) return *arguments.exitNow;
  QApplication app(argc, argv);
  chooseInterfaceFont(app);
  qm::loadQtChineseTexts(app);
  (void)qm::initHttpLibrary();  // the component check below tells the user when it did not start

  qm::QtDesktop desktop;
  const qm::RunDirectoryChoice runDirectory =
      qm::chooseRunDirectory(qm::runDirectoryInputsOfThisProcess(arguments.runDirectory));
  if (const std::string problem = qm::prepareRunDirectory(runDirectory); !problem.empty()) {
    refuseToStart(desktop, problem, qm::MessageIcon::Error);
    return 1;
  }
  const qm::AppPaths paths = qm::AppPaths::fromRunDirectory(runDirectory.directory);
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
    refuseToStart(desktop, qm::runDirectoryNotLockedMessage(paths.runDirectory, *runDirectoryLock.failure()),
                  qm::MessageIcon::Error);
    return 1;
  }
  // The directory is ours now: what killed writes of earlier runs left behind can go.
  paths.removeAbandonedTemporaries();

  qm::ProcessState state(paths);
  qm::MainWindow window(state, desktop, {.runDirectoryNote = qm::describeRunDirectory(runDirectory)});
  desktop.setParentWindow(&window);
  window.show();
  return app.exec();
}
