#include "media/picture_store.h"

#include <filesystem>

#include "base/folder_name.h"
#include "media/download_into_place.h"
#include "media/jpeg_reencode.h"
#include "settings/http_options.h"
#include "settings/settings_state.h"
#include "textutil/md5.h"

namespace qm {
namespace {

constexpr std::size_t kNameLength = 32;

void createFolder(const std::string& folder) {
  std::error_code ignored;  // a folder that cannot be made leaves every download without a target
  std::filesystem::create_directory(folder, ignored);
}

bool largeEnoughToShrink(const std::string& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  return !error && size >= kReencodeThreshold;
}

}  // namespace

PictureOptions pictureOptionsFrom(const Settings& settings, int speelMs) {
  return {httpOptionsFrom(settings, speelMs), settings.cpImages, settings.downAllPic, settings.downTwoPic};
}

std::string pictureName(const std::string& address) {
  const std::size_t slash = address.rfind('/');
  if (slash == std::string::npos) return md5Hex(address);
  const std::string_view tail = std::string_view(address).substr(slash + 1);
  return md5Hex(tail.empty() ? tail : tail.substr(1));
}

PictureStore::PictureStore(std::string imagesDirectory, const std::string& groupKey, PictureOptions options)
    : imagesDirectory_(std::move(imagesDirectory)), options_(options) {
  if (!imagesDirectory_.empty() && imagesDirectory_.back() != '/') imagesDirectory_ += '/';
  folder_ = imagesDirectory_ + folderNameFrom(groupKey) + "/";
}

std::string PictureStore::fetchPicture(const std::string& address) const {
  const std::string name = pictureName(address);
  createFolder(imagesDirectory_);
  createFolder(folder_);
  const std::string target = pictureFile(name);
  downloadIntoPlace(HttpRequest(options_.http), address, target, 1);
  if (options_.cpImages && largeEnoughToShrink(target)) reencodeAsJpeg(target);
  return name;
}

std::string buildPictureField(const PictureStore& store, const std::vector<std::string>& mainAddresses,
                              const std::vector<PropertyPicture>& propertyPictures,
                              const std::function<bool()>& salesPicturesChecked, const StopCheck& stop) {
  std::string field;
  const PictureOptions& options = store.options();
  const bool skipFirst = options.downTwoPic && mainAddresses.size() > 1;
  if (!mainAddresses.empty() && options.downAllPic) {
    for (std::size_t i = skipFirst ? 1 : 0; i < mainAddresses.size(); ++i) {
      if (isStopped(stop)) return field;
      field += store.fetchPicture(mainAddresses[i]) + "|";
    }
  } else if (!mainAddresses.empty()) {
    if (isStopped(stop)) return field;
    field = store.fetchPicture(mainAddresses[skipFirst ? 1 : 0]);
  }
  if (!salesPicturesChecked()) return field;
  if (field.size() == kNameLength) field += "|";
  for (const PropertyPicture& picture : propertyPictures) {
    if (isStopped(stop)) return field;
    field += store.fetchPicture(picture.url) + ":1:0:" + picture.properties + "|";
  }
  return field;
}

std::function<bool()> salesPicturesBox(const SettingsState& settings) {
  return [&settings] { return settings.panelOptions().sellPic; };
}

}  // namespace qm
