// Tests of the text that names a pick: the body's shown name, and its element's persistent name.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp_Explorer.hxx>

#include "app/panels/describe_pick.h"
#include "core/commands/command_record.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {
namespace {

TEST(DescribePick, NamesTheBodyAndTheElement)
{
    Document document;
    const CommandRegistry registry = registerCoreCommands();
    CommandStack stack(document, registry);
    CommandRecord box("create_box");
    box.set("width", 10.0).set("depth", 10.0).set("height", 10.0);
    ASSERT_TRUE(stack.run(box).ok);
    CommandRecord sketch("create_sketch");
    sketch.set("plane", std::string("XY"));
    ASSERT_TRUE(stack.run(sketch).ok);

    auto* body = dynamic_cast<GeometryObject*>(document.findByNameExact("Box1"));
    ASSERT_NE(body, nullptr);
    const TopoDS_Shape whole = body->shape().shape;
    const TopoDS_Shape top = body->shape().names.element("Box1.top");
    ASSERT_FALSE(top.IsNull());
    const TopoDS_Shape foreign = TopExp_Explorer(BRepPrimAPI_MakeBox(5, 5, 5).Shape(), TopAbs_FACE).Current();
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(0, 0, 20));
    const TopLoc_Location shifted(shift);
    const ObjectId sketchId = document.findByNameExact("Sketch1")->id();

    struct Case {
        const char* what;
        ObjectId id;
        TopoDS_Shape shape;
        QString text;
    };
    const std::vector<Case> cases{
        {"whole body", body->id(), whole, "Box1"},
        {"no element", body->id(), {}, "Box1"},
        {"named face", body->id(), top, "Box1 \u203a Box1.top"},
        {"the face elsewhere", body->id(), top.Moved(shifted), "Box1 \u203a ?"},
        {"the whole shape elsewhere", body->id(), whole.Moved(shifted), "Box1 \u203a ?"},
        {"face of no body state", body->id(), foreign, "Box1 \u203a ?"},
        {"not a body", sketchId, {}, "?"},
        {"unknown object", 987654, top, "?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describePick(document, c.id, c.shape), c.text) << c.what;
    }

    body->setLabel("Bracket");
    EXPECT_EQ(describePick(document, body->id(), top), "Bracket \u203a Box1.top") << "the label is shown";
    EXPECT_EQ(describePick(document, body->id(), whole), "Bracket");
}

}  // namespace
}  // namespace cad::ui
