// Mapping the repeated elements of answers with many SKUs: reading the answer and taking its
// pictures, property pictures and SKUs, then rebuilding the property aliases. The time per SKU
// must stay flat as the answer grows, so the 200,000-SKU run takes about four times the 50,000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "acquisition/item_answer_fields.h"
#include "textutil/text_cleanup.h"
#include "textutil/xml_doc.h"

namespace qm {
namespace {

std::string element(const std::string& name, const std::string& text) { return "<" + name + ">" + text + "</" + name + ">"; }

// An item answer with `skus` SKUs and as many main and property pictures as a tenth of that.
std::string answerWithSkus(int skus) {
  std::string item = element("title", "连衣裙") + element("input_str", "墨黑,米白") + element("property_alias", "1:11:墨黑");
  std::string pictures, propertyPictures, list;
  for (int i = 0; i < skus / 10; ++i) {
    const std::string n = std::to_string(i);
    pictures += element("item_img", element("url", "https://img.example.com/i" + n + ".jpg"));
    propertyPictures += element("prop_img", element("url", "https://img.example.com/p" + n + ".jpg") + element("properties", "1:" + n));
  }
  for (int i = 0; i < skus; ++i) {
    const std::string n = std::to_string(i);
    list += element("sku", element("price", "199.00") + element("quantity", "25") + element("outer_id", "QM-" + n) +
                               element("properties", "1:" + n + ";2:" + std::to_string(i % 7)) +
                               element("properties_name", "1:" + n + ":颜色分类:" + (i % 2 ? "墨黑" : "c" + n)));
  }
  item += element("item_imgs", pictures) + element("prop_imgs", propertyPictures) + element("skus", list);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + element("item_get_response", element("item", item));
}

// Everything the item fetch does with the repeated elements of one answer.
void mapAnswer(XmlDoc& doc, const std::string& answer, benchmark::State& state) {
  if (!doc.load(answer, true)) state.SkipWithError("the answer did not load");
  benchmark::DoNotOptimize(takeMainPictures(doc));
  benchmark::DoNotOptimize(takePropertyPictures(doc));
  const SkuTexts skus = takeSkus(doc);
  benchmark::DoNotOptimize(rebuildPropertyAlias(skus.propertyNames, doc.textAtPath("item_get_response/item/input_str"),
                                                doc.textAtPath("item_get_response/item/property_alias")));
}

// One document loaded again and again keeps its tables, so the time is the work per SKU alone.
void BM_MapAnswerWithSkus(benchmark::State& state) {
  const std::string answer = answerWithSkus(static_cast<int>(state.range(0)));
  XmlDoc doc;
  for (auto _ : state) mapAnswer(doc, answer, state);
  state.SetItemsProcessed(state.iterations() * state.range(0));  // SKUs per second: flat when linear
  state.counters["answer_bytes"] = static_cast<double>(answer.size());
}

// A new document for each answer, as each fetch has: the first touch of fresh memory adds the
// kernel's page faults, whose cost jumps once a table outgrows what the allocator keeps for reuse.
void BM_MapAnswerWithSkusFreshDocument(benchmark::State& state) {
  const std::string answer = answerWithSkus(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    XmlDoc doc;
    mapAnswer(doc, answer, state);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The machine is shared: the fastest of several runs is the figure least disturbed by others.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(BM_MapAnswerWithSkus)->Arg(50'000)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ComputeStatistics("min", fastest);
BENCHMARK(BM_MapAnswerWithSkusFreshDocument)->Arg(50'000)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ComputeStatistics("min", fastest);

}  // namespace
}  // namespace qm
