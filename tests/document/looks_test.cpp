// What objects look like and are made of: the component of an object, which appearance and
// material win among the object, its component and the document, face looks, and body masses.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>

#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;

TopoDS_Shape cube(double size, double x = 0.0)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, 0.0, 0.0), size, size, size).Shape();
}

TEST(ComponentOf, OnlyAnExactlyNamedComponentCounts)
{
    Document document;
    auto* component = add<ComponentObject>(document, "Component1");
    add<test::TestObject>(document, "Sketch1");
    auto* body = add<GeometryObject>(document, "Body1");
    EXPECT_EQ(document.componentOf(*body), nullptr);
    for (const auto& [field, expected] : std::initializer_list<std::pair<const char*, ComponentObject*>>{
             {"Component1", component}, {"component1", nullptr}, {"Sketch1", nullptr}, {"Gone", nullptr}}) {
        SCOPED_TRACE(field);
        body->setComponent(field);
        EXPECT_EQ(document.componentOf(*body), expected);
    }
}

// Which look and which material a body shows, from its own fields, its component's and the
// document's default material.
TEST(LooksAndMaterials, PrecedenceAmongObjectComponentAndDocument)
{
    const struct {
        const char* name;
        const char* appearance;
        const char* material;
        const char* component;
        const char* defaultMaterial;
        const char* look;    // null: no look
        const char* madeOf;  // null: no material
    } cases[] = {
        {"own look over component's", "anodized_blue", "", "Red", "", "anodized_blue", nullptr},
        {"component look over material", "", "aluminum_6061", "Red", "", "#ff0000", "aluminum_6061"},
        {"unknown own look passed over", "no_such_look", "aluminum_6061", "", "", "aluminum_satin",
         "aluminum_6061"},
        {"component material", "", "", "Abs", "steel_1018", "plastic_gray_light", "abs"},
        {"unknown own material blocks the rest", "", "no_such", "Painted", "steel_1018", "anodized_red",
         nullptr},
        {"unknown component material blocks the default", "", "", "Bad", "steel_1018", nullptr, nullptr},
        {"document default", "", "", "", "steel_1018", "steel_satin", "steel_1018"},
        {"component field naming a sketch", "", "", "Sketch1", "steel_1018", "steel_satin", "steel_1018"},
        {"unknown default", "", "", "", "no_such", nullptr, nullptr},
        {"malformed colour passed over", "#12345", "", "Red", "", "#ff0000", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document document;
        add<test::TestObject>(document, "Sketch1");
        add<ComponentObject>(document, "Red")->setAppearance("#ff0000");
        add<ComponentObject>(document, "Abs")->setMaterial("abs");
        auto* painted = add<ComponentObject>(document, "Painted");
        painted->setAppearance("anodized_red");
        painted->setMaterial("steel_1018");
        auto* bad = add<ComponentObject>(document, "Bad");
        bad->setAppearance("no_such_look");
        bad->setMaterial("no_such");
        document.setDefaultMaterial(c.defaultMaterial);
        auto* body = add<GeometryObject>(document, "Body1", cube(10.0));
        body->setAppearance(c.appearance);
        body->setMaterial(c.material);
        body->setComponent(c.component);

        const std::optional<Appearance> look = document.appearanceOf(*body);
        EXPECT_EQ(look ? look->key : "(none)", c.look ? c.look : "(none)");
        const Material* material = document.materialOf(*body);
        EXPECT_EQ(material ? material->key : "(none)", c.madeOf ? c.madeOf : "(none)");
        EXPECT_EQ(document.massProperties(*body).material, material);
    }
}

TEST(LooksAndMaterials, ObjectsOtherThanBodiesNeverTakeTheDefaultMaterial)
{
    Document document;
    document.setDefaultMaterial("steel_1018");
    auto* sketch = add<test::TestObject>(document, "Sketch1");
    auto* component = add<ComponentObject>(document, "Component1");
    EXPECT_EQ(document.materialOf(*sketch), nullptr);
    EXPECT_EQ(document.materialOf(*component), nullptr);
    EXPECT_FALSE(document.appearanceOf(*sketch).has_value());
    // Inside a component made of ABS, a sketch is made of ABS too.
    component->setMaterial("abs");
    sketch->setComponent("Component1");
    EXPECT_EQ(document.materialOf(*sketch), findMaterial("abs"));
}

TEST(LooksAndMaterials, FaceLooksFallBackToTheBaseNameOnly)
{
    test::TestObject object("Body1");
    object.setFaceAppearances({{"Box1.top", "anodized_red"}, {"Face", "#00ff00"}});
    const struct {
        const char* face;
        const char* look;
    } cases[] = {
        {"Box1.top", "anodized_red"},
        {"Box1.top[2]", "anodized_red"},
        {"Box1.top[17]", "anodized_red"},
        {"Face[3]", "#00ff00"},
        {"Box1.topx", ""},
        {"Box1.to", ""},
        {"Box1.top[", ""},
        {"Box1.top[2][3]", ""},
        {"Face]", ""},
        {"[2]", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(object.faceAppearance(c.face), c.look) << c.face;
    }
    object.setFaceAppearance("Box1.top", "");
    object.setFaceAppearance("Box1.left", "chrome");
    EXPECT_EQ(object.faceAppearances(),
              (std::map<std::string, std::string>{{"Box1.left", "chrome"}, {"Face", "#00ff00"}}));
}

TEST(MassProperties, CubeOfSteelByTheDocumentDefault)
{
    Document document;
    document.setDefaultMaterial("steel_1018");
    auto* body = add<GeometryObject>(document, "Body1", cube(10.0));
    const MassProperties mass = document.massProperties(*body);
    EXPECT_EQ(mass.material, findMaterial("steel_1018"));
    EXPECT_NEAR(mass.volume, 1000.0, 1e-9);
    EXPECT_NEAR(mass.area, 600.0, 1e-9);
    EXPECT_NEAR(mass.mass, 0.00787, 1e-12);
    EXPECT_TRUE(mass.centerOfMass.IsEqual(gp_Pnt(5.0, 5.0, 5.0), 1e-9));
    // A key that is not in the catalogue gives no material and no mass.
    body->setMaterial("unobtainium");
    EXPECT_EQ(document.massProperties(*body).material, nullptr);
    EXPECT_EQ(document.massProperties(*body).mass, 0.0);
    EXPECT_NEAR(document.massProperties(*body).volume, 1000.0, 1e-9);
}

// Solids count with their true volume whatever their orientation; faces and open shells have
// area but no volume.
TEST(MassProperties, ReversedSolidsAndBodiesWithoutSolids)
{
    BRep_Builder builder;
    TopoDS_Compound twoCubes;
    builder.MakeCompound(twoCubes);
    builder.Add(twoCubes, cube(10.0));
    builder.Add(twoCubes, cube(10.0, 20.0).Reversed());

    TopoDS_Shell openShell;
    builder.MakeShell(openShell);
    int faces = 0;
    for (TopExp_Explorer face(cube(10.0), TopAbs_FACE); face.More() && faces < 5; face.Next(), ++faces) {
        builder.Add(openShell, face.Current());
    }
    const TopoDS_Shape square = BRepBuilderAPI_MakeFace(gp_Pln(), 0.0, 10.0, 0.0, 10.0).Shape();

    const struct {
        const char* name;
        TopoDS_Shape shape;
        double volume;
        double area;
        gp_Pnt centre;
    } cases[] = {
        {"reversed cube", cube(10.0).Reversed(), 1000.0, 600.0, gp_Pnt(5.0, 5.0, 5.0)},
        {"cube and reversed cube", twoCubes, 2000.0, 1200.0, gp_Pnt(15.0, 5.0, 5.0)},
        {"open shell", openShell, 0.0, 500.0, gp_Pnt(0.0, 0.0, 0.0)},
        {"single face", square, 0.0, 100.0, gp_Pnt(0.0, 0.0, 0.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document document;
        document.setDefaultMaterial("abs");
        auto* body = add<GeometryObject>(document, "Body1", c.shape);
        const MassProperties mass = document.massProperties(*body);
        EXPECT_NEAR(mass.volume, c.volume, 1e-9);
        EXPECT_NEAR(mass.area, c.area, 1e-9);
        EXPECT_NEAR(mass.mass, c.volume * 1050.0 * 1e-9, 1e-15);
        EXPECT_TRUE(mass.centerOfMass.IsEqual(c.centre, 1e-9));
    }
}

TEST(MassProperties, BodyWithoutAShapeKeepsItsMaterial)
{
    Document document;
    auto* body = add<GeometryObject>(document, "Body1");
    body->setMaterial("pla");
    const MassProperties mass = document.massProperties(*body);
    EXPECT_EQ(mass.material, findMaterial("pla"));
    EXPECT_EQ(mass.volume, 0.0);
    EXPECT_EQ(mass.area, 0.0);
    EXPECT_EQ(mass.mass, 0.0);
}

}  // namespace
}  // namespace cad
