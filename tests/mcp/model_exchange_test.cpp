// End to end: an MCP client imports STEP and STL models (Debian's samples and files numpy-stl
// writes), reads the bodies back, undoes and redoes the import after the file is gone, saves and
// opens them, exports bodies as STEP and STL for other readers, and is refused bad arguments and
// files with the document left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <sstream>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "core/exchange/exchange_body.h"
#include "core/exchange/step_labels.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/support/plain_number.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

class ModelExchange : public ModellingFixture {
protected:
    /// The one body get_body reports for `name`.
    Json bodyReport(const std::string& name)
    {
        const Json result = call("get_body", {{"body", name}, {"elements", "faces"}});
        EXPECT_FALSE(isError(result)) << text(result);
        return Json::parse(text(result))["bodies"][0];
    }
    std::string path(const std::string& name) const { return (folder.path() / name).string(); }
    std::size_t objectCount() { return host.document().objects().size(); }

    ScratchFolder folder;
};

double kernelVolume(const std::string& path)
{
    STEPControl_Reader reader;
    reader.ReadFile(path.c_str());
    reader.TransferRoots();
    GProp_GProps properties;
    BRepGProp::VolumeProperties(reader.OneShape(), properties);
    return properties.Mass();
}

TEST_F(ModelExchange, ImportsTheSampleScrew)
{
    const std::string screw = kSampleData + "/step/screw.step";
    EXPECT_EQ(ok("import_model", {{"path", screw}}), "Imported 1 body.");
    const Json body = bodyReport("Body1");
    EXPECT_EQ(body["label"], "the product name");
    const double kernel = kernelVolume(screw);
    EXPECT_NEAR(body["volume"].get<double>(), kernel, 1e-6 * kernel);
    EXPECT_NEAR(body["volume"].get<double>(), 3788.2706, 1e-3);
}

TEST_F(ModelExchange, ImportsStlModels)
{
    EXPECT_EQ(ok("import_model", {{"path", kSampleData + "/stl/shape.stl"}}), "Imported 1 body.");
    Json body = bodyReport("Body1");
    EXPECT_EQ(body["label"], "shape");
    EXPECT_EQ(body["counts"]["solids"], 1);
    EXPECT_NEAR(body["volume"].get<double>(), 328752.589, 0.01);

    for (const bool binary : {true, false}) {
        const std::string cube = path(binary ? "binary.stl" : "ascii.stl");
        ASSERT_TRUE(writeCubeWithNumpyStl(cube, binary));
        ok("import_model", {{"path", cube}});
        body = bodyReport(host.document().objects().back()->name());
        EXPECT_EQ(body["counts"]["faces"], 6);
        EXPECT_NEAR(body["volume"].get<double>(), 1000.0, 1e-9);
        ok("import_model", {{"path", cube}, {"unit", "in"}});
        EXPECT_NEAR(bodyReport(host.document().objects().back()->name())["volume"].get<double>(), 16387064.0,
                    1e-3);
    }

    const ScratchFolder& files = folder;
    std::vector<MeshTriangle> open = cubeTriangles(10.0);
    open.pop_back();
    ok("import_model", {{"path", files.write("inward.stl", binaryStl(cubeTriangles(10.0, true)))}});
    EXPECT_NEAR(bodyReport(host.document().objects().back()->name())["volume"].get<double>(), 1000.0, 1e-9);
    EXPECT_EQ(ok("import_model", {{"path", files.write("open.stl", binaryStl(open))}}), "Imported 1 body.");
    body = bodyReport(host.document().objects().back()->name());
    EXPECT_EQ(body["counts"]["solids"], 0);
    EXPECT_EQ(body["volume"], 0.0);
}

TEST_F(ModelExchange, ColoursReachTheBodyAndItsFace)
{
    const std::string red = path("red.step");
    ASSERT_TRUE(writeRedBoxWithBlueFace(red));
    ok("import_model", {{"path", red}});
    const Json body = bodyReport("Body1");
    EXPECT_EQ(body["appearance"]["color"], "#ff0000");
    int blue = 0;
    for (const Json& face : body["faces"]) {
        if (face.contains("appearance")) {
            EXPECT_EQ(face["appearance"], "#0000ff");
            ++blue;
        }
    }
    EXPECT_EQ(blue, 1);
}

TEST_F(ModelExchange, UndoRedoWithoutTheFileAndSaveAndOpen)
{
    ok("create_box", {{"width", 1}, {"depth", 1}, {"height", 1}});
    const std::string red = path("red.step");
    ASSERT_TRUE(writeRedBoxWithBlueFace(red));
    const DocumentSnapshot before = takeSnapshot(host.document());
    ok("import_model", {{"path", red}});
    ok("import_model", {{"path", kSampleData + "/stl/shape.stl"}});
    const DocumentSnapshot after = takeSnapshot(host.document());
    const Json inspected = Json::parse(text(call("test_inspect_document")));

    EXPECT_EQ(ok("undo", {}), "Undid import_model.");
    EXPECT_EQ(ok("undo", {}), "Undid import_model.");
    EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
    std::filesystem::remove(red);
    EXPECT_EQ(ok("redo", {}), "Redid import_model.");
    EXPECT_EQ(ok("redo", {}), "Redid import_model.");
    EXPECT_TRUE(sameState(after, takeSnapshot(host.document())));
    EXPECT_EQ(Json::parse(text(call("test_inspect_document"))), inspected);  // the same ids too

    const std::string project = path("models.ksd");
    ok("save_project", {{"path", project}});
    ok("new_project", {});
    ok("open_project", {{"path", project}});
    for (const char* name : {"Body1", "Body2"}) {
        const Json reopened = reportOf(name);
        Json original;
        for (const Json& object : inspected["objects"]) {
            if (object["name"] == name) original = object;
        }
        for (const char* key : {"label", "appearance", "faceAppearances"}) {
            EXPECT_EQ(reopened.value(key, Json()), original.value(key, Json())) << name << " " << key;
        }
        EXPECT_NEAR(reopened["volume"].get<double>(), original["volume"].get<double>(), 1e-6) << name;
    }
    EXPECT_EQ(reportOf("Body1").value("label", Json()), "Red box");
    EXPECT_EQ(reportOf("Body1").value("appearance", Json()), "#ff0000");
    EXPECT_EQ(reportOf("Body1").value("faceAppearances", Json()).size(), 1u);
    EXPECT_EQ(reportOf("Body2")["label"], "shape");
}

TEST_F(ModelExchange, ExportsStepAndStlForOtherReaders)
{
    ok("create_box", {{"width", 254}, {"depth", 25.4}, {"height", 12.7}});
    ok("create_box", {{"width", 3}, {"depth", 3}, {"height", 3}, {"x", 300}});
    ok("rename_object", {{"object", "Box1"}, {"name", "Plate"}});
    ok("rename_object", {{"object", "Box2"}, {"name", "Rad \xF0\x9F\x94\xA7"}});
    const DocumentSnapshot before = takeSnapshot(host.document());
    const std::size_t steps = host.commandStack().undoSteps().size();

    const std::string step = path("out.step");
    EXPECT_EQ(ok("export_model", {{"path", step}, {"bodies", "Plate; Rad \xF0\x9F\x94\xA7"}}),
              "Exported 2 bodies to " + step + ".");
    EXPECT_EQ(ok("export_model", {{"path", path("one.stp")}, {"bodies", "Box1"}}),
              "Exported 1 body to " + path("one.stp") + ".");
    const std::string stl = path("out.stl");
    EXPECT_EQ(ok("export_model", {{"path", stl}, {"unit", "in"}}), "Exported 2 bodies to " + stl + ".");
    const std::string ascii = path("ascii.STL");
    ok("export_model", {{"path", ascii}, {"binary", false}, {"deflection", "0.1 mm"}});
    EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
    EXPECT_EQ(host.commandStack().undoSteps().size(), steps);

    ok("import_model", {{"path", step}});
    EXPECT_EQ(reportOf("Body1")["label"], "Plate");
    EXPECT_EQ(reportOf("Body2")["label"], "Rad \xF0\x9F\x94\xA7");
    STEPControl_Reader kernel;
    ASSERT_EQ(kernel.ReadFile(step.c_str()), IFSelect_RetDone);
    kernel.TransferRoots();
    std::vector<double> volumes;
    for (TopExp_Explorer solid(kernel.OneShape(), TopAbs_SOLID); solid.More(); solid.Next()) {
        GProp_GProps properties;
        BRepGProp::VolumeProperties(solid.Current(), properties);
        volumes.push_back(properties.Mass());
    }
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_NEAR(volumes[0], 254 * 25.4 * 12.7, 1e-6);
    EXPECT_NEAR(volumes[1], 27.0, 1e-9);

    const ProgramRun numpy = runPython(
        "import sys\nfrom stl import mesh\nm = mesh.Mesh.from_file(sys.argv[1])\nprint(*m.min_, *m.max_)",
        {stl});
    std::istringstream bounds(numpy.output);
    std::vector<double> numbers;
    for (double value = 0.0; bounds >> value;) numbers.push_back(value);
    const std::vector<double> millimetres = {0, 0, 0, 303, 25.4, 12.7};
    ASSERT_EQ(numbers.size(), 6u) << numpy.output;
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(numbers[i], millimetres[i] / 25.4, 1e-6) << i;
    const ProgramRun admesh = runProgram({"admesh", stl});
    EXPECT_NE(admesh.output.find("Total disconnected facets        :     0"), std::string::npos)
        << admesh.output;
    EXPECT_EQ(fileBytes(ascii).rfind("solid", 0), 0u);
}

// A body's look and its faces' own looks are written to STEP: the kernel's colour layer reads them
// back from the file, and import_model gives the bodies those colours again.
TEST_F(ModelExchange, ColoursSurviveExportAndImport)
{
    ok("create_box", {{"width", 20}, {"depth", 10}, {"height", 5}});
    ok("create_box", {{"width", 4}, {"depth", 4}, {"height", 4}, {"x", 30}});
    ok("create_box", {{"width", 2}, {"depth", 2}, {"height", 2}, {"x", 40}});
    ok("set_appearance", {{"targets", "Box1"}, {"appearance", "#3a7bd5/glossy"}});
    ok("set_appearance", {{"targets", "Box1/Box1.top"}, {"appearance", "#ff8000"}});
    // A face whose look is the body's colour is no face colour of its own.
    ok("set_appearance", {{"targets", "Box1/Box1.front"}, {"appearance", "#3a7bd5"}});
    ok("set_appearance", {{"targets", "Box2/Box2.left"}, {"appearance", "#00ff00"}});
    const std::string step = path("looks.step");
    ok("export_model", {{"path", step}});

    // The file's styles as the kernel's colour layer reads them, by part name.
    std::map<std::string, std::string> partColours;
    int colouredFaces = 0;
    {
        Handle(TDocStd_Document) document;
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
        STEPCAFControl_Reader reader;
        reader.SetColorMode(true);
        reader.SetNameMode(true);
        ASSERT_EQ(reader.ReadFile(step.c_str()), IFSelect_RetDone);
        ASSERT_TRUE(reader.Transfer(document));
        const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
        const Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(document->Main());
        TDF_LabelSequence free;
        shapes->GetFreeShapes(free);
        for (int i = 1; i <= free.Length(); ++i) {
            Handle(TDataStd_Name) name;
            ASSERT_TRUE(free(i).FindAttribute(TDataStd_Name::GetID(), name));
            Quantity_Color colour;
            std::string text;
            if (colours->GetColor(free(i), XCAFDoc_ColorSurf, colour)) text = colourText(colour);
            partColours[TCollection_AsciiString(name->Get()).ToCString()] = text;
            TDF_LabelSequence subShapes;
            shapes->GetSubShapes(free(i), subShapes);
            for (int k = 1; k <= subShapes.Length(); ++k) {
                if (colours->GetColor(subShapes(k), XCAFDoc_ColorSurf, colour)) ++colouredFaces;
            }
        }
        XCAFApp_Application::GetApplication()->Close(document);
    }
    EXPECT_EQ(partColours,
              (std::map<std::string, std::string>{{"Box1", "#3a7bd5"}, {"Box2", ""}, {"Box3", ""}}));
    EXPECT_EQ(colouredFaces, 2);
    // The file's own colour entities, read as text: red, green and blue from 0 to 1, which times
    // 255 give back the looks' bytes, or one of the standard's named colours.
    std::multiset<std::array<long, 3>> written;
    const std::regex colourEntity(R"(COLOUR_RGB\('[^']*',([0-9.Ee+-]+),([0-9.Ee+-]+),([0-9.Ee+-]+)\))");
    const std::string stepText = fileBytes(step);
    for (auto at = std::sregex_iterator(stepText.begin(), stepText.end(), colourEntity);
         at != std::sregex_iterator(); ++at) {
        std::array<long, 3> bytes{};
        for (int k = 0; k < 3; ++k)
            bytes[static_cast<std::size_t>(k)] =
                std::lround(cad::test::plainNumber((*at)[k + 1].str()) * 255.0);
        written.insert(bytes);
    }
    const std::map<std::string, std::array<long, 3>> named = {
        {"red", {255, 0, 0}},      {"green", {0, 255, 0}},     {"blue", {0, 0, 255}},
        {"yellow", {255, 255, 0}}, {"magenta", {255, 0, 255}}, {"cyan", {0, 255, 255}},
        {"black", {0, 0, 0}},      {"white", {255, 255, 255}}};
    const std::regex namedEntity(R"(DRAUGHTING_PRE_DEFINED_COLOUR\('([a-z]+)'\))");
    for (auto at = std::sregex_iterator(stepText.begin(), stepText.end(), namedEntity);
         at != std::sregex_iterator(); ++at) {
        ASSERT_TRUE(named.contains((*at)[1])) << (*at)[1];
        written.insert(named.at((*at)[1]));
    }
    EXPECT_EQ(written, (std::multiset<std::array<long, 3>>{
                           {0x3a, 0x7b, 0xd5}, {0xff, 0x80, 0x00}, {0x00, 0xff, 0x00}}));

    EXPECT_EQ(ok("import_model", {{"path", step}}), "Imported 3 bodies.");
    const auto faceLooks = [&](const std::string& name) {
        std::map<std::string, std::string> looks;
        const Json report = bodyReport(name);
        for (const Json& face : report["faces"]) {
            if (face.contains("appearance")) looks[face["name"]] = face["appearance"];
        }
        return looks;
    };
    EXPECT_EQ(bodyReport("Body1")["appearance"]["color"], "#3a7bd5");
    EXPECT_EQ(faceLooks("Body1"), (std::map<std::string, std::string>{{"Body1.top", "#ff8000"}}));
    EXPECT_FALSE(bodyReport("Body2").contains("appearance"));
    EXPECT_EQ(faceLooks("Body2"), (std::map<std::string, std::string>{{"Body2.left", "#00ff00"}}));
    EXPECT_EQ(faceLooks("Body3"), (std::map<std::string, std::string>{}));
}

TEST_F(ModelExchange, Refusals)
{
    refused("export_model", {{"path", path("a.step")}}, "There are no visible bodies to export.");
    ok("create_box", {{"width", 1}, {"depth", 1}, {"height", 1}});
    const std::string fifo = path("fifo.stl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder.stl"));
    const std::string noise = folder.write("x.step", std::string("\x01\xff\x13 random bytes \x7f\x80", 19));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string sliver =
        folder.write("sliver.stl", binaryStl({{gp_Pnt(0, 0, 0), gp_Pnt(1e-10, 0, 0), gp_Pnt(0, 1, 0)}}));
    const std::string corner =
        folder.write("nan.stl", binaryStl({{gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(nan, 1, 0)}}));
    std::vector<MeshTriangle> strip;
    for (int i = 0; i < 150001; ++i) strip.push_back({gp_Pnt(i, 0, 0), gp_Pnt(i + 1, 0, 0), gp_Pnt(i, 1, 0)});
    const std::string big = folder.write("big.stl", binaryStl(strip));

    refused("import_model", Json::object(), "import_model: give the file's 'path'.");
    refused("import_model", {{"path", "a.obj"}}, "import_model: a .step, .stp or .stl file, please.");
    refused("import_model", {{"path", "a.stl"}, {"unit", "yd"}},
            "import_model: 'unit' must be mm, cm, m, in or ft.");
    refused("import_model", {{"path", path("missing.stl")}}, "No file at " + path("missing.stl") + ".");
    refused("import_model", {{"path", path("folder.stl")}}, "No file at " + path("folder.stl") + ".");
    refused("import_model", {{"path", fifo}}, "No file at " + fifo + ".");
    refused("import_model", {{"path", noise}}, "Couldn't read " + noise + " as STEP.");
    refused("import_model", {{"path", big}},
            big + " has 150001 triangles; up to 150000 can be made into a solid. Reduce the mesh first.");
    refused("import_model", {{"path", sliver}}, sliver + ": There are no usable triangles.");
    refused("import_model", {{"path", corner}}, corner + ": There are no usable triangles.");

    refused("export_model", Json::object(), "export_model: give the file's 'path'.");
    refused("export_model", {{"path", path("a.obj")}}, "export_model: a .step, .stp or .stl file, please.");
    refused("export_model", {{"path", path("a.stl")}, {"unit", "yd"}},
            "export_model: 'unit' must be mm, cm, m, in or ft.");
    refused("export_model", {{"path", path("a.stl")}, {"deflection", 0}},
            "export_model: 'deflection' must be more than 0 mm.");
    refused("export_model", {{"path", path("a.stl")}, {"bodies", "Box9"}}, "No object named 'Box9' exists.");
    const std::string old = folder.write("old.step", "the old bytes");
    std::filesystem::create_directory(old + ".saving");
    refused("export_model", {{"path", old}}, "Couldn't write " + old + ".");
    EXPECT_EQ(fileBytes(old), "the old bytes");
}

}  // namespace
}  // namespace cad::test
