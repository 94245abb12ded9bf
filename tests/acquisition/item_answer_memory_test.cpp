// Reading a large item answer into its document holds the answer and its tree, not copies of
// them, and clearing the document gives the memory back. Its own process: it counts every
// allocation through a replaced global operator new.
#include <gtest/gtest.h>

#include <string>

#include "acquisition/item_answer.h"
#include "support/counting_allocator.h"
#include "textutil/encoding.h"
#include "textutil/xml_doc.h"

namespace qm {
namespace {

// About `bytes` of answer, nearly all one description of escaped HTML with Chinese text.
std::string largeAnswer(std::size_t bytes, const std::string& form) {
  std::string desc;
  while (desc.size() < bytes) desc += "&lt;p&gt;春装连衣裙 &amp;amp; &lt;img src=\"http://img.example.com/a.jpg\"&gt;&lt;/p&gt;";
  if (form == "json") {
    std::string html;
    while (html.size() < bytes) html += "<p>春装连衣裙 &amp; <img src=\\\"http://img.example.com/a.jpg\\\"></p>";
    return R"({"item_get_response":{"item":{"title":"春装连衣裙","desc":")" + html + R"("}}})";
  }
  const std::string body = "<item_get_response><item><title>春装连衣裙</title><desc>" + desc + "</desc></item></item_get_response>";
  if (form == "gbk") return "<?xml version=\"1.0\" encoding=\"gbk\"?>" + utf8ToGbk(body);
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body;
}

TEST(ItemAnswerMemory, ADocumentHoldsItsAnswerOnceAndGivesItBackWhenCleared) {
#ifdef QM_OWN_ALLOCATOR
  GTEST_SKIP() << "allocations are counted only with the ordinary allocator";
#endif
  // The most held while reading, as a multiple of the answer: the answer (or its UTF-8 or XML
  // form, which a GBK or JSON answer needs beside it while it is made) and the node table.
  const struct {
    const char* form;
    double most;
    double held;  // after reading: what the document keeps
  } cases[] = {{"utf-8", 1.8, 1.6}, {"gbk", 3.9, 2.3}, {"json", 4.4, 2.6}};
  for (const auto& c : cases) {
    std::string answer = largeAnswer(8u << 20, c.form);
    const double size = static_cast<double>(answer.size());
    const long long before = test::allocated.load() - static_cast<long long>(answer.capacity());
    test::mostAllocated = test::allocated.load();
    XmlDoc doc;
    ASSERT_EQ(readItemAnswer(answer, doc).fate, ItemFate::Pending) << c.form;
    std::string().swap(answer);  // as the fetch does once the document holds the item
    EXPECT_LT(static_cast<double>(test::mostAllocated.load() - before) / size, c.most) << c.form;
    EXPECT_LT(static_cast<double>(test::allocated.load() - before) / size, c.held) << c.form;
    EXPECT_GT(doc.textAtPath("item_get_response/item/desc").size(), 8u << 20) << c.form;
    doc.clear();
    EXPECT_LT(test::allocated.load() - before, 1 << 20) << c.form;
  }
}

}  // namespace
}  // namespace qm
