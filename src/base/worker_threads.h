#pragma once
// Running work off the interface thread: one-off threads and the worker object under each long
// job's slot. Stops are requests that the routine honours at its safe points;
// no thread is ever killed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {

using ThreadRoutine = std::function<void(std::intptr_t parameter)>;

// Runs `routine(parameter)` once on a new thread. With `keptHandle` the caller receives the
// thread and must join or detach it; without, the thread runs detached. False when no thread
// could be created.
[[nodiscard]] bool startThread(ThreadRoutine routine, std::intptr_t parameter, std::thread* keptHandle = nullptr);

class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // Asks every thread this object started to stop and waits for them: they read this object.
  ~WorkerThread();

  // Clears the stop request and starts a new thread; a thread started earlier keeps running but
  // the object refers to the newest one only.
  [[nodiscard]] bool start(ThreadRoutine routine, std::intptr_t parameter);
  void requestStop() { stopRequested_.store(true); }
  bool stopRequested() const { return stopRequested_.load(); }

  std::thread::id threadId() const;
  int lastError() const { return lastError_.load(); }
  // True while the newest thread is still running its routine.
  bool running() const;
  // True while any thread this object started is still running its routine.
  bool anyRunning() const;

 private:
  struct Started {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void joinFinished();  // caller holds mutex_

  std::atomic<bool> stopRequested_{false};
  std::atomic<int> lastError_{0};
  mutable std::mutex mutex_;
  std::vector<Started> threads_;  // newest last
};

}  // namespace qm
