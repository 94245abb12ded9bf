#include "base/file_failure.h"

#include <cerrno>
#include <cstring>

namespace qm {

std::string systemErrorText(int error) {
  switch (error) {
    case ENOSPC: return "磁盘空间不足";
    case EDQUOT: return "磁盘配额已用完";
    case EFBIG: return "文件超过了允许的大小";
    case EACCES:
    case EPERM: return "没有权限";
    case EROFS: return "磁盘是只读的";
    case ENOENT: return "文件夹不存在";
    case ENOTDIR:
    case EEXIST: return "同名的文件已存在";
    case EISDIR: return "是一个文件夹";
    case ENODEV: return "不是普通文件 (是管道、设备或套接字)";
    case ELOOP: return "是一个符号链接, 不会写入它指向的文件";
    case ENAMETOOLONG: return "文件名太长";
    case EIO: return "磁盘读写错误";
    case EINVAL: return "文件名无效";
    // The system's own words, which the seller may not read, come after a Chinese one.
    default: return "系统错误 (" + std::string(std::strerror(error)) + ")";
  }
}

std::string describeFileFailure(const FileFailure& failure) {
  const char* doing = "无法写入文件 ";
  if (failure.action == FileFailure::Action::MakeFolder) doing = "无法创建文件夹 ";
  if (failure.action == FileFailure::Action::Read) doing = "无法读取文件 ";
  if (failure.action == FileFailure::Action::Lock) doing = "无法锁定文件 ";
  // A link is read only when it stays in its folder; the other text speaks of writing.
  if (failure.action == FileFailure::Action::Read && failure.error == ELOOP)
    return doing + failure.path + ": 是指向所在文件夹之外的符号链接";
  return doing + failure.path + ": " + systemErrorText(failure.error);
}

}  // namespace qm
