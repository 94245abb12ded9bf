#pragma once
// The download panel as a download run drives it: the progress list, the status line, the start
// button's caption, the save question. The window implements it so that any thread may call it
// (writes are queued to the interface thread in call order, the question waits for its answer);
// the command line and the tests implement it with recorders.
#include <string>

#include "acquisition/item_outcome.h"
#include "acquisition/run_summary.h"
#include "base/progress_rows.h"

namespace qm {

class DownloadPanel : public ProgressRows {
 public:
  // Appends a row to the progress list and scrolls it into view.
  virtual void appendRow(const std::string& number, const std::string& address, const std::string& status) = 0;
  // Gives the row the icon of an item whose fetch has returned.
  virtual void setRowIcon(int row) = 0;
  virtual void clearRows() = 0;
  // Empties the message area (编辑框2).
  virtual void clearMessages() = 0;
  virtual void setStatusLine(const std::string& text) = 0;
  virtual void setStartCaption(const std::string& caption) = 0;
  virtual void hidePanel() = 0;
  // The question after a stop: true when the products fetched so far are to be stored.
  virtual bool askSaveFetched() = 0;
  // The row's outcome as it stands: its status text, and whatever else the face can show of it.
  virtual void showRowOutcome(int row, const ItemOutcome& outcome) {
    setRowStatus(row, describeOutcome(outcome).status);
  }
  // The run is over: the summary stays in view until the seller closes it.
  virtual void showSummary(const RunSummary& summary) = 0;
};

// The texts a run shows.
namespace download_text {
inline constexpr const char* kStart = "开始";
inline constexpr const char* kStop = "停止";
inline constexpr const char* kReady = "准备就绪";
inline constexpr const char* kNoItems = "当前状态:搜索商品数据完成,共搜索到 0 件商品!";
inline constexpr const char* kStoppingThreads = "当前状态:正在停止线程,请稍后....";
inline constexpr const char* kUserStopped = "当前状态:用户停止下载.";
inline constexpr const char* kStoppingPool = "当前状态:正在停止下载线程,请稍后...";
inline constexpr const char* kSavingStarts = "当前状态:所有商品数据下载完毕,开始保存数据.";
inline constexpr const char* kSavingDone = "当前状态:保存数据完毕!";
inline constexpr const char* kNothingSaved = "当前状态:下载结束,没有保存任何商品!";
inline constexpr const char* kFetchedDiscarded = "当前状态:已停止,未保存的商品已放弃.";
inline constexpr const char* kSaveQuestion =
    "当前商品还未下载完毕,是否保存已经下载的商品数据?\r\n\r\n保存请点\"是\"    不保存请点\"否\"";
inline constexpr const char* kSaveQuestionTitle = "提示信息";
// "当前状态:已完成 d / n, 失败 f; 正在下载商品属性,共 " n "件商品,当前线程数:" threads "." and the group
// the run fills: the counts first, so that a narrow status line never cuts them.
std::string downloadingStatus(std::size_t done, std::size_t itemCount, std::size_t failed, int threadCount,
                              const std::string& groupKey);
}  // namespace download_text

}  // namespace qm
