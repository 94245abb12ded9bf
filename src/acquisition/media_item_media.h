#pragma once
// The item fetch's pictures and descriptions handed to the media layer: the product pictures to
// the current group's picture store, the description media to the item's media folders.
#include "acquisition/item_media.h"
#include "base/stop_check.h"
#include "media/description_media.h"
#include "media/picture_store.h"

namespace qm {

class MediaItemMedia : public ItemMedia {
 public:
  // `stop` is the run's stop request, asked between downloads: a stopped run skips the rest of an
  // item's pictures and media.
  MediaItemMedia(PictureStore pictures, DescriptionMedia descriptions, StopCheck stop = {})
      : pictures_(std::move(pictures)), descriptions_(std::move(descriptions)), stop_(std::move(stop)) {}

  // The box was read by the fetch under the run's lock; the store takes that reading.
  PictureField pictureField(const std::vector<std::string>& mainPictures,
                            const std::vector<PropertyPicture>& propertyPictures, bool withPropertyPictures) override;
  std::vector<std::string> picturesNotOnDisk(const std::string& field) override;
  PictureField repairPictures(const std::string& field, const std::vector<std::string>& mainPictures,
                              const std::vector<PropertyPicture>& propertyPictures) override;
  std::string relinkDescription(const std::string& description) override;
  std::string localiseDescription(const std::string& description, int row, const std::string& productFolder,
                                  MediaShortfall& shortfall) override;
  std::string localiseMobileDescription(const std::string& description, int row, const std::string& productFolder,
                                        MediaShortfall& shortfall) override;
  void noteMediaShortfall(const std::string& itemId, const MediaShortfall& shortfall) override;
  std::size_t notedMediaShortfall(const std::string& itemId) override;

 private:
  PictureStore pictures_;
  DescriptionMedia descriptions_;
  StopCheck stop_;
};

}  // namespace qm
