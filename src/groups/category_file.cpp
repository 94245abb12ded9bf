/*
 * Converts the group tree's records to and from the bytes of their file. Both directions walk the
 * same field order, so a field changed in one must change in the other. Reading stops at the first
 * incomplete record and keeps those before it.
 */
#include "groups/category_file.h"

#include "textutil/encoding.h"

namespace qm {
namespace {

constexpr std::size_t kIntegerCount = 5;
constexpr std::size_t kIntegersSize = kIntegerCount * 4;

std::uint32_t readLittleEndian(const unsigned char* bytes) {
  // Each byte is widened to unsigned 32 bits before its shift, so a high top byte never reaches a
  // sign bit, and the result does not depend on the machine's byte order.
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

void appendLittleEndian(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

}  // namespace

CategoryFileContent parseCategoryFile(std::string_view bytes) {
  CategoryFileContent content;
  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::size_t nameEnd = bytes.find('\0', position);
    // The zero byte was found inside the data, so nameEnd + 1 is at most the size and the
    // subtraction cannot wrap.
    if (nameEnd == std::string_view::npos || bytes.size() - (nameEnd + 1) < kIntegersSize) {
      content.damaged = true;
      break;
    }
    const auto* integers = reinterpret_cast<const unsigned char*>(bytes.data() + nameEnd + 1);
    TreeItemRecord record;
    record.name = gbkToUtf8(bytes.substr(position, nameEnd - position));
    record.image = static_cast<std::int32_t>(readLittleEndian(integers));
    record.selectedImage = static_cast<std::int32_t>(readLittleEndian(integers + 4));
    record.value = static_cast<std::int32_t>(readLittleEndian(integers + 8));
    record.state = readLittleEndian(integers + 12);
    record.depth = static_cast<std::int32_t>(readLittleEndian(integers + 16));
    content.records.push_back(std::move(record));
    // A two-byte name at 0 has its zero at 2 and its integers at 3 to 22; the next record begins
    // at 23.
    position = nameEnd + 1 + kIntegersSize;
  }
  return content;
}

std::string serializeCategoryFile(const std::vector<TreeItemRecord>& records) {
  std::string out;
  for (const TreeItemRecord& record : records) {
    out += utf8ToGbk(record.name);
    out.push_back('\0');
    appendLittleEndian(out, static_cast<std::uint32_t>(record.image));
    appendLittleEndian(out, static_cast<std::uint32_t>(record.selectedImage));
    appendLittleEndian(out, static_cast<std::uint32_t>(record.value));
    appendLittleEndian(out, record.state);
    appendLittleEndian(out, static_cast<std::uint32_t>(record.depth));
  }
  return out;
}

}  // namespace qm
