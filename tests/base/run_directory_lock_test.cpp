#include "base/run_directory_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    ASSERT_TRUE(first.held()) << describeFileFailure(first.failure().value_or(FileFailure{}));
    EXPECT_EQ(outcomeInAnotherProcess(dir.str()), Outcome::HeldElsewhere);
    const RunDirectoryLock second = RunDirectoryLock::acquire(dir.str());  // a second open, too
    EXPECT_EQ(second.outcome(), Outcome::HeldElsewhere);
    EXPECT_EQ(second.failure(), std::nullopt);  // nothing failed: the directory is in use
    RunDirectoryLock moved = std::move(first);
    EXPECT_EQ(outcomeInAnotherProcess(dir.str()), Outcome::HeldElsewhere);
  }
  EXPECT_EQ(outcomeInAnotherProcess(dir.str()), Outcome::Held);
  EXPECT_TRUE(RunDirectoryLock::acquire(dir.str()).held());
  EXPECT_TRUE(std::filesystem::exists(dir.file(kRunDirectoryLockFile)));
}

// A lock file that cannot be opened, or that is no regular file: the caller gets the file and the
// system's reason, and the user reads both.
TEST(RunDirectoryLock, ALockFileThatCannotBeTakenTellsWhichFileAndWhy) {
  const struct {
    const char* name;
    std::function<void(const std::string& lockFile)> plant;  // into an existing run directory
    int error;
  } cases[] = {
      {"no run directory", nullptr, ENOENT},
      {"a folder in its place", [](const std::string& lockFile) { std::filesystem::create_directory(lockFile); }, EISDIR},
      {"a pipe in its place", [](const std::string& lockFile) { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0); }, ENODEV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string run = dir.file("run");
    const std::string lockFile = run + "/" + kRunDirectoryLockFile;
    if (c.plant) {
      std::filesystem::create_directory(run);
      c.plant(lockFile);
    }
    const RunDirectoryLock lock = RunDirectoryLock::acquire(run);
    EXPECT_EQ(lock.outcome(), Outcome::Failed);
    EXPECT_FALSE(lock.held());
    const FileFailure expected{FileFailure::Action::Write, lockFile, c.error};
    ASSERT_EQ(lock.failure(), expected);
    EXPECT_NE(runDirectoryNotLockedMessage(run, *lock.failure()).find(describeFileFailure(expected)), std::string::npos);
  }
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
