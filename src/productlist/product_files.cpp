#include "productlist/product_files.h"

#include <filesystem>
#include <map>
#include <set>

#include "base/folder_name.h"
#include "product/picture_names.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// A title names its media folder by one of two rules, chosen by a setting at download time.
std::vector<std::string> mediaFolderNames(const std::string& title) {
  return {productFolderName(title, false), productFolderName(title, true)};
}

// The picture files and media folder names the products of one group name.
struct GroupFiles {
  std::set<std::string> pictures;
  std::set<std::string> mediaFolders;

  void add(const ProductFiles& product) {
    for (std::string& name : pictureFileNames(product.pictures)) pictures.insert(std::move(name));
    for (std::string& name : mediaFolderNames(product.title)) mediaFolders.insert(std::move(name));
  }
};

void removeEmptyFolder(const std::string& folder) {
  std::error_code ignored;
  if (fs::is_directory(folder, ignored) && fs::is_empty(folder, ignored)) fs::remove(folder, ignored);
}

void removeGroupFiles(ProductStore& store, const AppPaths& paths, const std::string& groupKey, const GroupFiles& gone) {
  GroupFiles kept;
  for (const ProductFiles& product : filesOfGroup(store, groupKey)) kept.add(product);
  std::error_code ignored;  // a file that cannot go stays where it is
  const std::string pictureFolder = paths.groupPictureFolder(groupKey);
  for (const std::string& name : gone.pictures) {
    // A name that is no plain file name (an edited database) names no file of the folder.
    if (kept.pictures.contains(name) || name != folderNameFrom(name)) continue;
    fs::remove(pictureFolder + name, ignored);
  }
  for (const std::string& name : gone.mediaFolders) {
    if (kept.mediaFolders.contains(name)) continue;
    for (bool mobile : {false, true}) fs::remove_all(paths.descriptionMediaFolder(groupKey, name, mobile), ignored);
  }
  removeEmptyFolder(pictureFolder);
  for (bool mobile : {false, true}) removeEmptyFolder(paths.groupMediaFolder(groupKey, mobile));
}

}  // namespace

void removeFilesOfGoneProducts(ProductStore& store, const AppPaths& paths, const std::vector<ProductFiles>& gone) {
  if (paths.runDirectory.empty()) return;  // no run directory: no folder to clean
  std::map<std::string, GroupFiles> byGroup;
  for (const ProductFiles& product : gone) byGroup[product.groupKey].add(product);
  for (const auto& [groupKey, files] : byGroup) removeGroupFiles(store, paths, groupKey, files);
}

}  // namespace qm
