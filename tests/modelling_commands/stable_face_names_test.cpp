// Face, edge and vertex names of a body while the sketch under it is edited through the command
// stack: every name either stays on the corresponding geometry or stops resolving, and undo and
// redo give the names back exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopoDS.hxx>

#include "core/document/references.h"
#include "core/features/extrude_feature.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/support/command_checks.h"

namespace cad::test {
namespace {

using StableNames = ModellingCommandTest;
using Arguments = std::vector<CommandRecord::Argument>;

/// Where an element is: the point of a face nearest to its centre of mass and the normal there,
/// an edge's middle, a vertex.
struct Place {
    TopAbs_ShapeEnum kind = TopAbs_SHAPE;
    gp_Pnt point;
    gp_Dir normal;
};

/// The normal of the face's surface at the point of it nearest to `p`, turned with the face.
gp_Dir normalAt(const TopoDS_Face& face, const gp_Pnt& p)
{
    GeomAPI_ProjectPointOnSurf projection(p, BRep_Tool::Surface(face));
    double u = 0.0;
    double v = 0.0;
    if (projection.NbPoints() > 0) projection.LowerDistanceParameters(u, v);
    BRepLProp_SLProps props(BRepAdaptor_Surface(face, Standard_False), u, v, 1, 1e-9);
    gp_Dir normal = props.IsNormalDefined() ? props.Normal() : gp_Dir(0, 0, 1);
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return normal;
}

Place placeOf(const TopoDS_Shape& element)
{
    Place place;
    place.kind = element.ShapeType();
    if (place.kind == TopAbs_VERTEX) {
        place.point = BRep_Tool::Pnt(TopoDS::Vertex(element));
    } else if (place.kind == TopAbs_EDGE) {
        const BRepAdaptor_Curve curve(TopoDS::Edge(element));
        place.point = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2.0);
    } else {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(element, props);
        BRepExtrema_DistShapeShape nearest(BRepBuilderAPI_MakeVertex(props.CentreOfMass()).Vertex(), element);
        place.point =
            nearest.IsDone() && nearest.NbSolution() > 0 ? nearest.PointOnShape2(1) : props.CentreOfMass();
        place.normal = normalAt(TopoDS::Face(element), place.point);
    }
    return place;
}

/// Every element name of the state and where its element is.
std::map<std::string, Place> placesOf(const geometry::NamedShape& state)
{
    std::map<std::string, Place> places;
    for (const geometry::ElementName& entry : state.names.entries) places[entry.name] = placeOf(entry.shape);
    return places;
}

double distance(const gp_Pnt& p, const TopoDS_Shape& element)
{
    BRepExtrema_DistShapeShape nearest(BRepBuilderAPI_MakeVertex(p).Vertex(), element);
    return nearest.IsDone() ? nearest.Value() : 1e9;
}

/// Each name of `before` either names nothing in `after`, or an element of the same kind that
/// still covers where the old one was (a face's old centre lies on it with the same normal there;
/// an edge's old middle lies on it; a vertex stayed put): an edit that only adds, removes or
/// stretches other geometry leaves what was there in place. Answers how many names stayed.
int expectNamesStayOrVanish(const std::map<std::string, Place>& before, const geometry::NamedShape& after)
{
    int stayed = 0;
    for (const auto& [name, was] : before) {
        const TopoDS_Shape now = after.names.element(name);
        if (now.IsNull()) continue;
        ++stayed;
        SCOPED_TRACE(name);
        EXPECT_EQ(now.ShapeType(), was.kind);
        EXPECT_LT(distance(was.point, now), 1e-6);
        if (was.kind == TopAbs_FACE) {
            EXPECT_TRUE(normalAt(TopoDS::Face(now), was.point).IsEqual(was.normal, 1e-9));
        }
    }
    return stayed;
}

CommandRecord moveCorner(const std::string& corner, double x, double y)
{
    return rec("move_sketch_point", {{"sketch", "Sketch1"}, {"point", corner}, {"x", x}, {"y", y}});
}

const CommandRecord kRectangle =
    rec("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 40.0}, {"y2", 20.0}});
const CommandRecord kDisc =
    rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 60.0}, {"cy", 10.0}, {"diameter", 6.0}});
const CommandRecord kFixCorner =
    rec("add_constraint", {{"sketch", "Sketch1"}, {"type", "fix"}, {"a", "Rectangle1.bottom_left"}});
const CommandRecord kDeleteRectangle =
    rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Rectangle1"}});
const CommandRecord kDeleteDisc = rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Circle1"}});

/// 40 x 20 x 5 plate with a 3 mm boss over its whole top: 800 * 8.
const double kPlateWithBoss = 800.0 * 8.0;
/// The Ø6 disc extruded 5 mm.
const double kDisc5 = 9.0 * std::numbers::pi * 5.0;

// Sketch1 is drawn from `setup`, extruded 5 mm into Body1 (Extrude1), and the face named
// "Extrude1.end" is extruded 3 mm and joined (Extrude2). Then each edit runs through the stack
// with undo and redo (the snapshots, names included, must come back exactly), and every name the
// body had before the edit, in its final state and as it was after Extrude1, stays on the
// corresponding geometry or stops resolving. The boss either follows its face or reports that
// the face is gone.
TEST_F(StableNames, SketchEditsUnderABody)
{
    struct Case {
        const char* label;
        std::vector<CommandRecord> setup;
        std::vector<CommandRecord> edits;
        double volume;              ///< of Body1 after the edits; 0 when Extrude2 must fail
        const char* extrude2Error;  ///< Extrude2's error after the edits, when it fails
    };
    const Case cases[] = {
        // The fault this guards: Circle1 sorts before Rectangle1.bottom, and the plain tie-break
        // put "Extrude1.end" on the disc, so the boss moved there.
        {"a region added", {kRectangle}, {kDisc}, kPlateWithBoss + kDisc5, ""},
        {"a region added, then removed again", {kRectangle}, {kDisc, kDeleteDisc}, kPlateWithBoss, ""},
        // At the first build the disc wins the tie-break and carries the boss.
        {"the boss's region kept, the other removed",
         {kRectangle, kDisc},
         {kDeleteRectangle},
         9.0 * std::numbers::pi * 8.0,
         ""},
        {"the boss's region removed",
         {kRectangle, kDisc},
         {kDeleteDisc},
         0.0,
         "'Body1/Extrude1.end': Body1 has no element with that name now."},
        // Deleted and drawn again: the same names, later in the sketch's list.
        {"curves reordered",
         {kRectangle, kDisc},
         {kDeleteRectangle, kRectangle},
         800.0 * 5.0 + 9.0 * std::numbers::pi * 8.0,
         ""},
        // The plate's right side now crosses the disc: the plate and the disc are new regions.
        {"widened until a side crosses the disc",
         {kRectangle, kFixCorner},
         {kDisc, moveCorner("Rectangle1.top_right", 60.0, 20.0)},
         0.0,
         "'Body1/Extrude1.end': Body1 has no element with that name now."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stack.clear();
        Document empty;
        document.adopt(empty);
        run(rec("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}}));
        for (const CommandRecord& record : c.setup) run(record);
        run(rec("extrude", {{"sketch", "Sketch1"}, {"distance", 5.0}}));
        run(rec("extrude", {{"sketch", "Body1/Extrude1.end"}, {"distance", 3.0}, {"operation", "join"}}));

        for (const CommandRecord& edit : c.edits) {
            SCOPED_TRACE(edit.toText());
            const std::map<std::string, Place> finalBefore = placesOf(body("Body1")->shape());
            const std::map<std::string, Place> plateBefore = placesOf(*featureStateAt(document, "Extrude2"));
            ASSERT_TRUE(runUndoRedo(stack, edit));
            expectNamesStayOrVanish(finalBefore, body("Body1")->shape());
            const geometry::NamedShape* plate = featureStateAt(document, "Extrude2");
            ASSERT_NE(plate, nullptr);
            expectNamesStayOrVanish(plateBefore, *plate);
        }
        const auto* boss = document.findAs<ParamFeature>("Extrude2");
        EXPECT_EQ(boss->error(), c.extrude2Error);
        if (c.volume > 0.0) {
            EXPECT_NEAR(volume("Body1"), c.volume, 1e-6 * c.volume);
        }
    }
}

// Features other than the extrude name their faces through their own memories too: a region
// added to the sketch under a quarter-turn revolve (Circle1 sorts before Rectangle1 and would win
// the plain tie-break for "Revolve1.end"), and the same plate rounded along one edge, keep every
// name on its geometry, through undo and redo.
TEST_F(StableNames, RevolvesAndFilletsKeepTheirNamesWhenARegionIsAdded)
{
    struct Case {
        const char* label;
        std::vector<CommandRecord> build;
        std::vector<const char*> mustStay;
    };
    const Case cases[] = {
        {"revolve",
         {rec("create_sketch", {{"plane", "XZ"}, {"name", "Sketch1"}}),
          rec("add_rectangle",
              {{"sketch", "Sketch1"}, {"x1", 10.0}, {"y1", 0.0}, {"x2", 40.0}, {"y2", 20.0}}),
          rec("revolve", {{"sketch", "Sketch1"}, {"axis", "Z"}, {"angle", 90.0}})},
         {"Revolve1.start", "Revolve1.end"}},
        {"fillet",
         {rec("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}}), kRectangle,
          rec("extrude", {{"sketch", "Sketch1"}, {"distance", 5.0}}),
          rec("fillet", {{"body", "Body1"},
                         {"edges", "Edge(Extrude1.end, Extrude1.side.Rectangle1.right)"},
                         {"radius", 1.0}})},
         {"Extrude1.end", "Fillet1.round(Edge(Extrude1.end, Extrude1.side.Rectangle1.right))"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stack.clear();
        Document empty;
        document.adopt(empty);
        for (const CommandRecord& record : c.build) run(record);
        const std::map<std::string, Place> before = placesOf(body("Body1")->shape());
        const CommandRecord disc =
            rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 60.0}, {"cy", 10.0}, {"diameter", 6.0}});
        ASSERT_TRUE(runUndoRedo(stack, disc));
        expectNamesStayOrVanish(before, body("Body1")->shape());
        for (const char* name : c.mustStay) {
            EXPECT_FALSE(body("Body1")->shape().names.element(name).IsNull()) << name;
        }
    }
}

}  // namespace
}  // namespace cad::test
