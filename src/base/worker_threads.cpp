/*
 * Starts threads for longer work and keeps track of them. WorkerThread holds a list of its
 * threads, each with a finished flag the thread sets as its last step; start uses the flags to
 * drop ended threads, and the destructor joins the rest.
 */
#include "base/worker_threads.h"

#include <algorithm>
#include <system_error>

namespace qm {

bool startThread(ThreadRoutine routine, std::intptr_t parameter, std::thread* keptHandle) {
  try {
    std::thread thread([routine = std::move(routine), parameter] { routine(parameter); });
    if (keptHandle) {
      // Assigning over a joinable std::thread would terminate the program.
      if (keptHandle->joinable()) keptHandle->detach();  // the older run is only replaced
      *keptHandle = std::move(thread);
    } else {
      thread.detach();
    }
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

WorkerThread::~WorkerThread() {
  requestStop();
  std::lock_guard lock(mutex_);
  for (Started& started : threads_)
    if (started.thread.joinable()) started.thread.join();
}

bool WorkerThread::start(ThreadRoutine routine, std::intptr_t parameter) {
  // One flag serves all threads of this object, so clearing it also withdraws the request from an
  // older run still going. StartStopCommand tells its runs apart by number for that reason.
  stopRequested_.store(false);
  std::lock_guard lock(mutex_);
  joinFinished();
  // Shared with the thread, because the list entry moves when the vector grows or is pruned.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([routine = std::move(routine), parameter, finished] {
      routine(parameter);
      finished->store(true);
    });
    threads_.push_back({std::move(thread), std::move(finished)});
    return true;
  } catch (const std::system_error& error) {
    lastError_.store(error.code().value());
    return false;
  }
}

std::thread::id WorkerThread::threadId() const {
  std::lock_guard lock(mutex_);
  return threads_.empty() ? std::thread::id{} : threads_.back().thread.get_id();
}

bool WorkerThread::running() const {
  std::lock_guard lock(mutex_);
  return !threads_.empty() && !threads_.back().finished->load();
}

bool WorkerThread::anyRunning() const {
  std::lock_guard lock(mutex_);
  return std::any_of(threads_.begin(), threads_.end(), [](const Started& started) { return !started.finished->load(); });
}

void WorkerThread::joinFinished() {
  std::erase_if(threads_, [](Started& started) {
    if (!started.finished->load()) return false;
    // The flag is set after the routine has returned, so this join waits only for the thread's
    // last steps.
    started.thread.join();
    return true;
  });
}

}  // namespace qm
