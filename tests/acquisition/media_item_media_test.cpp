// The media adapter of the item fetch hands the run's stop request to every download it makes.
#include "acquisition/media_item_media.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "acquisition/item_fetch_recorders.h"
#include "base/error_log.h"
#include "base/ranked_mutex.h"
#include "support/fixed_clock.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

TEST(MediaItemMedia, AStoppedRunDownloadsNothingMore) {
  test::TempDir dir;
  test::LoopbackServer server;
  server.serve("/T1a.jpg", std::string("\xFF\xD8picture\xFF\xD9"));
  const std::string picture = server.address("/T1a.jpg");
  ErrorLog errorLog(dir.str() + "ErrorLog.log", std::make_shared<test::FixedClock>());
  WorkerLock workerLock;
  test::RecordingRows rows;
  std::atomic<bool> stopRequested{true};
  const AppPaths paths = AppPaths::fromRunDirectory(dir.str());
  // The callback reads the flag by reference on each call, so clearing it later changes the
  // behaviour of this same object.
  MediaItemMedia media(PictureStore(paths, "G1", {}), DescriptionMedia(paths, "G1", {}, errorLog, rows, workerLock),
                       [&] { return stopRequested.load(); });
  const std::string description = "<img src=\"" + picture + "\">";
  const std::string mobile = "<img>" + picture + "</img>";
  // A stopped run gives an empty picture field, while both kinds of description come back
  // unchanged with their remote addresses still in them.
  EXPECT_EQ(media.pictureField({picture}, {{picture, "p"}}, true).field, "");
  MediaShortfall shortfall;
  EXPECT_EQ(media.localiseDescription(description, 0, "p", shortfall), description);
  EXPECT_EQ(media.localiseMobileDescription(mobile, 0, "p", shortfall), mobile);
  EXPECT_TRUE(server.requests().empty());

  // The counter-check: with the same object, address and description, clearing the flag leads to
  // exactly one request. This shows that the silence above came from the stop request and not from
  // an unreachable server or an address that was not recognised.
  stopRequested = false;
  EXPECT_NE(media.localiseDescription(description, 0, "p", shortfall), description);
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace qm
