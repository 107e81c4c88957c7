// Shells: walls into and out of a body, the names of the skin, the walls and the rim, and every
// refusal.
#include <gtest/gtest.h>

#include <limits>

#include <BRepPrimAPI_MakeBox.hxx>

#include "core/features/shape_info.h"
#include "core/features/shell.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using namespace testing;

/// A 10 mm cube from the origin with its faces named "Box1.top", "Box1.front"...
NamedShape shellCube()
{
    const TopoDS_Shape shape = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    return {shape, nameFacesBySide("Box1", shape)};
}

TEST(Shell, HollowsABoxOpenAtItsTop)
{
    const struct {
        double thickness;
        bool outward;
        double volume;
        const char* skin;
        double wallX;  ///< where the wall offset from the left face lies
    } cases[] = {
        {1.0, false, 1000.0 - 8.0 * 8.0 * 9.0, "inner", 1.0},
        {2.0, false, 1000.0 - 6.0 * 6.0 * 8.0, "inner", 2.0},
        {1.0, true, 12.0 * 12.0 * 11.0 - 1000.0, "outer", -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        const Result<NamedShape> hollow = shell(shellCube(), {"Box1.top"}, c.thickness, c.outward, "Shell1");
        ASSERT_TRUE(hollow.ok()) << hollow.error();
        EXPECT_NEAR(volumeOf(hollow->shape), c.volume, 1e-6);
        EXPECT_EQ(countOf(hollow->shape, TopAbs_SOLID), 1);
        EXPECT_TRUE(isValidShape(hollow->shape));

        // The ring at the top of the walls, where the top face was.
        const TopoDS_Shape rim = face(*hollow, "Shell1.rim(Box1.top)");
        ASSERT_FALSE(rim.IsNull());
        EXPECT_NEAR(centreOf(rim).Z(), 10.0, 1e-9);
        EXPECT_TRUE(face(*hollow, "Box1.top").IsNull());

        // The cube's other faces keep their names where they are; the new skin is named after them.
        for (const char* side : {"bottom", "front", "back", "left", "right"}) {
            SCOPED_TRACE(side);
            EXPECT_FALSE(face(*hollow, std::string("Box1.") + side).IsNull());
            EXPECT_FALSE(face(*hollow, std::string("Shell1.") + c.skin + "(Box1." + side + ")").IsNull());
        }
        EXPECT_NEAR(centreOf(face(*hollow, "Box1.left")).X(), 0.0, 1e-9);
        EXPECT_NEAR(centreOf(face(*hollow, std::string("Shell1.") + c.skin + "(Box1.left)")).X(), c.wallX,
                    1e-9);
    }
}

TEST(Shell, OpensEachRemovedFace)
{
    const Result<NamedShape> tube = shell(shellCube(), {"Box1.top", "Box1.bottom"}, 1.0, false, "S");
    ASSERT_TRUE(tube.ok()) << tube.error();
    EXPECT_NEAR(volumeOf(tube->shape), 1000.0 - 8.0 * 8.0 * 10.0, 1e-6);
    EXPECT_NEAR(centreOf(face(*tube, "S.rim(Box1.top)")).Z(), 10.0, 1e-9);
    EXPECT_NEAR(centreOf(face(*tube, "S.rim(Box1.bottom)")).Z(), 0.0, 1e-9);
}

TEST(Shell, Refusals)
{
    const NamedShape body = shellCube();
    const struct {
        const char* what;
        NamedShape body;
        std::vector<std::string> faces;
        double thickness;
        const char* message;
    } cases[] = {
        // The body is checked before the faces.
        {"no body", NamedShape{}, {}, 1.0, "A shell needs a body to hollow."},
        {"no faces", body, {}, 1.0, "Choose at least one face to remove (where the shell is open)."},
        {"zero", body, {"Box1.top"}, 1e-7, "The shell thickness must be greater than zero."},
        {"not a number",
         body,
         {"Box1.top"},
         std::numeric_limits<double>::quiet_NaN(),
         "The shell thickness must be greater than zero."},
        {"an edge's name",
         body,
         {"Edge(Box1.front, Box1.top)"},
         1.0,
         "Edge(Box1.front, Box1.top) no longer exists: the geometry it was on has changed."},
        {"unknown",
         body,
         {"Box1.top", "Face7"},
         1.0,
         "Face7 no longer exists: the geometry it was on has changed."},
        // The kernel's walls meet in the middle: its result is refused by the shape check.
        {"too thick",
         body,
         {"Box1.top"},
         6.0,
         "The shell couldn't be built: the walls may be too thick for the body's shape."},
        {"infinite",
         body,
         {"Box1.top"},
         std::numeric_limits<double>::infinity(),
         "The shell couldn't be built: the walls may be too thick for the body's shape."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<NamedShape> result = shell(c.body, c.faces, c.thickness, false, "S");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.message);
    }
}

}  // namespace
}  // namespace cad::geometry
