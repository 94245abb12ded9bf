// A product whose pictures did not reach the disk, through the real fetch, media layer, run and
// database: told and stored once, then repaired by a later run of the same address.
#include <gtest/gtest.h>

#include <filesystem>

#include "acquisition/download_run.h"
#include "acquisition/item_fetcher.h"
#include "acquisition/media_item_media.h"
#include "base/file_failure.h"
#include "support/loopback_server.h"
#include "support/recording_download_panel.h"
#include "support/run_directory.h"
#include "support/stored_products.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

const std::string kGroup = "默认分组";
const std::string kItem = "https://item.taobao.com/item.htm?id=520000000077";
const std::string kPicture = std::string("\xFF\xD8picture bytes\xFF\xD9");

// Joins the real components to a loopback server that plays both the item service and the picture
// host. State lives in the run directory and product list, so successive calls of download() see
// what earlier ones left behind.
class PictureRepairTest : public ::testing::Test {
 protected:
  PictureRepairTest() {
    run.state.settings.load();
    Settings options = *run.state.settings.record();
    options.downDesPic = 2;  // descriptions left alone: only the product pictures matter here
    options.wireless = false;
    settings = std::make_shared<const Settings>(options);
    endpoints.itemService = server.address();
    const std::string http = server.address();
    // Cuts "http:" off, leaving "//host:port". The colour picture is therefore listed without a
    // scheme, and it can only arrive if the download supplies one.
    const std::string schemeless = http.substr(http.find("//"));
    good = http + "/bao/T1good.jpg";
    late = http + "/bao/T1late.jpg";
    blocked = http + "/bao/T1blocked.jpg";
    colour = schemeless + "/bao/T1colour.jpg";
    server.serve("/TGetCode.aspx",
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?><item_get_response><item><title>图片测试</title><item_imgs>"
                 "<item_img><url>" + good + "</url></item_img><item_img><url>" + late + "</url></item_img>"
                 "<item_img><url>" + blocked + "</url></item_img></item_imgs><prop_imgs><prop_img><properties>"
                 "1627207:28341</properties><url>" + colour + "</url></prop_img></prop_imgs></item></item_get_response>",
                 "text/xml");
    // The late picture is left out on purpose, so its first request fails until the test serves
    // it.
    for (const char* path : {"/bao/T1good.jpg", "/bao/T1blocked.jpg", "/bao/T1colour.jpg"}) server.serve(path, kPicture);
    run.state.productList.fill(ProductFilter{kGroup});
  }

  // Built anew on each call from the same paths and group, so its answers come from the files on
  // disk at that moment.
  PictureStore pictures() const { return PictureStore(run.state.paths, kGroup, {}); }

  // One download run of the item, as the window starts it.
  ItemReport download() {
    // Media, fetcher and run are created in order of dependence. The run's callback holds the
    // fetcher by reference, so the fetcher has to outlive the run.
    MediaItemMedia media(pictures(), DescriptionMedia(run.state.paths, kGroup, {}, run.state.errorLog, panel, run.state.workerLock));
    ItemFetcher fetcher(ItemFetchContext{
        run.state.workerLock, panel, run.state.errorLog, media,
        [this](const std::string& id) { return run.state.productList.listedItem(id); }, [] { return true; },
        ItemSource{endpoints, [](const std::string& address) { return HttpRequest().fetchPageText(address); }}, settings});
    run.state.run.downloading = true;
    DownloadRun downloadRun(DownloadRunPlace{panel, run.state.workerLock, run.state.productStore, run.state.errorLog,
                                             run.state.productList, run.state.run},
                            {.threads = 1, .saveAtOnce = false, .groupKey = kGroup,
                             .itemListFile = run.state.paths.itemListFile, .settleMs = 0},
                            [&fetcher](const std::string& address, int row) { return fetcher.fetch(address, row); });
    downloadRun.run(kItem);
    // at(0) throws if the run reported no item, instead of reading past the end.
    return downloadRun.summary().items.at(0);
  }
  // Counts only calls to the item service. Picture downloads reach the same server and would
  // otherwise blur the check that a duplicate is not fetched again.
  std::size_t itemRequests() const {
    std::size_t count = 0;
    for (const auto& request : server.requests()) count += request.requestLine.find("/TGetCode.aspx") != std::string::npos;
    return count;
  }

  test::RunDirectory run;
  test::LoopbackServer server;
  test::RecordingDownloadPanel panel;
  Endpoints endpoints = Endpoints::defaults();
  std::shared_ptr<const Settings> settings;
  std::string good, late, blocked, colour;
};

TEST_F(PictureRepairTest, MissingPicturesAreToldStoredOnceAndFetchedByTheNextRun) {
  // The disk refuses one picture (a folder stands where its file belongs); the server has no
  // other yet (404).
  const std::string blockedFile = pictures().pictureFile(pictureName(blocked));
  std::filesystem::create_directories(blockedFile);

  const ItemReport first = download();
  EXPECT_EQ(first.outcome.fate, ItemFate::PicturesMissing);
  // The names follow the order of the item's pictures, and the colour picture is absent because it
  // was downloaded.
  EXPECT_EQ(first.outcome.missingPictures, (std::vector<std::string>{pictureName(late), pictureName(blocked)}));
  // Two pictures failed for different reasons, and the detail joins both: the failed download
  // first, then the system's text for writing onto a directory.
  EXPECT_EQ(first.outcome.detail, std::string(kPictureNotDownloaded) + "; " + systemErrorText(EISDIR));
  EXPECT_TRUE(isFailure(first.outcome));
  // The log is stored in GBK, so it is converted before searching for UTF-8 text.
  EXPECT_NE(gbkToUtf8(test::readFile(run.state.paths.errorLogFile)).find("|图片未能保存:"), std::string::npos);
  EXPECT_EQ(test::titlesUnder(run.state.productStore, kGroup), std::vector<std::string>{"图片测试"});  // the seller has it
  // An unlisted product yields an empty field here, so the next check fails cleanly instead of
  // throwing.
  const std::string field = run.state.productList.listedItem("520000000077").value_or(ListedItem{}).pictureField;
  EXPECT_NE(field.find(pictureName(colour) + ":1:0:1627207:28341|"), std::string::npos);
  EXPECT_EQ(pictures().namesNotOnDisk(field), first.outcome.missingPictures);  // the colour picture came over http

  // Both obstacles go away before the second run: the folder, which is empty and can therefore be
  // removed by a plain remove, and the missing server answer.
  std::filesystem::remove(blockedFile);
  server.serve("/bao/T1late.jpg", kPicture);
  const ItemReport second = download();
  EXPECT_EQ(second.outcome.fate, ItemFate::PicturesRepaired);
  EXPECT_EQ(test::titlesUnder(run.state.productStore, kGroup).size(), 1u);  // not stored a second time
  // This is the field saved by the first run. The repair has to put files under the names already
  // stored, not under new ones.
  EXPECT_TRUE(pictures().namesNotOnDisk(field).empty());

  // The count is taken before the third run. With the product listed and its pictures complete,
  // the run must recognise the duplicate without asking the item service again.
  const std::size_t requests = itemRequests();
  EXPECT_EQ(download().outcome.fate, ItemFate::Duplicate);
  EXPECT_EQ(itemRequests(), requests);
}

}  // namespace
}  // namespace qm
