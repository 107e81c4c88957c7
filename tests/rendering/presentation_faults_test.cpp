// The presenter never fails a change of the document: a fitted cylinder that once broke the view's
// selection bookkeeping deletes and comes back, a new document replaces everything, and a fault
// inside a presentation update is contained (the change stays applied, the object is drawn again
// or left undrawn, and the fault is reported).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <Standard_ProgramError.hxx>

#include "app/rendering/document_presenter.h"
#include "core/document/document.h"
#include "core/document/fault_reports.h"
#include "core/document/geometry_object.h"
#include "tests/rendering/support/presenter_fixture.h"
#include "tests/support/noisy_cylinder_scan.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui {
namespace {

using gui_test::Step;

class PresentationFaults : public gui_test::PresenterTest {
public:
    void SetUp() override
    {
        PresenterTest::SetUp();
        std::ofstream(folder / "tube.ply") << test::noisyCylinderPly();
        setFaultReporter([this](std::string_view place, std::string_view message) {
            reports.push_back(std::string(place) + " | " + std::string(message));
        });
    }
    void TearDown() override
    {
        setFaultReporter({});
        PresenterTest::TearDown();
    }

    /// The scan of the tube and a cylinder fitted to it ("Extract1").
    void fitTheTube()
    {
        run({"import_scan", {{"path", (folder / "tube.ply").string()}}});
        run({"extract_scan",
             {{"scan", std::string("Scan1")}, {"kind", std::string("cylinder")}, {"triangle", 14000}}});
        ASSERT_FALSE(presenter().fitPresentation(idOf("Extract1")).IsNull());
    }

    test::TemporaryFolder folder{"kcad-presentation-faults"};
    std::vector<std::string> reports;
};

TEST_F(PresentationFaults, AFittedCylinderIsDeletedAndBroughtBackAfterANewDocument)
{
    // The box's edges and vertices were pickable before the new document; the fit's selection is
    // made while it is shown, on a shape it did not start with.
    run({"create_box", {{"width", 20.0}, {"depth", 20.0}, {"height", 20.0}}});
    startAgain();
    EXPECT_TRUE(document().objects().empty());
    fitTheTube();
    CommandRecord remove("delete_object");
    remove.set("object", std::string("Extract1"));
    const CommandResult deleted = stack().run(remove);
    ASSERT_TRUE(deleted.ok) << deleted.message;
    EXPECT_EQ(document().findByNameExact("Extract1"), nullptr);
    ASSERT_TRUE(stack().undo());
    const ObjectId fit = idOf("Extract1");
    ASSERT_FALSE(presenter().fitPresentation(fit).IsNull());
    EXPECT_TRUE(context()->IsDisplayed(presenter().fitPresentation(fit)));
    // Deleting it again and replacing the whole document work as well.
    ASSERT_TRUE(stack().run(remove).ok);
    ASSERT_TRUE(stack().undo());
    startAgain();
    EXPECT_TRUE(document().objects().empty());
    EXPECT_TRUE(reports.empty()) << reports.front();
}

/// The extrusion's new distance, as a client changes it.
CommandRecord extrudeBy(double distance)
{
    CommandRecord record("edit_feature");
    record.set("feature", std::string("Extrude1"));
    record.set("distance", distance);
    return record;
}

TEST_F(PresentationFaults, AFaultInAnUpdateLeavesTheChangeAppliedAndIsReported)
{
    run({{"create_sketch", {{"plane", std::string("XY")}}},
         {"add_rectangle",
          {{"sketch", std::string("Sketch1")}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 20.0}, {"y2", 10.0}}},
         {"extrude", {{"sketch", std::string("Sketch1")}, {"distance", 5.0}}}});
    const ObjectId box = idOf("Body1");
    struct Case {
        const char* what;
        std::function<void()> fault;
    };
    const std::vector<Case> cases{
        {"a kernel exception", [] { throw Standard_ProgramError("the viewer lost count"); }},
        {"a standard exception", [] { throw std::runtime_error("out of luck"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        int faults = 0;
        presenter().setUpdateProbe([&](std::string_view operation, const DocumentObject& object) {
            if (operation == "objectChanged" && object.id() == box && faults++ == 0) {
                c.fault();
            }
        });
        const CommandResult moved = stack().run(extrudeBy(8.0));
        presenter().setUpdateProbe({});
        ASSERT_TRUE(moved.ok) << moved.message;
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports.front().find("objectChanged of Body1"), std::string::npos) << reports.front();
        // Drawn again from the changed body.
        const Handle(AIS_ColoredShape) shown = presenter().bodyPresentation(box);
        ASSERT_FALSE(shown.IsNull());
        EXPECT_TRUE(context()->IsDisplayed(shown));
        EXPECT_TRUE(shown->Shape().IsSame(
            static_cast<const GeometryObject*>(document().findById(box))->shape().shape));
        ASSERT_TRUE(stack().undo());
    }
    // A fault every time: the object is left undrawn, and the document still goes on.
    presenter().setUpdateProbe([&](std::string_view, const DocumentObject& object) {
        if (object.id() == box) {
            throw Standard_ProgramError("always");
        }
    });
    ASSERT_TRUE(stack().run(extrudeBy(11.0)).ok);
    EXPECT_TRUE(presenter().bodyPresentation(box).IsNull());
    presenter().setUpdateProbe({});
    ASSERT_TRUE(stack().run(extrudeBy(12.0)).ok);
    EXPECT_FALSE(presenter().bodyPresentation(box).IsNull());
    EXPECT_TRUE(drawn("Body1"));
}

}  // namespace
}  // namespace cad::ui
