#pragma once
// Words a listing must not carry (the absolute terms advertising law forbids, and the seller's
// own): the list as its file writes it, where its words stand in a text, and the text without them.
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One entry: "词" is removed, "词=替换" replaced.
struct BannedWord {
  std::string word;
  std::string replacement;

  bool operator==(const BannedWord&) const = default;
};

// The entries, longest word first, so that "全网销量第一" is found before "第一".
struct BannedWordList {
  std::vector<BannedWord> words;
};

// The list's file: UTF-8, one entry a line, "#" beginning a comment line. Blank lines, lines
// holding only blanks and entries with an empty word are skipped; blanks around a word go.
BannedWordList parseBannedWords(std::string_view text);

// The file written when the run directory has none: the absolute terms sellers are fined for.
std::string_view defaultBannedWordsText();

// Where a word of the list stands in a text.
struct BannedWordHit {
  std::size_t offset = 0;
  const BannedWord* entry = nullptr;
};

// Each place a word stands, left to right, never overlapping (the longer word wins). With
// `markup` the text is HTML and only the text between its tags counts.
std::vector<BannedWordHit> bannedWordsIn(std::string_view text, const BannedWordList& list, bool markup);

// The text with each word found by bannedWordsIn replaced by its replacement (or removed).
std::string withoutBannedWords(std::string_view text, const BannedWordList& list, bool markup);

}  // namespace qm
