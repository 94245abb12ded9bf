// The field mapping of one item against reading its answer alone (the baseline): what the
// mapping adds on top of the XML reader, per catalogue answer, pictures and media left out.
#include <benchmark/benchmark.h>

#include "acquisition/item_fetcher.h"
#include "bench_item_seams.h"
#include "demo_catalogue.h"
#include "support/temp_dir.h"
#include "textutil/xml_doc.h"

namespace qm {
namespace {


const std::string& dressAnswer() {
  static const std::string answer =
      *demo::Catalogue::load(QUILLMARK_DEMO_CATALOGUE_FOR_BENCH).answer("520000000001", "http://127.0.0.1:1");
  return answer;
}

void BM_LoadAnswerBaseline(benchmark::State& state) {
  for (auto _ : state) {
    XmlDoc doc;
    benchmark::DoNotOptimize(doc.load(dressAnswer(), true));
    benchmark::DoNotOptimize(doc.textAtPath("item_get_response/item/title"));
  }
}
BENCHMARK(BM_LoadAnswerBaseline);

void BM_FetchAndMapAnswer(benchmark::State& state) {
  bench::FetchSurroundings around;
  const ItemFetcher fetcher(around.context([](const std::string&) { return dressAnswer(); }, true));
  for (auto _ : state) benchmark::DoNotOptimize(fetcher.fetch("https://item.taobao.com/item.htm?id=520000000001", 0));
}
BENCHMARK(BM_FetchAndMapAnswer);

}  // namespace
}  // namespace qm
