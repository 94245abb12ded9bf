#pragma once
// What a download did to its file, so that a disk that refuses the bytes is told apart from an
// answer that brought none.
namespace qm {

struct DownloadResult {
  enum class Kind {
    Written,      // bytes came and are in the file
    NothingCame,  // no bytes, an error status, or a transfer cut short
    NotWritten,   // bytes came but could not be written
  };
  Kind kind = Kind::NothingCame;
  int error = 0;  // NotWritten: the system's error number

  static DownloadResult written() { return {Kind::Written, 0}; }
  static DownloadResult notWritten(int error) { return {Kind::NotWritten, error}; }
  bool wasWritten() const { return kind == Kind::Written; }
};

}  // namespace qm
