/*
 * Runs a function in a forked child under another user id and brings its text back through a pipe,
 * with failures of the set-up returned as text in the same way.
 */
#include "support/other_user.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace qm::test {
namespace {

constexpr uid_t kNobody = 65534;

void writeAll(int descriptor, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = write(descriptor, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

void openFolderToEveryone(const std::string& folder) { chmod(folder.c_str(), 0777); }

std::string runAsOtherUser(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(fds[0]);
    // The group is changed first, since after setuid the process would no longer have the right to
    // do it.
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      writeAll(fds[1], std::string("cannot become nobody: ") + std::strerror(errno));
      _exit(1);
    }
    writeAll(fds[1], body());
    // _exit skips the exit handlers and the flushing of stdio buffers that the child inherited
    // from the test program.
    _exit(0);
  }
  // While the parent holds its own write end, read would never report the end. Reading also
  // precedes waitpid, as a child with a long result would block on a full pipe.
  close(fds[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(got));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the child ended abnormally: " + std::to_string(status) + " " + result;
  return result;
}

}  // namespace qm::test
