/*
 * Prepares every record with the export's options and collects what is wrong with the result as a
 * flat list of findings. The checks on a single record run inside the loop, which also gathers an
 * identity per product; duplicates can only be looked for once all identities are known. Findings
 * about the shop values come last, and the totals per level are counted over the finished list.
 */
#include "export/listing_check.h"

#include <algorithm>

#include "export/contact_text.h"
#include "export/duplicate_listings.h"
#include "export/image_maps.h"
#include "export/listing_rules.h"
#include "export/sku_totals.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

// Characters of context shown on either side of what was found.
constexpr std::size_t kContextBytes = 24;
// Caps the found part itself, since a run such as a whole map block can be very long.
constexpr std::size_t kMostShownBytes = 200;

// UTF-8 bytes of the form 10xxxxxx continue a character, so a cut must not fall just before one.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// What was found with a little of the text around it, cut at character boundaries.
std::string excerpt(std::string_view text, std::size_t offset, std::size_t length) {
  // The comparison keeps the unsigned subtraction from wrapping: offset 30 starts at 6, offset 10
  // starts at 0.
  std::size_t from = offset > kContextBytes ? offset - kContextBytes : 0;
  while (from > 0 && isContinuation(text[from])) --from;
  // A 500-byte run is shown for its first 200 bytes plus 24 of what follows, unless the text ends
  // sooner.
  std::size_t to = std::min(text.size(), offset + std::min(length, kMostShownBytes) + kContextBytes);
  while (to < text.size() && isContinuation(text[to])) ++to;
  return std::string(text.substr(from, to - from));
}

// A text field to look through; `markup` marks HTML, which is searched for banned words as such
// and is the only kind checked for contacts and image maps.
struct CheckedField {
  Slot slot;
  const char* title;
  bool markup;
};

constexpr CheckedField kWordedFields[] = {
    {Slot::title, "宝贝名称", false},
    {Slot::sell_point, "宝贝卖点", false},
    {Slot::desc, "宝贝描述", true},
    {Slot::wireless_desc, "无线详情", true},
};

// Stamps one product's number on its blocking findings and appends them to the shared list. It
// keeps references only, so the number and the list must outlive it.
class ProductFindings {
 public:
  ProductFindings(const std::string& number, std::vector<ListingFinding>& out) : number_(number), out_(out) {}
  void block(const char* field, std::string problem, std::string original) {
    out_.push_back({number_, field, FindingLevel::Block, std::move(problem), std::move(original)});
  }

 private:
  const std::string& number_;
  std::vector<ListingFinding>& out_;
};

// Each hit gives its own finding, so one field can appear several times.
void checkBannedWords(const ProductRecord& record, const BannedWordList& words, ProductFindings& found) {
  for (const CheckedField& field : kWordedFields) {
    const std::string& text = record[field.slot];
    for (const BannedWordHit& hit : bannedWordsIn(text, words, field.markup))
      found.block(field.title, "违禁词「" + hit.entry->word + "」", excerpt(text, hit.offset, hit.entry->word.size()));
  }
}

void checkDescriptions(const ProductRecord& record, ProductFindings& found) {
  for (const CheckedField& field : kWordedFields) {
    if (!field.markup) continue;
    const std::string& text = record[field.slot];
    for (const TextRun& contact : contactsIn(text))
      found.block(field.title, "联系方式", excerpt(text, contact.offset, contact.length));
    for (const TextRun& part : imageMapParts(text))
      found.block(field.title, "图片热区链接", excerpt(text, part.offset, part.length));
  }
}

void checkTitleAndSkus(const ProductRecord& record, const ListingRules& rules, ProductFindings& found) {
  // A limit of 0 means the rules set none; the marketplace's own limit is then checked instead.
  const std::size_t limit = rules.titleLimit > 0 ? rules.titleLimit : kMarketplaceTitleBytes;
  // The length is counted in GBK, where a Chinese character usually takes two bytes, not the three
  // of UTF-8: 31 of them make 62.
  if (const std::size_t bytes = gbkLength(record[Slot::title]); bytes > limit)
    found.block("宝贝名称", "标题超长: " + std::to_string(bytes) + " 字节, 最多 " + std::to_string(limit), record[Slot::title]);
  // An empty text means no contradiction; stock and price are judged separately and both may be
  // reported.
  const SkuContradiction contradiction = skuContradiction(record);
  if (!contradiction.stock.empty()) found.block("宝贝数量", contradiction.stock, record[Slot::num]);
  if (!contradiction.price.empty()) found.block("宝贝价格", contradiction.price, record[Slot::price]);
}

// Warns only when the values are partly filled in. With just a shop category set, both warnings
// appear; with nothing set, neither does. The number stays empty because no single product is
// concerned.
void checkShopValues(const ListingRules& rules, std::vector<ListingFinding>& out) {
  if (!rules.shopValuesSet()) return;
  if (rules.state.empty()) out.push_back({{}, "省", FindingLevel::Warn, "发货地未设置, 使用原店铺的发货地", {}});
  if (rules.postageId.empty()) out.push_back({{}, "邮费模版ID", FindingLevel::Warn, "邮费模版ID 未设置, 写 0", {}});
}

// A TAB inside a part would shift the columns of the line and a line break would split it. Each
// such byte becomes one blank, so "\r\n" gives two.
std::string withBlanks(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

ListingCheck checkListings(const std::vector<ProductRecord>& records, const std::vector<std::string>& numbers,
                           const ListingCheckJob& job, const StopCheck& stop, const ProgressReport& report) {
  ListingCheck check;
  // Parsed once, so every record is judged by the same rules.
  const RunRules runRules = readRunRules(job.options.panel);
  const ListingRules& rules = runRules.listing;
  std::vector<ListingIdentity> identities;
  // The shorter list decides, so neither index can run past its end.
  const std::size_t count = std::min(records.size(), numbers.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (report) report({i, count, 0});
    if (isStopped(stop)) {
      // The findings so far are returned, but both counts are still 0 because they are tallied
      // only at the end.
      check.stopped = true;
      return check;
    }
    // The checks read a prepared copy; the record passed in stays as it was.
    const ProductRecord record = listedRecord(records[i], job.options, runRules);
    ProductFindings found(numbers[i], check.findings);
    // With a word list given, the words are looked for in the off mode as well as in the block
    // mode.
    if (job.options.bannedWords && rules.bannedWords != BannedWordMode::Replace)
      checkBannedWords(record, *job.options.bannedWords, found);
    checkDescriptions(record, found);
    checkTitleAndSkus(record, rules, found);
    identities.push_back({numbers[i], record[Slot::item_id], record[Slot::title],
                          firstPictureDigest(record[Slot::picture], job.pictureFolder)});
  }
  if (report) report({count, count, 0});
  for (ListingFinding& duplicate : duplicateListings(identities)) check.findings.push_back(std::move(duplicate));
  checkShopValues(rules, check.findings);
  // The conditional picks which of the two counters to increment. It runs last so that duplicates
  // and shop values are included.
  for (const ListingFinding& finding : check.findings) ++(finding.level == FindingLevel::Block ? check.blocking : check.warnings);
  return check;
}

std::string findingLine(const ListingFinding& finding) {
  const char* level = finding.level == FindingLevel::Block ? "阻止:" : "提醒:";
  return withBlanks(finding.number) + "\t" + withBlanks(finding.field) + "\t" + level + withBlanks(finding.problem) + "\t" +
         withBlanks(finding.original);
}

std::string findingCounts(const ListingCheck& check) {
  return "阻止 " + std::to_string(check.blocking) + ", 提醒 " + std::to_string(check.warnings);
}

}  // namespace qm
