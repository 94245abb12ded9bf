#pragma once
// Files the program may meet that belong to someone else: owned by root after a run with sudo,
// readable or writable by nobody else. The code under test runs in a child process as a user
// other than the files' owner: "nobody" when the tests run as root (root passes every permission
// check), the test's own user otherwise, since the files are also stripped of the owner's rights.
#include <functional>
#include <string>

namespace qm::test {

// Lets any user create and replace files in the folder, as the user's own run directory allows.
void openFolderToEveryone(const std::string& folder);

// Runs `body` in a child process as the other user. Its result: what `body` returned (empty
// when every check in it held), or why the child failed.
std::string runAsOtherUser(const std::function<std::string()>& body);

}  // namespace qm::test
