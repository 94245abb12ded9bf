#pragma once
// Qt widgets belong to the interface thread; these carry work there from any thread.
#include <functional>

namespace qm {

// Runs `work` on the interface thread and waits for it; runs it at once when already there.
// Never call it from a thread the interface thread is waiting for.
void runOnInterfaceThread(const std::function<void()>& work);

// Queues `work` for the interface thread and returns at once.
void postToInterfaceThread(std::function<void()> work);

}  // namespace qm
