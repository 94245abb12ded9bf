/*
 * Joins counts to fixed Chinese labels to make the seller's lines. The numbers are printed as
 * given, zeros included, and nothing is stored.
 */
#include "base/run_counts.h"

namespace qm {

std::string countsLine(const RunCounts& counts) {
  return "成功 " + std::to_string(counts.succeeded) + ", 重复 " + std::to_string(counts.duplicates) + ", 失败 " +
         std::to_string(counts.failed) + ", 跳过 " + std::to_string(counts.skippedLines);
}

std::string progressLine(std::size_t done, std::size_t total, std::size_t failed) {
  return "已完成 " + std::to_string(done) + " / " + std::to_string(total) + ", 失败 " + std::to_string(failed);
}

}  // namespace qm
