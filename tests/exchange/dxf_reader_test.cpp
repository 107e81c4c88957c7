// The DXF reader on files python3-ezdxf writes (units, block arrays, bulges, splines, ellipses,
// MTEXT, mirrored arcs), also under a comma-decimal locale, and on hand-written texts for what a
// writer never produces: refusals, numbers out of range and a block that inserts itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/exchange/dxf_reader.h"
#include "tests/exchange/drawing_fixtures.h"
#include "tests/support/comma_locale.h"
#include "tests/support/run_time.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

struct DxfCase {
    const char* file;
    std::function<void(const ImportedDrawing&)> check;
};

void expectPoint(const gp_Pnt2d& point, double x, double y)
{
    EXPECT_NEAR(point.X(), x, 1e-9);
    EXPECT_NEAR(point.Y(), y, 1e-9);
}

const std::vector<DxfCase>& ezdxfCases()
{
    static const std::vector<DxfCase> cases = {
        {"inch.dxf",
         [](const ImportedDrawing& d) {
             EXPECT_EQ(curveKinds(d), "Line 1");
             expectPoint(d.curves[0].points[1], 25.4, 0.0);
         }},
        {"array.dxf",
         [](const ImportedDrawing& d) {
             ASSERT_EQ(curveKinds(d), "Line 6");
             // Row 1, column 2 is the last copy: moved by (20, 20).
             expectPoint(d.curves[5].points[0], 20.0, 20.0);
             expectPoint(d.curves[5].points[1], 21.0, 20.0);
             expectPoint(d.curves[1].points[0], 10.0, 0.0);
         }},
        {"bulge.dxf",
         [](const ImportedDrawing& d) {
             ASSERT_EQ(curveKinds(d), "Arc 1, Polyline 2");
             EXPECT_EQ(d.curves[0].kind, ImportedCurveKind::Polyline);
             EXPECT_EQ(d.curves[1].kind, ImportedCurveKind::Arc);
             EXPECT_EQ(d.curves[2].kind, ImportedCurveKind::Polyline);
             expectPoint(d.curves[1].points[0], 10.0, 5.0);
             EXPECT_NEAR(d.curves[1].radius, 5.0, 1e-9);
             EXPECT_NEAR(d.curves[1].sweepAngle, 180.0, 1e-9);
             EXPECT_NEAR(d.curves[1].startAngle, -90.0, 1e-9);
             ASSERT_EQ(d.curves[2].points.size(), 3u);
             expectPoint(d.curves[2].points[2], 0.0, 0.0);
         }},
        {"spline.dxf",
         [](const ImportedDrawing& d) {
             ASSERT_EQ(curveKinds(d), "Spline 1");
             ASSERT_EQ(d.curves[0].points.size(), 21u);
             EXPECT_FALSE(d.curves[0].closed);
             expectPoint(d.curves[0].points.front(), 0.0, 0.0);
             expectPoint(d.curves[0].points.back(), 40.0, 0.0);
         }},
        {"ellipse.dxf",
         [](const ImportedDrawing& d) {
             ASSERT_EQ(curveKinds(d), "Spline 1");
             ASSERT_EQ(d.curves[0].points.size(), 48u);
             EXPECT_TRUE(d.curves[0].closed);
             expectPoint(d.curves[0].points[0], 10.0, 0.0);
             expectPoint(d.curves[0].points[12], 0.0, 5.0);
         }},
        {"mtext.dxf",
         [](const ImportedDrawing& d) {
             ASSERT_EQ(curveKinds(d), "Text 1");
             EXPECT_EQ(d.curves[0].text, "word\nnext");
         }},
        {"mirrored.dxf",
         [](const ImportedDrawing& d) {
             ASSERT_EQ(curveKinds(d), "Arc 1");
             expectPoint(d.curves[0].points[0], -5.0, 0.0);
             EXPECT_NEAR(d.curves[0].sweepAngle, -90.0, 1e-9);
             EXPECT_NEAR(std::abs(d.curves[0].startAngle), 180.0, 1e-9);
         }},
    };
    return cases;
}

/// Hand-written texts and what reading them gives: the drawing's curve kinds, or the message.
struct TextCase {
    const char* name;
    std::string text;
    std::string expected;
};

std::vector<TextCase> textCases()
{
    const std::string line = "0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n";
    return {
        {"code line with a letter", "0\nSECTION\n1x\nENTITIES\n",
         "This doesn't look like an ASCII DXF file."},
        {"empty code line", "0\nSECTION\n\nENTITIES\n", "This doesn't look like an ASCII DXF file."},
        {"code out of range", "0\nSECTION\n99999\nENTITIES\n", "This doesn't look like an ASCII DXF file."},
        {"binary sentinel", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "rest",
         "Binary DXF isn't supported; save it as ASCII DXF."},
        {"Windows line ends",
         "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n10\r\n0\r\n20\r\n0\r\n11\r\n5\r\n21\r\n0\r\n"
         "0\r\nENDSEC\r\n",
         "Line 1"},
        {"last code line without value", dxfWithEntities(line) + "999", "Line 1"},
        // A number that is no number, or beyond the double range, drops its curve.
        {"nan and 1e999 dropped",
         dxfWithEntities(line +
                         "0\nLINE\n10\nnan\n20\n0\n11\n5\n21\n0\n0\nLINE\n10\n0\n20\n1e999\n11\n5\n21\n0\n"
                         "0\nCIRCLE\n10\n0\n20\n0\n40\n-inf\n"),
         "Line 1"},
        {"huge array counts clamp", dxfWithEntities("0\nINSERT\n2\nNONE\n70\n1e300\n71\nnan\n"),
         "x.dxf has no geometry I can import."},
        {"ARC 350 to 10 and 30 to 30",
         dxfWithEntities(
             "0\nARC\n10\n0\n20\n0\n40\n1\n50\n350\n51\n10\n0\nARC\n10\n0\n20\n0\n40\n1\n50\n30\n51\n30\n"),
         "Circle 1, Arc 1"},
        {"TEXT without a value", dxfWithEntities("0\nTEXT\n10\n1\n20\n1\n40\n3\n" + line), "Line 1"},
    };
}

class DxfReader : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new ScratchFolder();
        written_ = writeEzdxfFixtures(folder_->path().string());
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    static void readsTheTables()
    {
        ASSERT_TRUE(written_) << "python3-ezdxf could not write the fixtures";
        for (const DxfCase& item : ezdxfCases()) {
            SCOPED_TRACE(item.file);
            const Result<ImportedDrawing> drawing = readDxfDrawing((folder_->path() / item.file).string());
            ASSERT_TRUE(drawing.ok()) << drawing.error();
            EXPECT_EQ(drawing->format, "DXF");
            item.check(*drawing);
        }
        ScratchFolder scratch;
        for (const TextCase& item : textCases()) {
            SCOPED_TRACE(item.name);
            const std::string path = scratch.write("x.dxf", item.text);
            const Result<ImportedDrawing> drawing = readDxfDrawing(path);
            std::string got = drawing.ok() ? curveKinds(*drawing) : drawing.error();
            if (got.rfind(path, 0) == 0) got = "x.dxf" + got.substr(path.size());
            EXPECT_EQ(got, item.expected);
        }
    }

    static ScratchFolder* folder_;
    static bool written_;
};

ScratchFolder* DxfReader::folder_ = nullptr;
bool DxfReader::written_ = false;

TEST_F(DxfReader, ReadsEveryEntityKindAndRefusesWhatIsNotAsciiDxf)
{
    readsTheTables();
}

// Its own suite, so that the locale it sets stays in its own test process.
class DxfReaderLocale : public DxfReader {};

TEST_F(DxfReaderLocale, CommaDecimalLocaleChangesNothing)
{
    const CommaDecimalLocale locale("dxf_reader_test");
    ASSERT_TRUE(CommaDecimalLocale::inForce());
    readsTheTables();
}

double peakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

TEST(DxfReaderLimits, ASelfInsertingBlockArrayFailsQuicklyWithinItsBudget)
{
    ScratchFolder scratch;
    // Expanded 16 levels deep and no further: one LINE a level.
    Result<ImportedDrawing> drawing = readDxfDrawing(scratch.write("deep.dxf", selfInsertingDxf(1)));
    ASSERT_TRUE(drawing.ok()) << drawing.error();
    EXPECT_EQ(curveKinds(*drawing), "Line 16");

    // What reading takes in this run: a flat drawing of 40,000 lines, a fiftieth of the budget.
    std::string lines;
    for (int i = 0; i < 40000; ++i) lines += "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n" + std::to_string(i) + "\n";
    const std::string flat = scratch.write("flat.dxf", dxfWithEntities(lines));
    const double flatSeconds = cad::test::shortestSeconds(2, [&] {
        const auto read = readDxfDrawing(flat);
        ASSERT_TRUE(read.ok()) << read.error();
    });

    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = peakResidentMegabytes();
    const std::string path = scratch.write("loop.dxf", selfInsertingDxf(1000));
    const double seconds = cad::test::shortestSeconds(3, [&] { drawing = readDxfDrawing(path); });
    ASSERT_FALSE(drawing.ok());
    EXPECT_EQ(drawing.error(), path + " is too large to import: its entities and curves pass 2,000,000.");
    // Up to the budget and no further: no longer than reading that many lines, fifty flat files'
    // worth (with room for the two runs to meet different loads).
    std::printf("loop %.3f s, flat 40,000 lines %.3f s\n", seconds, flatSeconds);
    EXPECT_LT(seconds, 4 * 50 * flatSeconds) << "the loop took " << seconds << " s";
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(peakResidentMegabytes() - before, 500.0);
#else
    (void)before;
#endif
}

TEST(DxfReaderLimits, MtextCodesWithoutSemicolonsCostLinearTime)
{
    EXPECT_EQ(dxf::cleanMtext("a\\Pb{c}\\H2.5;d\\x"), "a\nbcd\\x");
    // Ten times the codes take about ten times as long (a hundred times, were the cost quadratic).
    const auto codes = [](int count) {
        std::string many;
        for (int i = 0; i < count; ++i) many += "\\A";
        return many;
    };
    const std::string few = codes(20000);
    const std::string many = codes(200000);
    const double fewSeconds = cad::test::shortestSeconds(3, [&] { EXPECT_EQ(dxf::cleanMtext(few), few); });
    const double manySeconds = cad::test::shortestSeconds(3, [&] { EXPECT_EQ(dxf::cleanMtext(many), many); });
    EXPECT_LT(manySeconds, 4 * 10 * fewSeconds) << manySeconds << " s against " << fewSeconds << " s";
}

TEST(DxfReaderLimits, AffineMapsComposeInOrder)
{
    const Affine2d identity;
    const Affine2d map{2.0, 0.5, -1.0, 3.0, 4.0, 5.0};
    for (const Affine2d& composed : {identity.then(map), map.then(identity)}) {
        EXPECT_EQ(composed.a, map.a);
        EXPECT_EQ(composed.d, map.d);
        EXPECT_EQ(composed.f, map.f);
    }
    const Affine2d quarter{0.0, 1.0, -1.0, 0.0, 0.0, 0.0};
    const Affine2d half = quarter.then(quarter);
    EXPECT_EQ(half.a, -1.0);
    EXPECT_EQ(half.b, 0.0);
    EXPECT_EQ(half.c, 0.0);
    EXPECT_EQ(half.d, -1.0);
    EXPECT_EQ(quarter.determinant(), 1.0);
    // A move then a turn differs from a turn then a move.
    const Affine2d move{1.0, 0.0, 0.0, 1.0, 1.0, 0.0};
    const gp_Pnt2d p = move.then(quarter).apply(gp_Pnt2d(0.0, 0.0));
    EXPECT_NEAR(p.X(), 0.0, 1e-12);
    EXPECT_NEAR(p.Y(), 1.0, 1e-12);
}

}  // namespace
}  // namespace cad::test
