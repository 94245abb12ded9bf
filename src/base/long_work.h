#pragma once
// The long jobs of the process (a download run, an export, an import) and how a command that must
// not run beside one of them says so.
#include <string>
#include <string_view>

namespace qm {

enum class LongWork { None, Download, Export, Import };

// "正在下载商品, 请等下载结束后再" + `what`, and the like for an export and an import.
inline std::string longWorkRefusal(LongWork work, std::string_view what) {
  switch (work) {
    case LongWork::Download: return "正在下载商品, 请等下载结束后再" + std::string(what);
    case LongWork::Export: return "正在导出商品文件, 请等导出结束后再" + std::string(what);
    case LongWork::Import: return "正在导入数据包, 请等导入结束后再" + std::string(what);
    case LongWork::None: break;
  }
  return {};
}

}  // namespace qm
