// The PostScript Illustrator reader: the body between "%%EndSetup" and "%%Trailer", numbers and
// one-letter operators, closing and painting, and files it cannot read.
#include <gtest/gtest.h>

#include <string>

#include "core/exchange/postscript_reader.h"
#include "tests/exchange/pdf_fixtures.h"
#include "tests/support/comma_locale.h"

namespace cad::test {
namespace {

const std::string kDrawingPath = "drawing.ai";
const std::string kNoDrawingPaths =
    kDrawingPath + " has no paths I can read (save it from Illustrator with \"Create PDF Compatible File\").";

std::string curves(std::string_view data)
{
    Result<ImportedDrawing> drawing = readPostScriptDrawing(data, kDrawingPath);
    if (drawing) {
        EXPECT_EQ(drawing->format, "Illustrator");
    }
    return drawing ? curveText(*drawing) : drawing.error();
}

TEST(PostScriptReader, OneLetterOperatorsBuildAndPaintPaths)
{
    const std::string triangle = "L 0.000 0.000 25.400 0.000; L 25.400 0.000 25.400 25.400";
    const struct {
        std::string body;
        std::string curves;
    } cases[] = {
        {"0 0 m 72 0 l 72 72 l f", triangle + "; L 25.400 25.400 0.000 0.000"},
        {"0 0 m 72 0 L 72 72 L s", triangle + "; L 25.400 25.400 0.000 0.000"},
        {"0 0 m 72 0 l 72 72 l S", triangle},
        {"0 0 m 72 0 l 72 72 l F", triangle},
        {"0 0 m 72 0 l 72 72 l n", kNoDrawingPaths},
        {"0 0 m 72 0 l 72 72 l N", kNoDrawingPaths},
        {"0 0 m 72 0 l 72 72 l", kNoDrawingPaths},
        // The current point stays after closing: the next line starts where the last one ended.
        {"0 0 m 72 0 l f 0 72 l S",
         "L 0.000 0.000 25.400 0.000; L 25.400 0.000 0.000 0.000; L 25.400 0.000 0.000 25.400"},
        {"5 0 0 m 72 0 l S", "L 0.000 0.000 25.400 0.000"},
        {"0 0 m 72 0 0l 36 0 l S", "L 0.000 0.000 12.700 0.000"},
        {"0 0 m 72 0 M 72 72 l S", "L 0.000 0.000 25.400 25.400"},
        {"0 0 m 72 72 36 0 0 0 c 0 72 72 0 v 0 0 36 36 y S",
         "B 0.000 0.000 25.400 25.400 12.700 0.000 0.000 0.000; "
         "B 0.000 0.000 0.000 0.000 0.000 25.400 25.400 0.000; "
         "B 25.400 0.000 0.000 0.000 12.700 12.700 12.700 12.700"},
        {"720 720 m 0 0 l S", "L 254.000 254.000 0.000 0.000"},
        {"0 0 moveto 72 0 lineto stroke", kNoDrawingPaths},
        {"% 0 0 m 72 0 l S\n0 0 m 1e999 0 l 0 0 m 72 0 l S", "L 0.000 0.000 25.400 0.000"},
        {"0 0 m 72 0 l 2.5e1 0 l S", "L 0.000 0.000 25.400 0.000; L 25.400 0.000 8.819 0.000"},
    };
    for (const auto& test : cases) EXPECT_EQ(curves(postScriptFile(test.body)), test.curves) << test.body;

    // Without "%%EndSetup" the whole file is the body; "%%Trailer" before it ends nothing.
    EXPECT_EQ(curves("%!PS-Adobe-3.0\n0 0 m 72 0 l S\n%%Trailer\n0 0 m 0 72 l S"),
              "L 0.000 0.000 25.400 0.000");
    EXPECT_EQ(curves("%!PS-Adobe-3.0\n%%Trailer\n%%EndSetup\n0 0 m 72 0 l S\n"),
              "L 0.000 0.000 25.400 0.000");
}

TEST(PostScriptReader, LongBodiesStayWithinTheBudgetUnderAnyLocale)
{
    const CommaDecimalLocale locale("postscript_reader_test");
    ASSERT_TRUE(CommaDecimalLocale::inForce());
    EXPECT_EQ(curves(postScriptFile("0 0 m 72.5 0 l S")), "L 0.000 0.000 25.576 0.000");

    std::string body = "0 0 m";
    for (int i = 0; i < 1100000; ++i) body += " 1 1 l 0 0 l";
    body += " S";
    double start = processorSeconds();
    EXPECT_EQ(curves(postScriptFile(body)),
              kDrawingPath + " is too large to import: its entities and curves pass 2,000,000.");
    if (kLimitsChecked) {
        EXPECT_LT(processorSeconds() - start, kHangSeconds);
    }
    // Ten million numbers and no operator: the stack keeps only its top.
    std::string numbers(20'000'000, ' ');
    for (std::size_t i = 0; i < numbers.size(); i += 2) numbers[i] = '1';
    start = processorSeconds();
    EXPECT_EQ(curves(postScriptFile(numbers)), kNoDrawingPaths);
    if (kLimitsChecked) {
        EXPECT_LT(processorSeconds() - start, kHangSeconds);
    }
}

}  // namespace
}  // namespace cad::test
