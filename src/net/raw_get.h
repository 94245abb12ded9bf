#pragma once
// A GET of an http:// address on a worker thread of its own, limited by the caller's time limit,
// with the browser session's cookies, storing the cookies it receives in that session. It always
// connects directly, never through a proxy.
#include <atomic>
#include <string>

namespace qm {

inline constexpr int kRawGetDefaultLimitSeconds = 90;

// The body; empty on any failure or when the limit (0 counts as 90 s) passes first. A request
// that outlives its limit is abandoned: its worker notices within about a second and ends by
// itself, touching nothing of the caller's. Once `stop` is set the caller is let go the same way.
std::string rawGet(const std::string& address, int limitSeconds = kRawGetDefaultLimitSeconds,
                   const std::atomic<bool>* stop = nullptr);

// Workers of rawGet still running, abandoned ones included, so that an orderly exit can let
// them end first.
int rawGetWorkersRunning();

}  // namespace qm
