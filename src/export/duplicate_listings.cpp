/*
 * Warns of listings in one selection that share an item id, a title or a first picture. Pictures
 * are compared by the digest firstPictureDigest makes of their bytes, which the caller puts into
 * each ListingIdentity before duplicateListings compares them. An empty value means unknown and
 * matches nothing.
 */
#include "export/duplicate_listings.h"

#include <filesystem>
#include <optional>
#include <unordered_map>

#include "base/read_file.h"
#include "product/picture_names.h"
#include "textutil/md5.h"

namespace qm {
namespace {

struct SameWhat {
  std::string ListingIdentity::*value;
  const char* field;
  const char* what;
};

// Each row is one pass over the selection, so the findings come grouped in this order, and a
// listing can get up to three.
constexpr SameWhat kSameWhat[] = {
    {&ListingIdentity::itemId, "宝贝链接", "宝贝ID相同"},
    {&ListingIdentity::title, "宝贝名称", "标题相同"},
    {&ListingIdentity::pictureDigest, "宝贝图片", "第一张主图相同"},
};

}  // namespace

std::string firstPictureDigest(const std::string& picture, const std::string& folder) {
  const std::vector<std::string> names = pictureFileNames(picture);
  if (names.empty()) return {};
  const std::string path = folder + names.front();
  std::error_code error;
  // symlink_status does not follow links, so a link to a picture counts as no regular file and
  // gives an empty digest.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) return {};
  const std::optional<std::string> bytes = readFileStart(path, kPictureDigestMostBytes);
  return bytes ? md5HexOfBytes(*bytes) : std::string();
}

std::vector<ListingFinding> duplicateListings(const std::vector<ListingIdentity>& listings) {
  std::vector<ListingFinding> findings;
  for (const SameWhat& same : kSameWhat) {
    std::unordered_map<std::string, const ListingIdentity*> first;
    for (const ListingIdentity& listing : listings) {
      const std::string& value = listing.*same.value;
      if (value.empty()) continue;
      // emplace keeps the entry already there, so with three equal titles the second and the third
      // both name the first.
      const auto [earlier, isFirst] = first.emplace(value, &listing);
      if (isFirst) continue;
      findings.push_back({listing.number, same.field, FindingLevel::Warn,
                          std::string("可能重复铺货: 与编号 ") + earlier->second->number + " " + same.what, value});
    }
  }
  return findings;
}

}  // namespace qm
