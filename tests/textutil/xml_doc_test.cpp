/*
 * Exercises XmlDoc from loading through path queries and edits to writing out, and makeCdataMarker
 * on its own. A document is a table of numbered nodes: loading numbers elements as they close,
 * queries turn paths into node numbers, and edits take those numbers. Deleted numbers go on a free
 * list and are handed out again, so the tests compare that list as well as the text. Several tests
 * repeat a query after an edit, because an answer given before must not outlive the change.
 */
#include "textutil/xml_doc.h"

#include <gtest/gtest.h>

#include "textutil/cdata_sections.h"
#include "textutil/encoding.h"

namespace qm {
// Lets GoogleTest show a failed attribute comparison as name=value. It has to stand in qm itself,
// since argument-dependent lookup does not see into the unnamed namespace.
void PrintTo(const XmlAttr& attribute, std::ostream* out) { *out << attribute.name << "=" << attribute.value; }

namespace {

// A failed load is reported but does not end the test, so the caller goes on with the document as
// the load left it.
XmlDoc loaded(std::string_view data) {
  XmlDoc doc;
  EXPECT_TRUE(doc.load(data)) << data;
  return doc;
}

// An empty text stands both for a path that leads nowhere and for a node without text.
struct PathCase {
  const char* document;
  const char* path;
  const char* text;
};

TEST(XmlDoc, TextAtPath) {
  // Numbers follow the closing tags: in the document with two b elements the first b is 1, the
  // second 2 and the root a 3, so "@#2" reads "y". "@N" without the "#" instead counts the
  // children of the current node from 1.
  const PathCase cases[] = {
      {"<a><b>x</b><b>y</b></a>", "a/b", "x"},
      {"<a><b>x</b><b>y</b></a>", "a/@2", "y"},
      {"<a><b>x</b><b>y</b></a>", "@1/@1", "x"},
      {"<a><b>x</b><b>y</b></a>", "x/b", ""},        // the root is not named x
      {"<a><b>x</b><b>y</b></a>", "@2/b", ""},       // only @1 selects the root
      {"<a><b>x</b><b>y</b></a>", "a/@3", ""},
      {"<a><b>x</b><b>y</b></a>", "a/@0", ""},
      {"<a><b>x</b><b>y</b></a>", "A/b", ""},        // names match with case
      {"<a><b>x</b><b>y</b></a>", "", ""},
      {"<a><b>x</b><b>y</b></a>", "@#2", "y"},       // node numbers in completion order
      {"<a><b>x</b><b>y</b></a>", "zzz/@#1", ""},    // a failed step before it still fails
      {"<a><b>x</b><b>y</b></a>", "a/@#1", "x"},     // whatever came before
      {"<a><b>x</b><b>y</b></a>", "@#0/b", "x"},     // @#0 is the root
      {"<a><b>x</b><b>y</b></a>", "@#00/b", ""},     // any other text reading as 0 fails
      {"<a><b>x</b><b>y</b></a>", "@#x/b", ""},
      {"<a><b>x</b><b>y</b></a>", "@#9", ""},
      {"<a><b>x</b><b>y</b></a>", "a/b/", ""},
      {"<a><t>1 &lt; 2</t></a>", "a/t", "1 &lt; 2"},
      {"<a><d><![CDATA[<p>x</p>]]></d></a>", "a/d", "<p>x</p>"},
      {"<a><d>pre<![CDATA[x]]></d></a>", "a/d", "x"},
      {"<a><d><![CDATA[]]></d><e><![CDATA[</e>]]></e></a>", "a/e", "</e>"},
      {"<a><t>  </t></a>", "a/t", ""},
      {"<a><t> x </t></a>", "a/t", " x "},
      {"<a><t>\r\n\t</t></a>", "a/t", ""},
      {"<a>text<b/>tail</a>", "a", "text"},
      {"<a>text<b/>tail</a>", "a/@1", ""},
      {"<?xml version=\"1.0\"?><!-- note --><!DOCTYPE a><a><b>x</b></a>", "a/b", "x"},
      {"<a><b>1</b></a><c><d>2</d></c>", "c/d", "2"},  // the last top-level element is the root
      {"<a><b>1</b></a><c><d>2</d></c>", "a/b", ""},
      {"<a><b>1</b></a><c><d>2</d></c>", "@#2/b", "1"},
      {"<a><b/><b/><b>x</b></a>", "a/@3", "x"},
  };
  for (const PathCase& c : cases) {
    const XmlDoc doc = loaded(c.document);
    EXPECT_EQ(doc.textAtPath(c.path), c.text) << c.document << " at " << c.path;
  }
}

TEST(XmlDoc, RepeatedElementsAreWalkedByDeleting) {
  XmlDoc doc = loaded("<r><skus><sku><id>1</id></sku><x/><sku><id>2</id></sku><sku><id>3</id></sku></skus></r>");
  std::vector<std::string> ids;
  // The path is asked again after each delete, since the next sku has then become the first match.
  for (int n = doc.indexAtPath("r/skus/sku"); n != -1; n = doc.indexAtPath("r/skus/sku")) {
    ids.push_back(doc.textAtPath("r/skus/sku/id"));
    EXPECT_EQ(doc.deleteNode(n), 1);  // its one child
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(doc.textAtPath("r/skus/sku/id"), "");
  // With every sku gone, x has moved up to be the first child.
  EXPECT_EQ(doc.indexAtPath("r/skus/@1"), doc.indexAtPath("r/skus/x"));
  // Deleted nodes stay in the table, out of use; their children went with them.
  EXPECT_EQ(doc.nodeSlotCount(), 9);
  // Each delete frees the element before its child: the first sku is number 2 and its id number 1,
  // hence 2, 1.
  EXPECT_EQ(doc.exportNodes().freeNumbers, (std::vector<int>{2, 1, 5, 4, 7, 6}));
  EXPECT_EQ(doc.nodeState(1), -1);
  EXPECT_EQ(doc.nodeName(1), "");
  EXPECT_FALSE(doc.getNode(2).has_value());
}

// The literal walk: read the first match and delete it, while `needed` (when given) is below it.
std::vector<std::string> takenByDeleting(XmlDoc& doc, const std::string& path, const std::string& needed) {
  std::vector<std::string> ids;
  for (int n = doc.indexAtPath(path); n != -1; n = doc.indexAtPath(path)) {
    // The needed path runs through the first match again, which is still n as nothing has been
    // deleted in between.
    if (!needed.empty() && doc.indexAtPath(path + "/" + needed) == -1) break;
    ids.push_back(doc.textAtPath(path + "/id"));
    // Without this stop a refused delete would leave the same first match in place and the loop
    // would not end.
    if (doc.deleteNode(n) < 0) break;
  }
  return ids;
}

// Does the same walk through takeEachAtPath. The callback returns true to have the node taken out
// and false to end the walk with that node left in place.
std::vector<std::string> takenInOnePass(XmlDoc& doc, const std::string& path, const std::string& needed) {
  std::vector<std::string> ids;
  const int taken = doc.takeEachAtPath(path, [&](int n) {
    if (!needed.empty() && doc.indexBelow(n, needed) == -1) return false;
    // The node is still whole during the callback, so its children can be read here.
    ids.push_back(doc.textBelow(n, "id"));
    return true;
  });
  EXPECT_EQ(taken, static_cast<int>(ids.size()));
  return ids;
}

TEST(XmlDoc, TakingEachElementLeavesWhatDeletingOneByOneLeaves) {
  const char* list = "<r><skus><sku><id>1</id><sku><id>9</id></sku></sku><x/><sku><id>2</id></sku><sku><id>3</id></sku></skus></r>";
  const struct {
    const char* document;
    const char* path;
    const char* needed;
    std::vector<std::string> ids;
  } cases[] = {
      {list, "r/skus/sku", "", {"1", "2", "3"}},
      {list, "r/skus/@1", "", {"1", "", "2", "3"}},  // numbered: whatever comes first
      {list, "r/skus/sku/sku", "", {"9"}},
      {list, "r/none/sku", "", {}},
      {"<r><l><p><url>a</url><id>1</id></p><p/><p><url>c</url></p></l></r>", "r/l/p", "url", {"1"}},  // ends at the p without url
      {"<r><s><s><id>1</id></s><t/><s><id>2</id></s></s><s><id>3</id></s></r>", "r/s/s", "", {"1", "2"}},
  };
  for (const auto& c : cases) {
    for (const bool imported : {false, true}) {  // an imported table takes the literal way
      // Two separate documents are needed, as both walks change what they read; the literal one
      // serves as the reference.
      XmlDoc literal = loaded(c.document);
      XmlDoc onePass = loaded(c.document);
      if (imported) onePass.importNodes(literal.exportNodes());
      SCOPED_TRACE(std::string(c.path) + (imported ? " imported" : ""));
      EXPECT_EQ(takenByDeleting(literal, c.path, c.needed), c.ids);
      EXPECT_EQ(takenInOnePass(onePass, c.path, c.needed), c.ids);
      EXPECT_EQ(onePass.toText(), literal.toText());
      // The order of the free numbers matters beyond this walk, because addNode takes its numbers
      // from that list.
      EXPECT_EQ(onePass.exportNodes().freeNumbers, literal.exportNodes().freeNumbers);
      EXPECT_EQ(onePass.textAtPath(c.path), literal.textAtPath(c.path));  // later queries see the deletes
    }
  }
}

TEST(XmlDoc, TakingEachElementEndsAtAStopAndKeepsTheRest) {
  XmlDoc doc = loaded("<r><l><k>1</k><k>2</k><k>3</k><k>4</k></l></r>");
  std::vector<std::string> taken;
  const int count = doc.takeEachAtPath("r/l/k", [&](int n) {
    taken.push_back(doc.getNode(n)->text);
    // The second callback ends the walk from outside: with two elements taken, "3" becomes the
    // first k and "4" the second.
    return true;
  }, [&] { return taken.size() == 2; });
  EXPECT_EQ(count, 2);
  EXPECT_EQ(taken, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(doc.textAtPath("r/l/k"), "3");
  EXPECT_EQ(doc.textAtPath("r/l/@2"), "4");
}

TEST(XmlDoc, NodeNumbersAndStates) {
  XmlDoc doc = loaded("<a><b>x</b><c/></a>");
  const auto root = doc.nodeAtPath("a");
  ASSERT_TRUE(root.has_value());
  // The root closes last and so has the highest number, 3; number 0 is a second name for it.
  EXPECT_EQ(root->number, 3);
  EXPECT_EQ(root->children, (std::vector<int>{1, 2}));
  EXPECT_EQ(doc.getNode(1)->parent, 3);
  EXPECT_EQ(doc.getNode(0)->name, "a");
  EXPECT_EQ(doc.indexAtPath("@#0"), 3);
  // The state is 0 for the root under either number, 1 for another node in use and -1 for a number
  // not in use.
  EXPECT_EQ(doc.nodeState(0), 0);
  EXPECT_EQ(doc.nodeState(3), 0);
  EXPECT_EQ(doc.nodeState(2), 1);
  EXPECT_EQ(doc.nodeState(4), -1);
  // Refusing to delete the root gives 0, the same as deleting a node without children; only a
  // number not in use gives -1.
  EXPECT_EQ(doc.deleteNode(0), 0);  // the root stays
  EXPECT_EQ(doc.deleteNode(3), 0);
  EXPECT_EQ(doc.deleteNode(9), -1);
  // Parent -1 stands above the root, and the root is then answered as 0, while indexAtPath gives
  // its real number.
  EXPECT_EQ(doc.findChild(-1, "a"), 0);
  EXPECT_EQ(doc.findChild(0, "c"), 2);
  EXPECT_EQ(doc.findChild(3, "@2"), 2);
  EXPECT_EQ(doc.findChild(-1, "@"), -1);
  EXPECT_EQ(doc.findChild(7, "c"), -1);  // a parent not in use
}

TEST(XmlDoc, Attributes) {
  // Blanks around "=" and a line break before it are allowed. The value of k starts after the tab
  // and runs to the end of the tag, so it keeps its quotes and z never becomes an attribute.
  const XmlDoc doc = loaded("<a id = \"5\" name=\"x y\" k\n=\t\"v\"\tz=1><b q=\"1\" r=2 /></a>");
  EXPECT_EQ(doc.nodeAtPath("a")->attributes,
            (std::vector<XmlAttr>{{"id", "5"}, {"name", "x y"}, {"k", "\"v\"\tz=1"}}));  // tabs do not split
  EXPECT_EQ(doc.nodeAtPath("a/b")->attributes, (std::vector<XmlAttr>{{"q", "1"}, {"r", "2"}}));
  // Entity references in values stay as written.
  EXPECT_EQ(loaded("<a t=\"&amp;\"/>").nodeAtPath("a")->attributes, (std::vector<XmlAttr>{{"t", "&amp;"}}));
}

TEST(XmlDoc, FaultsLeaveAnEmptyDocument) {
  // A fault discards the whole document, including what was complete before it: in the first row b
  // has already closed, yet no slot is left.
  const char* faults[] = {
      "<a><b>x</b>tail</a>",            // the closing tag reads as btail
      "<a></b>",
      "<a\n></a>",                      // the name keeps its line break
      "<a><b x></b></a>",               // an attribute without "="
      "<a><b</a>",                      // a piece without ">"
      "<a></a/>",
      "</a>",                           // nothing open to close
      "<a><![CDATA[x</a>",              // a section without its end
      "hello<a/>",
  };
  for (const char* data : faults) {
    XmlDoc doc;
    EXPECT_FALSE(doc.load(data)) << data;
    EXPECT_EQ(doc.nodeSlotCount(), 0) << data;
    EXPECT_EQ(doc.indexAtPath("@#0"), -1) << data;
    EXPECT_EQ(doc.loadedData(), "") << data;
    EXPECT_EQ(doc.toText(), "") << data;
  }
}

TEST(XmlDoc, EmptyDataKeepsTheDocumentAndADeclarationAloneLoadsEmpty) {
  XmlDoc doc = loaded("<a>1</a>");
  // Empty data is the one refusal here that leaves the earlier document alone.
  EXPECT_FALSE(doc.load(""));
  EXPECT_EQ(doc.textAtPath("a"), "1");
  // This load succeeds and replaces the old document with one that has no root, so a true result
  // does not promise a root.
  EXPECT_TRUE(doc.load("<?xml version=\"1.0\" encoding=\"gb2312\"?>"));
  EXPECT_EQ(doc.nodeState(0), -1);
  EXPECT_EQ(doc.indexAtPath("@1"), -1);
  EXPECT_EQ(doc.toText(), "");
  EXPECT_TRUE(doc.load("<a><b>"));  // elements still open at the end are dropped
  EXPECT_EQ(doc.nodeSlotCount(), 0);
}

TEST(XmlDoc, SplitOutsideQuotesKeepsALessThanInAValue) {
  XmlDoc doc;
  // By default the data is cut at every less-than sign, so the first piece ends inside the value
  // and has no closing bracket. The third argument makes the cut respect quotes.
  EXPECT_FALSE(doc.load("<a t=\"1<2\">x</a>"));
  ASSERT_TRUE(doc.load("<a t=\"1<2\">x</a>", false, true));
  EXPECT_EQ(doc.nodeAtPath("a")->attributes, (std::vector<XmlAttr>{{"t", "1<2"}}));
  EXPECT_EQ(doc.textAtPath("a"), "x");
}

// convert is the second argument of load; takenAsUtf8 says in which encoding the test writes the
// text, and so how load has to read it.
struct EncodingCase {
  std::string declaration;
  bool convert;
  bool takenAsUtf8;
};

TEST(XmlDoc, EncodingRule) {
  const std::string utf8Text = "墨黑";
  // A declared encoding decides whatever convert says, in any letter case. Only undeclared data
  // follows convert: true reads it as UTF-8, false as GBK.
  const EncodingCase cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false, true},
      {"<?xml version=\"1.0\" ENCODING = \" utf-8 \" ?>", false, true},
      {"<?xml version=\"1.0\" Encoding=\"Utf-8\"?>", true, true},
      {"<?xml version=\"1.0\" encoding=\"gb2312\"?>", true, false},
      {"<?xml version=\"1.0\" encoding=\"GB2312\"?>", false, false},
      {"", true, true},
      {"", false, false},
      {"<?xml version=\"1.0\" encoding=\"gbk\"?>", true, false},  // GBK and GB18030 read as GB2312 does
      {"<?xml version=\"1.0\" encoding=\"GB18030\"?>", true, false},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false, true},
  };
  for (const EncodingCase& c : cases) {
    const std::string body = c.takenAsUtf8 ? utf8Text : utf8ToGbk(utf8Text);
    const std::string data = c.declaration + "<a><t>" + body + "</t></a>";
    XmlDoc doc;
    ASSERT_TRUE(doc.load(data, c.convert)) << c.declaration;
    EXPECT_EQ(doc.textAtPath("a/t"), utf8Text) << c.declaration << " convert " << c.convert;
    // loadedData gives back the bytes as they came in, before any conversion and with the byte
    // order mark.
    EXPECT_EQ(doc.loadedData(), data);
  }
}

// CDATA contents are read where they lie in the loaded bytes or in their conversion, past a byte
// order mark, and must come out whole from each.
TEST(XmlDoc, CdataTextAfterEncoding) {
  const std::string first = "<b>墨黑</b>";
  const std::string second = "米白 & <i>";
  const EncodingCase cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false, true},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false, true},
      {"<?xml version=\"1.0\" encoding=\"gb2312\"?>", true, false},
  };
  for (const EncodingCase& c : cases) {
    // The blanks around the second section must not become part of the text of u.
    const std::string body = "<a><t><![CDATA[" + first + "]]></t><u> <![CDATA[" + second + "]]> </u></a>";
    const std::string data = c.declaration + (c.takenAsUtf8 ? body : utf8ToGbk(body));
    XmlDoc doc;
    ASSERT_TRUE(doc.load(data, c.convert)) << c.declaration;
    EXPECT_EQ(doc.textAtPath("a/t"), first) << c.declaration;
    EXPECT_EQ(doc.textAtPath("a/u"), second) << c.declaration;
    // The copy is read after its source has been cleared, so it must not depend on bytes that go
    // away with the source.
    const XmlDoc copy = doc;
    doc.clear();
    EXPECT_EQ(copy.textAtPath("a/u"), second) << c.declaration;
  }
}

TEST(XmlDoc, WriteOut) {
  // An element without content is written as an opening and a closing tag, not in the short form
  // it was read from.
  EXPECT_EQ(loaded("<a k=\"v\"><b/></a>").toText(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a k=\"v\"><b></b></a>");
  const XmlDoc doc = loaded("<a><d><![CDATA[<p>x</p>]]></d><e>&lt;</e></a>");
  const std::string text = doc.toText();
  // The text of d holds a bare less-than sign and is written as a CDATA section. The entity in e
  // stays as it was read and is not escaped a second time.
  EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><d><![CDATA[<p>x</p>]]></d><e>&lt;</e></a>");
  XmlDoc again;
  ASSERT_TRUE(again.load(text));
  EXPECT_EQ(again.textAtPath("a/d"), "<p>x</p>");
  std::string out = "kept";
  // writeNode appends to what the string already holds and writes no declaration.
  doc.writeNode(doc.indexAtPath("a/e"), out);
  EXPECT_EQ(out, "kept<e>&lt;</e>");
}

TEST(XmlDoc, DeepNestingReadsWritesAndDeletes) {
  std::string data;
  // Nesting this deep would exhaust the stack if a walk used one sizeable call frame for each
  // level.
  const int depth = 50000;
  for (int i = 0; i < depth; ++i) data += "<n>";
  for (int i = 0; i < depth; ++i) data += "</n>";
  data = "<r>" + data + "</r>";
  XmlDoc doc = loaded(data);
  // The declaration that toText puts in front is 38 characters long; the rest equals the input.
  EXPECT_EQ(doc.toText().size(), 38u + data.size());
  // The result counts direct children only: 1 here, although the next line finds all 50000 numbers
  // freed.
  EXPECT_EQ(doc.deleteNode(doc.indexAtPath("r/n")), 1);
  EXPECT_EQ(doc.exportNodes().freeNumbers.size(), static_cast<std::size_t>(depth));
}

TEST(XmlDoc, BuildingAndEditing) {
  XmlDoc doc;
  EXPECT_EQ(doc.addNode(0), -1);  // no root yet
  // Without a parent addNode makes the root, which gets number 1 and also answers to 0; the two
  // calls below therefore add to the same parent.
  EXPECT_EQ(doc.addNode(), 1);
  EXPECT_TRUE(doc.setNode(0, {.name = "r"}));
  const int b = doc.addNode(0);
  const int c = doc.addNode(1);
  // setNode changes only the fields that are given. The less-than sign in this text is what brings
  // out the CDATA section in the written form below.
  EXPECT_TRUE(doc.setNode(b, {.name = "b", .text = "1<2", .attributes = std::vector<XmlAttr>{{"k", "v"}}}));
  EXPECT_TRUE(doc.setNode(c, {.name = "c"}));
  EXPECT_EQ(doc.toText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><b k=\"v\"><![CDATA[1<2]]></b><c></c></r>");
  EXPECT_TRUE(doc.setNode(c, {.moveBy = -1}));
  EXPECT_EQ(doc.textAtPath("r/@2"), "1<2");
  // A move that has no effect still returns true; false is kept for a number not in use, as with 9
  // below.
  EXPECT_TRUE(doc.setNode(c, {.moveBy = -1}));  // nowhere to go: stays first
  EXPECT_TRUE(doc.setNode(0, {.moveBy = 1}));   // the root never moves
  EXPECT_EQ(doc.indexAtPath("r/@1"), c);
  EXPECT_FALSE(doc.setNode(9, {.name = "x"}));
  // A deleted number is handed out again, emptied, before the table grows.
  EXPECT_EQ(doc.deleteNode(b), 0);
  const int reused = doc.addNode(c);
  EXPECT_EQ(reused, b);
  // The comparison with a fresh node shows that the old name, text and attributes are gone.
  EXPECT_EQ(doc.getNode(reused), (XmlNode{.parent = c, .number = b}));
  // The free list is empty again, so the table grows from three numbers to a fourth.
  EXPECT_EQ(doc.addNode(c), 4);
}

TEST(XmlDoc, CopyExportAndImport) {
  XmlDoc doc = loaded("<a><b>x</b><b>y</b></a>");
  doc.deleteNode(1);
  XmlDoc copy = doc;
  doc.clear();
  EXPECT_EQ(copy.textAtPath("a/b"), "y");
  // Neither the delete nor clearing the source changes the loaded data of the copy: it still shows
  // the first b.
  EXPECT_EQ(copy.loadedData(), "<a><b>x</b><b>y</b></a>");
  XmlDoc imported;
  imported.importNodes(copy.exportNodes());
  EXPECT_EQ(imported.exportNodes(), copy.exportNodes());
  EXPECT_EQ(imported.addNode(0), 1);  // the free list came along
  // A table that points into itself neither hangs the write-out nor the delete.
  XmlNodeTable loop{{XmlNode{.name = "r", .children = {2}}, XmlNode{.name = "s", .children = {1, 2}, .parent = 1}}, {}, 1};
  imported.importNodes(loop);
  // Node 2 lists the root and itself as children, so the write-out must skip nodes it is already
  // inside.
  EXPECT_EQ(imported.toText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><s></s></r>");
  // The 2 is the length of the node's own child list, which names the node itself.
  EXPECT_EQ(imported.deleteNode(2), 2);
}

TEST(XmlDoc, EditAttributes) {
  struct Case {
    const char* op;
    const char* text;
    std::vector<XmlAttr> list;
    const char* written;
  };
  // "+" adds the listed attributes, "-" removes by name whatever the value and passes over unknown
  // names, "%" changes a value, and "<" replaces the whole list. ">" goes the other way and writes
  // the list into the text, each attribute after a blank.
  const Case cases[] = {
      {"+", "c = \"3 4\" d=4", {{"a", "1"}, {"b", "2"}, {"c", "3 4"}, {"d", "4"}}, ""},
      {"-", "a=\"\" x=1", {{"b", "2"}}, ""},
      {"%", "b=\"9\"", {{"a", "1"}, {"b", "9"}}, ""},
      {"<", "z=\"0\"", {{"z", "0"}}, ""},
      {">", "ignored=1", {{"a", "1"}, {"b", "2"}}, " a=\"1\" b=\"2\""},
  };
  for (const Case& c : cases) {
    std::vector<XmlAttr> list{{"a", "1"}, {"b", "2"}};
    // The text is both input and output: it comes back empty except with ">", which overwrites it.
    std::string text = c.text;
    EXPECT_TRUE(XmlDoc::editAttributes(list, c.op, text)) << c.op;
    EXPECT_EQ(list, c.list) << c.op;
    EXPECT_EQ(text, c.written) << c.op;
  }
  std::vector<XmlAttr> list;
  std::string text = "a=1";
  EXPECT_FALSE(XmlDoc::editAttributes(list, "?", text));
}

TEST(XmlDoc, EditsAfterLoadReadAndWriteBack) {
  XmlDoc doc = loaded("<r><a k=\"v\">1</a><b><c>2</c></b><d><![CDATA[<x>]]></d></r>");
  EXPECT_EQ(doc.textAtPath("r/b/c"), "2");  // remembered before the edits below
  EXPECT_TRUE(doc.setNode(doc.indexAtPath("r/a"), {.name = "b", .text = "one"}));
  EXPECT_EQ(doc.textAtPath("r/b"), "one");  // the renamed node now comes first
  // The path takes the first b and does not turn back to the second one, which still has the c.
  EXPECT_EQ(doc.textAtPath("r/b/c"), "");
  EXPECT_EQ(doc.nodeAtPath("r/b")->attributes, (std::vector<XmlAttr>{{"k", "v"}}));
  // New children of loaded parents, several times over, so that their lists have to move.
  const int c = doc.indexAtPath("r/@2/c");
  for (const char* name : {"e", "f", "g"}) {
    // Adding to c and to the root in turn makes both child lists grow side by side, so neither can
    // simply extend over the other.
    EXPECT_TRUE(doc.setNode(doc.addNode(c), {.name = name, .text = name}));
    EXPECT_TRUE(doc.setNode(doc.addNode(0), {.name = name}));
  }
  EXPECT_EQ(doc.textAtPath("r/@2/c/g"), "g");
  EXPECT_EQ(doc.toText(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><b k=\"v\">one</b><b><c>2<e>e</e><f>f</f><g>g</g></c></b>"
            "<d><![CDATA[<x>]]></d><e></e><f></f><g></g></r>");
  XmlDoc imported;
  imported.importNodes(doc.exportNodes());
  EXPECT_EQ(imported.toText(), doc.toText());
}

TEST(XmlDoc, PathsAskedAgainAfterChangesSeeTheChanges) {
  // Each step is one query after the previous ones, as readers walk the same paths repeatedly.
  XmlDoc doc = loaded("<r><s><k><v>1</v></k><k><v>2</v></k></s><t><k><v>3</v></k></t></r>");
  const int first = doc.indexAtPath("r/s/k");
  EXPECT_EQ(doc.textAtPath("r/s/k/v"), "1");
  EXPECT_EQ(doc.textAtPath("r/s/k/v/"), "");
  EXPECT_EQ(doc.textAtPath("r/s/kk/v"), "");
  EXPECT_EQ(doc.textAtPath("r/t/k/v"), "3");
  // The same path is asked again after failed and different paths, which must not have disturbed
  // its answer.
  EXPECT_EQ(doc.textAtPath("r/s/k/v"), "1");
  EXPECT_EQ(doc.deleteNode(first), 1);
  // The same path now leads to the second k, so a remembered number for the deleted one would be
  // wrong.
  EXPECT_EQ(doc.textAtPath("r/s/k/v"), "2");
  EXPECT_EQ(doc.textAtPath("@#" + std::to_string(first) + "/v"), "");  // deleted: no longer in use
  EXPECT_EQ(doc.textAtPath("r/t/k/v"), "3");
  EXPECT_EQ(doc.deleteNode(doc.indexAtPath("r/t")), 1);
  EXPECT_EQ(doc.textAtPath("r/t/k/v"), "");
  // Deleting the t branch must leave answers under s as they were.
  EXPECT_EQ(doc.textAtPath("r/s/k/v"), "2");
  // A move by 0 is accepted and changes nothing; the rename on the next line is what makes the old
  // path fail.
  EXPECT_TRUE(doc.setNode(doc.indexAtPath("r/s/k"), {.moveBy = 0}));
  EXPECT_TRUE(doc.setNode(doc.indexAtPath("r/s/k/v"), {.name = "w"}));
  EXPECT_EQ(doc.textAtPath("r/s/k/v"), "");
  EXPECT_EQ(doc.textAtPath("r/s/k/w"), "2");
}

TEST(CdataMarker, AbsentFromTheDataEvenWhenEveryDrawIsTaken) {
  const auto onlyA = [] { return 'A'; };
  // A marker is "@" and five letters from the given source of letters, as long as that does not
  // occur in the data.
  EXPECT_EQ(makeCdataMarker("no marker here", onlyA), "@AAAAA");
  // Every draw of five letters occurs: the marker grows until it no longer does.
  EXPECT_EQ(makeCdataMarker("x@AAAAAAAy", onlyA), "@AAAAAAAA");
  const std::string marker = makeCdataMarker("@");
  EXPECT_EQ(marker.size(), 6u);
  // The search starts at index 1 to pass over the "@".
  EXPECT_EQ(marker.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1), std::string::npos);
}

TEST(CdataMarker, TextThatLooksLikeAMarkerIsNotReplaced) {
  // The marker is drawn against the data, so a look-alike in the data can never be taken for it.
  XmlDoc doc = loaded("<a><d><![CDATA[x]]></d><e>@AAAAA,1.</e></a>");
  EXPECT_EQ(doc.textAtPath("a/e"), "@AAAAA,1.");
}

}  // namespace
}  // namespace qm
