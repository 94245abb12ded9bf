#include "base/run_directory_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "base/app_paths.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

using Outcome = RunDirectoryLock::Outcome;

// What a second program, started while the lock is held, finds.
Outcome outcomeInAnotherProcess(const std::string& directory) {
  const pid_t child = fork();
  if (child == 0) _exit(static_cast<int>(RunDirectoryLock::acquire(directory).outcome()));
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<Outcome>(WEXITSTATUS(status));
}

TEST(RunDirectoryLock, OneHolderAtATimeUntilItEnds) {
  test::TempDir dir;
  {
    RunDirectoryLock first = RunDirectoryLock::acquire(dir.str());
    ASSERT_TRUE(first.held()) << first.failure();
    EXPECT_EQ(outcomeInAnotherProcess(dir.str()), Outcome::HeldElsewhere);
    EXPECT_EQ(RunDirectoryLock::acquire(dir.str()).outcome(), Outcome::HeldElsewhere);  // a second open, too
    RunDirectoryLock moved = std::move(first);
    EXPECT_EQ(outcomeInAnotherProcess(dir.str()), Outcome::HeldElsewhere);
  }
  EXPECT_EQ(outcomeInAnotherProcess(dir.str()), Outcome::Held);
  EXPECT_TRUE(RunDirectoryLock::acquire(dir.str()).held());
  EXPECT_TRUE(std::filesystem::exists(dir.file(kRunDirectoryLockFile)));
}

TEST(RunDirectoryLock, AFolderThatCannotHoldTheLockFileFailsWithTheReason) {
  test::TempDir dir;
  const RunDirectoryLock lock = RunDirectoryLock::acquire(dir.file("missing"));
  EXPECT_EQ(lock.outcome(), Outcome::Failed);
  EXPECT_NE(lock.failure().find(kRunDirectoryLockFile), std::string::npos);
  EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// A link planted at a name the program writes in the run directory is never written through,
// whether it points at a file or at nothing yet.
TEST(RunDirectoryFiles, ALinkPlantedAtAWrittenNameIsNeverWrittenThrough) {
  const struct {
    const char* name;
    std::function<bool(const std::string& runDirectory)> write;  // whether the run may go on
    bool goesOn;
  } cases[] = {
      {".quillmark-write-test", [](const std::string& run) { return checkDirectoryWritable(run).empty(); }, true},
      {kRunDirectoryLockFile, [](const std::string& run) { return RunDirectoryLock::acquire(run).held(); }, false},
  };
  for (const auto& c : cases) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (dangling ? " dangling" : ""));
      test::TempDir dir;
      const std::string run = dir.file("run");
      std::filesystem::create_directory(run);
      if (!dangling) test::writeFile(dir.file("precious"), "keep");
      std::filesystem::create_symlink(dir.file("precious"), run + "/" + c.name);
      EXPECT_EQ(c.write(run), c.goesOn);
      if (dangling) EXPECT_FALSE(std::filesystem::exists(dir.file("precious")));
      else EXPECT_EQ(test::readFile(dir.file("precious")), "keep");
    }
  }
}

}  // namespace
}  // namespace qm
