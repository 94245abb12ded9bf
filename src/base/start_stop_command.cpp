#include "base/start_stop_command.h"

namespace qm {

void StartStopCommand::click(const Routine& routine) {
  if (button_.caption() != captions_.idle) {
    worker_.requestStop();
    button_.setCaption(captions_.idle);
    return;
  }
  const std::uint64_t run = ++*runs_;
  button_.setCaption(captions_.running);
  const bool started = worker_.start(
      [&worker = worker_, runs = runs_, run, routine](std::intptr_t) {
        routine([&worker, runs, run] { return worker.stopRequested() || runs->load() != run; });
      },
      parameter_);
  // Without a thread nothing runs: the button must not stay on its running caption.
  if (!started) button_.setCaption(captions_.idle);
}

}  // namespace qm
