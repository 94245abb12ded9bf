#pragma once
// The progress list of a download run as the item fetch and the media downloads see it: one row
// per item, its status column written as the item advances. The download panel implements it so
// that any thread may call it; the caller holds the run's lock (WorkerLock) around each call.
// Tests record the calls.
#include <string>

namespace qm {

class ProgressRows {
 public:
  virtual ~ProgressRows() = default;
  // Column "状态" of the 0-based `row`.
  virtual void setRowStatus(int row, const std::string& status) = 0;
};

}  // namespace qm
