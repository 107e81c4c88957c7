// Tests of the selection readout's texts over real bodies: a box, an extruded circle and an
// extruded quarter disc, in millimetres and inches, and the selections that read nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/selection_readout.h"
#include "core/commands/command_record.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/measurement.h"

namespace cad::ui {
namespace {

using ElementTest = std::function<bool(const geometry::ShapeDescription&)>;

class SelectionReadout : public ::testing::Test {
protected:
    void SetUp() override
    {
        run(CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0));
        // Body1: a circle of diameter 10 extruded by 10.
        run(CommandRecord("create_sketch").set("plane", std::string("XY")));
        run(CommandRecord("add_circle")
                .set("sketch", std::string("Sketch1"))
                .set("cx", 0.0)
                .set("cy", 0.0)
                .set("diameter", 10.0));
        run(CommandRecord("extrude").set("sketch", std::string("Sketch1")).set("distance", 10.0));
        // Body2: a quarter disc of radius 5 extruded by 10.
        run(CommandRecord("create_sketch").set("plane", std::string("XY")));
        line(0, 0, 5, 0);
        run(CommandRecord("add_arc")
                .set("sketch", std::string("Sketch2"))
                .set("cx", 0.0)
                .set("cy", 0.0)
                .set("radius", 5.0)
                .set("start_angle", 0.0)
                .set("sweep_angle", 90.0));
        line(0, 5, 0, 0);
        run(CommandRecord("extrude").set("sketch", std::string("Sketch2")).set("distance", 10.0));
        run(CommandRecord("add_plane").set("references", std::string("XY")).set("distance", 30.0));
    }

    void run(const CommandRecord& record)
    {
        const CommandResult result = stack_.run(record);
        ASSERT_TRUE(result.ok) << record.name << ": " << result.message;
    }
    void line(double x1, double y1, double x2, double y2)
    {
        run(CommandRecord("add_line")
                .set("sketch", std::string("Sketch2"))
                .set("x1", x1)
                .set("y1", y1)
                .set("x2", x2)
                .set("y2", y2));
    }
    ObjectId id(const char* name) const { return document_.findByNameExact(name)->id(); }
    /// The first element of `kind` of the body whose description passes `test`.
    SelectionEntry element(const char* body, TopAbs_ShapeEnum kind, const ElementTest& test) const
    {
        const auto* object = dynamic_cast<const GeometryObject*>(document_.findByNameExact(body));
        for (const auto& [name, shape] : object->shape().names.ofKind(kind)) {
            if (test(geometry::describeShape(shape))) {
                return {object->id(), shape};
            }
        }
        ADD_FAILURE() << "no such element of " << body;
        return {};
    }
    static bool topAt(const geometry::ShapeDescription& d, double z)
    {
        return d.plane && std::abs(d.plane->Location().Z() - z) < 1e-9 && d.plane->Direction().Z() > 0.5;
    }

    Document document_;
    CommandRegistry registry_ = registerCoreCommands();
    CommandStack stack_{document_, registry_};
};

TEST_F(SelectionReadout, OnePickedElementReadsItsNameTypeSizeAndMeasure)
{
    struct Case {
        const char* what;
        SelectionEntry entry;
        std::string text;  // a leading "…" stands for the pick's element name
    };
    const std::vector<Case> cases{
        {"top face of the box", element("Box1", TopAbs_FACE, [](const auto& d) { return topAt(d, 10); }),
         "Box1 \u203a Box1.top   \u00b7   Plane   \u00b7   100 mm\u00b2"},
        {"corner of the box",
         element("Box1", TopAbs_VERTEX,
                 [](const auto& d) { return d.position && d.position->IsEqual(gp_Pnt(10, 10, 10), 1e-9); }),
         "\u2026   \u00b7   (10 mm, 10 mm, 10 mm)"},
        {"edge of the box", element("Box1", TopAbs_EDGE, [](const auto& d) { return d.geometry == "Line"; }),
         "\u2026   \u00b7   Line   \u00b7   10 mm"},
        {"end circle of the cylinder",
         element("Body1", TopAbs_EDGE, [](const auto& d) { return d.geometry == "Circle" && d.wholeCircle; }),
         "\u2026   \u00b7   Circle   \u00b7   \u00d8 10 mm"},
        {"side of the cylinder",
         element("Body1", TopAbs_FACE, [](const auto& d) { return d.geometry == "Cylinder"; }),
         "\u2026   \u00b7   Cylinder   \u00b7   \u00d8 10 mm   \u00b7   314.159 mm\u00b2"},
        {"quarter arc", element("Body2", TopAbs_EDGE, [](const auto& d) { return d.geometry == "Circle"; }),
         "\u2026   \u00b7   Arc   \u00b7   R 5 mm   \u00b7   7.854 mm"},
        {"quarter cylinder face",
         element("Body2", TopAbs_FACE, [](const auto& d) { return d.geometry == "Cylinder"; }),
         "\u2026   \u00b7   Cylinder   \u00b7   \u00d8 10 mm   \u00b7   78.54 mm\u00b2"},
    };
    for (const Case& c : cases) {
        const QString text = selectionReadout(document_, {c.entry});
        const QString expected = QString::fromStdString(c.text);
        if (expected.startsWith(QChar(0x2026))) {
            const QString body = QString::fromStdString(document_.findById(c.entry.objectId)->name());
            EXPECT_TRUE(text.startsWith(body + " \u203a ")) << c.what << ": " << text.toStdString();
            EXPECT_TRUE(text.endsWith(expected.mid(1))) << c.what << ": " << text.toStdString();
            EXPECT_FALSE(text.contains("?")) << c.what << ": every element has a name";
        } else {
            EXPECT_EQ(text, expected) << c.what;
        }
    }
}

TEST_F(SelectionReadout, FollowsTheDocumentUnit)
{
    run(CommandRecord("set_units").set("length", std::string("in")));
    const SelectionEntry corner = element("Box1", TopAbs_VERTEX, [](const auto& d) {
        return d.position && d.position->IsEqual(gp_Pnt(10, 10, 10), 1e-9);
    });
    EXPECT_TRUE(
        selectionReadout(document_, {corner}).endsWith("   \u00b7   (0.3937 in, 0.3937 in, 0.3937 in)"));
    const SelectionEntry top = element("Box1", TopAbs_FACE, [](const auto& d) { return topAt(d, 10); });
    EXPECT_EQ(selectionReadout(document_, {top}),
              "Box1 \u203a Box1.top   \u00b7   Plane   \u00b7   0.155 in\u00b2");
}

TEST_F(SelectionReadout, CountsWholeBodiesAndNothingElse)
{
    const SelectionEntry top = element("Box1", TopAbs_FACE, [](const auto& d) { return topAt(d, 10); });
    const SelectionEntry circle =
        element("Body1", TopAbs_EDGE, [](const auto& d) { return d.geometry == "Circle"; });
    struct Case {
        const char* what;
        std::vector<SelectionEntry> entries;
        QString text;
    };
    const std::vector<Case> cases{
        {"nothing", {}, ""},
        {"three picks, two of one body", {top, top, circle}, "3 items selected"},
        {"two bodies", {{id("Box1"), {}}, {id("Body1"), {}}}, "2 items selected"},
        {"a whole body", {{id("Body2"), {}}}, "Body2"},
        {"a plane", {{id("Plane1"), {}}}, ""},
        {"a sketch", {{id("Sketch1"), {}}}, ""},
        {"an object no longer in the document", {{987654, top.element}}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selectionReadout(document_, c.entries), c.text) << c.what;
    }
}

}  // namespace
}  // namespace cad::ui
