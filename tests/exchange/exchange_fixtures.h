// Files and meshes for the exchange tests: cubes as triangles, STL files written byte by byte or
// by numpy-stl, outside programs run as independent readers, and shape summaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Quantity_Color.hxx>
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include "core/base/result.h"
#include "core/exchange/exchange_body.h"
#include "core/exchange/mesh_to_solid.h"

namespace cad::test {

/// Where Debian's occt-misc package puts its sample models.
inline const std::string kSampleData = "/usr/share/opencascade/data";

/// The 12 triangles of the cube from (0, 0, 0) to (size, size, size), wound outwards (inwards
/// when `inward`).
std::vector<MeshTriangle> cubeTriangles(double size, bool inward = false);

/// A binary STL of the triangles (as 32-bit floats); `declared` replaces the count in the header
/// when not negative.
std::string binaryStl(const std::vector<MeshTriangle>& triangles, std::int64_t declared = -1);
/// An ASCII STL of the triangles, numbers printed with 9 significant digits.
std::string asciiStl(const std::vector<MeshTriangle>& triangles);

/// The whole content of a file; empty when it cannot be read.
std::string fileBytes(const std::string& path);

/// What a program printed on standard output, and how it ended (its exit status, or -1).
struct ProgramRun {
    int status = -1;
    std::string output;
};
/// Runs a program (found on PATH when the name has no '/') with arguments and waits for it.
ProgramRun runProgram(const std::vector<std::string>& arguments);
/// Runs Debian's /usr/bin/python3 on a script given as text, with arguments after it.
ProgramRun runPython(const std::string& script, const std::vector<std::string>& arguments = {});

/// Writes the 10 mm cube's 12 triangles, wound outwards, with numpy-stl (binary or ASCII);
/// answers whether numpy-stl succeeded.
bool writeCubeWithNumpyStl(const std::string& path, bool binary);

/// The STEP text the program writes for the 10 mm box at the origin; with `entity` ("#28"), the
/// first number of that entity (a point or a direction) replaced by `value` ("1.E400").
std::string boxStepText(const std::string& entity = {}, const std::string& value = {});

/// Counts and volume of a shape.
struct ShapeSummary {
    int solids = 0;
    int shells = 0;
    int faces = 0;
    int edges = 0;
    int vertices = 0;
    /// mm³; of solids only (0 for open shells).
    double volume = 0.0;
    /// Whether the kernel's checker finds the shape valid.
    bool valid = false;
};
ShapeSummary summarize(const TopoDS_Shape& shape);

/// A kernel XCAF document to fill with named, coloured shapes and assemblies, to walk as the STEP
/// reader walks a file, or to write as a STEP file with the kernel's XCAF writer.
class XcafFile {
public:
    XcafFile();
    ~XcafFile();
    XcafFile(const XcafFile&) = delete;
    XcafFile& operator=(const XcafFile&) = delete;

    /// A top-level shape, named when `name` is given.
    TDF_Label add(const TopoDS_Shape& shape, const char* name = nullptr);
    /// An empty assembly to add components to.
    TDF_Label assembly(const char* name);
    void colour(const TDF_Label& label, const Quantity_Color& colour);
    /// Colours one face of the shape of `label`.
    void colourFace(const TDF_Label& label, const TopoDS_Shape& face, const Quantity_Color& colour);
    /// Writes the document as STEP (names and colours on) to `path`; answers whether it could.
    bool write(const std::string& path);
    /// The bodies of the free labels, walked as readStepFile walks them.
    Result<std::vector<ExchangeBody>> walk();

    Handle(TDocStd_Document) document;
    Handle(XCAFDoc_ShapeTool) shapes;
    Handle(XCAFDoc_ColorTool) colours;
};

/// A 10 mm red box labelled "Red box" whose third face is blue, written as STEP to `path`.
bool writeRedBoxWithBlueFace(const std::string& path);

}  // namespace cad::test
