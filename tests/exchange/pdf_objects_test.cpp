// PDF objects and streams: the value syntax, the object index without a cross-reference table
// (incremental updates, object streams), stream lengths and filters, and files made to hurt:
// deep nesting, mutual /Length references, object streams promising 10^12 members, Flate bombs.
#include <gtest/gtest.h>

#include <string>

#include "core/exchange/pdf_file.h"
#include "tests/exchange/pdf_fixtures.h"

namespace cad::test {
namespace {

using pdf::Object;
using pdf::ObjectType;

Object parse(std::string_view text, std::size_t* end = nullptr)
{
    std::size_t cursor = 0;
    Object object = pdf::parseObject(text, cursor);
    if (end) *end = cursor;
    return object;
}

TEST(PdfSyntax, ValuesReferencesAndWhereTheCursorStops)
{
    std::size_t end = 0;
    Object value = parse("4 0 R /Next", &end);
    EXPECT_EQ(value.type, ObjectType::Reference);
    EXPECT_EQ(value.objectNumber, 4);
    EXPECT_EQ(end, 5u);
    // "RG" is an operator, not a reference: the number stands alone and the cursor stays after it.
    value = parse("4 0 RG", &end);
    EXPECT_EQ(value.type, ObjectType::Number);
    EXPECT_EQ(value.number, 4.0);
    EXPECT_EQ(end, 1u);
    value = parse("4 0 R1", &end);
    EXPECT_EQ(value.type, ObjectType::Number);

    value = parse("<< /Type /Page /Parent 2 0 R >>");
    ASSERT_EQ(value.type, ObjectType::Dictionary);
    ASSERT_EQ(value.entries.size(), 2u);
    EXPECT_TRUE(value.find("Type")->isName("Page"));
    EXPECT_EQ(value.find("Parent")->type, ObjectType::Reference);
    EXPECT_EQ(value.find("Missing"), nullptr);
    // A key that is no name ends the dictionary there.
    value = parse("<< 1 /A 2 >>");
    EXPECT_EQ(value.type, ObjectType::Dictionary);
    EXPECT_TRUE(value.entries.empty());

    value = parse("[1 -2.5 +.5 (a(b)c\\)d) <41 42> /N%comment\n true false null word 5.]");
    ASSERT_EQ(value.type, ObjectType::Array);
    ASSERT_EQ(value.items.size(), 11u);
    EXPECT_EQ(value.items[1].number, -2.5);
    EXPECT_EQ(value.items[2].number, 0.5);
    EXPECT_EQ(value.items[3].text, "a(b)cd");
    EXPECT_EQ(value.items[4].type, ObjectType::String);
    EXPECT_EQ(value.items[4].text, "");
    EXPECT_TRUE(value.items[5].isName("N"));
    EXPECT_EQ(value.items[6].type, ObjectType::Boolean);
    EXPECT_EQ(value.items[6].number, 1.0);
    EXPECT_EQ(value.items[7].number, 0.0);
    EXPECT_EQ(value.items[8].type, ObjectType::Null);
    EXPECT_EQ(value.items[10].number, 5.0);
    // Numbers as atof reads them: the longest number at the start, beyond the double range infinite.
    EXPECT_EQ(parse("1.2.3").number, 1.2);
    EXPECT_EQ(parse("--5").number, 0.0);
    EXPECT_TRUE(std::isinf(parse(std::string(400, '9')).number));
}

TEST(PdfSyntax, NestingAndSizeAreBoundedForFilesFromOutside)
{
    // 100,000 "[" without their "]": no recursion that deep; the too-deep part is Null.
    const double start = processorSeconds();
    std::size_t end = 0;
    Object value = parse(std::string(100000, '[') + std::string(100000, ']') + " 7", &end);
    EXPECT_EQ(value.type, ObjectType::Array);
    EXPECT_EQ(end, 200000u);
    value = parse(std::string(100000, '[') + "<<" + std::string(100000, '('), &end);
    EXPECT_EQ(end, 100000u + 2u + 100000u);
    int depth = 0;
    for (const Object* at = &value; at->type == ObjectType::Array && !at->items.empty(); at = &at->items[0])
        ++depth;
    EXPECT_EQ(depth, pdf::kMaxNesting);
    // A deep value inside an array is passed over whole: the elements after it are still read.
    value = parse("[" + std::string(300, '[') + "(]) 1 2" + std::string(300, ']') + " /After]");
    ASSERT_EQ(value.items.size(), 2u);
    EXPECT_EQ(value.items[0].type, ObjectType::Array);
    EXPECT_TRUE(value.items[1].isName("After"));
    if (kLimitsChecked) {
        EXPECT_LT(processorSeconds() - start, kHangSeconds);
    }
    // An array of 3,000,000 numbers keeps at most its bound.
    std::string many = "[";
    for (int i = 0; i < 3000000; ++i) many += "0 ";
    value = parse(many + "]");
    EXPECT_EQ(value.items.size(), pdf::kMaxValuesPerObject);
}

TEST(PdfFile, IndexLoadsTheLastDefinitionAndStreamsOfEveryLength)
{
    const std::string content = "0 0 m 72 0 l S";
    std::string file = pdfFile({
        "(first)",
        "<< /Length 3 0 R >>\nstream\n" + content + "\nendstream",
        std::to_string(content.size()),
        "<< /Length 9999 >>\nstream\n" + content + "\nendstream",
        "<< /Length 0 >>\nstream\r\n" + content + "endstream",
        "<< >>\nstream\n" + content + "\nendstream",
        "<< /Length 3 0 R /Filter /LZWDecode >>\nstream\n" + content + "\nendstream",
        "<< /Filter [/FlateDecode /ASCII85Decode] >>\nstream\n" + deflated(content) + "\nendstream",
        "<< /Filter /FlateDecode >>\nstream\n" + deflated(content) + "\nendstream",
        "<< /Filter [/Fl] >>\nstream\n" + deflated(content, false) + "\nendstream",
        "<< /Filter /FlateDecode >>\nstream\nnot deflate data\nendstream",
        "<< /Filter 3 0 R >>\nstream\n" + content + "\nendstream",
    });
    // An incremental update redefines object 1 after the first trailer.
    file += "1 0 obj\n(second)\nendobj\ntrailer\n<< /Prev 9 >>\n%%EOF\n";
    pdf::File pdf(file);
    pdf.indexObjects();
    EXPECT_EQ(pdf.objectNumbers().size(), 12u);
    EXPECT_EQ(pdf.load(1)->object.text, "second");
    EXPECT_FALSE(pdf.load(1)->hasStream);
    EXPECT_EQ(pdf.load(13), nullptr);

    const std::pair<int, std::string> streams[] = {
        {2, content},          // /Length through a reference
        {4, content + "\n"},   // too long: up to "endstream"
        {5, content},          // zero, after "\r\n"
        {6, content + "\n"},   // missing
        {7, ""},               // LZWDecode
        {8, ""},               // Flate followed by another filter
        {9, content},          // FlateDecode with the zlib header
        {10, content},         // Fl, raw deflate
        {11, ""},              // does not inflate
        {12, content + "\n"},  // a /Filter that is no name or array counts as none
    };
    for (const auto& [number, expected] : streams) {
        const pdf::LoadedObject* loaded = pdf.load(number);
        ASSERT_NE(loaded, nullptr) << number;
        EXPECT_TRUE(loaded->hasStream) << number;
        EXPECT_EQ(loaded->streamData, expected) << number;
    }
    // Loads come from the cache: the same object every time.
    EXPECT_EQ(pdf.load(9), pdf.load(9));
}

TEST(PdfFile, ObjectStreamMembersUnlessDefinedDirectly)
{
    const std::string members = "10 0 11 12 3 21 (in stream) (member) (shadowed)";
    const std::string file = pdfFile({
        "<< /Type /Catalog >>",
        streamBody("/Type /ObjStm /N 3 /First 16 /Filter /FlateDecode", deflated(members)),
        "(direct)",
    });
    pdf::File pdf(file);
    pdf.indexObjects();
    EXPECT_EQ(pdf.objectStreams.size(), 1u);
    EXPECT_EQ(pdf.objectNumbers(), (std::vector<std::int32_t>{1, 2, 3, 10, 11}));
    EXPECT_TRUE(pdf.index.at(10).inObjectStream);
    EXPECT_EQ(pdf.load(10)->object.text, "in stream");
    EXPECT_EQ(pdf.load(11)->object.text, "member");
    EXPECT_FALSE(pdf.load(11)->hasStream);
    // Object 3 is defined directly as well: the direct definition wins.
    EXPECT_FALSE(pdf.index.at(3).inObjectStream);
    EXPECT_EQ(pdf.load(3)->object.text, "direct");
}

TEST(PdfFile, HostileFilesEndQuicklyWithinTheirBounds)
{
    // 1 GB of zeros deflated to about 1 MB: the stream passes its bound and is empty.
    const std::string& bomb = gigabyteOfZerosDeflated();
    resetPeakResident();
    const double before = peakResidentMegabytes();
    double start = processorSeconds();
    pdf::File bombFile(pdfFile({streamBody("/Filter /FlateDecode", bomb)}));
    bombFile.indexObjects();
    const pdf::LoadedObject* loaded = bombFile.load(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->streamData.empty());
    if (kLimitsChecked) {
        EXPECT_LT(processorSeconds() - start, kHangSeconds);
        EXPECT_LT(peakResidentMegabytes() - before, 500.0);
    }

    // Two streams whose /Length refer to each other: read up to "endstream", no recursion.
    start = processorSeconds();
    pdf::File mutual(
        pdfFile({"<< /Length 2 0 R >>\nstream\nA\nendstream", "<< /Length 1 0 R >>\nstream\nB\nendstream"}));
    mutual.indexObjects();
    EXPECT_EQ(mutual.load(1)->streamData, "A\n");
    EXPECT_EQ(mutual.load(2)->streamData, "B\n");

    // An object stream that promises 10^12 members: reading stops at the end of its data.
    pdf::File promising(pdfFile({streamBody("/Type /ObjStm /N 1000000000000 /First 4", "2 0 (x)")}));
    promising.indexObjects();
    EXPECT_EQ(promising.load(2)->object.text, "x");
    if (kLimitsChecked) {
        EXPECT_LT(processorSeconds() - start, kHangSeconds);
    }
}

}  // namespace
}  // namespace cad::test
