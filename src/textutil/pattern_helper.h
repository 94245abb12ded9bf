#pragma once
// Regular expressions for the description and export scans. Two engines answer the same
// patterns: PatternHelper ignores case, lets "^" and "$" match at line breaks and finds every
// match; the built-in engine uses the default options, so it matches with case. The setting
// `RegExp` picks one at each use.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace qm {

class PatternHelper {
 public:
  PatternHelper();
  ~PatternHelper();
  PatternHelper(const PatternHelper&) = delete;
  PatternHelper& operator=(const PatternHelper&) = delete;

  // Replaces any previous expression; false when the pattern does not compile. The match count
  // goes back to 0 either way.
  [[nodiscard]] bool create(std::string_view pattern, bool ignoreCase = true, bool multiline = true, bool global = true);
  // Finds the matches in `text` (only the first unless global) and returns their number.
  int execute(std::string_view text);
  // The same, keeping only groups 1 to `groups` of each match; the others read as empty. Fewer
  // groups let the engine find the matches faster.
  int execute(std::string_view text, int groups);
  int matchCount() const { return static_cast<int>(matches_.size()); }
  // The text of match `match` (from 1); empty for a match that does not exist.
  std::string matchText(int match) const { return subMatch(match, 0); }
  // Group `group` (from 1) of match `match` (from 1); empty for a group that took part in no match.
  std::string subMatch(int match, int group) const;
  // Where that group begins in the text last executed; npos for a group that took part in no match.
  std::size_t subMatchOffset(int match, int group) const;

 private:
  struct Group {
    std::size_t offset = std::string::npos;
    std::string text;
  };
  const Group* groupAt(int match, int group) const;

  std::unique_ptr<re2::RE2> expression_;
  bool global_ = true;
  std::vector<std::vector<Group>> matches_;  // per match: the whole match, then each group
};

enum class PatternEngine { Helper, BuiltIn };

// The engine for one use: the setting `RegExp` = 1, or a failed start probe (which forces the
// built-in engine for the whole run), selects the built-in engine; anything else PatternHelper.
PatternEngine patternEngineFor(int regExpSetting, bool builtInForced);

// The whole match (group 0) or group `group` of every match of `pattern` in `text`, in order of
// occurrence, by the chosen engine. A pattern that does not compile finds nothing.
std::vector<std::string> findAllMatches(PatternEngine engine, std::string_view pattern, std::string_view text,
                                        int group = 0);

// A found text and where it begins in the text searched.
struct FoundText {
  std::size_t offset = 0;
  std::string text;
};

// As findAllMatches, with each text's place; a group that took part in no match is left out.
std::vector<FoundText> findAllMatchesWithOffsets(PatternEngine engine, std::string_view pattern,
                                                 std::string_view text, int group = 0);

}  // namespace qm
