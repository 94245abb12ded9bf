/*
 * Tests an INI reader and writer that changes single keys and leaves the rest of the file's bytes
 * alone. Most tests build a file from bytes in memory, read values as UTF-8 whatever the file's
 * encoding, set keys and compare the resulting bytes. The encoding is found when the bytes are
 * taken in and kept for writing, so a file goes back in the form it came in. The last two tests go
 * through the disk.
 */
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/temp_dir.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

TEST(IniFile, ReadsNamesWithoutRegardToCaseFirstOneWinning) {
  const IniFile ini = IniFile::fromBytes(
      "; comment\r\n[SET]\r\n  thread = 3 \r\nThread=4\r\nName=\"quoted\"\r\n[Set]\r\nOther=1\r\n");
  // Three rules meet here: blanks around the key and the value are trimmed, case is ignored, and
  // thread = 3 wins over the later Thread=4.
  EXPECT_EQ(ini.readString("Set", "Thread", ""), "3");
  EXPECT_EQ(ini.readInt("set", "THREAD", 0), 3);
  EXPECT_EQ(ini.readString("Set", "Name", ""), "quoted");
  EXPECT_EQ(ini.readString("Set", "Other", "none"), "none");  // only the first [Set] is read
  EXPECT_EQ(ini.readInt("Set", "Missing", 7), 7);
}

TEST(IniFile, WritesOneKeyInPlaceAndKeepsEveryOtherByte) {
  const std::string original =
      "; 注释\r\n[Hosts]\r\nMakerSite=http://m\r\n\r\n[Set]\r\nThread=3\r\nUnknown=keep me\r\n\r\n[Tail]\nx=1";
  IniFile ini = IniFile::fromBytes(utf8ToGbk(original));
  // The key keeps the spelling it has in the file; only its value changes.
  ini.set("set", "thread", "5");
  // A new key goes after the section's last entry and before the blank line that separates it from
  // [Tail].
  ini.set("Set", "OutPorp", "真");
  // A new section goes to the end. The last line, x=1, has no line break, so one must be added
  // first or the header would join it.
  ini.set("New", "Key", "v");
  EXPECT_EQ(gbkToUtf8(ini.bytes()),
            "; 注释\r\n[Hosts]\r\nMakerSite=http://m\r\n\r\n[Set]\r\nThread=5\r\nUnknown=keep me\r\nOutPorp=真\r\n"
            "\r\n[Tail]\nx=1\r\n[New]\r\nKey=v\r\n");
  EXPECT_EQ(ini.readString("Set", "OutPorp", ""), "真");
}

// Forms an editor may save the file in: each is read, and a write keeps its form.
TEST(IniFile, EditorFormsAreReadAndWrittenBackInTheirOwnForm) {
  auto swapped = [](std::string text) {
    // Exchanging the two bytes of each unit turns little-endian UTF-16 into big-endian.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) std::swap(text[i], text[i + 1]);
    return text;
  };
  const struct {
    const char* form;
    std::string newline;
    std::function<std::string(const std::string&)> encode;  // from UTF-8
  } cases[] = {
      {"UTF-8 with a mark", "\r\n", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
      {"UTF-8 without a mark", "\n", [](const std::string& t) { return t; }},
      {"UTF-16LE with a mark", "\r\n", [](const std::string& t) { return "\xFF\xFE" + utf8ToUtf16le(t); }},
      {"UTF-16BE with a mark", "\r\n", [&](const std::string& t) { return "\xFE\xFF" + swapped(utf8ToUtf16le(t)); }},
      {"GBK with CR-only line ends", "\r", [](const std::string& t) { return utf8ToGbk(t); }},
      {"UTF-8 with a mark and CR-only line ends", "\r", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
  };
  for (const auto& c : cases) {
    auto text = [&](std::vector<std::string> lines) {
      std::string joined;
      for (const std::string& line : lines) joined += line + c.newline;
      return joined;
    };
    // The emoji lies outside the 16-bit range, so it takes a surrogate pair in UTF-16 and four
    // bytes in UTF-8 and GB18030; a reader that handles only shorter forms would lose it.
    IniFile ini = IniFile::fromBytes(c.encode(text({"[Set]", "DownAllPic=假", "Number=墨😀", "[Hosts]", "x=1"})));
    EXPECT_EQ(ini.readString("Set", "DownAllPic", ""), "假") << c.form;
    EXPECT_EQ(ini.readString("Set", "Number", ""), "墨😀") << c.form;
    EXPECT_EQ(ini.readString("Hosts", "x", ""), "1") << c.form;
    ini.set("Set", "Number", "新");
    ini.set("Set", "OutPorp", "真");
    // The expected text passes through the same encoder and line ending, so a wrong mark, encoding
    // or line break on the added OutPorp line fails here as well as a wrong value.
    EXPECT_EQ(ini.bytes(), c.encode(text({"[Set]", "DownAllPic=假", "Number=新", "OutPorp=真", "[Hosts]", "x=1"})))
        << c.form;
  }
}

// Without a mark the bytes tell: well-formed UTF-8 beyond ASCII is UTF-8, anything else GBK; bytes
// that are neither are read as GBK and said to be damaged.
TEST(IniFile, AFileWithoutAMarkIsToldByItsBytes) {
  // The GBK bytes of 真 are D5 E6. In UTF-8, D5 must be followed by a byte from 80 to BF, which E6
  // is not, so the file is taken as GBK.
  const struct {
    const char* what;
    std::string bytes;
    std::string value;  // of [Set] A
    bool damaged;
  } cases[] = {
      {"GBK", utf8ToGbk("[Set]\nA=真\n"), "真", false},
      {"GBK with a character only GB18030 has", utf8ToGbk("[Set]\nA=😀\n"), "😀", false},
      {"UTF-8", "[Set]\nA=真\n", "真", false},
      {"ASCII", "[Set]\nA=1\n", "1", false},
      {"neither", "[Set]\nA=\xFFx\n", "?x", true},
      {"a GBK lead byte cut off at the end", utf8ToGbk("[Set]\nA=真\n") + "\xD5", "真", true},
  };
  for (const auto& c : cases) {
    const IniFile ini = IniFile::fromBytes(c.bytes);
    EXPECT_EQ(ini.readString("Set", "A", ""), c.value) << c.what;
    EXPECT_EQ(ini.readAsDamaged(), c.damaged) << c.what;
    // Holds for the damaged cases too: the question mark appears only in the value read, and the
    // byte FF stays in the file.
    EXPECT_EQ(ini.bytes(), c.bytes) << c.what;  // written back as found
  }
}

TEST(IniFile, AValueCannotBreakIntoLinesAndEndsAtAZeroByte) {
  // The zero byte hides only the rest of its own line; B on the next line can still be read and
  // set.
  IniFile ini = IniFile::fromBytes(std::string("[Set]\nA=1") + '\0' + "tail\nB=2\n");
  EXPECT_EQ(ini.readString("Set", "A", ""), "1");
  ini.set("Set", "B", "x\r\n[Hosts]\r\nMakerSite=evil");
  // Carriage return and line feed each become one blank, hence the double blanks. Kept as they
  // are, they would start a real [Hosts] section at the next reading.
  EXPECT_EQ(ini.readString("Set", "B", ""), "x  [Hosts]  MakerSite=evil");
  EXPECT_FALSE(ini.value("Hosts", "MakerSite"));
}

TEST(IniFile, ValuesAreGbkOnDiskAndLongValuesAreCut) {
  test::TempDir dir;
  IniFile ini;
  ini.set("Set", "Title", "墨黑");
  ini.set("Set", "Long", std::string(20000, 'a'));
  ASSERT_EQ(ini.save(dir.file("Config.ini")), "");
  EXPECT_EQ(test::entryNames(dir.path()), std::vector<std::string>{"Config.ini"});  // no temporary file left
  const std::string bytes = test::readFile(dir.file("Config.ini"));
  EXPECT_NE(bytes.find("Title=\xC4\xAB\xBA\xDA"), std::string::npos);
  const IniFile loaded = IniFile::load(dir.file("Config.ini"));
  EXPECT_EQ(loaded.readString("Set", "Title", ""), "墨黑");
  // The 20000 bytes set above come back from the file cut to the limit.
  EXPECT_EQ(loaded.readString("Set", "Long", "").size(), IniFile::kMaxValueBytes);
}

TEST(IniFile, SaveIntoAMissingFolderReportsTheFile) {
  test::TempDir dir;
  IniFile ini;
  ini.set("Set", "A", "1");
  // Saving does not create the folder; the returned text, empty on success, names the file.
  const std::string error = ini.save(dir.file("missing/Config.ini"));
  EXPECT_NE(error.find("Config.ini"), std::string::npos);
}

}  // namespace
}  // namespace qm
