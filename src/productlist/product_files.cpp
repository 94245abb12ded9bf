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

// The names of one folder's files (pictures, or media folders) that the gone products named.
using NameSets = std::map<std::string, std::set<std::string>>;  // by group key

void removeEmptyFolder(const std::string& folder) {
  std::error_code ignored;
  if (fs::is_directory(folder, ignored) && fs::is_empty(folder, ignored)) fs::remove(folder, ignored);
}

void removePictures(ProductStore& store, const AppPaths& paths, const std::string& groupKey,
                    const std::set<std::string>& gone) {
  std::set<std::string> kept;
  for (const ProductFiles& product : filesOfGroup(store, groupKey))
    for (std::string& name : pictureFileNames(product.pictures)) kept.insert(std::move(name));
  std::error_code ignored;  // a file that cannot go stays where it is
  const std::string pictureFolder = paths.groupPictureFolder(groupKey);
  for (const std::string& name : gone) {
    // A name that is no plain file name (an edited database) names no file of the folder.
    if (kept.contains(name) || name != folderNameFrom(name)) continue;
    fs::remove(pictureFolder + name, ignored);
  }
  removeEmptyFolder(pictureFolder);
}

void removeMedia(ProductStore& store, const AppPaths& paths, const std::string& mediaGroup,
                 const std::set<std::string>& gone) {
  std::set<std::string> kept;
  for (const ProductFiles& product : filesOfMediaGroup(store, mediaGroup))
    for (std::string& name : mediaFolderNames(product.title)) kept.insert(std::move(name));
  std::error_code ignored;
  for (const std::string& name : gone) {
    if (kept.contains(name)) continue;
    for (bool mobile : {false, true}) fs::remove_all(paths.descriptionMediaFolder(mediaGroup, name, mobile), ignored);
  }
  for (bool mobile : {false, true}) removeEmptyFolder(paths.groupMediaFolder(mediaGroup, mobile));
}

}  // namespace

void removeFilesOfGoneProducts(ProductStore& store, const AppPaths& paths, const std::vector<ProductFiles>& gone) {
  if (paths.runDirectory.empty()) return;  // no run directory: no folder to clean
  NameSets pictures, media;
  for (const ProductFiles& product : gone) {
    // Every group of a gone product is looked at, for its folders may be left empty.
    std::set<std::string>& pictureNames = pictures[product.groupKey];
    std::set<std::string>& mediaNames = media[product.mediaGroup()];
    for (std::string& name : pictureFileNames(product.pictures)) pictureNames.insert(std::move(name));
    for (std::string& name : mediaFolderNames(product.title)) mediaNames.insert(std::move(name));
  }
  for (const auto& [groupKey, names] : pictures) removePictures(store, paths, groupKey, names);
  for (const auto& [mediaGroup, names] : media) removeMedia(store, paths, mediaGroup, names);
}

}  // namespace qm
