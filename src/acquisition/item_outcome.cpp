/*
 * Turns the fate of an item into a tally for the run's counts and into two texts, a short status
 * and a longer detail. Both entry points switch on the fate alone; the other fields of the outcome
 * only fill in the wording. Failed downloads go through one helper that sets the common prefix,
 * while service errors and stored products with missing files have their own composers. Nothing
 * here keeps state, so the same outcome gives the same texts each time.
 */
#include "acquisition/item_outcome.h"

#include "product/picture_names.h"

namespace qm {
namespace {

constexpr const char* kFailed = "下载失败:";

// The prefix goes in front of the reason only. A detail passed in is shown as it stands, so a
// caller that wants the prefix there writes it itself; without a detail both texts are the same.
OutcomeText failure(const std::string& reason, std::string detail = {}) {
  return {kFailed + reason, detail.empty() ? kFailed + reason : std::move(detail)};
}

// The service's own Chinese words when it gave them (sub_msg), else its code and message; the
// whole story names the code first and keeps the service's English words after its Chinese ones.
OutcomeText serviceFailure(const ItemOutcome& outcome) {
  const std::string code = "错误代码 " + outcome.code + ": ";
  const std::string reason = !outcome.detail.empty() ? outcome.detail : code + outcome.message;
  // With code 15, message "Remote error" and detail "商品不存在", the status ends in "商品不存在" and the
  // detail reads "商品数据服务返回错误代码 15: 商品不存在 (Remote error)". Without the detail both texts carry
  // "错误代码 15: Remote error".
  std::string detail = "商品数据服务返回" + code + (!outcome.detail.empty() ? outcome.detail : outcome.message);
  if (!outcome.detail.empty() && !outcome.message.empty()) detail += " (" + outcome.message + ")";
  return failure(reason, detail);
}

// Names on one line: a face prints one line per item.
std::string joined(const std::vector<std::string>& parts, const std::string& ending = {}) {
  std::string list;
  for (const std::string& part : parts) list += (list.empty() ? "" : ", ") + part + ending;
  return list;
}

// Notes "a" and "b" after "保存完成" give "保存完成; a, b"; without notes the text stays unchanged.
std::string withNotes(std::string text, const std::vector<std::string>& notes) {
  if (!notes.empty()) text += "; " + joined(notes);
  return text;
}

// Pictures and description media each add their part only when some are missing. Two pictures and
// one medium give a status of the form "缺少 2 张图片:…; 描述图片缺少 1 个:…".
OutcomeText missingFiles(const ItemOutcome& outcome) {
  std::string status;
  std::string detail = "商品已保存, 但";
  if (!outcome.missingPictures.empty()) {
    const std::string count = std::to_string(outcome.missingPictures.size());
    status = "缺少 " + count + " 张图片:" + outcome.detail;
    // The file ending is added to picture names only; the media names below are listed as they
    // come.
    detail += "有 " + count + " 张图片没有保存到磁盘 (" + outcome.detail + "): " + joined(outcome.missingPictures, kPictureFileEnding) + ";";
  }
  if (!outcome.missingMedia.empty()) {
    const std::string count = std::to_string(outcome.missingMedia.size());
    status += (status.empty() ? "" : "; ") + std::string("描述图片缺少 ") + count + " 个:" + outcome.mediaReason;
    detail += " 描述中有 " + count + " 个图片或声音没有下载 (" + outcome.mediaReason + "): " + joined(outcome.missingMedia) + ";";
  }
  // The notes reach only the detail here, unlike Fetched and Stored, which show them in both
  // texts.
  return {status, withNotes(detail + " 再次下载同一地址时会补全", outcome.notes)};
}

}  // namespace

OutcomeTally tallyOf(ItemFate fate) {
  switch (fate) {
    case ItemFate::Fetched:
    case ItemFate::Stored:
      return OutcomeTally::Success;
    case ItemFate::Duplicate:
    case ItemFate::PicturesRepaired:
      return OutcomeTally::Duplicate;
    // PicturesMissing lands here although the product is stored, which puts its address among the
    // lines to retry. A fate added later also counts as a failure until it gets its own case.
    default:
      return OutcomeTally::Failure;
  }
}

OutcomeText describeOutcome(const ItemOutcome& outcome) {
  switch (outcome.fate) {
    case ItemFate::Pending:
      return {"准备就绪", "尚未下载完毕"};
    case ItemFate::Fetched:
      return {withNotes("下载完毕", outcome.notes), withNotes("下载完毕, 等待保存", outcome.notes)};
    case ItemFate::Stored:
      return {withNotes("保存完成", outcome.notes), withNotes("保存完成", outcome.notes)};
    case ItemFate::Duplicate:
      return {"重复跳过", "当前分组中已有这件商品"};
    case ItemFate::PicturesRepaired: {
      const std::string count = std::to_string(outcome.repairedFiles);
      return {"重复跳过(已补全 " + count + " 张图片)", "当前分组中已有这件商品, 缺少的 " + count + " 张图片已重新下载"};
    }
    case ItemFate::NotItemAddress:
      return failure("商品连接错误", "下载失败:地址中没有商品编号 (id=)");
    case ItemFate::ServiceError:
      return serviceFailure(outcome);
    case ItemFate::NoAnswer:
      return failure("无法连接商品数据服务", "下载失败:商品数据服务没有回应, 或回应为空");
    case ItemFate::AnswerTooLarge:
      return failure("回应超过 64 MB 上限", "下载失败:商品数据服务的回应超过 64 MB 上限, 没有读取");
    case ItemFate::AnswerEndless:
      return failure("回应没有结束", "下载失败:商品数据服务的回应在时限内没有结束");
    case ItemFate::OutOfMemory:
      return failure("内存不足", "下载失败:内存不足, 这件商品没有下载; 其他商品不受影响");
    case ItemFate::NotXml:
      return failure("返回的数据不是商品数据", "下载失败:商品数据服务返回的不是 XML 数据");
    case ItemFate::Unreadable:
      return failure("返回的数据不完整", "下载失败:商品数据服务返回的 XML 数据不完整或无法读取");
    case ItemFate::NotItemData:
      return failure("返回的数据中没有商品", "下载失败:商品数据服务的回应中没有宝贝名称");
    case ItemFate::SaveRefused:
      // Built without the helper, because the download had succeeded and the prefix must name the
      // save.
      return {"保存失败:" + outcome.detail, "保存失败:数据库拒绝保存这件商品: " + outcome.detail};
    case ItemFate::PicturesMissing:
      return missingFiles(outcome);
    case ItemFate::Stopped:
      return failure("已停止", "下载失败:下载中途被停止, 这件商品没有保存");
    case ItemFate::NotBegun:
      return {"未下载:已停止", "停止时这件商品还没有开始下载"};
    case ItemFate::Discarded:
      return {"未保存:已放弃", "已下载, 但按停止时选择了不保存"};
  }
  // Every fate returns above; only a value outside the enumeration gets here and yields two empty
  // texts.
  return {};
}

}  // namespace qm
