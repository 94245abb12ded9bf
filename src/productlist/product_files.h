#pragma once
// The files on disk that belong to stored products: the picture files their picture lists name
// in their group's picture folder, and the description media folders named after their titles.
// When products go (deleted, discarded after a download, or with their group) these go too,
// except what a product still stored in the same group names: two products may share a picture.
#include <string>
#include <vector>

#include "base/app_paths.h"
#include "product/product_queries.h"

namespace qm {

// Removes the files of the products `gone` that no product stored now still names, then the
// group folders left empty. Files that cannot be removed stay; nothing is reported.
void removeFilesOfGoneProducts(ProductStore& store, const AppPaths& paths, const std::vector<ProductFiles>& gone);

}  // namespace qm
