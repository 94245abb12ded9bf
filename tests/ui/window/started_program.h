#pragma once
// The real program, placed in a run directory of its own and started there without a display, told
// to keep its data in its own folder (a fresh folder holds no data that would say so).
#include <QProcess>

#include <filesystem>
#include <system_error>

namespace qm::test {

// A link to (or copy of) the built program inside `runDirectory`.
inline std::filesystem::path placeProgram(const std::filesystem::path& runDirectory) {
  const std::filesystem::path program = runDirectory / "quillmark";
  std::error_code linkError;
  std::filesystem::create_hard_link(QUILLMARK_PROGRAM, program, linkError);
  if (linkError) std::filesystem::copy_file(QUILLMARK_PROGRAM, program);
  return program;
}

inline void startProgram(QProcess& process, const std::filesystem::path& program) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(program.string()),
                {QStringLiteral("--run-dir"), QString::fromStdString(program.parent_path().string())});
}

}  // namespace qm::test
