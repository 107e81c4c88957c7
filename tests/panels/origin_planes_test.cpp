// Tests of the origin's size rule over the visible bodies and of the presentations built for it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include <AIS_Shape.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Prs3d_PointAspect.hxx>
#include <TopoDS.hxx>

#include "app/panels/origin_planes.h"
#include "core/commands/command_record.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"

namespace cad::ui {
namespace {

struct Box {
    double width, depth, height, x;
    bool visible = true;
};

/// A document holding boxes made by create_box, each hidden when it says so.
void addBoxes(Document& document, const std::vector<Box>& boxes)
{
    const CommandRegistry registry = registerCoreCommands();
    CommandStack stack(document, registry);
    for (const Box& box : boxes) {
        CommandRecord record("create_box");
        record.set("width", box.width).set("depth", box.depth).set("height", box.height).set("x", box.x);
        const CommandResult result = stack.run(record);
        ASSERT_TRUE(result.ok) << result.message;
        document.objects().back()->setVisible(box.visible);
    }
}

TEST(OriginPlanes, SizeIsFourFifthsOfTheVisibleBodiesLargestExtentAndAtLeast100)
{
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        double size;
    };
    const std::vector<Case> cases{
        {"empty document", {}, 100.0},
        {"small box", {{10, 10, 10, 0}}, 100.0},
        {"long box", {{300, 10, 10, 0}}, 240.0},
        {"tall box", {{10, 10, 500, 0}}, 400.0},
        {"two boxes apart span both", {{100, 10, 10, 0}, {100, 10, 10, 400}}, 400.0},
        {"a hidden body does not count", {{10, 10, 10, 0}, {500, 10, 10, 0, false}}, 100.0},
        {"only hidden bodies", {{500, 10, 10, 0, false}}, 100.0},
    };
    for (const Case& c : cases) {
        Document document;
        addBoxes(document, c.boxes);
        EXPECT_NEAR(originPlaneSize(document), c.size, 1e-3) << c.what;
    }
}

TEST(OriginPlanes, PresentationsAreTheSquaresAxesAndPointInOrder)
{
    const double size = 240.0;
    const std::vector<Handle(AIS_InteractiveObject)> all = makeOriginPlanePresentations(size, true);
    ASSERT_EQ(all.size(), 7u);
    const std::vector<Handle(AIS_InteractiveObject)> helpers = makeOriginPlanePresentations(size, false);
    ASSERT_EQ(helpers.size(), 4u);

    // Squares on XY, XZ and YZ over [0.05 size, size] of their positive quadrant.
    const double from = 0.05 * size;
    const std::vector<std::array<double, 6>> squares{
        {from, from, 0, size, size, 0}, {from, 0, from, size, 0, size}, {0, from, from, 0, size, size}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto* square = dynamic_cast<const AIS_Shape*>(all[i].get());
        ASSERT_NE(square, nullptr);
        ASSERT_EQ(square->Shape().ShapeType(), TopAbs_FACE);
        EXPECT_NEAR(square->Transparency(), 0.9, 1e-6);
        Bnd_Box box;
        BRepBndLib::AddOptimal(square->Shape(), box, Standard_False, Standard_False);
        double b[6];
        box.Get(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(b[k], squares[i][k], 1e-6) << "square " << i << " bound " << k;
        }
    }
    // Axes from the origin to the size along +X, +Y, +Z, outside the view's bounding box.
    const std::vector<gp_Pnt> ends{{size, 0, 0}, {0, size, 0}, {0, 0, size}};
    for (std::size_t i = 0; i < 3; ++i) {
        for (const auto& list : {all, helpers}) {
            const auto* axis = dynamic_cast<const AIS_Shape*>(list[list.size() - 4 + i].get());
            ASSERT_NE(axis, nullptr);
            ASSERT_EQ(axis->Shape().ShapeType(), TopAbs_EDGE);
            Bnd_Box box;
            BRepBndLib::AddOptimal(axis->Shape(), box, Standard_False, Standard_False);
            EXPECT_TRUE(box.CornerMin().IsEqual(gp_Pnt(0, 0, 0), 1e-6)) << "axis " << i;
            EXPECT_TRUE(box.CornerMax().IsEqual(ends[i], 1e-6)) << "axis " << i;
            EXPECT_TRUE(axis->IsInfinite());
        }
    }
    // The origin point: a circle-with-dot marker on the topmost layer.
    const auto* point = dynamic_cast<const AIS_Shape*>(all.back().get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->Shape().ShapeType(), TopAbs_VERTEX);
    EXPECT_EQ(point->ZLayer(), Graphic3d_ZLayerId_Topmost);
    EXPECT_TRUE(point->IsInfinite());
    EXPECT_EQ(point->Attributes()->PointAspect()->Aspect()->Type(), Aspect_TOM_O_POINT);
}

TEST(OriginPlanes, NoPresentationsForASizeThatIsNotPositive)
{
    for (const double size : {0.0, -5.0, std::nan(""), HUGE_VAL}) {
        EXPECT_TRUE(makeOriginPlanePresentations(size, true).empty()) << size;
    }
}

}  // namespace
}  // namespace cad::ui
