#pragma once
// An answer's body while it arrives. A string that doubles would hold up to twice the answer (and
// copy it at every doubling); this keeps the bytes in pieces of a fixed size, so what it holds is
// never more than one piece beyond what came, and each byte is copied once more when joined.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class AnswerBuffer {
 public:
  static constexpr std::size_t kPieceBytes = 1u << 20;

  void append(std::string_view bytes);
  std::size_t size() const { return size_; }
  // Bytes reserved for the answer so far.
  std::size_t capacity() const;
  void clear();
  // The whole answer in one text; the buffer is empty afterwards. Each piece is freed as soon as
  // it is copied, so the join needs about one piece beyond the answer.
  std::string take();

 private:
  std::vector<std::string> pieces_;
  std::size_t size_ = 0;
};

}  // namespace qm
