/*
 * Turns the command line of the export and the check into an ExportArguments, and later lays the
 * listing flags over options loaded from settings. parseExportArguments builds a table of flags
 * whose handlers write straight into the arguments and a local PriceFlags, and lets parseFlags run
 * it. The price flags are checked only afterwards, because their rules span several flags.
 * Throughout, an empty string means no problem. ListingFlags::applyTo is a separate, later step,
 * since it needs the loaded settings to write over.
 */
#include "export_arguments.h"

#include <algorithm>
#include <string_view>

#include "command_flags.h"
#include "groups/group_tree.h"
#include "settings/price_rules.h"
#include "textutil/text_parts.h"

namespace qm::cli {
namespace {

// Digits only, so a sign, a space or an empty text is refused. With at most 18 digits the value
// stays below 10^18 and fits a signed 64-bit integer.
bool isWholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Splits at commas, keeping order and duplicates; one bad part refuses the whole list. For "12,34"
// the first comma is at 2, giving "12"; from 3 no comma is found, so the end 5 stands in for it
// and gives "34"; start becomes 6 and the loop ends.
std::optional<std::vector<std::string>> productNumbers(std::string_view list) {
  std::vector<std::string> numbers;
  std::size_t start = 0;
  // Start may equal the size, so that an empty list or a trailing comma as in "12," yields one
  // last empty part, which isWholeNumber refuses.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view number = list.substr(start, comma - start);
    if (!isWholeNumber(number)) return std::nullopt;
    numbers.emplace_back(number);
    start = comma + 1;
  }
  return numbers;
}

// The price flags as they arrive, checked together at the end.
struct PriceFlags {
  // Unset means the flag was not given, which differs from a flag given with an empty text.
  std::optional<std::string> factor, addend, rules;
};

// A flag whose value is kept as given, as the listing flags are.
CommandFlag optionalTextFlag(std::string_view name, std::optional<std::string>& field) {
  // The handler keeps a reference to the field, so the field must outlive the parsing.
  return {name, [&field](const std::string& value) {
            field = value;
            return std::string();
          }};
}

// The value handler is left empty and the second one sets the field. A switch can only turn its
// option on.
CommandFlag switchFlag(std::string_view name, bool& field) {
  return {name, {}, [&field] { field = true; }};
}

// The flags of the command; the check writes no file, so it takes neither --out nor --check.
std::vector<CommandFlag> exportFlags(ExportArguments& a, PriceFlags& price, ArgumentsFor command) {
  ListingFlags& listing = a.listing;
  std::vector<CommandFlag> flags = {
      textFlag("--run-dir", a.runDirectory),
      textFlag("--group", a.group),
      {"--ids",
       [&a](const std::string& v) {
         // The assignment stores the list and tests it at once: a refused list leaves ids unset
         // and returns the problem.
         return (a.ids = productNumbers(v)) ? std::string() : "--ids takes product numbers separated by commas";
       }},
      optionalTextFlag("--price-factor", price.factor),
      optionalTextFlag("--price-add", price.addend),
      optionalTextFlag("--price-rules", price.rules),
      {"--stock",
       [&a](const std::string& v) {
         if (!isWholeNumber(v)) return std::string("--stock takes a whole number");
         // Giving a stock number also turns the stock change on; the number stays text once
         // checked.
         a.panel.chNumber = true;
         a.panel.number = v;
         return std::string();
       }},
      optionalTextFlag("--ship-from", listing.shipFrom),
      optionalTextFlag("--postage-id", listing.postageId),
      optionalTextFlag("--shop-category", listing.shopCategory),
      {"--title-replace",
       [&listing](const std::string& v) {
         // applyTo joins the entries with |, so one inside an entry would split it in two.
         if (v.find('|') != std::string::npos) return std::string("--title-replace takes one OLD=>NEW without |");
         listing.titleReplace.push_back(v);
         return std::string();
       }},
      optionalTextFlag("--title-prefix", listing.titlePrefix),
      optionalTextFlag("--title-suffix", listing.titleSuffix),
      optionalTextFlag("--title-limit", listing.titleLimit),
      optionalTextFlag("--banned-words", listing.bannedWords),
      switchFlag("--round", a.panel.round),
      switchFlag("--no-sales-props", a.panel.outPorp),
      switchFlag("--clean-description", listing.cleanDescription),
      switchFlag("--sku-consistent", listing.skuConsistent),
  };
  if (command == ArgumentsFor::Export) {
    flags.push_back(textFlag("--out", a.out));
    flags.push_back(switchFlag("--check", a.check));
  }
  return flags;
}

// Returns the problem, or an empty string. All checks come before the first write, so a refused
// set of flags leaves the panel as it was.
std::string applyPriceFlags(const PriceFlags& price, PanelOptions& panel) {
  for (const auto& [name, number] : {std::pair{"--price-factor", price.factor}, std::pair{"--price-add", price.addend}})
    if (number && !isDecimalNumber(*number)) return std::string(name) + " takes a decimal number";
  if (price.rules && (price.factor || price.addend)) return "--price-rules replaces --price-factor and --price-add";
  if (price.rules) {
    if (const PriceRules parsed = parsePriceRules(*price.rules); !parsed.problem.empty()) return "--price-rules: " + parsed.problem;
    panel.chPrice = true;
    panel.priceRulesOn = true;
    panel.priceRules = *price.rules;
  }
  if (price.factor || price.addend) {
    panel.chPrice = true;
    // The flag not given gets its neutral value: --price-add 5 alone means times 1 plus 5, and
    // --price-factor 1.2 alone means times 1.2 plus 0.
    panel.multiple = price.factor.value_or("1");
    panel.addPrice = price.addend.value_or("0");
  }
  return {};
}

}  // namespace

// Pairs each optional flag with the field it overrides. A flag not given leaves the loaded value,
// while one given with an empty text clears it.
void ListingFlags::applyTo(ListingOptions& listing) const {
  for (const auto& [flag, field] :
       {std::pair{&shipFrom, &listing.shipFrom}, std::pair{&postageId, &listing.postageId},
        std::pair{&shopCategory, &listing.shopCategory}, std::pair{&titlePrefix, &listing.titlePrefix},
        std::pair{&titleSuffix, &listing.titleSuffix}, std::pair{&titleLimit, &listing.titleLimit},
        std::pair{&bannedWords, &listing.bannedWords}})
    if (*flag) *field = **flag;
  // The flags replace the loaded list instead of adding to it. Entries "a=>b" and "c=>d" become
  // "a=>b|c=>d"; the list is cleared first, so the first entry gets no separator.
  if (!titleReplace.empty()) {
    listing.titleReplace.clear();
    for (const std::string& entry : titleReplace) listing.titleReplace += (listing.titleReplace.empty() ? "" : "|") + entry;
  }
  // The flag can switch these on but cannot switch off what the settings already have on.
  listing.cleanDescription = listing.cleanDescription || cleanDescription;
  listing.skuConsistent = listing.skuConsistent || skuConsistent;
}

std::optional<ExportArguments> parseExportArguments(int argc, char** argv, ArgumentsFor command, std::string* problem) {
  ExportArguments arguments;
  // Set before parsing, so that --group can overwrite it.
  arguments.group = kDefaultGroupName;
  PriceFlags price;
  if (*problem = parseFlags(argc, argv, exportFlags(arguments, price, command)); !problem->empty()) return std::nullopt;
  if (*problem = applyPriceFlags(price, arguments.panel); !problem->empty()) return std::nullopt;
  // Tells runInExportSession whether to take the prices from the settings instead. --round does
  // not count as a price flag here.
  arguments.priceFlags = price.rules || price.factor || price.addend;
  if (command == ArgumentsFor::Export && arguments.out.empty()) {
    *problem = "--out is required";
    return std::nullopt;
  }
  return arguments;
}

}  // namespace qm::cli
