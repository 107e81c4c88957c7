// Tests of section views on a real view, with sections made by commands: which planes clip which
// presentations (visible sections, hidden ones, failed ones, the section form's preview, bodies
// and instance bodies added later), and the capped, hatched cut as drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include <Graphic3d_ClipPlane.hxx>
#include <V3d_TypeOfOrientation.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/section_hatch.h"
#include "core/document/document.h"
#include "core/document/plane_objects.h"
#include "tests/rendering/support/hatch_rows.h"
#include "tests/rendering/support/presenter_fixture.h"

namespace cad::ui {
namespace {

using gui_test::Step;

Step sectionBox(double size, double x = 0.0)
{
    return {"create_box", {{"width", size}, {"depth", size}, {"height", size}, {"x", x}}};
}

Step section(const char* references, double distance)
{
    return {"add_section", {{"references", std::string(references)}, {"distance", distance}}};
}

Step showObject(const char* name, bool visible)
{
    return {"set_visibility", {{"object", std::string(name)}, {"visible", visible}}};
}

/// The clipping planes by what they stand for: each kept half-space's plane equation.
const std::map<std::string, Graphic3d_Vec4d> kPlanes{
    {"Section1", Graphic3d_Vec4d(-1, 0, 0, 20)},  // YZ shifted 20 along X; keeps x <= 20
    {"Section2", Graphic3d_Vec4d(0, 0, -1, 10)},  // XY shifted 10 along Z
    {"preview", Graphic3d_Vec4d(0, -1, 0, 5)},    // the form's plane y = 5, normal +Y
};

class SectionViews : public gui_test::PresenterTest {
public:
    /// The names (in kPlanes) of the planes that clip `shown`, in order; "?" for any other plane.
    std::vector<std::string> clippedBy(const Handle(AIS_InteractiveObject) & shown)
    {
        std::vector<std::string> names;
        const Handle(Graphic3d_SequenceOfHClipPlane)& planes = shown->ClipPlanes();
        if (planes.IsNull()) {
            return names;
        }
        for (Graphic3d_SequenceOfHClipPlane::Iterator it(*planes); it.More(); it.Next()) {
            const Handle(Graphic3d_ClipPlane)& plane = it.Value();
            const Graphic3d_Vec4d equation = plane->GetEquation();
            const auto known = std::find_if(kPlanes.begin(), kPlanes.end(), [&](const auto& entry) {
                return (entry.second - equation).xyz().Modulus() + std::abs(entry.second.w() - equation.w()) <
                       1e-9;
            });
            names.push_back(known != kPlanes.end() ? known->first : "?");
            EXPECT_TRUE(plane->IsCapping());
            EXPECT_TRUE(plane->ToUseObjectMaterial());
            EXPECT_TRUE(plane->IsHatchOn());
            EXPECT_EQ(plane->CappingCustomHatch(), sectionHatch());
        }
        return names;
    }

    /// Checks that every body and instance body is clipped by exactly `expected`.
    void expectClipping(const std::vector<std::string>& expected)
    {
        for (const char* body : {"Box1", "Box3"}) {
            if (document().findByNameExact(body) != nullptr) {
                EXPECT_EQ(clippedBy(presenter().bodyPresentation(idOf(body))), expected) << body;
            }
        }
        ASSERT_FALSE(presenter().instanceEntries().empty());
        for (const DocumentPresenter::InstanceEntry& entry : presenter().instanceEntries()) {
            EXPECT_EQ(clippedBy(entry.presentation), expected) << entry.path;
        }
    }
};

TEST_F(SectionViews, VisibleSectionsWithoutErrorClipBodiesAndInstanceBodies)
{
    run({sectionBox(40.0), sectionBox(10.0, 100.0), {"make_component", {{"bodies", std::string("Box2")}}}});
    expectClipping({});
    EXPECT_TRUE(presenter().clipPlanes().IsNull());
    run({section("YZ", 20.0), section("XY", 10.0)});
    expectClipping({"Section1", "Section2"});

    run(showObject("Section2", false));
    expectClipping({"Section1"});
    run(Step{"undo", {}});
    expectClipping({"Section1", "Section2"});

    // A section whose evaluation failed clips nothing until it evaluates again.
    auto& failed = static_cast<SectionObject&>(*document().findByNameExact("Section2"));
    failed.error = "Pick the plane or flat face to cut along.";
    document().notifyChanged(failed);
    expectClipping({"Section1"});
    failed.error.clear();
    document().notifyChanged(failed);
    expectClipping({"Section1", "Section2"});

    // The section form edits Section1: its plane stands in for the stored one, after the others.
    presenter().setSectionPlane(gp_Pln(gp_Pnt(0, 5, 0), gp_Dir(0, 1, 0)), idOf("Section1"));
    expectClipping({"Section2", "preview"});
    run(sectionBox(10.0, 200.0));
    expectClipping({"Section2", "preview"});
    presenter().setSectionPlane(std::nullopt, 0);
    expectClipping({"Section1", "Section2"});
    // A new section's preview clips besides the existing ones.
    presenter().setSectionPlane(gp_Pln(gp_Pnt(0, 5, 0), gp_Dir(0, 1, 0)), 0);
    expectClipping({"Section1", "Section2", "preview"});
    presenter().setSectionPlane(std::nullopt, 0);

    run({{"delete_object", {{"object", std::string("Section1")}}},
         {"delete_object", {{"object", std::string("Section2")}}}});
    expectClipping({});
    EXPECT_TRUE(presenter().clipPlanes().IsNull());
    render();
}

TEST_F(SectionViews, CutIsCappedWithTheHatchOverTheBodysInside)
{
    run({sectionBox(40.0), section("YZ", 20.0)});
    viewport().setStandardView(V3d_Xpos);
    const QImage hatched = render();
    const int y = hatched.height() / 2;
    const test::HatchRow cut = test::hatchRow(hatched, y);
    EXPECT_EQ(cut.colours, 2) << "across the cap";
    EXPECT_NEAR(cut.period, 10.0, 1.0);
    EXPECT_GT(cut.spanned, hatched.width() / 3);

    run(showObject("Section1", false));
    const test::HatchRow whole = test::hatchRow(render(), y);
    EXPECT_EQ(whole.colours, 1) << "the uncut face";
    run(Step{"undo", {}});
    EXPECT_NEAR(test::hatchRow(render(), y).period, 10.0, 1.0);
}

}  // namespace
}  // namespace cad::ui
