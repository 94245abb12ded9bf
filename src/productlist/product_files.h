#pragma once
// The files on disk that belong to stored products: the picture files their picture lists name
// in their group's picture folder, and the description media folders named after their titles in
// the media folder of the group they were stored under (a rename does not move them).
// When products go (deleted, discarded after a download, or with their group) these go too,
// except what a product still stored in the same group names: two products may share a picture.
#include <string>
#include <vector>

#include "base/app_paths.h"

namespace qm {

class ProductStore;

// What names a product's files.
struct ProductFiles {
  std::string groupKey;  // 分类
  std::string pictures;  // 宝贝图片
  std::string title;     // 宝贝名称
  std::string mediaGroupKey;  // 媒体分组; empty for products stored before it was kept

  // The key naming the product's description media folder.
  const std::string& mediaGroup() const { return mediaGroupKey.empty() ? groupKey : mediaGroupKey; }
};

// The files of the stored products numbered `numbers`, read before they are deleted.
std::vector<ProductFiles> filesOfProducts(ProductStore& store, const std::vector<std::string>& numbers);
// The files of every product filed under `groupKey`.
std::vector<ProductFiles> filesOfGroup(ProductStore& store, const std::string& groupKey);

// Removes the files of the products `gone` that no product stored now still names, then the
// group folders left empty. Files that cannot be removed stay; nothing is reported.
void removeFilesOfGoneProducts(ProductStore& store, const AppPaths& paths, const std::vector<ProductFiles>& gone);

}  // namespace qm
