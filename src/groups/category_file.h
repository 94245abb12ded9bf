#pragma once
// Category.sdb: the group tree as item records in pre-order, with no header, count or trailer.
// Each record is the name in GBK with a closing zero byte, then five 32-bit little-endian
// integers: image, selected image, value, state bits and depth.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct TreeItemRecord {
  std::string name;  // UTF-8 inside; GBK in the file
  std::int32_t image = 0;
  std::int32_t selectedImage = 0;
  std::int32_t value = 0;
  std::uint32_t state = 0;  // bit 0 bold, bit 1 expanded, bits 28-31 the state image
  std::int32_t depth = 1;

  bool operator==(const TreeItemRecord&) const = default;
};

inline constexpr std::uint32_t kBoldBit = 1u;
inline constexpr std::uint32_t kExpandedBit = 2u;
inline constexpr int kStateImageShift = 28;

struct CategoryFileContent {
  std::vector<TreeItemRecord> records;  // every complete record before any damage
  bool damaged = false;                 // the file ended inside a record
};

// Reads records until the bytes end; never reads past them.
CategoryFileContent parseCategoryFile(std::string_view bytes);
std::string serializeCategoryFile(const std::vector<TreeItemRecord>& records);

}  // namespace qm
