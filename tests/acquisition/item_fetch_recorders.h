#pragma once
// Recorders for the item fetch's seams: the progress rows and the media layer.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "acquisition/item_media.h"
#include "base/progress_rows.h"

namespace qm::test {

class RecordingRows : public ProgressRows {
 public:
  void setRowStatus(int row, const std::string& status) override {
    std::lock_guard lock(mutex_);
    statuses_[row].push_back(status);
  }
  std::vector<std::string> statuses(int row) const {
    std::lock_guard lock(mutex_);
    auto found = statuses_.find(row);
    return found == statuses_.end() ? std::vector<std::string>{} : found->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, std::vector<std::string>> statuses_;
};

// Names each picture by its address and marks each description operation, so that tests see
// what the fetch handed over and in which order. The pictures a test lists as missing are told
// missing with the reason it gives.
class RecordingMedia : public ItemMedia {
 public:
  PictureField pictureField(const std::vector<std::string>& mainPictures, const std::vector<PropertyPicture>& propertyPictures,
                            bool withPropertyPictures) override {
    std::string field;
    for (const std::string& address : mainPictures) field += address + "|";
    if (withPropertyPictures)
      for (const PropertyPicture& p : propertyPictures) field += p.url + ":1:0:" + p.properties + "|";
    return {field, missing, missing.empty() ? "" : reason};
  }
  std::vector<std::string> picturesNotOnDisk(const std::string&) override { return notOnDisk; }
  PictureField repairPictures(const std::string& field, const std::vector<std::string>& mainPictures,
                              const std::vector<PropertyPicture>& propertyPictures) override {
    std::string call = "repair " + field + " from";
    for (const std::string& address : mainPictures) call += " " + address;
    for (const PropertyPicture& p : propertyPictures) call += " " + p.url;
    calls.push_back(call);
    return {field, missing, missing.empty() ? "" : reason};
  }
  std::string relinkDescription(const std::string& description) override {
    calls.push_back("relink");
    return "relinked(" + description + ")";
  }
  std::string localiseDescription(const std::string& description, int row, const std::string& folder,
                                  MediaShortfall& shortfall) override {
    calls.push_back("local " + std::to_string(row) + " " + folder);
    addMissingMedia(shortfall);
    return "local(" + description + ")";
  }
  std::string localiseMobileDescription(const std::string& description, int row, const std::string& folder,
                                        MediaShortfall& shortfall) override {
    calls.push_back("mobile " + std::to_string(row) + " " + folder);
    addMissingMedia(shortfall);
    return "mobile(" + description + ")";
  }
  void noteMediaShortfall(const std::string& itemId, const MediaShortfall& shortfall) override {
    notedMedia[itemId] = shortfall.missing.size();
  }
  std::size_t notedMediaShortfall(const std::string& itemId) override { return notedMedia[itemId]; }
  std::vector<std::string> calls;
  std::vector<std::string> missing;    // what pictureField and repairPictures leave missing
  std::string reason = "磁盘空间不足";
  std::vector<std::string> notOnDisk;  // what picturesNotOnDisk finds missing
  std::vector<std::string> missingMedia;  // what each localisation leaves missing
  std::map<std::string, std::size_t> notedMedia;  // the media notes by item id

 private:
  void addMissingMedia(MediaShortfall& shortfall) const {
    if (!missingMedia.empty() && shortfall.missing.empty()) shortfall.reason = "404";
    shortfall.missing.insert(shortfall.missing.end(), missingMedia.begin(), missingMedia.end());
  }
};

}  // namespace qm::test
