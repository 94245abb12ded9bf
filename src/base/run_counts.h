#pragma once
// The counts every long job reports to the seller, and the lines they make: a download, an
// import and an export all count the same way.
#include <cstddef>
#include <string>

namespace qm {

struct RunCounts {
  int succeeded = 0;
  int duplicates = 0;  // items already in the group, and lines of an item another line lists
  int failed = 0;
  int skippedLines = 0;  // lines that are no item address
  bool allWell() const { return failed == 0 && skippedLines == 0; }
};

// "成功 N, 重复 N, 失败 N, 跳过 N"
std::string countsLine(const RunCounts& counts);
// A long job's progress as the seller reads it, counts first: "已完成 120 / 300, 失败 3".
std::string progressLine(std::size_t done, std::size_t total, std::size_t failed);

}  // namespace qm
