#pragma once
// The item fetch's seams left out of the item benchmarks: no progress rows, and media that store
// nothing (the picture field is the number of main pictures).
#include <string>
#include <vector>

#include "acquisition/item_media.h"
#include "base/progress_rows.h"

namespace qm::bench {

class NoRows : public ProgressRows {
 public:
  void setRowStatus(int, const std::string&) override {}
};

class NoMedia : public ItemMedia {
 public:
  PictureField pictureField(const std::vector<std::string>& main, const std::vector<PropertyPicture>&, bool) override {
    return {std::to_string(main.size()), {}, {}};
  }
  std::vector<std::string> picturesNotOnDisk(const std::string&) override { return {}; }
  PictureField repairPictures(const std::string& field, const std::vector<std::string>&,
                              const std::vector<PropertyPicture>&) override {
    return {field, {}, {}};
  }
  std::string relinkDescription(const std::string& d) override { return d; }
  std::string localiseDescription(const std::string& d, int, const std::string&, MediaShortfall&) override { return d; }
  std::string localiseMobileDescription(const std::string& d, int, const std::string&, MediaShortfall&) override { return d; }
  void noteMediaShortfall(const std::string&, const MediaShortfall&) override {}
  std::size_t notedMediaShortfall(const std::string&) override { return 0; }
};

}  // namespace qm::bench
