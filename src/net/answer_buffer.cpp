#include "net/answer_buffer.h"

#include <algorithm>

namespace qm {

void AnswerBuffer::append(std::string_view bytes) {
  size_ += bytes.size();
  while (!bytes.empty()) {
    if (pieces_.empty() || pieces_.back().size() == kPieceBytes) pieces_.emplace_back();
    std::string& piece = pieces_.back();
    const std::size_t taken = std::min(bytes.size(), kPieceBytes - piece.size());
    // A small answer stays small; a piece grows by doubling only up to the piece size.
    if (piece.size() + taken > piece.capacity())
      piece.reserve(std::min(kPieceBytes, std::max(piece.size() + taken, 2 * piece.capacity())));
    piece.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
  }
}

std::size_t AnswerBuffer::capacity() const {
  std::size_t total = 0;
  for (const std::string& piece : pieces_) total += piece.capacity();
  return total;
}

void AnswerBuffer::clear() {
  std::vector<std::string>().swap(pieces_);
  size_ = 0;
}

std::string AnswerBuffer::take() {
  std::string whole;
  if (pieces_.size() == 1) {
    whole = std::move(pieces_.front());
  } else {
    whole.reserve(size_);
    for (std::string& piece : pieces_) {
      whole += piece;
      std::string().swap(piece);
    }
  }
  clear();
  return whole;
}

}  // namespace qm
