#include "net/answer_buffer.h"

#include <algorithm>

namespace qm {

namespace {

// Exactly `capacity`: reserve on a string that already holds some would round it up to twice
// what it had.
void growTo(std::string& piece, std::size_t capacity) {
  std::string grown;
  grown.reserve(capacity);
  grown.append(piece);
  piece.swap(grown);
}

}  // namespace

void AnswerBuffer::append(std::string_view bytes) {
  size_ += bytes.size();
  while (!bytes.empty()) {
    if (pieces_.empty() || pieces_.back().size() == kPieceBytes) {
      pieces_.emplace_back();
      // A small answer stays small: only the first piece grows step by step.
      if (pieces_.size() > 1) growTo(pieces_.back(), kPieceBytes);
    }
    std::string& piece = pieces_.back();
    const std::size_t taken = std::min(bytes.size(), kPieceBytes - piece.size());
    if (piece.size() + taken > piece.capacity())
      growTo(piece, std::min(kPieceBytes, std::max(piece.size() + taken, 2 * piece.capacity())));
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
