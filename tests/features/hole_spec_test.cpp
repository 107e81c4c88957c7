// Resolving hole settings: drills from sizes and fits, defaults taken from the size, and the
// refusals in the order they are checked.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/features/hole_spec.h"

namespace cad {
namespace {

HoleSpec with(const std::function<void(HoleSpec&)>& change)
{
    HoleSpec spec;
    change(spec);
    return spec;
}

TEST(HoleSpec, DefaultsAreTheDocumentedOnes)
{
    const HoleSpec spec;
    EXPECT_EQ(spec.kind, "simple");
    EXPECT_EQ(spec.fit, "tapped");
    EXPECT_EQ(spec.depth, 10.0);
    EXPECT_EQ(spec.tipAngle, 118.0);
    EXPECT_FALSE(spec.through || spec.flip || spec.modeled);
    EXPECT_TRUE(spec.sketch.empty() && spec.points.empty() && spec.size.empty());
    EXPECT_EQ(spec.diameter + spec.counterboreDiameter + spec.counterboreDepth + spec.countersinkDiameter +
                  spec.countersinkAngle + spec.threadLength,
              0.0);
}

TEST(HoleSpec, ResolvesSizesFitsAndDefaults)
{
    const double inch = 25.4;
    const struct {
        const char* what;
        HoleSpec spec;
        ResolvedHole expected;
    } cases[] = {
        {"M6 tapped: tap drill, thread 6 x 1, the size's counterbore and countersink",
         with([](HoleSpec& s) { s.size = "M6"; }),
         {HoleKind::Simple, 5, 10, false, 118, 11, 6.4, 13.44, 90, true, 6, 1, 0, false}},
        {"M6 tapped and modelled: the thread's minor diameter",
         with([](HoleSpec& s) {
             s.size = "M6";
             s.modeled = true;
         }),
         {HoleKind::Simple, 6 - 1.082532, 10, false, 118, 11, 6.4, 13.44, 90, true, 6, 1, 0, true}},
        {"M6 normal fit: a clearance, never threaded or modelled",
         with([](HoleSpec& s) {
             s.size = "M6";
             s.fit = "normal";
             s.modeled = true;
             s.diameter = 3;  // ignored with a size
         }),
         {HoleKind::Simple, 6.6, 10, false, 118, 11, 6.4, 13.44, 90, false, 0, 0, 0, false}},
        {"1/4-20 UNC countersink from the size: 82 degrees",
         with([](HoleSpec& s) {
             s.size = "1/4-20 UNC";
             s.fit = "close";
             s.kind = "countersink";
         }),
         {HoleKind::Countersink, inch * 1.03 * 0.25, 10, false, 118, inch * (1.5 * 0.25 + 0.0625),
          inch * (0.25 + 0.015625), inch * 2.03 * 0.25, 82, false, 0, 0, 0, false}},
        {"given sizes win over the size's",
         with([](HoleSpec& s) {
             s.size = "m 6";
             s.kind = "counterbore";
             s.counterboreDiameter = 12;
             s.countersinkAngle = 100;
             s.through = true;
             s.threadLength = 4;
         }),
         {HoleKind::Counterbore, 5, 10, true, 118, 12, 6.4, 13.44, 100, true, 6, 1, 4, false}},
        {"no size: the diameter; countersink angle 0 means 90",
         with([](HoleSpec& s) {
             s.diameter = 5;
             s.kind = "countersink";
             s.countersinkDiameter = 10;
             s.fit = "Tapped";  // not looked at without a size
             s.tipAngle = 0;
         }),
         {HoleKind::Countersink, 5, 10, false, 0, 0, 0, 10, 90, false, 0, 0, 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<ResolvedHole> hole = resolveHoleSpec(c.spec);
        ASSERT_TRUE(hole.ok()) << hole.error();
        const ResolvedHole& e = c.expected;
        EXPECT_EQ(hole->kind, e.kind);
        EXPECT_EQ(hole->through, e.through);
        EXPECT_EQ(hole->threaded, e.threaded);
        EXPECT_EQ(hole->modeled, e.modeled);
        const double got[] = {hole->diameter,         hole->depth,
                              hole->tipAngle,         hole->counterboreDiameter,
                              hole->counterboreDepth, hole->countersinkDiameter,
                              hole->countersinkAngle, hole->threadDiameter,
                              hole->threadPitch,      hole->threadLength};
        const double want[] = {e.diameter,         e.depth,
                               e.tipAngle,         e.counterboreDiameter,
                               e.counterboreDepth, e.countersinkDiameter,
                               e.countersinkAngle, e.threadDiameter,
                               e.threadPitch,      e.threadLength};
        for (std::size_t i = 0; i < std::size(got); ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-9) << "field " << i;
        }
    }
}

TEST(HoleSpec, RefusalsInCheckOrder)
{
    const struct {
        HoleSpec spec;
        std::string message;
    } cases[] = {
        // The kind is checked first, even when the size is unknown too.
        {with([](HoleSpec& s) {
             s.kind = "Simple";
             s.size = "M7x9";
         }),
         "The hole type must be simple, counterbore or countersink."},
        {with([](HoleSpec& s) {
             s.size = "m7 x 9";
             s.fit = "loose-ish";
         }),
         "'m7 x 9' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC, #10-32 UNF)."},
        {with([](HoleSpec& s) {
             s.size = "M6";
             s.fit = "Tapped";
         }),
         "The fit must be tapped, close, normal or loose."},
        {HoleSpec{}, "Give a hole diameter, or a thread size such as M6."},
        {with([](HoleSpec& s) { s.diameter = -5; }), "Give a hole diameter, or a thread size such as M6."},
        {with([](HoleSpec& s) {
             s.diameter = 5;
             s.kind = "counterbore";
             s.counterboreDiameter = 9;
         }),
         "Give the counterbore's diameter and depth (or a thread size to take them from)."},
        {with([](HoleSpec& s) {
             s.diameter = 5;
             s.kind = "countersink";
             s.countersinkAngle = 90;
         }),
         "Give the countersink's diameter (or a thread size to take it from)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Result<ResolvedHole> hole = resolveHoleSpec(c.spec);
        ASSERT_FALSE(hole.ok());
        EXPECT_EQ(hole.error(), c.message);
    }
}

}  // namespace
}  // namespace cad
