// Element names of kernel shapes: face names from hints and tie-breaks, edge and vertex names,
// lookup with canonical names, side names of bare shapes, and names that repeat across copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Trsf.hxx>

#include "core/document/named_shape.h"

namespace cad::geometry {
namespace {

TopTools_IndexedMapOfShape mapOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map;
}

gp_Pnt centroid(const TopoDS_Shape& face)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return props.CentreOfMass();
}

/// The face of `shape` whose centre of mass is at `p`, or a null shape.
TopoDS_Shape faceAt(const TopoDS_Shape& shape, const gp_Pnt& p)
{
    const TopTools_IndexedMapOfShape faces = mapOf(shape, TopAbs_FACE);
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (centroid(faces(i)).Distance(p) < 1e-6) return faces(i);
    }
    return {};
}

/// Every face, edge and vertex has one entry, in map order, and names are unique within a kind.
void expectWellFormed(const ElementNames& names, const TopoDS_Shape& shape)
{
    std::size_t at = 0;
    for (TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
        const TopTools_IndexedMapOfShape map = mapOf(shape, kind);
        std::set<std::string> seen;
        for (int i = 1; i <= map.Extent(); ++i, ++at) {
            ASSERT_LT(at, names.entries.size());
            EXPECT_TRUE(names.entries[at].shape.IsSame(map(i)));
            EXPECT_TRUE(seen.insert(names.entries[at].name).second) << names.entries[at].name;
        }
    }
    EXPECT_EQ(at, names.entries.size());
    EXPECT_TRUE(names.hints.empty());
}

std::vector<std::string> elementNamesOf(const ElementNames& names)
{
    std::vector<std::string> list;
    for (const ElementName& entry : names.entries) list.push_back(entry.name);
    return list;
}

ElementNames unhinted(const TopoDS_Shape& shape)
{
    ElementNames names;
    names.reset(shape);
    return names;
}

TopoDS_Shape box()
{
    return BRepPrimAPI_MakeBox(10, 20, 30).Shape();
}

// Centres of the faces of box(): x = 0, x = 10, y = 0, y = 20, z = 0, z = 30.
const gp_Pnt kLeft(0, 10, 15), kRight(10, 10, 15), kFront(5, 0, 15), kBack(5, 20, 15), kBottom(5, 10, 0),
    kTop(5, 10, 30);

/// Each face of `shape` centred at a listed point has the listed name.
void expectFaceNames(const ElementNames& names, const TopoDS_Shape& shape,
                     const std::vector<std::pair<gp_Pnt, const char*>>& expected)
{
    for (const auto& [p, name] : expected) {
        SCOPED_TRACE(name);
        const TopoDS_Shape face = faceAt(shape, p);
        ASSERT_FALSE(face.IsNull());
        EXPECT_EQ(names.nameOf(face), name);
        EXPECT_TRUE(names.element(name).IsSame(face));
    }
}

TEST(ElementNamesReset, NullShapeLeavesNothing)
{
    ElementNames names;
    names.addName(box(), "Box1.top", "");
    names.entries.push_back({box(), "stale"});
    names.reset(TopoDS_Shape());
    EXPECT_TRUE(names.entries.empty());
    EXPECT_TRUE(names.hints.empty());
    EXPECT_TRUE(names.element("stale").IsNull());
    EXPECT_TRUE(nameFacesBySide("Body1", TopoDS_Shape()).entries.empty());
}

TEST(ElementNamesReset, UnhintedBoxFacesFollowCentroidsAndEdgesFollowFaces)
{
    const TopoDS_Shape shape = box();
    const ElementNames names = unhinted(shape);
    expectWellFormed(names, shape);
    ASSERT_EQ(names.entries.size(), 6u + 12u + 8u);
    // Every face has the neighbour key "(Face)", so the centres decide: x, then y, then z.
    expectFaceNames(names, shape,
                    {{kLeft, "Face"},
                     {kFront, "Face[2]"},
                     {kBottom, "Face[3]"},
                     {kTop, "Face[4]"},
                     {kBack, "Face[5]"},
                     {kRight, "Face[6]"}});
    EXPECT_EQ(names.ofKind(TopAbs_EDGE).size(), 12u);
    EXPECT_EQ(names.ofKind(TopAbs_VERTEX).size(), 8u);
    // The vertical edge at x = 0, y = 0 lies between the left and front faces.
    const TopoDS_Shape edge = names.element("Edge(Face, Face[2])");
    ASSERT_FALSE(edge.IsNull());
    EXPECT_EQ(edge.ShapeType(), TopAbs_EDGE);
    EXPECT_TRUE(names.nameOf(TopExp::FirstVertex(TopoDS::Edge(edge))) == "Vertex(Face, Face[2], Face[3])" ||
                names.nameOf(TopExp::LastVertex(TopoDS::Edge(edge))) == "Vertex(Face, Face[2], Face[3])");
    const TopoDS_Shape origin = names.element("Vertex(Face, Face[2], Face[3])");
    ASSERT_FALSE(origin.IsNull());
    EXPECT_LT(BRep_Tool::Pnt(TopoDS::Vertex(origin)).Distance(gp_Pnt(0, 0, 0)), 1e-9);
}

TEST(ElementNamesReset, UniqueBaseNameKeepsItAndNeighbourKeysOrderTheRest)
{
    const TopoDS_Shape shape = box();
    ElementNames names;
    names.addName(faceAt(shape, kTop), "Box1.top", "");
    names.reset(shape);
    expectWellFormed(names, shape);
    EXPECT_EQ(names.nameOf(faceAt(shape, kTop)), "Box1.top");
    // The four sides have the key "(Box1.top, Face)", which sorts before the bottom's "(Face)",
    // although the bottom's centre comes before three of them.
    expectFaceNames(names, shape,
                    {{kLeft, "Face"},
                     {kFront, "Face[2]"},
                     {kBack, "Face[3]"},
                     {kRight, "Face[4]"},
                     {kBottom, "Face[5]"}});
    EXPECT_FALSE(names.element("Edge(Box1.top, Face)").IsNull());
}

TEST(ElementNamesReset, FirstHintOnAFaceWinsAndOtherHintsAreIgnored)
{
    const TopoDS_Shape shape = box();
    const TopoDS_Shape other = box();
    const TopoDS_Shape top = faceAt(shape, kTop);
    ElementNames names;
    names.addName(top.Reversed(), "Box1.top", "");
    names.addName(top, "Box1.lid", "");
    names.addName(mapOf(shape, TopAbs_EDGE)(1), "Box1.edge", "");
    names.addName(faceAt(other, kBottom), "Box2.bottom", "");
    names.addName(TopoDS_Shape(), "Nothing", "");
    names.reset(shape);
    expectWellFormed(names, shape);
    EXPECT_EQ(names.nameOf(top), "Box1.top");
    EXPECT_EQ(names.nameOf(faceAt(shape, kBottom)), "Face[5]");
    for (const char* gone : {"Box1.lid", "Box1.edge", "Box2.bottom", "Nothing"}) {
        SCOPED_TRACE(gone);
        EXPECT_TRUE(names.element(gone).IsNull());
    }
    EXPECT_EQ(names.nameOf(faceAt(other, kBottom)), "");
    EXPECT_EQ(names.nameOf(TopoDS_Shape()), "");
}

TEST(ElementNamesReset, OriginDecidesWhateverThePositions)
{
    const TopoDS_Shape shape = box();
    struct Case {
        const char* topOrigin;
        const char* bottomOrigin;
        const char* topName;
        const char* bottomName;
    };
    const Case cases[] = {
        {"b", "a", "Extrude1.end[2]", "Extrude1.end"},
        {"a", "b", "Extrude1.end", "Extrude1.end[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topOrigin);
        ElementNames names;
        names.addName(faceAt(shape, kTop), "Extrude1.end", c.topOrigin);
        names.addName(faceAt(shape, kBottom), "Extrude1.end", c.bottomOrigin);
        names.reset(shape);
        expectWellFormed(names, shape);
        EXPECT_EQ(names.nameOf(faceAt(shape, kTop)), c.topName);
        EXPECT_EQ(names.nameOf(faceAt(shape, kBottom)), c.bottomName);
    }
}

TEST(ElementNamesReset, GeneratedSuffixSkipsNamesThatBuildersGave)
{
    struct Case {
        const char* label;
        std::vector<std::string> hints;  // per face of box() in map order; "" = no hint
        std::vector<std::string> kept;   // names that must stay on their faces
    };
    const Case cases[] = {
        {"two Face and one Face[2]", {"Face[2]", "", "", "", "", ""}, {"Face[2]"}},
        {"X twice, X[2] and X[3]", {"X", "X", "X[2]", "X[3]", "", ""}, {"", "", "X[2]", "X[3]"}},
        {"X[2] twice and X[2][2]", {"X[2]", "X[2]", "X[2][2]", "X", "X", ""}, {"", "", "X[2][2]"}},
    };
    const TopoDS_Shape shape = box();
    const TopTools_IndexedMapOfShape faces = mapOf(shape, TopAbs_FACE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ElementNames names;
        for (int i = 0; i < 6; ++i) {
            if (!c.hints[i].empty()) names.addName(faces(i + 1), c.hints[i], "");
        }
        names.reset(shape);
        expectWellFormed(names, shape);
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            if (!c.kept[i].empty()) {
                EXPECT_EQ(names.nameOf(faces(int(i) + 1)), c.kept[i]);
            }
        }
    }
}

/// A shell of two half-cylinder faces "A" (y >= 0) and "B" (y <= 0), sewn along two straight edges.
TopoDS_Shape twoHalfCylinders(ElementNames& names)
{
    const gp_Cylinder cylinder(gp_Ax3(gp::XOY()), 5.0);
    BRepBuilderAPI_Sewing sewing;
    sewing.Add(BRepBuilderAPI_MakeFace(cylinder, 0, M_PI, 0, 10).Face());
    sewing.Add(BRepBuilderAPI_MakeFace(cylinder, M_PI, 2 * M_PI, 0, 10).Face());
    sewing.Perform();
    const TopoDS_Shape shape = sewing.SewedShape();
    const TopTools_IndexedMapOfShape faces = mapOf(shape, TopAbs_FACE);
    for (int i = 1; i <= faces.Extent(); ++i) {
        names.addName(faces(i), centroid(faces(i)).Y() > 0 ? "A" : "B", "");
    }
    return shape;
}

TEST(ElementNamesReset, EdgesBetweenTheSameFacesAreOrderedByMidpoint)
{
    ElementNames names;
    const TopoDS_Shape shape = twoHalfCylinders(names);
    names.reset(shape);
    expectWellFormed(names, shape);
    ASSERT_EQ(names.ofKind(TopAbs_FACE).size(), 2u);
    const TopoDS_Shape first = names.element("Edge(A, B)");
    const TopoDS_Shape second = names.element("Edge(A, B)[2]");
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    EXPECT_TRUE(names.element("Edge(A, B)[3]").IsNull());
    // The seams lie at x = -5 and x = 5: the smaller x keeps the plain name.
    EXPECT_LT(BRep_Tool::Pnt(TopExp::FirstVertex(TopoDS::Edge(first))).X(), 0.0);
    EXPECT_GT(BRep_Tool::Pnt(TopExp::FirstVertex(TopoDS::Edge(second))).X(), 0.0);
    // The free arcs of one face: the lower one (z = 0) keeps the plain name.
    const TopoDS_Shape lower = names.element("Edge(A)");
    ASSERT_FALSE(lower.IsNull());
    EXPECT_FALSE(names.element("Edge(A)[2]").IsNull());
    EXPECT_NEAR(BRep_Tool::Pnt(TopExp::FirstVertex(TopoDS::Edge(lower))).Z(), 0.0, 1e-9);
}

TEST(ElementNamesReset, CylinderSeamIsNamedAfterItsOneFace)
{
    const TopoDS_Shape shape = BRepPrimAPI_MakeCylinder(5, 10).Shape();
    ElementNames names;
    const TopTools_IndexedMapOfShape faces = mapOf(shape, TopAbs_FACE);
    for (int i = 1; i <= faces.Extent(); ++i) {
        const BRepAdaptor_Surface surface(TopoDS::Face(faces(i)));
        const char* name = surface.GetType() == GeomAbs_Cylinder ? "Cyl.side"
                           : centroid(faces(i)).Z() > 5          ? "Cyl.top"
                                                                 : "Cyl.bottom";
        names.addName(faces(i), name, "");
    }
    names.reset(shape);
    expectWellFormed(names, shape);
    const std::vector<std::string> expected = {"Cyl.side",
                                               "Cyl.top",
                                               "Cyl.bottom",
                                               "Edge(Cyl.side, Cyl.top)",
                                               "Edge(Cyl.side)",
                                               "Edge(Cyl.bottom, Cyl.side)",
                                               "Vertex(Cyl.side, Cyl.top)",
                                               "Vertex(Cyl.bottom, Cyl.side)"};
    EXPECT_EQ(elementNamesOf(names), expected);
}

TEST(ElementNamesLookup, NormalisesEdgeAndVertexNamesOnly)
{
    const TopoDS_Shape shape = box();
    ElementNames names;
    names.addName(faceAt(shape, kTop), "B", "");
    names.addName(faceAt(shape, kFront), "A", "");
    names.addName(faceAt(shape, kBottom), "Face(B,A)", "");
    names.reset(shape);
    const TopoDS_Shape edge = names.element("Edge(A, B)");
    ASSERT_FALSE(edge.IsNull());
    EXPECT_TRUE(names.element("Edge(B,A)").IsSame(edge));
    EXPECT_TRUE(names.element("Edge( B ,A)").IsNull());  // trailing blanks belong to the item
    EXPECT_FALSE(names.element("Vertex(Face, B,A)").IsNull());
    EXPECT_TRUE(names.element("Face(B,A)").IsSame(faceAt(shape, kBottom)));
    EXPECT_TRUE(names.element("Face(A, B)").IsNull());
    EXPECT_TRUE(names.element("edge(A, B)").IsNull());
    EXPECT_TRUE(names.element("").IsNull());
    // The same sub-shape whatever its orientation.
    EXPECT_EQ(names.nameOf(edge.Reversed()), "Edge(A, B)");
}

TEST(NormalizeElementName, Cases)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Edge(Extrude1.side.Line3,Extrude1.end)", "Edge(Extrude1.end, Extrude1.side.Line3)"},
        {"Edge(B, A)[2]", "Edge(A, B)[2]"},
        {"Edge(A, A)", "Edge(A)"},
        {"Edge(A", "Edge(A"},
        {"Edge(Face[2], Face)", "Edge(Face, Face[2])"},
        {"Vertex(C,B,A)", "Vertex(A, B, C)"},
        {"Vertex(F(x, y), A)", "Vertex(A, F(x, y))"},
        {"Edge(B[1,2], A)", "Edge(A, B[1,2])"},
        {"Edge(A,)", "Edge(, A)"},
        {"Edge()", "Edge()"},
        {"Edge(  B ,A)", "Edge(A, B )"},
        {"Face(B,A)", "Face(B,A)"},
        {" Edge(B,A)", " Edge(B,A)"},
        {"Extrude1.end", "Extrude1.end"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(normalizeElementName(input), expected);
    }
}

TEST(NameFacesBySide, AxisAlignedBoxGetsSixSides)
{
    const TopoDS_Shape shape = box();
    const ElementNames names = nameFacesBySide("Body1", shape);
    expectWellFormed(names, shape);
    expectFaceNames(names, shape,
                    {{kTop, "Body1.top"},
                     {kBottom, "Body1.bottom"},
                     {kFront, "Body1.front"},
                     {kBack, "Body1.back"},
                     {kLeft, "Body1.left"},
                     {kRight, "Body1.right"}});
}

TEST(NameFacesBySide, TiltedAndCurvedFacesAreFaces)
{
    gp_Trsf turn;
    turn.SetRotation(gp::OZ(), 30.0 * M_PI / 180.0);
    const TopoDS_Shape tilted = BRepBuilderAPI_Transform(box(), turn, true).Shape();
    const ElementNames boxNames = nameFacesBySide("Body1", tilted);
    expectWellFormed(boxNames, tilted);
    std::multiset<std::string> faceNames;
    for (const auto& [name, face] : boxNames.ofKind(TopAbs_FACE)) faceNames.insert(name);
    EXPECT_EQ(faceNames, (std::multiset<std::string>{"Body1.top", "Body1.bottom", "Body1.face",
                                                     "Body1.face[2]", "Body1.face[3]", "Body1.face[4]"}));

    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
    const ElementNames cylinderNames = nameFacesBySide("Body2", cylinder);
    expectWellFormed(cylinderNames, cylinder);
    EXPECT_EQ(elementNamesOf(cylinderNames)[0], "Body2.face");
    EXPECT_FALSE(cylinderNames.element("Body2.top").IsNull());
    EXPECT_FALSE(cylinderNames.element("Body2.bottom").IsNull());
    EXPECT_FALSE(cylinderNames.element("Edge(Body2.face)").IsNull());
}

// --- Names that repeat -------------------------------------------------------------------------

/// A compound of box() and an independent copy of it: every face ties with its twin on key,
/// centre and area, so the map order decides.
TopoDS_Shape twinBoxes()
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    const TopoDS_Shape first = box();
    builder.Add(compound, first);
    builder.Add(compound, BRepBuilderAPI_Copy(first).Shape());
    return compound;
}

TEST(ElementNamesDeterminism, CompleteTiesFollowTheMapOrder)
{
    const TopoDS_Shape shape = twinBoxes();
    const ElementNames names = unhinted(shape);
    expectWellFormed(names, shape);
    const TopTools_IndexedMapOfShape faces = mapOf(shape, TopAbs_FACE);
    ASSERT_EQ(faces.Extent(), 12);
    // The twin of face i is face i + 6; face i comes first in the map, so it gets the smaller number.
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const std::string a = names.nameOf(faces(i));
        const std::string b = names.nameOf(faces(i + 6));
        const auto number = [](const std::string& n) { return n == "Face" ? 1 : std::stoi(n.substr(5)); };
        EXPECT_EQ(number(b), number(a) + 1);
    }
}

TEST(ElementNamesDeterminism, CopiesAndRepeatsGetTheSameNames)
{
    struct Case {
        const char* label;
        TopoDS_Shape shape;
    };
    const Case cases[] = {
        {"twin boxes", twinBoxes()},
        {"cylinder", BRepPrimAPI_MakeCylinder(5, 10).Shape()},
        {"box", box()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::string> once = elementNamesOf(unhinted(c.shape));
        EXPECT_EQ(elementNamesOf(unhinted(c.shape)), once);
        EXPECT_EQ(elementNamesOf(unhinted(BRepBuilderAPI_Copy(c.shape).Shape())), once);
        const std::vector<std::string> sides = elementNamesOf(nameFacesBySide("Body1", c.shape));
        EXPECT_EQ(elementNamesOf(nameFacesBySide("Body1", BRepBuilderAPI_Copy(c.shape).Shape())), sides);
    }
    const std::vector<std::string> twins = elementNamesOf(unhinted(twinBoxes()));
    EXPECT_EQ(elementNamesOf(unhinted(twinBoxes())), twins);
}

TEST(ElementNamesDeterminism, ManyFacesFollowTheirCentres)
{
    // Enough shared faces that their centres are measured on several threads: each result must land
    // on its own face. 20 boxes in a row, every face "Face" with key "(Face)", so names follow the
    // centres.
    BRep_Builder builder;
    TopoDS_Compound row;
    builder.MakeCompound(row);
    for (int i = 0; i < 20; ++i) {
        builder.Add(row, BRepPrimAPI_MakeBox(gp_Pnt(20.0 * i, 0, 0), 10, 20, 30).Shape());
    }
    const ElementNames names = unhinted(row);
    expectWellFormed(names, row);
    std::vector<std::pair<std::array<double, 3>, std::string>> byCentre;
    for (const auto& [name, face] : names.ofKind(TopAbs_FACE)) {
        const gp_Pnt c = centroid(face);
        byCentre.push_back(
            {{std::round(c.X() * 1e4), std::round(c.Y() * 1e4), std::round(c.Z() * 1e4)}, name});
    }
    ASSERT_EQ(byCentre.size(), 120u);
    std::sort(byCentre.begin(), byCentre.end());
    for (std::size_t i = 0; i < byCentre.size(); ++i) {
        EXPECT_EQ(byCentre[i].second, i == 0 ? "Face" : "Face[" + std::to_string(i + 1) + "]");
    }
}

/// A tube: radius 10 outside, 6 inside, 20 high; built either by cutting or by extruding a ring.
TopoDS_Shape tube(bool byCut)
{
    if (byCut) {
        const TopoDS_Shape outer = BRepPrimAPI_MakeCylinder(10, 20).Shape();
        const TopoDS_Shape inner = BRepPrimAPI_MakeCylinder(6, 20).Shape();
        return BRepAlgoAPI_Cut(outer, inner).Shape();
    }
    const auto circle = [](double r) {
        return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp::XOY(), r)).Edge()).Wire();
    };
    BRepBuilderAPI_MakeFace ring(circle(10));
    TopoDS_Wire hole = circle(6);
    hole.Reverse();
    ring.Add(hole);
    return BRepPrimAPI_MakePrism(ring.Face(), gp_Vec(0, 0, 20)).Shape();
}

TEST(ElementNamesDeterminism, EqualCentresAreToldApartByArea)
{
    // The inner and outer walls share key "(Face)" and centre (0, 0, 10): the smaller area comes
    // first, however the tube was built.
    for (bool byCut : {true, false}) {
        SCOPED_TRACE(byCut ? "cut" : "prism");
        const TopoDS_Shape shape = tube(byCut);
        const ElementNames names = unhinted(shape);
        expectWellFormed(names, shape);
        std::map<std::string, std::string> byRole;
        for (const auto& [name, face] : names.ofKind(TopAbs_FACE)) {
            const BRepAdaptor_Surface surface(TopoDS::Face(face));
            if (surface.GetType() == GeomAbs_Cylinder) {
                byRole[surface.Cylinder().Radius() < 8 ? "inner" : "outer"] = name;
            } else {
                byRole[centroid(face).Z() > 10 ? "top" : "bottom"] = name;
            }
        }
        EXPECT_EQ(byRole,
                  (std::map<std::string, std::string>{
                      {"bottom", "Face"}, {"inner", "Face[2]"}, {"outer", "Face[3]"}, {"top", "Face[4]"}}));
    }
}

}  // namespace
}  // namespace cad::geometry
