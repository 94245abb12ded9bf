// The reader on a realistic item answer, against pugixml only parsing the same bytes; and the
// link scan of the export over long descriptions, which must stay linear.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

#include "textutil/pattern_helper.h"
#include "textutil/xml_doc.h"

namespace {

// HTML as item descriptions carry it: pictures, styled Chinese text and links, to `size` bytes.
std::string description(std::size_t size) {
  // Whole blocks are appended until the text reaches the asked size, so it may run past it:
  // description(1) gives one full block and description(0) an empty string. Each block holds a
  // single opening link tag, which makes the number of links equal the number of blocks.
  std::string html;
  for (int block = 0; html.size() < size; ++block) {
    const std::string n = std::to_string(block);
    html += "<p><img src=\"https://img.example.com/imgextra/i" + n + "/2200/O1CN01" + n +
            "_!!2200.jpg\" align=\"absmiddle\" style=\"max-width:750px\"/></p>"
            "<p><span style=\"font-size:14px;color:#333\">面料：棉95% 氨纶5%，墨黑 &amp; 米白，尺码 S M L XL</span></p>"
            "<a href=\"https://shop.example.com/item.htm?id=5" + n + "\" target=\"_blank\">店铺推荐</a>\n";
  }
  return html;
}

// Text goes in as given, without escaping, so that finished elements can be nested by passing them
// as text. Plain text has to arrive escaped already, as the title does with its ampersand.
std::string element(const std::string& name, const std::string& text) { return "<" + name + ">" + text + "</" + name + ">"; }

// About 40 KB: a description in CDATA, ten pictures, three property pictures, twenty SKUs.
std::string itemAnswer() {
  std::string item;
  const std::pair<const char*, const char*> fields[] = {
      {"num_iid", "520000000001"}, {"title", "2024春装新款 墨黑&amp;米白 连衣裙 女 长袖"}, {"sell_point", "显瘦百搭"},
      {"cid", "50010850"}, {"price", "199.00"}, {"freight_payer", "buyer"}, {"post_fee", "10.00"},
      {"express_fee", "12.00"}, {"ems_fee", "20.00"}, {"stuff_status", "new"}, {"num", "500"},
      {"props", "20000:3275069;1627207:28341;1627207:28338;20509:28314;20509:28315"},
      {"property_alias", "1627207:28341:墨黑"}, {"input_pids", "20000"}, {"input_str", "墨黑,米白"},
      {"outer_id", "QM-2024-001"}};
  for (const auto& [name, text] : fields) item += element(name, text);
  item += element("location", element("state", "浙江") + element("city", "杭州"));
  std::string pictures;
  for (int i = 0; i < 10; ++i) pictures += element("item_img", element("id", std::to_string(i)) + element("url", "https://img.example.com/bao/uploaded/i" + std::to_string(i) + "/O1CN01main.jpg") + element("position", std::to_string(i)));
  item += element("item_imgs", pictures);
  std::string propPictures;
  for (int i = 0; i < 3; ++i) propPictures += element("prop_img", element("url", "https://img.example.com/prop" + std::to_string(i) + ".jpg") + element("properties", "1627207:2834" + std::to_string(i)));
  item += element("prop_imgs", propPictures);
  std::string skus;
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    // i % 10 also settles i % 2, so the twenty SKUs carry ten distinct property pairs, each twice:
    // SKUs 3 and 13 both get 1627207:28341;20509:28313.
    skus += element("sku", element("sku_id", "31000000" + n) + element("price", "199.00") + element("quantity", "25") +
                               element("outer_id", "QM-" + n) + element("properties", "1627207:2834" + std::to_string(i % 2) + ";20509:2831" + std::to_string(i % 10)) +
                               element("properties_name", "1627207:2834" + std::to_string(i % 2) + ":颜色分类:墨黑;20509:2831" + std::to_string(i % 10) + ":尺码:XL"));
  }
  item += element("skus", skus);
  // CDATA keeps the description's tags and entities as plain characters, so a parser meets one
  // long text here and not a tree of HTML. This holds because the generated blocks never contain
  // the mark that closes a CDATA section.
  item += element("desc", "<![CDATA[" + description(30000) + "]]>");
  item += element("wireless_desc", "<![CDATA[<wapDesc><img>https://img.example.com/m1.jpg</img><txt>墨黑</txt></wapDesc>]]>");
  std::string food;
  for (const char* name : {"prd_license_no", "design_code", "factory", "factory_site", "contact", "mix", "plan_storage",
                           "period", "food_additive", "supplier", "product_date_start", "product_date_end",
                           "stock_date_start", "stock_date_end"})
    food += element(name, "");
  // The food fields are present but empty, so reading them costs lookups and adds no bytes to
  // readItem's sum.
  item += element("food_security", food);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + element("item_get_response", element("item", item));
}

// Built once, on the first call, and kept until the program ends, so the three load benchmarks
// work on the same bytes and do not rebuild the answer for each iteration.
const std::string& answer() {
  static const std::string text = itemAnswer();
  return text;
}

// Every read the item fetch makes, as it makes them: fields below the item element, the repeated
// elements taken one by one, each text copied once as the record keeps it.
std::size_t readItem(qm::XmlDoc& doc) {
  // The sizes are summed so that the result depends on each copied text; the benchmark hands the
  // sum to DoNotOptimize, which keeps the reads from being dropped as unused.
  std::size_t bytes = std::string(doc.textViewAtPath("error_response/code")).size();
  // The item element is looked up from the root again for each field, so that search is part of
  // the measured cost; the food fields further down share a single lookup.
  const auto field = [&doc](std::string_view path) {
    return std::string(doc.textViewBelow(doc.indexAtPath("item_get_response/item"), path)).size();
  };
  const auto below = [&doc](int node, const char* name) { return std::string(doc.textViewBelow(node, name)).size(); };
  for (const char* name : {"title", "sell_point", "cid", "price", "location/city", "location/state", "freight_payer",
                           "post_fee", "express_fee", "ems_fee"})
    bytes += field(name);
  const std::string item = "item_get_response/item/";
  doc.takeEachAtPath(item + "item_imgs/item_img", [&](int picture) {
    // A missing url shows as index -1. The generated pictures all have one, so the early return is
    // not taken here, but the check adds a second lookup of url for each picture.
    if (doc.indexBelow(picture, "url") == -1) return false;
    bytes += below(picture, "url");
    return true;
  });
  doc.takeEachAtPath(item + "prop_imgs/prop_img", [&](int picture) {
    bytes += below(picture, "url") + below(picture, "properties");
    return true;
  });
  for (const char* name : {"stuff_status", "props", "desc", "wireless_desc", "property_alias", "num"}) bytes += field(name);
  doc.takeEachAtPath(item + "skus/sku", [&](int sku) {
    for (const char* name : {"price", "quantity", "outer_id", "properties", "properties_name"}) bytes += below(sku, name);
    return true;
  });
  // input_str is named twice, so it is copied and counted twice. outer_id is the item's own code
  // here, QM-2024-001, not one of the SKU codes read above.
  for (const char* name : {"input_pids", "input_str", "outer_id", "input_str"}) bytes += field(name);
  const int food = doc.indexBelow(doc.indexAtPath("item_get_response/item"), "food_security");
  for (const char* name : {"prd_license_no", "design_code", "factory", "factory_site", "contact", "mix", "plan_storage",
                           "period", "food_additive", "supplier", "product_date_start", "product_date_end",
                           "stock_date_start", "stock_date_end"})
    bytes += below(food, name);
  return bytes;
}

void BM_XmlDocLoadAndReadItem(benchmark::State& state) {
  for (auto _ : state) {
    // Each iteration gets a fresh document, since readItem works on a mutable one and every pass
    // has to start from the whole answer. Creating and destroying it is timed as well.
    qm::XmlDoc doc;
    if (!doc.load(answer(), true)) state.SkipWithError("the answer did not load");
    benchmark::DoNotOptimize(readItem(doc));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer().size()));
  state.counters["answer_bytes"] = static_cast<double>(answer().size());
}
BENCHMARK(BM_XmlDocLoadAndReadItem);

// The same load as in the benchmark above but without the reads, so the gap between the two
// results is about what readItem costs.
void BM_XmlDocLoadOnly(benchmark::State& state) {
  for (auto _ : state) {
    qm::XmlDoc doc;
    benchmark::DoNotOptimize(doc.load(answer(), true));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer().size()));
}
BENCHMARK(BM_XmlDocLoadOnly);

void BM_PugixmlParseOnly(benchmark::State& state) {
  for (auto _ : state) {
    pugi::xml_document doc;
    // load_buffer parses a private copy and leaves its input untouched, so the shared answer stays
    // intact for the next iteration; parsing in place would write into it.
    if (!doc.load_buffer(answer().data(), answer().size())) state.SkipWithError("pugixml refused the answer");
    benchmark::DoNotOptimize(doc.first_child());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer().size()));
}
BENCHMARK(BM_PugixmlParseOnly);

// The export's link removal scan: linear time keeps a 500,000-byte description cheap.
void BM_LinkScan(benchmark::State& state) {
  // Built before the loop, so that only the scan is timed.
  const std::string text = description(static_cast<std::size_t>(state.range(0)));
  std::size_t found = 0;
  for (auto _ : state) {
    // The lazy group ends a match at the nearest closing bracket, so one match covers one opening
    // link tag.
    found = qm::findAllMatches(qm::PatternEngine::Helper, "<a(.*?)>", text).size();
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["links"] = static_cast<double>(found);
}
// The sizes are ten times apart: a linear scan takes about ten times as long and keeps its bytes
// per second, while a quadratic one would take about a hundred times as long.
BENCHMARK(BM_LinkScan)->Arg(50'000)->Arg(500'000)->Unit(benchmark::kMicrosecond);

}  // namespace
