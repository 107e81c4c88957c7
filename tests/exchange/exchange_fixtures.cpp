// Cubes, STL bytes, outside programs and shape summaries for the exchange tests.
#include "tests/exchange/exchange_fixtures.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>

#include "core/exchange/kernel_calls.h"
#include "core/exchange/step_exchange.h"
#include "core/exchange/step_labels.h"
#include "core/exchange/step_translation.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace cad::test {
namespace {

/// The kernel's translators are readied before any test or fixture uses them directly.
[[maybe_unused]] const bool kTranslatorsReady = (prepareStepTranslators(), true);

constexpr std::array<std::array<double, 3>, 8> kCorners = {{
    {0, 0, 0},
    {1, 0, 0},
    {1, 1, 0},
    {0, 1, 0},
    {0, 0, 1},
    {1, 0, 1},
    {1, 1, 1},
    {0, 1, 1},
}};
/// Outward-wound triangles of the unit cube's corners.
constexpr std::array<std::array<int, 3>, 12> kCubeFaces = {{
    {0, 2, 1},
    {0, 3, 2},
    {4, 5, 6},
    {4, 6, 7},
    {0, 1, 5},
    {0, 5, 4},
    {3, 7, 6},
    {3, 6, 2},
    {0, 4, 7},
    {0, 7, 3},
    {1, 2, 6},
    {1, 6, 5},
}};

void appendFloat(std::string& out, double value)
{
    const auto single = static_cast<float>(value);
    char bytes[4];
    std::memcpy(bytes, &single, 4);
    out.append(bytes, 4);
}

std::string number(double value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 9).ptr;
    return std::string(buffer, end);
}

int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

}  // namespace

std::vector<MeshTriangle> cubeTriangles(double size, bool inward)
{
    std::vector<MeshTriangle> triangles;
    for (const auto& face : kCubeFaces) {
        MeshTriangle triangle;
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& corner = kCorners[static_cast<std::size_t>(face[k])];
            triangle[k] = gp_Pnt(corner[0] * size, corner[1] * size, corner[2] * size);
        }
        if (inward) std::swap(triangle[1], triangle[2]);
        triangles.push_back(triangle);
    }
    return triangles;
}

std::string binaryStl(const std::vector<MeshTriangle>& triangles, std::int64_t declared)
{
    std::string out(80, '\xab');  // a header with bytes past '~', so that the kernel reads it as binary
    const auto count =
        static_cast<std::uint32_t>(declared >= 0 ? declared : static_cast<std::int64_t>(triangles.size()));
    char countBytes[4];
    std::memcpy(countBytes, &count, 4);
    out.append(countBytes, 4);
    for (const MeshTriangle& triangle : triangles) {
        for (int i = 0; i < 3; ++i) appendFloat(out, 0.0);
        for (const gp_Pnt& corner : triangle) {
            appendFloat(out, corner.X());
            appendFloat(out, corner.Y());
            appendFloat(out, corner.Z());
        }
        out.append(2, '\0');
    }
    return out;
}

std::string asciiStl(const std::vector<MeshTriangle>& triangles)
{
    std::string out = "solid test\n";
    for (const MeshTriangle& triangle : triangles) {
        out += "  facet normal 0 0 0\n    outer loop\n";
        for (const gp_Pnt& corner : triangle) {
            out += "      vertex " + number(corner.X()) + " " + number(corner.Y()) + " " +
                   number(corner.Z()) + "\n";
        }
        out += "    endloop\n  endfacet\n";
    }
    out += "endsolid test\n";
    return out;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramRun runProgram(const std::vector<std::string>& arguments)
{
    ProgramRun run;
    int pipeEnds[2];
    if (arguments.empty() || ::pipe(pipeEnds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        run.output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    if (spawned != 0) return run;
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

ProgramRun runPython(const std::string& script, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {"/usr/bin/python3", "-W", "ignore", "-c", script};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(all);
}

bool writeCubeWithNumpyStl(const std::string& path, bool binary)
{
    static const std::string script = R"(
import sys
import numpy as np
from stl import mesh, Mode
corners = np.array([[0,0,0],[10,0,0],[10,10,0],[0,10,0],[0,0,10],[10,0,10],[10,10,10],[0,10,10]], dtype=float)
faces = [[0,2,1],[0,3,2],[4,5,6],[4,6,7],[0,1,5],[0,5,4],[3,7,6],[3,6,2],[0,4,7],[0,7,3],[1,2,6],[1,6,5]]
cube = mesh.Mesh(np.zeros(len(faces), dtype=mesh.Mesh.dtype))
for i, face in enumerate(faces):
    cube.vectors[i] = corners[face]
cube.save(sys.argv[1], mode=Mode.BINARY if sys.argv[2] == 'binary' else Mode.ASCII)
)";
    return runPython(script, {path, binary ? "binary" : "ascii"}).status == 0;
}

ShapeSummary summarize(const TopoDS_Shape& shape)
{
    ShapeSummary summary;
    if (shape.IsNull()) return summary;
    summary.solids = countOf(shape, TopAbs_SOLID);
    summary.shells = countOf(shape, TopAbs_SHELL);
    summary.faces = countOf(shape, TopAbs_FACE);
    summary.edges = countOf(shape, TopAbs_EDGE);
    summary.vertices = countOf(shape, TopAbs_VERTEX);
    for (TopExp_Explorer solid(shape, TopAbs_SOLID); solid.More(); solid.Next()) {
        GProp_GProps properties;
        BRepGProp::VolumeProperties(solid.Current(), properties);
        summary.volume += properties.Mass();
    }
    summary.valid = BRepCheck_Analyzer(shape).IsValid() == Standard_True;
    return summary;
}

XcafFile::XcafFile()
{
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    colours = XCAFDoc_DocumentTool::ColorTool(document->Main());
}

XcafFile::~XcafFile()
{
    XCAFApp_Application::GetApplication()->Close(document);
}

TDF_Label XcafFile::add(const TopoDS_Shape& shape, const char* name)
{
    const TDF_Label label = shapes->AddShape(shape, Standard_False);
    if (name != nullptr) TDataStd_Name::Set(label, TCollection_ExtendedString(name, Standard_True));
    return label;
}

TDF_Label XcafFile::assembly(const char* name)
{
    const TDF_Label label = shapes->NewShape();
    TDataStd_Name::Set(label, TCollection_ExtendedString(name, Standard_True));
    return label;
}

void XcafFile::colour(const TDF_Label& label, const Quantity_Color& colour)
{
    colours->SetColor(label, colour, XCAFDoc_ColorSurf);
}

void XcafFile::colourFace(const TDF_Label& label, const TopoDS_Shape& face, const Quantity_Color& colour)
{
    colours->SetColor(shapes->AddSubShape(label, face), colour, XCAFDoc_ColorSurf);
}

bool XcafFile::write(const std::string& path)
{
    shapes->UpdateAssemblies();
    STEPCAFControl_Writer writer;
    writer.SetNameMode(Standard_True);
    writer.SetColorMode(Standard_True);
    return writer.Transfer(document, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
}

Result<std::vector<ExchangeBody>> XcafFile::walk()
{
    LabelWalk walk;
    TDF_LabelSequence free;
    shapes->GetFreeShapes(free);
    for (int i = 1; i <= free.Length(); ++i) {
        Result<void> done =
            collectLabelBodies(colours, free(i), TopLoc_Location(), labelName(free(i)), {}, walk);
        if (!done) return Error{done.error()};
    }
    return walk.bodies;
}

bool writeRedBoxWithBlueFace(const std::string& path)
{
    XcafFile file;
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    const TDF_Label label = file.add(box, "Red box");
    file.colour(label, Quantity_Color(1.0, 0.0, 0.0, Quantity_TOC_sRGB));
    TopExp_Explorer face(box, TopAbs_FACE);
    face.Next();
    face.Next();
    file.colourFace(label, face.Current(), Quantity_Color(0.0, 0.0, 1.0, Quantity_TOC_sRGB));
    return file.write(path);
}

std::string boxStepText(const std::string& entity, const std::string& value)
{
    const TemporaryFolder folder;
    const std::string path = (folder.path() / "box.step").string();
    const bool written =
        writeStepFile({{"Box", BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape(), {}, {}}}, path).ok();
    EXPECT_TRUE(written);
    std::string text = fileBytes(path);
    if (entity.empty()) return text;
    const std::size_t at = text.find(entity + " = ");
    const std::size_t open = at == std::string::npos ? at : text.find("',(", at);  // NAME('',(x,y,z))
    if (open == std::string::npos) {
        ADD_FAILURE() << "no point or direction " << entity;
        return text;
    }
    const std::size_t comma = text.find_first_of(",)", open + 3);
    text.replace(open + 3, comma - open - 3, value);
    return text;
}

}  // namespace cad::test
