// The text layout's checks that need no font, and fonts named by family only.
#include <gtest/gtest.h>

#include <limits>

#include "core/sketch/text_outlines.h"

namespace cad::geometry {
namespace {

sketch::Text text(const char* content, const char* font = "Arial")
{
    sketch::Text t;
    t.text = content;
    t.font = font;
    return t;
}

TEST(TextOutlines, ChecksThatNeedNoFontComeFirst)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        sketch::Text text;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"blank with zero height",
                     [] {
                         auto t = text(" \t\r\n");
                         t.height = 0;
                         return t;
                     }(),
                     "The text is empty."});
    cases.push_back({"zero height",
                     [] {
                         auto t = text("A");
                         t.height = 0;
                         return t;
                     }(),
                     "The text height must be greater than zero."});
    cases.push_back({"infinite height",
                     [&] {
                         auto t = text("A");
                         t.height = inf;
                         return t;
                     }(),
                     "The text height must be greater than zero."});
    cases.push_back({"zero width scale",
                     [] {
                         auto t = text("A");
                         t.widthScale = 0;
                         return t;
                     }(),
                     "The text's scale must be greater than zero."});
    cases.push_back({"infinite height scale",
                     [&] {
                         auto t = text("A");
                         t.heightScale = inf;
                         return t;
                     }(),
                     "The text's scale must be greater than zero."});
    cases.push_back({"infinite tracking",
                     [&] {
                         auto t = text("A");
                         t.tracking = inf;
                         return t;
                     }(),
                     "Text needs finite values."});
    cases.push_back({"zero line spacing",
                     [] {
                         auto t = text("A");
                         t.lineSpacing = 0;
                         return t;
                     }(),
                     "The text's scales and line spacing must be greater than zero."});
    cases.push_back({"valid but no font", text("A"), "The font 'Arial' isn't installed."});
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
                             "C:\\Windows\\Fonts\\arial.ttf"}) {
        SCOPED_TRACE(font);
        const auto r = textOutlines(text("A", font));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), std::string("The font '") + font + "' isn't installed.");
    }
    const auto bad = textOutlines(text("A", "Bad\xff"));
    EXPECT_EQ(bad.error(), "The font 'Bad\xEF\xBF\xBD' isn't installed.");
}

}  // namespace
}  // namespace cad::geometry
