// Localising and relinking descriptions of 1k, 4k and 16k picture links: the time per link must
// stay the same as the text grows. The pictures are already stored whole in the item's folder, as
// on a second fetch of the item, so no download runs and what is measured is the scan, the
// per-link file check and the rewriting of the text. Port 1 refuses at once, so a link that
// should have been found stored costs a refused connection rather than a wait.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/error_log.h"
#include "base/progress_rows.h"
#include "base/ranked_mutex.h"
#include "media/description_media.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "textutil/md5.h"

namespace {

constexpr const char* kGroup = "G";
constexpr const char* kProduct = "p";
const std::string kWholeJpeg = std::string("\xFF\xD8picture\xFF\xD9");

class SilentRows : public qm::ProgressRows {
 public:
  void setRowStatus(int, const std::string&) override {}
};

std::string pictureAddress(int i) { return "http://127.0.0.1:1/bao/T1pic" + std::to_string(i) + ".jpg"; }

// Whether every link of a description is another picture, or all are the same one: the second
// keeps the folder at one file, so that only the text grows.
enum class Pictures { Distinct, Same };

int pictureNumber(int link, Pictures pictures) { return pictures == Pictures::Distinct ? link : 0; }

// A description of `links` pictures between short paragraphs, or the mobile form of it.
std::string description(int links, bool mobile, Pictures pictures = Pictures::Distinct) {
  std::string text;
  for (int i = 0; i < links; ++i) {
    const std::string address = pictureAddress(pictureNumber(i, pictures));
    text += "<p>第" + std::to_string(i) + "段 some words of the description</p>";
    text += mobile ? "<img>" + address + "</img>" : "<img src=\"" + address + "\" width=\"750\">";
  }
  return text;
}

struct Fixture {
  qm::test::TempDir dir;
  qm::ErrorLog errorLog{dir.str() + "ErrorLog.log", std::make_shared<qm::test::FixedClock>()};
  SilentRows rows;
  qm::WorkerLock workerLock;
  qm::AppPaths paths = qm::AppPaths::fromRunDirectory(dir.str());
  qm::DescriptionMedia media{paths, kGroup, {.relocationLinkPrefix = "http://relocate.example/r.asp?u="},
                             errorLog, rows, workerLock};

  // Every picture of the description stored whole where the localisation puts it.
  void storePictures(int links, bool mobile, Pictures pictures) {
    const std::string folder = paths.descriptionMediaFolder(kGroup, kProduct, mobile);
    std::filesystem::create_directories(folder);
    for (int i = 0; i < links; ++i)
      qm::test::writeFile(folder + qm::md5Hex(pictureAddress(pictureNumber(i, pictures))) + ".jpg", kWholeJpeg);
  }
};

void localise(benchmark::State& state, bool mobile, Pictures pictures) {
  const int links = static_cast<int>(state.range(0));
  Fixture fixture;
  fixture.storePictures(links, mobile, pictures);
  const std::string text = description(links, mobile, pictures);
  for (auto _ : state) {
    const std::string result = mobile ? fixture.media.localiseMobileDescription(text, 0, kProduct)
                                      : fixture.media.localiseDescription(text, 0, kProduct);
    if (result.find("127.0.0.1:1") != std::string::npos) state.SkipWithError("a link was left");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * links);
}

void relink(benchmark::State& state) {
  const int links = static_cast<int>(state.range(0));
  Fixture fixture;
  const std::string text = description(links, false);
  for (auto _ : state) benchmark::DoNotOptimize(fixture.media.relinkDescription(text));
  state.SetItemsProcessed(state.iterations() * links);
}

// As many bare "/" sources: nothing to fetch or replace, only the scan.
void localiseBareSources(benchmark::State& state) {
  const int links = static_cast<int>(state.range(0));
  Fixture fixture;
  std::string text = "<p>x</p>";
  for (int i = 0; i < links; ++i) text += "<img src=\"/\">";
  for (auto _ : state) {
    if (fixture.media.localiseDescription(text, 0, kProduct).size() != text.size()) state.SkipWithError("text changed");
  }
  state.SetItemsProcessed(state.iterations() * links);
}

}  // namespace

BENCHMARK_CAPTURE(localise, description, false, Pictures::Distinct)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(localise, mobile, true, Pictures::Distinct)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(localise, descriptionOnePicture, false, Pictures::Same)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(relink)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(localiseBareSources)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Unit(benchmark::kMillisecond)->UseRealTime();
