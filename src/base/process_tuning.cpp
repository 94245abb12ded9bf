#include "base/process_tuning.h"

#include <malloc.h>
#include <sched.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "textutil/text_parts.h"

namespace qm {

void trimWorkingSet() { malloc_trim(0); }

bool restrictToFirstProcessor() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  CPU_SET(0, &mask);
  // Affinity belongs to each thread here: set it on every thread alive now; threads started
  // later inherit it from their creator.
  bool allSet = true;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const pid_t thread = static_cast<pid_t>(leadingNumber(entry.path().filename().string()));
    if (sched_setaffinity(thread, sizeof mask, &mask) != 0) allSet = false;
  }
  return !error && allSet;
}

}  // namespace qm
