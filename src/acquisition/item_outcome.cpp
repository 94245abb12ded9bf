#include "acquisition/item_outcome.h"

#include "product/picture_names.h"

namespace qm {
namespace {

constexpr const char* kFailed = "下载失败:";

OutcomeText failure(const std::string& reason, std::string detail = {}) {
  return {kFailed + reason, detail.empty() ? kFailed + reason : std::move(detail)};
}

// The service's own Chinese words when it gave them (sub_msg), else its code and message; the
// whole story names the code first and keeps the service's English words after its Chinese ones.
OutcomeText serviceFailure(const ItemOutcome& outcome) {
  const std::string code = "错误代码 " + outcome.code + ": ";
  const std::string reason = !outcome.detail.empty() ? outcome.detail : code + outcome.message;
  std::string detail = "商品数据服务返回" + code + (!outcome.detail.empty() ? outcome.detail : outcome.message);
  if (!outcome.detail.empty() && !outcome.message.empty()) detail += " (" + outcome.message + ")";
  return failure(reason, detail);
}

std::string pictureList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += "\n" + name + kPictureFileEnding;
  return list;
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
    default:
      return OutcomeTally::Failure;
  }
}

OutcomeText describeOutcome(const ItemOutcome& outcome) {
  switch (outcome.fate) {
    case ItemFate::Pending:
      return {"准备就绪", "尚未下载完毕"};
    case ItemFate::Fetched:
      return {"下载完毕", "下载完毕, 等待保存"};
    case ItemFate::Stored:
      return {"保存完成", "保存完成"};
    case ItemFate::Duplicate:
      return {"重复跳过", "当前分组中已有这件商品"};
    case ItemFate::PicturesRepaired:
      return {"重复跳过", "当前分组中已有这件商品, 缺少的图片已重新下载"};
    case ItemFate::NotItemAddress:
      return failure("商品连接错误", "下载失败:地址中没有商品编号 (id=)");
    case ItemFate::ServiceError:
      return serviceFailure(outcome);
    case ItemFate::NoAnswer:
      return failure("无法连接商品数据服务", "下载失败:商品数据服务没有回应, 或回应为空");
    case ItemFate::NotXml:
      return failure("返回的数据不是商品数据", "下载失败:商品数据服务返回的不是 XML 数据");
    case ItemFate::Unreadable:
      return failure("返回的数据不完整", "下载失败:商品数据服务返回的 XML 数据不完整或无法读取");
    case ItemFate::NotItemData:
      return failure("返回的数据中没有商品", "下载失败:商品数据服务的回应中没有宝贝名称");
    case ItemFate::SaveRefused:
      return {"保存失败:" + outcome.detail, "保存失败:数据库拒绝保存这件商品: " + outcome.detail};
    case ItemFate::PicturesMissing:
      return {"缺少 " + std::to_string(outcome.missingPictures.size()) + " 张图片:" + outcome.detail,
              "商品已保存, 但有 " + std::to_string(outcome.missingPictures.size()) + " 张图片没有保存到磁盘 (" +
                  outcome.detail + "), 再次下载同一地址时会补全:" + pictureList(outcome.missingPictures)};
    case ItemFate::Stopped:
      return failure("已停止", "下载失败:下载中途被停止, 这件商品没有保存");
    case ItemFate::NotBegun:
      return {"未下载:已停止", "停止时这件商品还没有开始下载"};
    case ItemFate::Discarded:
      return {"未保存:已放弃", "已下载, 但按停止时选择了不保存"};
  }
  return {};
}

}  // namespace qm
