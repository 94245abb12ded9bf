#pragma once
// The item fetch's seams left out of the item benchmarks: no progress rows, and media that store
// nothing (the picture field is the number of main pictures).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/item_fetcher.h"
#include "acquisition/item_media.h"
#include "base/clock.h"
#include "base/error_log.h"
#include "base/progress_rows.h"
#include "base/ranked_mutex.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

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

// What a fetch works with beside its answer: a log in a temporary folder, the seams above, and
// options that create nothing on disk.
struct FetchSurroundings {
  test::TempDir dir;
  WorkerLock lock;
  NoRows rows;
  NoMedia media;
  ErrorLog log{dir.file("ErrorLog.log"), std::make_shared<SystemClock>()};

  // A fetcher's context whose service answers with `fetchPage`.
  ItemFetchContext context(std::function<PageAnswer(const std::string&)> fetchPage, bool sellPictures) {
    Settings settings;
    settings.downDesPic = 2;  // nothing to create on disk
    return ItemFetchContext{lock,
                            rows,
                            log,
                            media,
                            [](const std::string&) { return std::optional<ListedItem>(); },
                            [sellPictures] { return sellPictures; },
                            ItemSource{Endpoints::defaults(), std::move(fetchPage)},
                            std::make_shared<const Settings>(settings),
                            {}};
  }
};

}  // namespace qm::bench
