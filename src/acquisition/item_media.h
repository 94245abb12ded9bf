#pragma once
// What the item fetch hands the pictures and descriptions of an item to: the picture store and
// the description media. The fetch decides what is passed and in which order; where the files go
// and how they are fetched is for the media layer.
#include <string>
#include <vector>

#include "media/description_media.h"
#include "media/picture_store.h"

namespace qm {

class ItemMedia {
 public:
  virtual ~ItemMedia() = default;
  // The picture field of the product: the main pictures as the picture options choose them, then,
  // when `withPropertyPictures`, the sales-property entries; each picture stored on the way. With
  // it the pictures that did not reach the disk, and why.
  virtual PictureField pictureField(const std::vector<std::string>& mainPictures,
                                    const std::vector<PropertyPicture>& propertyPictures, bool withPropertyPictures) = 0;
  // The pictures a stored product's field names that are not on disk.
  virtual std::vector<std::string> picturesNotOnDisk(const std::string& field) = 0;
  // A stored product's field with its pictures that are not on disk fetched again from the item's
  // addresses; what is still missing, and why.
  virtual PictureField repairPictures(const std::string& field, const std::vector<std::string>& mainPictures,
                                      const std::vector<PropertyPicture>& propertyPictures) = 0;
  // Every picture address of the description rewritten to a relocation link.
  virtual std::string relinkDescription(const std::string& description) = 0;
  // The description's (mobile description's) media downloaded into the product's folder and the
  // text rewritten to point at them; progress goes to `row`, the media that did not come to
  // `shortfall`.
  virtual std::string localiseDescription(const std::string& description, int row, const std::string& productFolder,
                                          MediaShortfall& shortfall) = 0;
  virtual std::string localiseMobileDescription(const std::string& description, int row,
                                                const std::string& productFolder, MediaShortfall& shortfall) = 0;
  // The item's note of description media that did not come: kept while any is missing, so that
  // copying the item again fetches them; how many it names.
  virtual void noteMediaShortfall(const std::string& itemId, const MediaShortfall& shortfall) = 0;
  virtual std::size_t notedMediaShortfall(const std::string& itemId) = 0;
};

}  // namespace qm
