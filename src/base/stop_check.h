#pragma once
// A run's stop request as the work it runs sees it: asked at the work's safe points.
#include <functional>

namespace qm {

// True once the run is asked to stop; checked at the run's safe points. An empty check never stops.
using StopCheck = std::function<bool()>;

inline bool isStopped(const StopCheck& stop) { return stop && stop(); }

}  // namespace qm
