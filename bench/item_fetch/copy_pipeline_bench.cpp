// CPU per copied item: the item fetch with its pictures and the product's save, against a plain
// pipeline doing the same requests and writes (libcurl, the answer into memory and each picture
// straight into its file, pugixml, one SQLite insert). Both copy the same catalogue item from the
// demo service into empty folders; description media are left out (DownDesPic 2) and large
// pictures are not re-encoded, so the two do the same work. bench/cpu_ratio.sh prints the ratio of the medians in CPU time.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sqlite3.h>

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "acquisition/item_fetcher.h"
#include "acquisition/media_item_media.h"
#include "demo_service.h"
#include "net/http_library.h"
#include "net/http_request.h"
#include "product/product_saving.h"
#include "support/recording_download_panel.h"
#include "support/run_directory.h"

namespace qm {
namespace {

constexpr const char* kGroup = "默认分组";
const std::string kItemAddress = "https://item.taobao.com/item.htm?id=520000000001";

class NoRows : public ProgressRows {
 public:
  void setRowStatus(int, const std::string&) override {}
};

demo::DemoService& service() {
  static demo::DemoService* running = [] {
    auto* started = new demo::DemoService(demo::ServiceOptions{QUILLMARK_DEMO_CATALOGUE_FOR_BENCH, 0, {}});
    if (started->start(0) <= 0) throw std::runtime_error("the demo service did not start");
    return started;
  }();
  return *running;
}

// The item request the program made, which the yardstick makes the same.
std::string answerAddress;

void emptyFolder(const std::string& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

// The program: the item fetch as a download run makes it, then the product's save.
void copyThroughTheProgram(benchmark::State& state) {
  if (!initHttpLibrary()) state.SkipWithError("libcurl did not start");
  test::RunDirectory run;
  NoRows rows;
  Endpoints endpoints = Endpoints::defaults();
  endpoints.itemService = service().address();
  endpoints.installKey = "DEMO-KEY";
  run.state.settings.load();
  auto settings = std::make_shared<Settings>(*run.state.settings.record());
  settings->downDesPic = 2;
  settings->cpImages = false;
  const int speel = 0;
  MediaItemMedia media(PictureStore(run.state.paths, kGroup, pictureOptionsFrom(*settings, speel)),
                       DescriptionMedia(run.state.paths, kGroup, descriptionMediaOptionsFrom(*settings, speel, endpoints),
                                        run.state.errorLog, rows, run.state.workerLock));
  const ItemFetcher fetcher(ItemFetchContext{
      run.state.workerLock, rows, run.state.errorLog, media, [](const std::string&) { return std::optional<ListedItem>(); },
      [] { return true; }, ItemSource{endpoints,
                 [](const std::string& address) {
                   answerAddress = address;
                   return HttpRequest().fetchPageAnswer(address);
                 }},
      settings});
  for (auto _ : state) {
    state.PauseTiming();
    emptyFolder(run.state.paths.imagesDirectory);
    state.ResumeTiming();
    const FetchedItem item = fetcher.fetch(kItemAddress, 0);
    if (!awaitsStore(item) || !storeProduct(run.state.productStore, run.state.errorLog, item.record, kGroup))
      state.SkipWithError("the item was not copied");
    state.counters["pictures"] = static_cast<double>(pictureNamesIn(item.record[Slot::picture]).size());
  }
}

std::size_t toString(char* bytes, std::size_t size, std::size_t count, void* text) {
  static_cast<std::string*>(text)->append(bytes, size * count);
  return size * count;
}

// One connection a request, as the program makes them; libcurl's own write (fwrite) when `file`
// is given, as a plain download to disk is written.
bool plainGet(const std::string& address, std::string* body, std::FILE* file = nullptr) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  if (file == nullptr) {
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, toString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
  } else {
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
  }
  const bool done = curl_easy_perform(curl) == CURLE_OK;
  curl_easy_cleanup(curl);
  return done;
}

// The yardstick: the same answer and pictures, parsed and written the plain way.
void copyThroughAPlainPipeline(benchmark::State& state) {
  test::TempDir dir;
  const std::string folder = dir.file("images/");
  sqlite3* db = nullptr;
  sqlite3_open(dir.file("plain.db").c_str(), &db);
  // The journal the program's database keeps, so that both commit alike.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE p (title TEXT, price TEXT, description TEXT, pictures TEXT)", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO p VALUES (?,?,?,?)", -1, &insert, nullptr);
  if (answerAddress.empty()) state.SkipWithError("run the program's copy first for its request");
  for (auto _ : state) {
    state.PauseTiming();
    emptyFolder(folder);
    state.ResumeTiming();
    std::string answer;
    if (!plainGet(answerAddress, &answer)) state.SkipWithError("the answer did not come");
    pugi::xml_document doc;
    doc.load_buffer(answer.data(), answer.size());
    const pugi::xml_node item = doc.child("item_get_response").child("item");
    std::string pictures;
    int number = 0;
    const auto fetchPicture = [&](const char* address) {
      const std::string name = std::to_string(number++);
      const std::string temporary = folder + name + ".part", file = folder + name + ".tbi";
      std::FILE* out = std::fopen(temporary.c_str(), "wb");
      const bool fetched = out != nullptr && plainGet(address, nullptr, out);
      if (out != nullptr && std::fclose(out) == 0 && fetched) std::rename(temporary.c_str(), file.c_str());
      pictures += name + "|";
    };
    for (pugi::xml_node picture : item.child("item_imgs").children("item_img")) fetchPicture(picture.child_value("url"));
    for (pugi::xml_node picture : item.child("prop_imgs").children("prop_img")) fetchPicture(picture.child_value("url"));
    sqlite3_bind_text(insert, 1, item.child_value("title"), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, item.child_value("price"), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, item.child_value("desc"), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, pictures.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE || number == 0) state.SkipWithError("the item was not copied");
    sqlite3_reset(insert);
    state.counters["pictures"] = number;
    state.counters["answer_bytes"] = static_cast<double>(answer.size());
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

BENCHMARK(copyThroughTheProgram)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(copyThroughAPlainPipeline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace qm
