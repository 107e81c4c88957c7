// STEP exchange: reading Debian's sample files and files the kernel's XCAF writer makes here
// (names, colours, assemblies), the walk of XCAF labels, export collection, writing, and the
// refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Reader.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/exchange/step_exchange.h"
#include "core/exchange/step_labels.h"
#include "core/exchange/step_numbers.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

const Quantity_Color kRed(1.0, 0.0, 0.0, Quantity_TOC_sRGB);
const Quantity_Color kBlue(0.0, 0.0, 1.0, Quantity_TOC_sRGB);
const Quantity_Color kGreen(0.0, 1.0, 0.0, Quantity_TOC_sRGB);

double volumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    return properties.Mass();
}

gp_Pnt centreOf(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    return properties.CentreOfMass();
}

TopoDS_Shape box(double size, double x = 0.0)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, 0, 0), size, size, size).Shape();
}

TopoDS_Face faceOf(const TopoDS_Shape& shape, int index)
{
    TopExp_Explorer face(shape, TopAbs_FACE);
    for (int i = 0; i < index; ++i) face.Next();
    return TopoDS::Face(face.Current());
}

TEST(StepRead, TheSampleScrewIsOneBodyOfTheKernelsVolume)
{
    const std::string path = kSampleData + "/step/screw.step";
    const Result<std::vector<ExchangeBody>> bodies = readStepFile(path);
    ASSERT_TRUE(bodies.ok()) << bodies.error();
    ASSERT_EQ(bodies->size(), 1u);
    EXPECT_EQ(bodies->front().name, "the product name");

    STEPControl_Reader reader;
    ASSERT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);
    reader.TransferRoots();
    const double kernel = volumeOf(reader.OneShape());
    EXPECT_NEAR(volumeOf(bodies->front().shape), kernel, 1e-6 * kernel);
    EXPECT_NEAR(kernel, 3788.2706, 1e-3);
}

TEST(StepRead, ARedSolidWithOneBlueFace)
{
    const ScratchFolder folder;
    const std::string path = (folder.path() / "red.step").string();
    ASSERT_TRUE(writeRedBoxWithBlueFace(path));
    const Result<std::vector<ExchangeBody>> bodies = readStepFile(path);
    ASSERT_TRUE(bodies.ok()) << bodies.error();
    ASSERT_EQ(bodies->size(), 1u);
    const ExchangeBody& body = bodies->front();
    EXPECT_EQ(body.name, "Red box");
    EXPECT_EQ(body.colour, "#ff0000");
    ASSERT_EQ(body.faceColours.size(), 1u);
    EXPECT_EQ(body.faceColours[0].colour, "#0000ff");
    bool found = false;
    for (TopExp_Explorer face(body.shape, TopAbs_FACE); face.More(); face.Next()) {
        found = found || face.Current().IsSame(body.faceColours[0].face);
    }
    EXPECT_TRUE(found);
}

TEST(StepRead, NamesFromLabelsPiecesAndTheFileStem)
{
    const ScratchFolder folder;
    XcafFile file;
    BRep_Builder builder;
    TopoDS_Compound pair;
    builder.MakeCompound(pair);
    builder.Add(pair, box(5.0));
    builder.Add(pair, box(5.0, 20.0));
    file.add(pair, "Plate");
    const Result<std::vector<ExchangeBody>> plates = file.walk();
    ASSERT_TRUE(plates.ok());
    ASSERT_EQ(plates->size(), 2u);
    EXPECT_EQ((*plates)[0].name, "Plate (1)");
    EXPECT_EQ((*plates)[1].name, "Plate (2)");

    // A product without a name: the kernel's writer always names one, so the name is blanked.
    XcafFile unnamed;
    unnamed.add(box(3.0), "BLANKED");
    const std::string path = (folder.path() / "bracket.step").string();
    ASSERT_TRUE(unnamed.write(path));
    std::string bytes = fileBytes(path);
    for (std::size_t at = bytes.find("'BLANKED'"); at != std::string::npos; at = bytes.find("'BLANKED'")) {
        bytes.replace(at, 9, "''");
    }
    folder.write("bracket.step", bytes);
    const Result<std::vector<ExchangeBody>> bracket = readStepFile(path);
    ASSERT_TRUE(bracket.ok()) << bracket.error();
    ASSERT_EQ(bracket->size(), 1u);
    EXPECT_EQ(bracket->front().name, "bracket");
}

TEST(StepRead, AssembliesArePlacedAndColoured)
{
    XcafFile file;
    const TDF_Label part = file.add(box(2.0), "Pin");
    const TDF_Label painted = file.add(box(1.0), "Cap");
    file.colour(painted, kGreen);
    const TDF_Label assembly = file.assembly("Frame");
    gp_Trsf right;
    right.SetTranslation(gp_Vec(100, 0, 0));
    const TDF_Label first = file.shapes->AddComponent(assembly, part, TopLoc_Location());
    const TDF_Label second = file.shapes->AddComponent(assembly, part, TopLoc_Location(right));
    const TDF_Label cap = file.shapes->AddComponent(assembly, painted, TopLoc_Location(right));
    file.colour(second, kRed);  // the component's colour reaches a part without its own
    file.colour(cap, kRed);     // the part's own colour wins
    file.shapes->UpdateAssemblies();
    const Result<std::vector<ExchangeBody>> bodies = file.walk();
    ASSERT_TRUE(bodies.ok()) << bodies.error();
    ASSERT_EQ(bodies->size(), 3u);
    EXPECT_EQ((*bodies)[0].name, "Pin");
    EXPECT_EQ((*bodies)[1].name, "Pin");
    EXPECT_EQ((*bodies)[2].name, "Cap");
    EXPECT_NEAR(centreOf((*bodies)[0].shape).X(), 1.0, 1e-9);
    EXPECT_NEAR(centreOf((*bodies)[1].shape).X(), 101.0, 1e-9);
    EXPECT_EQ((*bodies)[0].colour, "");
    EXPECT_EQ((*bodies)[1].colour, "#ff0000");
    EXPECT_EQ((*bodies)[2].colour, "#00ff00");
    (void)first;
}

TEST(StepRead, FacesOfOneColourColourTheirBody)
{
    for (const bool everyFace : {true, false}) {
        XcafFile file;
        const TopoDS_Shape solid = box(4.0);
        const TDF_Label label = file.add(solid, "Box");
        for (int i = everyFace ? 0 : 1; i < 6; ++i) file.colourFace(label, faceOf(solid, i), kBlue);
        const Result<std::vector<ExchangeBody>> bodies = file.walk();
        ASSERT_TRUE(bodies.ok());
        const ExchangeBody& body = bodies->front();
        EXPECT_EQ(body.colour, everyFace ? "#0000ff" : "");
        EXPECT_EQ(body.faceColours.size(), everyFace ? 0u : 5u);
    }
}

TEST(StepRead, AnAssemblyThatHoldsItselfIsRefused)
{
    XcafFile file;
    const TDF_Label top = file.assembly("Top");
    const TDF_Label outer = file.assembly("Outer");
    const TDF_Label inner = file.assembly("Inner");
    file.shapes->AddComponent(top, outer, TopLoc_Location());
    file.shapes->AddComponent(outer, inner, TopLoc_Location());
    file.shapes->AddComponent(inner, file.add(box(1.0), "Part"), TopLoc_Location());
    file.shapes->AddComponent(inner, outer, TopLoc_Location());
    const Result<std::vector<ExchangeBody>> bodies = file.walk();
    ASSERT_FALSE(bodies.ok());
    EXPECT_EQ(bodies.error(), "an assembly in it contains itself.");

    XcafFile deep;
    TDF_Label parent = deep.assembly("Level0");
    for (int level = 1; level <= kMaxAssemblyDepth + 1; ++level) {
        const TDF_Label child = deep.assembly(("Level" + std::to_string(level)).c_str());
        deep.shapes->AddComponent(parent, child, TopLoc_Location());
        parent = child;
    }
    deep.shapes->AddComponent(parent, deep.add(box(1.0)), TopLoc_Location());
    const Result<std::vector<ExchangeBody>> tooDeep = deep.walk();
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_EQ(tooDeep.error(), "its assemblies are nested more than 64 deep.");
}

TEST(StepLabels, NamesAreUtf8WithSurrogatePairsDecoded)
{
    XcafFile file;
    const TDF_Label label = file.add(box(1.0));
    const struct {
        std::vector<char16_t> units;
        std::string utf8;
    } cases[] = {
        {{u'R', u'a', u'd', u' ', 0xD83D, 0xDD27}, "Rad \xF0\x9F\x94\xA7"},
        {{u'c', 0x00E9, 0x20AC}, "c\xC3\xA9\xE2\x82\xAC"},
        {{u'a', 0xD83D, u'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {{0xDD27, u'x', 0xD83D}, "\xEF\xBF\xBDx\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        TCollection_ExtendedString name;
        for (const char16_t unit : c.units)
            name += TCollection_ExtendedString(static_cast<Standard_ExtCharacter>(unit));
        TDataStd_Name::Set(label, name);
        EXPECT_EQ(labelName(label), c.utf8);
    }
}

TEST(StepRead, Refusals)
{
    const ScratchFolder folder;
    const std::string fifo = (folder.path() / "pipe.step").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string noise = folder.write("x.step", std::string("\x01\xff\x13 random bytes \x7f\x80", 19));
    const std::string empty =
        folder.write("empty.step",
                     "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                     "FILE_NAME('','',(''),(''),'','','');\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\n"
                     "ENDSEC;\nDATA;\nENDSEC;\nEND-ISO-10303-21;\n");
    const std::pair<std::string, std::string> cases[] = {
        {(folder.path() / "missing.step").string(),
         "No file at " + (folder.path() / "missing.step").string() + "."},
        {folder.path().string(), "No file at " + folder.path().string() + "."},
        {fifo, "No file at " + fifo + "."},
        {noise, "Couldn't read " + noise + " as STEP."},
        {empty, empty + ": nothing in it could be turned into shapes."},
    };
    for (const auto& [path, message] : cases) {
        const Result<std::vector<ExchangeBody>> refused = readStepFile(path);
        ASSERT_FALSE(refused.ok()) << path;
        EXPECT_EQ(refused.error(), message);
    }
}

TEST(StepRead, NumbersThatAreNotFiniteNeverReachTheKernel)
{
    // Each of these sends the kernel's healing into a loop that never ends (point #28 starts an
    // edge of the box).
    const ScratchFolder folder;
    for (const std::string value : {"1.E400", "-1.E400", "NaN", "INF", "-inf"}) {
        const std::string path = folder.write("bad.step", boxStepText("#28", value));
        const Result<std::vector<ExchangeBody>> refused = readStepFile(path);
        ASSERT_FALSE(refused.ok()) << value;
        EXPECT_EQ(refused.error(), path + " has a number that isn't finite (" + value +
                                       " on line 39), so it can't be imported.");
    }
    // A number too small for a double is 0, not infinite.
    const std::string tiny = folder.write("tiny.step", boxStepText("#28", "1.E-400"));
    EXPECT_TRUE(readStepFile(tiny).ok());
}

TEST(StepNumbers, OnlyNumbersOutsideStringsAndCommentsCount)
{
    const std::pair<std::string, std::string> cases[] = {
        {"#1=A('NaN',(1.E400));", "1.E400"},
        {"#1=A('it''s 1E999',2.5,-3.E+5);", ""},
        {"#1=A(\"1E999\");/* INF 1E999 */#2=B(.T.,.INF.,#99999999999999999999);", ""},
        {"#1=A(+NaN);", "+NaN"},
        {"#1=A(1.7976931348623157E308,-1.8E308);", "-1.8E308"},
        {"#1=A(0.000E-99999, 1000000E-400, 1E-400);", ""},
        {"#1=A(\n\n infinity);", "infinity"},
    };
    for (const auto& [text, number] : cases) {
        const std::optional<NonFiniteStepNumber> found = findNonFiniteStepNumber(text);
        EXPECT_EQ(found ? found->text : std::string(), number) << text;
    }
    EXPECT_EQ(findNonFiniteStepNumber("#1=A(\n'a\nb',\n/*\n*/ 1E999);")->line, 5u);
}

TEST(StepNumbers, InstancesAreDefinedOnceAndNamedWithinAnInt)
{
    // Definitions are looked for everywhere: where a string or binary ends is the kernel's lexer's
    // own reading (a lone double quote is no binary to it, an apostrophe ends a string only before a
    // comma or parenthesis), so nothing that looks quoted may hide a second one.
    const std::pair<std::string, std::string> cases[] = {
        {"DATA;\n#1=A(#2);\n#2=B(#1);\n#3 = C((#1,#2),#3);", ""},
        {"DATA;\n#1=A(#2);\n#2=B();\n#1 =\nC();", "defines #1 twice (lines 2 and 4)"},
        {"DATA;#7=A();/*x*/#7=B();", "defines #7 twice (lines 1 and 1)"},
        {"DATA;\n#05=A();\n#5=B();", "defines #5 twice (lines 2 and 3)"},
        {"DATA;\n#1=A() #1=B();", "defines #1 twice (lines 2 and 2)"},
        {"DATA;\n#1=A(\"x);\n#1=B(\"y);", "defines #1 twice (lines 2 and 3)"},
        {"DATA;\n#1=A('it's');\n#2=B('x');\n#1=C();", "defines #1 twice (lines 2 and 4)"},
        {"DATA;\n/* #5=A(); */\n#5=A();", "defines #5 twice (lines 2 and 3)"},
        {"DATA;\n#1=A('#1=');", "defines #1 twice (lines 2 and 2)"},
        {"DATA;\n#2147483647=A();", ""},
        {"DATA;\n#1=A(#2147483648);", "names an instance past 2147483647 (#2147483648 on line 2)"},
        {"DATA;\n#4294967297=A();", "names an instance past 2147483647 (#4294967297 on line 2)"},
        {"DATA;\n#1=A('#99999999999');", "names an instance past 2147483647 (#99999999999 on line 2)"},
    };
    for (const auto& [text, fault] : cases) {
        const std::optional<std::string> found = findStepInstanceFault(text);
        EXPECT_EQ(found.value_or(""), fault) << text;
    }
}

TEST(StepRead, AnInstanceDefinedTwiceNeverReachesTheKernel)
{
    // The kernel's reader resolves a name defined twice by a search over tables it leaves partly
    // unset: with some heaps it never ends. Seen with mutated copies of this very box.
    const ScratchFolder folder;
    std::string text = boxStepText();
    const std::size_t data = text.find("DATA;");
    const std::size_t second = text.find("\n#2 ", data);
    ASSERT_NE(second, std::string::npos);
    text.insert(second + 1, "#2 = APPLICATION_CONTEXT('again');\n");
    const std::string path = folder.write("twice.step", text);
    const Result<std::vector<ExchangeBody>> refused = readStepFile(path);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), path + " defines #2 twice (lines 12 and 13), so it can't be imported.");
}

TEST(StepRead, ReadingStopsAtTheDeadline)
{
    const ScratchFolder folder;
    const std::string path = folder.write("box.step", boxStepText());
    ASSERT_TRUE(readStepFile(path).ok());
    const Result<std::vector<ExchangeBody>> late = readStepFile(path, std::chrono::nanoseconds(0));
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error(), path + " took too long to read (more than 0 s).");
}

TEST(StepWrite, NamesRoundTripAndTheKernelFindsTheSolids)
{
    const ScratchFolder folder;
    const std::string path = (folder.path() / "two.step").string();
    const std::vector<ExchangeBody> bodies = {{"Plate", box(10.0), {}, {}},
                                              {"Rad \xF0\x9F\x94\xA7", box(3.0, 50.0), {}, {}},
                                              {"nothing", TopoDS_Shape(), {}, {}}};
    const Result<bool> written = writeStepFile(bodies, path);
    ASSERT_TRUE(written.ok()) << written.error();
    const Result<std::vector<ExchangeBody>> read = readStepFile(path);
    ASSERT_TRUE(read.ok()) << read.error();
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].name, "Plate");
    EXPECT_EQ((*read)[1].name, "Rad \xF0\x9F\x94\xA7");

    STEPControl_Reader kernel;
    ASSERT_EQ(kernel.ReadFile(path.c_str()), IFSelect_RetDone);
    kernel.TransferRoots();
    std::vector<double> volumes;
    for (TopExp_Explorer solid(kernel.OneShape(), TopAbs_SOLID); solid.More(); solid.Next()) {
        volumes.push_back(volumeOf(solid.Current()));
    }
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_NEAR(volumes[0], 1000.0, 1e-6);
    EXPECT_NEAR(volumes[1], 27.0, 1e-6);

    const Result<bool> nothing = writeStepFile({}, path);
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.error(), "Nothing to export.");
}

TEST(StepWrite, AFailedWriteLeavesTheOldFile)
{
    const ScratchFolder folder;
    const std::string path = folder.write("old.step", "the old bytes");
    ASSERT_TRUE(std::filesystem::create_directory(path + ".saving"));
    const Result<bool> written = writeStepFile({{"Plate", box(1.0), {}, {}}}, path);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "Couldn't write " + path + ".");
    EXPECT_EQ(fileBytes(path), "the old bytes");
}

TEST(ExportCollection, VisibleTopLevelBodiesOrTheNamedOnes)
{
    Document document;
    const auto add = [&](const char* name, const char* label, TopoDS_Shape shape) {
        auto body = std::make_unique<GeometryObject>(name, std::move(shape));
        body->setLabel(label);
        return static_cast<GeometryObject*>(document.addObject(std::move(body)));
    };
    add("Body1", "Plate", box(1.0));
    add("Body2", "", box(2.0))->setVisible(false);
    add("Body3", "", box(3.0))->setComponent("Component1");
    add("Body4", "", box(4.0));
    add("Body5", "", TopoDS_Shape());

    const Result<std::vector<ExchangeBody>> visible = collectExportBodies(document, {});
    ASSERT_TRUE(visible.ok());
    ASSERT_EQ(visible->size(), 2u);
    EXPECT_EQ((*visible)[0].name, "Plate");
    EXPECT_EQ((*visible)[1].name, "Body4");

    const Result<std::vector<ExchangeBody>> named =
        collectExportBodies(document, {"body3", "plate", "Body2", "Body3"});
    ASSERT_TRUE(named.ok());
    ASSERT_EQ(named->size(), 4u);
    EXPECT_EQ((*named)[0].name, "Body3");
    EXPECT_EQ((*named)[1].name, "Plate");

    const Result<std::vector<ExchangeBody>> missing = collectExportBodies(document, {"Body9"});
    EXPECT_EQ(missing.error(), "No object named 'Body9' exists.");
    const Result<std::vector<ExchangeBody>> empty = collectExportBodies(document, {"Body5"});
    EXPECT_EQ(empty.error(), "Body5 has no shape.");
    Document none;
    EXPECT_EQ(collectExportBodies(none, {}).error(), "There are no visible bodies to export.");
}

}  // namespace
}  // namespace cad::test
