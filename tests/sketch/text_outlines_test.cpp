// The text layout: its checks, sizes, lines, alignment, spacing, capitals, the three placing modes
// and the layout cache, measured on DejaVu Sans and Liberation Sans outlines.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopoDS_Vertex.hxx>

#include "core/sketch/fonts.h"
#include "core/sketch/text_outlines.h"

namespace cad::geometry {
namespace {

sketch::Text text(const char* content, const char* font = "DejaVu Sans")
{
    sketch::Text t;
    t.text = content;
    t.font = font;
    return t;
}

std::vector<TopoDS_Edge> outlines(const sketch::Text& t)
{
    const Result<std::vector<TopoDS_Edge>> r = textOutlines(t);
    EXPECT_TRUE(r.ok()) << t.text << ": " << r.error();
    return r.ok() ? *r : std::vector<TopoDS_Edge>{};
}

struct Box {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

Box boxOf(const std::vector<TopoDS_Edge>& edges)
{
    Bnd_Box box;
    for (const TopoDS_Edge& edge : edges) {
        BRepBndLib::AddOptimal(edge, box, Standard_False, Standard_False);
    }
    Box out;
    if (box.IsVoid()) {
        ADD_FAILURE() << "no edges";
        return out;
    }
    double zMin = 0, zMax = 0;
    box.Get(out.xMin, out.yMin, zMin, out.xMax, out.yMax, zMax);
    EXPECT_NEAR(zMin, 0.0, 1e-6);
    EXPECT_NEAR(zMax, 0.0, 1e-6);
    return out;
}

Box boxOf(const sketch::Text& t)
{
    return boxOf(outlines(t));
}

/// The end points of every edge, in order.
std::vector<gp_Pnt> endPoints(const std::vector<TopoDS_Edge>& edges)
{
    std::vector<gp_Pnt> out;
    for (const TopoDS_Edge& edge : edges) {
        out.push_back(BRep_Tool::Pnt(TopExp::FirstVertex(edge)));
        out.push_back(BRep_Tool::Pnt(TopExp::LastVertex(edge)));
    }
    return out;
}

/// The two layouts have the same edges, the second moved by `move`.
::testing::AssertionResult sameOutlines(const sketch::Text& a, const sketch::Text& b,
                                        const gp_Trsf& move = {})
{
    const std::vector<gp_Pnt> pa = endPoints(outlines(a));
    const std::vector<gp_Pnt> pb = endPoints(outlines(b));
    if (pa.empty() || pa.size() != pb.size()) {
        return ::testing::AssertionFailure() << pa.size() << " end points against " << pb.size();
    }
    for (std::size_t i = 0; i < pa.size(); ++i) {
        const gp_Pnt expected = pa[i].Transformed(move);
        if (expected.Distance(pb[i]) > 1e-6) {
            return ::testing::AssertionFailure()
                   << "point " << i << " is (" << pb[i].X() << ", " << pb[i].Y() << "), expected ("
                   << expected.X() << ", " << expected.Y() << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

gp_Trsf shift(double x, double y)
{
    return placement(x, y, 0.0);
}

/// The DejaVu Sans metrics the expectations are computed from, in outline units at size 100.
struct Metrics {
    double capHeight, ascender, descender, advanceH, advanceSpace;
};

Metrics dejaVu()
{
    const std::lock_guard<std::mutex> lock(fontMutex);
    LoadedFont* font = *loadFont("DejaVu Sans", false, false);
    return {font->capHeight, font->ascender, font->descender, font->font->AdvanceX(U'H', 0),
            font->font->AdvanceX(U' ', 0)};
}

TEST(TextOutlines, ChecksComeBeforeTheFont)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        sketch::Text text;
        std::string message;
    };
    const auto with = [](const char* content, auto change) {
        sketch::Text t = text(content, "NoSuchFont");
        change(t);
        return t;
    };
    const Case cases[] = {
        {"blank with zero height", with(" \t\r\n", [](sketch::Text& t) { t.height = 0; }),
         "The text is empty."},
        {"zero height", with("A", [](sketch::Text& t) { t.height = 0; }),
         "The text height must be greater than zero."},
        {"NaN height", with("A", [&](sketch::Text& t) { t.height = nan; }),
         "The text height must be greater than zero."},
        {"infinite height", with("A", [&](sketch::Text& t) { t.height = inf; }),
         "The text height must be greater than zero."},
        {"zero width scale", with("A", [](sketch::Text& t) { t.widthScale = 0; }),
         "The text's scale must be greater than zero."},
        {"NaN height scale", with("A", [&](sketch::Text& t) { t.heightScale = nan; }),
         "The text's scale must be greater than zero."},
        {"infinite tracking", with("A", [&](sketch::Text& t) { t.tracking = inf; }),
         "Text needs finite values."},
        {"zero line spacing", with("A", [](sketch::Text& t) { t.lineSpacing = 0; }),
         "The text's scales and line spacing must be greater than zero."},
        {"missing font", with("A", [](sketch::Text&) {}), "The font 'NoSuchFont' isn't installed."},
        {"no glyph has an outline", text("\U0010FFFD \t"),
         "The font 'DejaVu Sans' has no shapes for that text."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = textOutlines(c.text);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(TextOutlines, FontNamesAreFamiliesNeverFiles)
{
    for (const char* font : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "../fonts/a.ttf",
                             "C:\\Windows\\Fonts\\arial.ttf", ""}) {
        SCOPED_TRACE(font);
        const auto r = textOutlines(text("A", font));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), std::string("The font '") + font + "' isn't installed.");
    }
    const auto bad = textOutlines(text("A", "Bad\xff"));
    EXPECT_EQ(bad.error(), "The font 'Bad\xEF\xBF\xBD' isn't installed.");
}

TEST(TextOutlines, EdgesLieOnTheSketchPlaneWithCurves)
{
    const std::vector<TopoDS_Edge> edges = outlines(text("Og"));
    ASSERT_FALSE(edges.empty());
    for (const TopoDS_Edge& edge : edges) {
        double first = 0, last = 0;
        EXPECT_FALSE(BRep_Tool::Curve(edge, first, last).IsNull());
    }
    boxOf(edges);  // checks z = 0
}

TEST(TextOutlines, HeightIsTheCapHeightOrTheFontSize)
{
    const Metrics m = dejaVu();
    struct Case {
        const char* label;
        double height;
        bool sizeIs;
        double heightScale;
        double top;
    };
    const Case cases[] = {
        {"cap height 5", 5.0, false, 1.0, 5.0},
        {"cap height 5, height scale 2", 5.0, false, 2.0, 10.0},
        {"font size 10", 10.0, true, 1.0, m.capHeight / 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        sketch::Text t = text("H");
        t.height = c.height;
        t.sizeIs = c.sizeIs;
        t.heightScale = c.heightScale;
        const Box box = boxOf(t);
        EXPECT_NEAR(box.yMin, 0.0, 1e-6);
        EXPECT_NEAR(box.yMax, c.top, 1e-3);
    }

    // Position and angle carry the whole text: turned a quarter turn about (10, 20).
    sketch::Text turned = text("H");
    turned.position = gp_Pnt2d(10, 20);
    turned.angle = 90;
    const Box box = boxOf(turned);
    EXPECT_NEAR(box.xMax, 10.0, 1e-6);
    EXPECT_NEAR(box.xMin, 5.0, 1e-3);
    EXPECT_GT(box.yMin, 20.0);
    EXPECT_TRUE(sameOutlines(text("H"), turned, placement(10, 20, 90)));
}

TEST(TextOutlines, LinesAlignmentAndTracking)
{
    const Metrics m = dejaVu();
    const double g = 5.0 / m.capHeight;  // millimetres per outline unit at a 5 mm cap height
    const double advance = m.advanceH * g;
    const Box one = boxOf(text("H"));

    // font_size 10 puts the baselines 12 mm apart.
    sketch::Text twoLines = text("H\nH");
    twoLines.sizeIs = true;
    twoLines.height = 10;
    EXPECT_NEAR(boxOf(twoLines).yMin, -12.0, 1e-6);
    twoLines.lineSpacing = 2.0;
    EXPECT_NEAR(boxOf(twoLines).yMin, -20.0, 1e-6);

    struct Case {
        const char* label;
        const char* content;
        sketch::TextAlign align;
        double tracking;
        double xMin, xMax;  // from the single left-aligned H's box and the advance
    };
    const double track = 100.0 / 1000.0 * 100.0 * g;
    const Case cases[] = {
        {"left", "HH", sketch::TextAlign::Left, 0, one.xMin, one.xMax + advance},
        {"right lines end at x = 0", "H\nHH", sketch::TextAlign::Right, 0, one.xMin - 2 * advance,
         one.xMax - advance},
        {"center", "HH", sketch::TextAlign::Center, 0, one.xMin - advance, one.xMax},
        {"tracking between letters", "HHH", sketch::TextAlign::Left, 100, one.xMin,
         one.xMax + 2 * (advance + track)},
        {"no tracking after the last letter", "HHH", sketch::TextAlign::Right, 100,
         one.xMin - 3 * advance - 2 * track, one.xMax - advance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        sketch::Text t = text(c.content);
        t.align = c.align;
        t.tracking = c.tracking;
        const Box box = boxOf(t);
        EXPECT_NEAR(box.xMin, c.xMin, 1e-6);
        EXPECT_NEAR(box.xMax, c.xMax, 1e-6);
    }
}

TEST(TextOutlines, JustifyStretchesEveryLineButTheLastToTheWidest)
{
    const Metrics m = dejaVu();
    const double g = 5.0 / m.capHeight;
    const double lineAdvance = 1.2 * 100.0 * g;
    sketch::Text t = text("H H\nHHHHH\nHH\nH");
    t.align = sketch::TextAlign::Justify;
    const std::vector<TopoDS_Edge> edges = outlines(t);
    // The right end of each line's ink, lines told apart by their baselines.
    std::vector<double> right(4, -1e9);
    for (const TopoDS_Edge& edge : edges) {
        const Box box = boxOf(std::vector<TopoDS_Edge>{edge});
        const auto line =
            static_cast<std::size_t>(std::lround((2.5 - (box.yMin + box.yMax) / 2) / lineAdvance));
        ASSERT_LT(line, right.size());
        right[line] = std::max(right[line], box.xMax);
    }
    EXPECT_NEAR(right[0], right[1], 1e-6);
    EXPECT_NEAR(right[2], right[1], 1e-6);
    EXPECT_NEAR(right[3], boxOf(text("H")).xMax, 1e-6);
}

TEST(TextOutlines, VerticalAnchoring)
{
    const Metrics m = dejaVu();
    const double g = 5.0 / m.capHeight;
    struct Case {
        sketch::TextVAlign valign;
        const char* content;
        double yMin, yMax;
    };
    const double lineAdvance = 120.0 * g;
    const Case cases[] = {
        {sketch::TextVAlign::Top, "H", -5.0, 0.0},
        {sketch::TextVAlign::Middle, "H", -2.5, 2.5},
        {sketch::TextVAlign::Bottom, "H", -m.descender * g, -m.descender * g + 5.0},
        {sketch::TextVAlign::Bottom, "H\nH", -m.descender * g, -m.descender * g + 5.0 + lineAdvance},
        {sketch::TextVAlign::Middle, "H\nH", -(lineAdvance + 5.0) / 2, (lineAdvance + 5.0) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.content) + " " + std::to_string(static_cast<int>(c.valign)));
        sketch::Text t = text(c.content);
        t.valign = c.valign;
        const Box box = boxOf(t);
        EXPECT_NEAR(box.yMin, c.yMin, 1e-3);
        EXPECT_NEAR(box.yMax, c.yMax, 1e-3);
    }
    sketch::Text shifted = text("H");
    shifted.baselineShift = 2;
    EXPECT_TRUE(sameOutlines(text("H"), shifted, shift(0, 2)));
}

TEST(TextOutlines, SpacesAdvanceWithoutGlyphsAndKerningPullsPairsTogether)
{
    const Metrics m = dejaVu();
    const double g = 5.0 / m.capHeight;
    EXPECT_EQ(outlines(text("H H")).size(), 2 * outlines(text("H")).size());
    EXPECT_EQ(outlines(text("A B")).size(), outlines(text("A")).size() + outlines(text("B")).size());
    sketch::Text spaced = text("H H");
    spaced.kerning = false;
    EXPECT_NEAR(boxOf(spaced).xMax, boxOf(text("H")).xMax + (m.advanceH + m.advanceSpace) * g, 1e-6);

    sketch::Text kerned = text("AV");
    sketch::Text plain = text("AV");
    plain.kerning = false;
    EXPECT_LT(boxOf(kerned).xMax, boxOf(plain).xMax - 0.1);
}

TEST(TextOutlines, ScalesRotationStyleAndCapitals)
{
    const Box one = boxOf(text("H"));
    sketch::Text wide = text("H");
    wide.widthScale = 2;
    Box box = boxOf(wide);
    EXPECT_NEAR(box.xMin, 2 * one.xMin, 1e-6);
    EXPECT_NEAR(box.xMax, 2 * one.xMax, 1e-6);
    EXPECT_NEAR(box.yMax, one.yMax, 1e-6);

    // Each letter turns about the start of its own baseline.
    sketch::Text turned = text("H");
    turned.charRotation = 90;
    box = boxOf(turned);
    EXPECT_NEAR(box.xMin, -one.yMax, 1e-6);
    EXPECT_NEAR(box.xMax, 0, 1e-6);
    EXPECT_NEAR(box.yMin, one.xMin, 1e-6);

    sketch::Text bold = text("H");
    bold.bold = true;
    EXPECT_GT(boxOf(bold).xMax - boxOf(bold).xMin, one.xMax - one.xMin + 0.1);

    // Capitals one for one: the sharp s has no single capital and stays.
    sketch::Text caps = text(
        "stra\xC3\x9F"
        "e \xC3\xA9");
    caps.allCaps = true;
    EXPECT_TRUE(sameOutlines(text("STRA\xC3\x9F"
                                  "E \xC3\x89"),
                             caps));
}

TEST(TextOutlines, ArialIsLaidOutInLiberationSansAndKeepsItsName)
{
    const std::vector<std::string> families = installedFontFamilies();
    if (std::find(families.begin(), families.end(), "Arial") != families.end()) {
        GTEST_SKIP() << "Arial itself is installed";
    }
    EXPECT_TRUE(sameOutlines(text("Wave 12", "Liberation Sans"), text("Wave 12", "Arial")));
    EXPECT_FALSE(sameOutlines(text("Wave 12", "DejaVu Sans"), text("Wave 12", "Arial")));
}

TEST(TextOutlines, VerticalTextStacksLettersInColumns)
{
    const Metrics m = dejaVu();
    const double g = 5.0 / m.capHeight;
    const double step = (m.ascender - m.descender) * g;
    sketch::Text column = text("HH");
    column.vertical = true;
    const Box box = boxOf(column);
    EXPECT_NEAR(box.yMax, 0.0, 1e-3);
    EXPECT_NEAR(box.yMin, -5.0 - step, 1e-3);
    // Centred on the column line.
    const Box one = boxOf(text("H"));
    EXPECT_NEAR(box.xMin, one.xMin - m.advanceH * g / 2, 1e-6);

    // Columns run left to right, one line advance apart; bottom anchoring lifts the block.
    sketch::Text columns = text("HH\nH");
    columns.vertical = true;
    columns.valign = sketch::TextVAlign::Bottom;
    const Box both = boxOf(columns);
    EXPECT_NEAR(both.xMax - box.xMax, 120.0 * g, 1e-6);
    EXPECT_NEAR(both.yMin, 0.0, 1e-3);
}

TEST(TextOutlines, TextAlongAPath)
{
    const sketch::Text straight = text("Hi there");
    const auto onPath = [](std::vector<gp_Pnt2d> points) {
        sketch::Text t = text("Hi there");
        t.path = "Line1";
        t.pathPoints = std::move(points);
        t.position = gp_Pnt2d(50, 50);  // not used along a path
        t.angle = 30;
        return t;
    };
    // Along the x axis the letters sit as in straight text at the origin, also past the path's end.
    EXPECT_TRUE(sameOutlines(straight, onPath({{0, 0}, {100, 0}})));
    EXPECT_TRUE(sameOutlines(straight, onPath({{0, 0}, {1, 0}, {2, 0}})));
    sketch::Text flipped = onPath({{100, 0}, {0, 0}});
    flipped.pathFlip = true;
    EXPECT_TRUE(sameOutlines(straight, flipped));
    // Up the y axis they are turned a quarter turn; a path offset moves them along.
    sketch::Text up = onPath({{0, 0}, {0, 100}});
    up.pathOffset = 10;
    EXPECT_TRUE(sameOutlines(straight, up, placement(0, 10, 90)));

    // A one-point path is no path: the text is straight at its position.
    const sketch::Text onePoint = onPath({{3, 4}});
    EXPECT_TRUE(sameOutlines(straight, onePoint, placement(50, 50, 30)));

    // Centred on a path: the middle of the run at the path's middle; top anchoring hangs it below.
    sketch::Text centred = onPath({{0, 0}, {100, 0}});
    centred.align = sketch::TextAlign::Center;
    centred.valign = sketch::TextVAlign::Top;
    sketch::Text reference = straight;
    reference.align = sketch::TextAlign::Center;
    reference.valign = sketch::TextVAlign::Top;
    EXPECT_TRUE(sameOutlines(reference, centred, shift(50, 0)));
}

TEST(TextOutlines, ACharacterWithoutAnOutlineIsSkipped)
{
    EXPECT_EQ(outlines(text("H\U0010FFFD")).size(), outlines(text("H")).size());
}

TEST(TextOutlines, IdenticalTextsShareTheCachedEdges)
{
    sketch::Text a = text("Cache");
    a.height = 5.0;
    const std::vector<TopoDS_Edge> first = outlines(a);
    sketch::Text b = a;
    b.height = 5.0 * (1.0 + 1e-14);  // the same to 12 significant digits
    const std::vector<TopoDS_Edge> second = outlines(b);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_TRUE(first[i].IsSame(second[i]));
    }
    b.height = 5.001;
    EXPECT_FALSE(outlines(b).front().IsSame(first.front()));

    // The cache is bounded: after many other layouts the first is laid out afresh.
    for (int i = 0; i < 2 * static_cast<int>(kLayoutCacheLimit) + 2; ++i) {
        sketch::Text other = text(".");
        other.position = gp_Pnt2d(i, 0);
        outlines(other);
    }
    EXPECT_FALSE(outlines(a).front().IsSame(first.front()));
    EXPECT_TRUE(sameOutlines(a, a));
}

TEST(TextOutlines, LayoutsFromSeveralThreadsAgree)
{
    const std::vector<const char*> words = {"Alpha", "Beta", "Gamma", "Delta", "Sigma", "Omega"};
    std::vector<std::size_t> expected;
    for (const char* word : words) {
        expected.push_back(outlines(text(word, "Liberation Serif")).size());
    }
    std::vector<std::vector<std::size_t>> counts(4);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        threads.emplace_back([&, k] {
            for (int round = 0; round < 5; ++round) {
                for (std::size_t w = 0; w < words.size(); ++w) {
                    sketch::Text t = text(words[w], round % 2 == 0 ? "Liberation Serif" : "Liberation Mono");
                    t.position = gp_Pnt2d(static_cast<double>(k), round);
                    const auto r = textOutlines(t);
                    counts[k].push_back(r.ok() && round % 2 == 0 ? r->size() : 0);
                }
            }
            installedFontFamilies();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& list : counts) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if ((i / words.size()) % 2 == 0) {
                EXPECT_EQ(list[i], expected[i % words.size()]);
            }
        }
    }
}

TEST(TextLayoutSteps, Utf8DecodingSkipsStrayBytesAndStopsAtACutSequence)
{
    const std::pair<std::string, std::u32string> cases[] = {
        {"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"A\u00E9\u20AC\U0001F600"},
        {"\x80"
         "A\xFF"
         "B",
         U"AB"},
        {"A\xE2\x82", U"A"},
        {"", U""},
    };
    for (const auto& [bytes, characters] : cases) {
        EXPECT_EQ(decodeUtf8(bytes), characters) << bytes;
    }
}

TEST(TextLayoutSteps, LinesSplitAtLineFeeds)
{
    using Lines = std::vector<std::u32string>;
    EXPECT_EQ(splitLines(U""), Lines{U""});
    EXPECT_EQ(splitLines(U"a\r\nb"), (Lines{U"a", U"b"}));
    EXPECT_EQ(splitLines(U"a\n"), (Lines{U"a", U""}));
    EXPECT_EQ(splitLines(U"\n\n"), (Lines{U"", U"", U""}));
}

TEST(TextLayoutSteps, CapitalsAreOneForOneWhateverTheLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const std::pair<char32_t, char32_t> cases[] = {
        {U'a', U'A'},           {U'i', U'I'},           {U'\u00DF', U'\u00DF'},
        {U'\u00E9', U'\u00C9'}, {U'\u03C9', U'\u03A9'}, {U'\u01C6', U'\u01C4'},
        {U'\uFB01', U'\uFB01'}, {U'1', U'1'},           {U'\U00010428', U'\U00010428'},
    };
    for (const auto& [lower, upper] : cases) {
        EXPECT_EQ(upperCaseOneToOne(lower), upper) << static_cast<std::uint32_t>(lower);
    }
    sketch::Text t = text("a");
    t.height = 2.5;
    EXPECT_NE(textLayoutKey(t).find("2.5"), std::string::npos);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextLayoutSteps, KeysTellEveryOptionApart)
{
    const sketch::Text base = text("ab", "c");
    sketch::Text moved = text("a", "bc");
    EXPECT_NE(textLayoutKey(base), textLayoutKey(moved));
    std::vector<sketch::Text> variants(8, base);
    variants[0].bold = true;
    variants[1].pathPoints = {{0, 0}};
    variants[2].path = "Line1";
    variants[3].align = sketch::TextAlign::Right;
    variants[4].kerning = false;
    variants[5].tracking = 1e-9;
    variants[6].position = gp_Pnt2d(0, 1e-300);
    variants[7].valign = sketch::TextVAlign::Top;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        EXPECT_NE(textLayoutKey(variants[i]), textLayoutKey(base)) << i;
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(textLayoutKey(variants[i]), textLayoutKey(variants[j])) << i << " " << j;
        }
    }
}

}  // namespace
}  // namespace cad::geometry
