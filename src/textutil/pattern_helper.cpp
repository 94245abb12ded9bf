/*
 * Runs RE2 patterns over UTF-8 text and keeps each match's groups as copied text with byte
 * offsets. A pattern is compiled by create, matched by execute, and its results are then read by
 * match and group number until the next create or execute clears them. The free functions at the
 * end do these steps for a caller, drawing on compiled patterns cached per thread, and copy the
 * results out before they return.
 */
#include "textutil/pattern_helper.h"

#include <re2/re2.h>

#include <algorithm>
#include <map>
#include <utility>

namespace qm {
namespace {

// Length of the UTF-8 character at `at`, so that stepping over an empty match never splits one.
std::size_t characterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // A lead byte 0xE4 gives 3; a stray continuation byte such as 0x80 counts as 1, so the scan
  // still advances.
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::min(length, text.size() - at);
}

}  // namespace

// Both are defined here, where RE2 is a complete type, because destroying expression_ needs that.
PatternHelper::PatternHelper() = default;
PatternHelper::~PatternHelper() = default;

bool PatternHelper::create(std::string_view pattern, bool ignoreCase, bool multiline, bool global) {
  matches_.clear();
  RE2::Options options;
  options.set_case_sensitive(!ignoreCase);
  options.set_log_errors(false);
  const std::string full = (multiline ? "(?m)" : "") + std::string(pattern);
  expression_ = std::make_unique<RE2>(re2::StringPiece(full.data(), full.size()), options);
  global_ = global;
  if (expression_->ok()) return true;
  // With no expression left, execute finds nothing and returns 0 instead of using a pattern that
  // failed to compile.
  expression_.reset();
  return false;
}

int PatternHelper::execute(std::string_view text) {
  return execute(text, expression_ ? expression_->NumberOfCapturingGroups() : 0);
}

int PatternHelper::execute(std::string_view text, int groups) {
  matches_.clear();
  if (!expression_) return 0;
  const re2::StringPiece input(text.data(), text.size());
  // Slot 0 is the whole match, hence the extra element below; a negative count leaves just that
  // slot.
  groups = std::clamp(groups, 0, expression_->NumberOfCapturingGroups());
  std::vector<re2::StringPiece> found(static_cast<std::size_t>(groups) + 1);
  std::size_t from = 0;
  // The "<=" lets an empty match at the very end be found. Matching the whole input from a start
  // position keeps offsets relative to the full text.
  while (from <= text.size() &&
         expression_->Match(input, from, text.size(), RE2::UNANCHORED, found.data(), groups + 1)) {
    std::vector<Group>& match = matches_.emplace_back();
    for (const re2::StringPiece& piece : found) {
      // A group that took no part in the match has null data; it still gets an entry, so later
      // groups keep their numbers.
      if (!piece.data()) match.emplace_back();
      else match.push_back({static_cast<std::size_t>(piece.data() - text.data()), std::string(piece.data(), piece.size())});
    }
    if (!global_) break;
    // For "a*" over "ba" the matches are "" at 0, "a" at 1 and "" at 2; the last sets `from` to 3,
    // past the size, which ends the loop.
    const std::size_t end = static_cast<std::size_t>(found[0].data() - text.data()) + found[0].size();
    // An empty match would be found again at the same place: step over one character.
    from = found[0].empty() ? (end < text.size() ? end + characterLength(text, end) : text.size() + 1) : end;
  }
  return matchCount();
}

const PatternHelper::Group* PatternHelper::groupAt(int match, int group) const {
  // Matches count from 1 but groups from 0, the whole match.
  if (match < 1 || match > matchCount()) return nullptr;
  const std::vector<Group>& groups = matches_[static_cast<std::size_t>(match - 1)];
  if (group < 0 || group >= static_cast<int>(groups.size())) return nullptr;
  return &groups[static_cast<std::size_t>(group)];
}

std::string PatternHelper::subMatch(int match, int group) const {
  const Group* found = groupAt(match, group);
  return found ? found->text : std::string();
}

std::size_t PatternHelper::subMatchOffset(int match, int group) const {
  const Group* found = groupAt(match, group);
  return found ? found->offset : std::string::npos;
}

PatternEngine patternEngineFor(int regExpSetting, bool builtInForced) {
  return regExpSetting == 1 || builtInForced ? PatternEngine::BuiltIn : PatternEngine::Helper;
}

namespace {

// The thread's compiled `pattern`, executed over `text`; null when the pattern does not compile.
const PatternHelper* executed(PatternEngine engine, std::string_view pattern, std::string_view text, int group) {
  // Compiling a pattern costs more than matching a description with it, and callers scan many
  // texts with the same few patterns: each thread keeps what it compiled.
  struct Compiled {
    std::unique_ptr<PatternHelper> helper;
    bool created = false;
  };
  // The engine is part of the key because the same pattern is compiled with different arguments
  // for each engine.
  thread_local std::map<std::pair<PatternEngine, std::string>, Compiled> compiled;
  constexpr std::size_t kMaxCompiled = 64;
  // Clearing must come before the lookup, or `entry` would dangle. It also destroys helpers
  // returned by earlier calls on this thread.
  if (compiled.size() >= kMaxCompiled) compiled.clear();
  Compiled& entry = compiled[{engine, std::string(pattern)}];
  if (!entry.helper) {
    entry.helper = std::make_unique<PatternHelper>();
    entry.created = engine == PatternEngine::Helper ? entry.helper->create(pattern)
                                                    : entry.helper->create(pattern, false, false, true);
  }
  // A failed pattern stays cached as not created, so it is not compiled again on each call.
  if (!entry.created) return nullptr;
  entry.helper->execute(text, group);
  return entry.helper.get();
}

}  // namespace

std::vector<std::string> findAllMatches(PatternEngine engine, std::string_view pattern, std::string_view text,
                                        int group) {
  std::vector<std::string> results;
  const PatternHelper* helper = executed(engine, pattern, text, group);
  if (!helper) return results;
  // Each match adds one result, an empty string where the group is absent or beyond the pattern's
  // groups.
  for (int match = 1; match <= helper->matchCount(); ++match) results.push_back(helper->subMatch(match, group));
  return results;
}

std::vector<FoundText> findAllMatchesWithOffsets(PatternEngine engine, std::string_view pattern,
                                                 std::string_view text, int group) {
  std::vector<FoundText> results;
  const PatternHelper* helper = executed(engine, pattern, text, group);
  if (!helper) return results;
  for (int match = 1; match <= helper->matchCount(); ++match) {
    const std::size_t offset = helper->subMatchOffset(match, group);
    // Unlike findAllMatches, a match whose group has no offset is left out, so there may be fewer
    // results than matches.
    if (offset != std::string::npos) results.push_back({offset, helper->subMatch(match, group)});
  }
  return results;
}

}  // namespace qm
