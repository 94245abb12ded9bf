#pragma once
// A button that starts a routine on a worker and, clicked again, asks it to stop. The caption is
// the button's only state: one caption while idle, another while the routine runs.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/stop_check.h"
#include "base/worker_threads.h"

namespace qm {

class CaptionButton {
 public:
  virtual ~CaptionButton() = default;
  virtual std::string caption() const = 0;
  virtual void setCaption(const std::string& caption) = 0;
};

struct StartStopCaptions {
  std::string idle;     // shown while nothing runs; a click starts
  std::string running;  // shown while the routine runs; a click stops
};

// A run that was stopped, or superseded by a newer one, sees its stop check turn true and leaves
// the caption alone. The worker's thread holds nothing of this object, so the window may go
// while a run goes on.
class StartStopCommand {
 public:
  using Routine = std::function<void(const StopCheck& stop)>;
  StartStopCommand(WorkerThread& worker, CaptionButton& button, StartStopCaptions captions, Routine routine,
                   std::intptr_t parameter)
      : worker_(worker), button_(button), captions_(std::move(captions)), routine_(std::move(routine)),
        parameter_(parameter) {}

  void click() { click(routine_); }
  // As click(), starting `routine` instead: for a run that takes what the user typed at the click.
  void click(const Routine& routine);

 private:
  WorkerThread& worker_;
  CaptionButton& button_;
  const StartStopCaptions captions_;
  Routine routine_;
  const std::intptr_t parameter_;
  std::shared_ptr<std::atomic<std::uint64_t>> runs_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace qm
