#pragma once
// Config.ini with the meaning of the platform's profile functions: a GBK file of [sections] and
// key=value lines; section and key names match without regard to letter case; the first of
// repeated sections or keys wins; a value is read up to the profile buffer's size; a write
// changes one key in place and keeps every other byte of the file. A file an editor saved as
// UTF-8 (with or without a byte-order mark) or UTF-16 with a mark, or with CR-only line ends, is
// read as well and written back in its own form.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class IniFile {
 public:
  // The profile functions read into a buffer of 10,240 bytes, one of which ends the text.
  static constexpr std::size_t kMaxValueBytes = 10239;

  IniFile() = default;
  // Reads the file; a missing or unreadable file gives an empty one.
  static IniFile load(const std::string& path);
  // UTF-8 / UTF-16 text after its byte-order mark; without a mark, UTF-8 when the bytes are
  // well-formed UTF-8 and not all ASCII, else GBK.
  static IniFile fromBytes(std::string_view bytes);
  // True when the bytes were neither GBK nor UTF-8: they were read as GBK, and characters that
  // were not GBK read as "?". Whoever loaded the file says so.
  bool readAsDamaged() const { return damaged_; }

  // The value (UTF-8) of `key` in `section`, trimmed and without surrounding quotes; nothing when
  // the section or the key is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // The leading integer of the value, as the profile function reads it (0 when it has none);
  // `fallback` when the key is missing.
  long long readInt(std::string_view section, std::string_view key, long long fallback) const;

  // Sets `key` in `section`: the first such line is rewritten in place (the key keeping its
  // spelling), a missing key is added at the end of its section, a missing section at the end of
  // the file. Line breaks in `value` become spaces.
  void set(std::string_view section, std::string_view key, std::string_view value);

  // The file's bytes as they stand, in the file's own encoding.
  std::string bytes() const;
  // Writes the file through a temporary file and a rename. Empty on success, else the reason.
  [[nodiscard]] std::string save(const std::string& path) const;

 private:
  struct Line {
    std::string text;    // GBK, without its line ending
    std::string ending;  // "\r\n", "\n", "\r" or "" for a last line without one
  };
  enum class Encoding { Gbk, Utf8, Utf8WithMark, Utf16LeWithMark, Utf16BeWithMark };
  struct Found {
    std::size_t sectionLine = npos;  // the section's header line
    std::size_t sectionEnd = npos;   // one past its last line
    std::size_t keyLine = npos;
  };
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  Found find(std::string_view gbkSection, std::string_view gbkKey) const;

  std::vector<Line> lines_;
  Encoding encoding_ = Encoding::Gbk;
  bool damaged_ = false;
  std::string newline_ = "\r\n";  // for lines the program adds: the file's first line ending
};

// Compares two GBK names ignoring the case of ASCII letters; the trail byte of a double-byte
// character is never folded.
bool gbkNamesEqual(std::string_view a, std::string_view b);

}  // namespace qm
