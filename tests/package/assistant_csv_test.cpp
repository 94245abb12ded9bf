#include "package/assistant_csv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "base/app_paths.h"
#include "package/picture_folder.h"
#include "export/export_doubles.h"
#include "support/export_products.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

struct GoldenCase {
  const char* settings;
  const char* expectedFile;
};

class GoldenExport : public ::testing::TestWithParam<GoldenCase> {};

// Two stored products exported through the whole run, compared byte for byte with the expected
// file; the rich product's three pictures land in the folder beside it.
TEST_P(GoldenExport, WritesTheExpectedFileAndCopiesThePictures) {
  test::ExportRunFixture f;
  f.useSettings(GetParam().settings);
  ASSERT_FALSE(test::storeRow(f.run.state.productStore, test::richProduct("默认分组")).empty());
  ASSERT_FALSE(test::storeRow(f.run.state.productStore, test::plainProduct("默认分组")).empty());
  fs::create_directories(f.picturesFolder());
  for (const std::string& name : test::richProductPictureFiles()) test::writeFile(f.picturesFolder() + name, "picture " + name);
  f.checkAllOf("默认分组");

  f.exportTo(f.run.dir.file("Goods.CSV"));

  const std::string expected = test::readFile(std::string(QUILLMARK_EXPORT_FIXTURES) + "/" + GetParam().expectedFile);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(test::readFile(f.run.dir.file("goods.csv")), expected);
  for (const std::string& name : test::richProductPictureFiles())
    EXPECT_EQ(test::readFile(f.run.dir.file("goods/" + name)), "picture " + name);
  EXPECT_EQ(std::distance(fs::directory_iterator(f.run.dir.file("goods")), fs::directory_iterator()), 3);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, GoldenExport,
                         ::testing::Values(GoldenCase{"OutTb5=真\r\n", "two_products_layout5.csv"},
                                           GoldenCase{"OutTb5=假\r\n", "two_products_older.csv"}));

TEST(AssistantCsv, HeadersHoldTheirFieldCountsAndNoFinalLineBreak) {
  const std::string layout5 = assistantHeader(AssistantLayout::Layout5);
  const std::string older = assistantHeader(AssistantLayout::Older);
  EXPECT_TRUE(layout5.starts_with("version 1.00" + std::string(45, '\t') + "\r\ntitle\tcid\t"));
  EXPECT_EQ(std::count(layout5.begin(), layout5.end(), '\t'), 3 * 45);
  EXPECT_EQ(std::count(older.begin(), older.end(), '\t'), 48);
  EXPECT_FALSE(layout5.ends_with("\n"));
  EXPECT_EQ(older.find('\n'), std::string::npos);
}

TEST(AssistantCsv, PictureFormOfEachLayout) {
  const std::string c = std::string(test::kSalesPicture) + ":1:0:1627207:28320";
  const std::string picture = std::string("A|B|") + c + "|";
  EXPECT_EQ(pictureForm(picture, AssistantLayout::Layout5),
            "\"A:1:0:|;B:1:1:|;" + std::string(test::kSalesPicture) + ":2:0:1627207:28320|;\"");
  EXPECT_EQ(pictureForm(picture, AssistantLayout::Older), "\"A:0:0:|;B:0:1:|;" + c + "|;\"");
  EXPECT_EQ(pictureForm("", AssistantLayout::Layout5), "\"\"");
  // A single name stored without "|" is one piece.
  EXPECT_EQ(pictureForm("A", AssistantLayout::Older), "\"A:0:0:|;\"");
  EXPECT_EQ(pictureFileNames(picture), (std::vector<std::string>{"A.tbi", "B.tbi", std::string(test::kSalesPicture) + ".tbi"}));
}

TEST(AssistantCsv, TextForms) {
  const Quoting relocating{"http://dir.example/repic.asp", "http://now.example/r7.asp"};
  EXPECT_EQ(quotedForm("a\t\"b\"\r\nc http://dir.example/repic.asp?x", relocating),
            "\"a\"\"b\"\"\r\nc http://now.example/r7.asp?x\"");
  EXPECT_EQ(quotedForm("http://dir.example/repic.asp", Quoting{"http://dir.example/repic.asp", ""}),
            "\"http://dir.example/repic.asp\"");
  // Every line break goes from the selling point: any of them would end the product's line.
  EXPECT_EQ(sellPointForm("a\r\nb\tc\"d\ne\rf"), "abc\"\"def");

  const struct {
    const char* text;
    const char* ids;
    const char* values;
  } inputs[] = {{"1,2<:FG:>a,b", "1,2", "a,b"}, {"1,2", "1,2", ""}, {"", "", ""}, {"<:FG:>", "", ""}, {"a<:FG:>b<:FG:>c", "a", "b<:FG:>c"}};
  for (const auto& input : inputs) {
    const InputText split = splitInputText(input.text);
    EXPECT_EQ(split.ids, input.ids) << input.text;
    EXPECT_EQ(split.values, input.values) << input.text;
  }
}

// The fields of one product line as the assistant reads them: TABs and line breaks inside double
// quotes belong to their field; outside, a TAB ends a field and a line break ends the record.
struct ReadLine {
  std::size_t fields = 1;
  bool breaksOutsideQuotes = false;
};
ReadLine readLine(std::string_view line) {
  ReadLine read;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '\t') ++read.fields;
    else if (!quoted && (c == '\r' || c == '\n')) read.breaksOutsideQuotes = true;
  }
  return read;
}

// Free text from the service may hold TABs and line breaks in any slot: whichever slot holds them,
// in either layout, the product is one record of the layout's fields.
TEST(AssistantCsv, TabsAndLineBreaksInAnySlotLeaveOneRecordPerProduct) {
  for (const AssistantLayout layout : {AssistantLayout::Layout5, AssistantLayout::Older}) {
    const std::size_t fields = layout == AssistantLayout::Layout5 ? kLayout5FieldCount : kOlderFieldCount;
    for (std::size_t slot = 0; slot < ProductRecord::kSlotCount; ++slot) {
      for (const char* breaker : {"\t", "\r\n", "\r", "\n"}) {
        AssistantProduct product;
        product.record.fillDefaults();
        product.record[static_cast<Slot>(slot)] = std::string("a") + breaker + "b";
        product.quotedDescription = quotedForm("d", {});
        const ReadLine read = readLine(assistantLine(product, layout, {}));
        EXPECT_EQ(read.fields, fields) << "slot " << slot << " layout " << static_cast<int>(layout);
        EXPECT_FALSE(read.breaksOutsideQuotes) << "slot " << slot << " layout " << static_cast<int>(layout);
      }
    }
  }
}

TEST(AssistantCsv, FileIsUtf16WithMarkAndKeepsCharactersOutsideGbk) {
  EXPECT_EQ(assistantFileBytes("a\U0001F600"), std::string("\xFF\xFE" "a\0\x3D\xD8\x00\xDE", 8));
}

TEST(PictureFolder, CopiesWhatExistsReplacesAndKeepsInsideTheFolder) {
  test::TempDir dir;
  const std::string source = dir.file("images/g") + "/";
  const std::string folder = dir.file("out");
  fs::create_directories(source);
  test::writeFile(source + "p1.tbi", "new");
  test::writeFile(dir.file("images/evil.tbi"), "outside");
  ASSERT_EQ(preparePictureFolder(folder), std::nullopt);
  test::writeFile(folder + "/p1.tbi", "old");
  fs::permissions(folder + "/p1.tbi", fs::perms::owner_read | fs::perms::owner_write);

  PictureCopies copies;
  EXPECT_EQ(copyPictureFiles("p1|missing|../evil|", source, folder, copies), std::nullopt);

  EXPECT_EQ(test::readFile(folder + "/p1.tbi"), "new");
  EXPECT_EQ(copies.missing, std::vector<std::string>{"missing.tbi"});
  EXPECT_EQ(copies.unsafeNames, std::vector<std::string>{"../evil.tbi"});
  EXPECT_FALSE(fs::exists(folder + "/missing.tbi"));
  EXPECT_FALSE(fs::exists(dir.file("evil.tbi")));
  EXPECT_EQ(test::entryNames(folder), std::vector<std::string>{"p1.tbi"});
}

// Exporting again over a package rewrites only the pictures whose bytes changed; a link holding
// the same bytes is still refused, never taken for the copy.
TEST(PictureFolder, OnlyChangedPicturesAreWrittenAgain) {
  test::TempDir dir;
  const std::string source = dir.file("images/g") + "/";
  const std::string folder = dir.file("out");
  fs::create_directories(source);
  for (const char* name : {"same", "changed", "longer", "link"}) test::writeFile(source + name + ".tbi", "new1");
  ASSERT_EQ(preparePictureFolder(folder), std::nullopt);
  test::writeFile(folder + "/same.tbi", "new1");
  test::writeFile(folder + "/changed.tbi", "old1");
  test::writeFile(folder + "/longer.tbi", "new");
  const auto inode = [&](const char* name) {
    struct stat status{};
    EXPECT_EQ(::lstat((folder + "/" + name).c_str(), &status), 0);
    return status.st_ino;
  };
  const ino_t sameBefore = inode("same.tbi");

  PictureCopies copies;
  EXPECT_EQ(copyPictureFiles("same|changed|longer|", source, folder, copies), std::nullopt);
  EXPECT_EQ(inode("same.tbi"), sameBefore);
  for (const char* name : {"same.tbi", "changed.tbi", "longer.tbi"}) EXPECT_EQ(test::readFile(folder + "/" + name), "new1") << name;

  fs::create_symlink(folder + "/same.tbi", folder + "/link.tbi");
  const std::optional<FileFailure> failure = copyPictureFiles("link|", source, folder, copies);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->error, ELOOP);
}

// A link named like a picture is never written through: the file it points to stays, the copy
// fails with the reason, and nothing is left beside it.
TEST(PictureFolder, ALinkInThePictureFolderIsRefused) {
  test::TempDir dir;
  const std::string source = dir.file("images/g") + "/";
  const std::string folder = dir.file("out");
  fs::create_directories(source);
  test::writeFile(source + "p1.tbi", "picture");
  test::writeFile(dir.file("precious"), "keep me");
  ASSERT_EQ(preparePictureFolder(folder), std::nullopt);
  fs::create_symlink(dir.file("precious"), folder + "/p1.tbi");

  PictureCopies copies;
  const std::optional<FileFailure> failure = copyPictureFiles("p1|", source, folder, copies);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->path, folder + "/p1.tbi");
  EXPECT_EQ(failure->error, ELOOP);
  EXPECT_EQ(test::readFile(dir.file("precious")), "keep me");
  EXPECT_EQ(test::entryNames(folder), std::vector<std::string>{"p1.tbi"});
}

TEST(PictureFolder, AFolderThatCannotBeUsedSaysWhy) {
  test::TempDir dir;
  test::writeFile(dir.file("file"), "a file holds the name");
  fs::create_directory(dir.file("elsewhere"));
  fs::create_directory_symlink(dir.file("elsewhere"), dir.file("link"));
  const struct {
    const char* name;
    int error;
  } cases[] = {{"missing/goods", ENOENT}, {"file", ENOTDIR}, {"link", ELOOP}};
  for (const auto& c : cases) {
    const std::optional<FileFailure> failure = preparePictureFolder(dir.file(c.name));
    ASSERT_TRUE(failure) << c.name;
    EXPECT_EQ(failure->action, FileFailure::Action::MakeFolder) << c.name;
    EXPECT_EQ(failure->path, dir.file(c.name)) << c.name;
    EXPECT_EQ(failure->error, c.error) << c.name;
  }
  // The export's and the import's folder beside a data file, by one rule.
  for (const auto& [file, folder] : std::vector<std::pair<std::string, std::string>>{
           {"/x/goods.csv", "/x/goods"}, {"/x/Goods.CSV", "/x/Goods"}, {"/x/goods.txt", "/x/goods"}, {"/x/goods", "/x/goods"}})
    EXPECT_EQ(pictureFolderBeside(file), folder) << file;
  // On a file system without a hidden attribute the folder is made all the same.
  EXPECT_EQ(preparePictureFolder(dir.file("goods")), std::nullopt);
  EXPECT_TRUE(fs::is_directory(dir.file("goods")));
  EXPECT_FALSE(hasHiddenAttribute(dir.file("goods")));
}

}  // namespace
}  // namespace qm
