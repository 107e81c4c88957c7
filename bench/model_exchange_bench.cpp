// Model exchange against the kernel's bare readers and writers in the same process: import_model
// of Debian's sample STEP files beside STEPCAFControl_Reader, STEP export beside
// STEPCAFControl_Writer, the cap refusal of a 1,000,000-triangle STL beside reading its bytes and
// the kernel's STL reader, and meshToSolid of sample meshes and a 150,000-triangle sphere, step by
// step, beside the kernel's face-per-triangle sewing sequence where that finishes in seconds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include "bench/bench_support.h"
#include "core/document/geometry_object.h"
#include "core/exchange/kernel_calls.h"
#include "core/exchange/mesh_to_solid.h"
#include "core/exchange/step_exchange.h"
#include "core/exchange/step_translation.h"
#include "core/exchange/stl_reader.h"
#include "tests/exchange/kernel_sewing.h"

namespace {

using namespace cad;
using namespace cad::bench;
namespace fs = std::filesystem;

const std::string kSamples = "/usr/share/opencascade/data";

/// A scratch folder for the files the benchmarks write, removed at exit.
const fs::path& benchFolder()
{
    static const BenchFolder folder("exchange");
    return folder.path;
}

std::string stepSample(int which)
{
    return kSamples + (which == 0 ? "/step/linkrods.step" : "/step/screw.step");
}

// ---- STEP import ---------------------------------------------------------------------------

/// import_model through a command stack, taken back (untimed) after each run.
void runImports(benchmark::State& state, const std::string& path)
{
    CommandDocument session;
    const CommandRecord import = record("import_model", {{"path", path}});
    for (auto _ : state) {
        mustRun(session.stack, import);
        state.PauseTiming();
        session.stack.undo();
        state.ResumeTiming();
    }
}

void BM_ImportModelStep(benchmark::State& state)
{
    runImports(state, stepSample(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ImportModelStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BareStepReader(benchmark::State& state)
{
    prepareStepTranslators();
    const std::string path = stepSample(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Handle(TDocStd_Document) document;
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
        STEPCAFControl_Reader reader;
        reader.SetNameMode(Standard_True);
        reader.SetColorMode(Standard_True);
        reader.SetLayerMode(Standard_False);
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || !reader.Transfer(document)) {
            throw std::runtime_error("the kernel could not read " + path);
        }
        XCAFApp_Application::GetApplication()->Close(document);
    }
}
BENCHMARK(BM_BareStepReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// ---- STEP export ---------------------------------------------------------------------------

std::vector<ExchangeBody> linkrods()
{
    static const std::vector<ExchangeBody> bodies = [] {
        Result<std::vector<ExchangeBody>> read = readStepFile(stepSample(0));
        if (!read) throw std::runtime_error(read.error());
        return std::move(read).value();
    }();
    return bodies;
}

void BM_WriteStepFile(benchmark::State& state)
{
    const std::vector<ExchangeBody> bodies = linkrods();
    const std::string path = (benchFolder() / "ours.step").string();
    for (auto _ : state) {
        const Result<bool> written = writeStepFile(bodies, path);
        if (!written) throw std::runtime_error(written.error());
    }
}
BENCHMARK(BM_WriteStepFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BareStepWriter(benchmark::State& state)
{
    const std::vector<ExchangeBody> bodies = linkrods();
    const std::string path = (benchFolder() / "bare.step").string();
    for (auto _ : state) {
        Handle(TDocStd_Document) document;
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
        const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
        for (const ExchangeBody& body : bodies) {
            TDataStd_Name::Set(shapes->AddShape(body.shape, Standard_False, Standard_True),
                               TCollection_ExtendedString(body.name.c_str(), Standard_True));
        }
        STEPCAFControl_Writer writer;
        writer.SetNameMode(Standard_True);
        if (!writer.Transfer(document, STEPControl_AsIs) || writer.Write(path.c_str()) != IFSelect_RetDone) {
            throw std::runtime_error("the kernel could not write " + path);
        }
        XCAFApp_Application::GetApplication()->Close(document);
    }
}
BENCHMARK(BM_BareStepWriter)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// ---- STL cap -------------------------------------------------------------------------------

/// A closed, slightly wavy sphere of radius about 50 mm with `around` triangles around each ring:
/// 2 x around x (rings - 1) triangles, no two of them on one plane.
std::vector<MeshTriangle> sphere(int around, int rings)
{
    const auto at = [&](int ring, int step) {
        const double polar = M_PI * ring / rings;
        const double azimuth = 2.0 * M_PI * step / around;
        const double radius = 50.0 + 0.3 * std::sin(5.0 * polar) * std::cos(7.0 * azimuth);
        return gp_Pnt(radius * std::sin(polar) * std::cos(azimuth),
                      radius * std::sin(polar) * std::sin(azimuth), radius * std::cos(polar));
    };
    std::vector<MeshTriangle> triangles;
    for (int ring = 0; ring < rings; ++ring) {
        for (int step = 0; step < around; ++step) {
            const gp_Pnt a = at(ring, step), b = at(ring + 1, step), c = at(ring + 1, step + 1),
                         d = at(ring, step + 1);
            if (ring > 0) triangles.push_back({a, b, d});
            if (ring < rings - 1) triangles.push_back({b, c, d});
        }
    }
    return triangles;
}

std::string binaryStl(const std::vector<MeshTriangle>& triangles)
{
    std::string out(80, '\xab');
    const auto count = static_cast<std::uint32_t>(triangles.size());
    out.append(reinterpret_cast<const char*>(&count), 4);
    for (const MeshTriangle& triangle : triangles) {
        float record[12] = {};
        for (int k = 0; k < 3; ++k) {
            record[3 + 3 * k] = static_cast<float>(triangle[static_cast<std::size_t>(k)].X());
            record[4 + 3 * k] = static_cast<float>(triangle[static_cast<std::size_t>(k)].Y());
            record[5 + 3 * k] = static_cast<float>(triangle[static_cast<std::size_t>(k)].Z());
        }
        out.append(reinterpret_cast<const char*>(record), sizeof(record));
        out.append(2, '\0');
    }
    return out;
}

const std::string& millionTriangleFile()
{
    static const std::string path = [] {
        const std::string made = (benchFolder() / "million.stl").string();
        std::ofstream(made, std::ios::binary) << binaryStl(sphere(1000, 501));
        return made;
    }();
    return path;
}

void BM_StlCapRefusal(benchmark::State& state)
{
    const std::string& path = millionTriangleFile();
    for (auto _ : state) {
        const Result<std::vector<ExchangeBody>> refused =
            readStlFile(path, units::Length::Millimeters, kMaxImportTriangles);
        if (refused.ok() || refused.error().find("1000000 triangles") == std::string::npos) {
            throw std::runtime_error("the cap did not refuse: " + refused.error());
        }
    }
}
BENCHMARK(BM_StlCapRefusal)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ReadTheBytes(benchmark::State& state)
{
    const std::string& path = millionTriangleFile();
    std::vector<char> buffer(std::size_t{1} << 20);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t total = 0;
        for (ssize_t got = 0; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += static_cast<std::size_t>(got);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadTheBytes)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_KernelStlReader(benchmark::State& state)
{
    const std::string& path = millionTriangleFile();
    for (auto _ : state) benchmark::DoNotOptimize(RWStl::ReadFile(path.c_str(), M_PI / 2.0));
}
BENCHMARK(BM_KernelStlReader)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- STL import of 150,000 triangles, step by step --------------------------------------------

const std::string& sphereFile()
{
    static const std::string path = [] {
        const std::string made = (benchFolder() / "sphere.stl").string();
        std::ofstream(made, std::ios::binary) << binaryStl(sphere(300, 251));
        return made;
    }();
    return path;
}

/// import_model of the 150,000-triangle sphere, with the share of it that naming the body's faces,
/// edges and vertices takes (timed again on the imported shape in the same run).
void BM_ImportModelStl150k(benchmark::State& state)
{
    CommandDocument session;
    const CommandRecord import = record("import_model", {{"path", sphereFile()}});
    double importing = 0;
    double naming = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mustRun(session.stack, import);
        importing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // Each run adds the next body name (Body1, Body2, ...): the last object is the body.
        const auto& body = dynamic_cast<const GeometryObject&>(*session.document.objects().back());
        const auto named = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(geometry::nameFacesBySide(body.name(), body.shape().shape).entries.size());
        naming += std::chrono::duration<double>(std::chrono::steady_clock::now() - named).count();
        session.stack.undo();
        state.ResumeTiming();
    }
    state.counters["import_s"] = importing / static_cast<double>(state.iterations());
    state.counters["naming_s"] = naming / static_cast<double>(state.iterations());
    state.counters["naming_share"] = naming / importing;
}
BENCHMARK(BM_ImportModelStl150k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StlCount150k(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(countStlTriangles(sphereFile()).triangles);
}
BENCHMARK(BM_StlCount150k)->Unit(benchmark::kMillisecond);

void BM_KernelStlReader150k(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(RWStl::ReadFile(sphereFile().c_str(), M_PI / 2.0));
}
BENCHMARK(BM_KernelStlReader150k)->Unit(benchmark::kMillisecond);

// ---- Mesh to solid -------------------------------------------------------------------------

std::vector<MeshTriangle> sample(int which)
{
    if (which == 3) return sphere(300, 251);  // 150,000 triangles
    static const char* files[] = {"sh1.stl", "sh2.stl", "TR12J_OCC.stl"};
    const Handle(Poly_Triangulation) mesh =
        RWStl::ReadFile((kSamples + "/stl/" + files[which]).c_str(), M_PI / 2.0);
    std::vector<MeshTriangle> triangles;
    for (int i = 1; i <= mesh->NbTriangles(); ++i) {
        int a = 0, b = 0, c = 0;
        mesh->Triangle(i).Get(a, b, c);
        triangles.push_back({mesh->Node(a), mesh->Node(b), mesh->Node(c)});
    }
    return triangles;
}

void BM_MeshToSolid(benchmark::State& state)
{
    const std::vector<MeshTriangle> triangles = sample(static_cast<int>(state.range(0)));
    TopoDS_Shape shape;
    for (auto _ : state) {
        Result<TopoDS_Shape> made = meshToSolid(triangles, 1e-4);
        if (!made) throw std::runtime_error(made.error());
        shape = std::move(made).value();
    }
    int faces = 0;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) ++faces;
    state.counters["triangles"] = static_cast<double>(triangles.size());
    state.counters["faces"] = faces;
}
BENCHMARK(BM_MeshToSolid)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The next step of an import: the body made of the shape names its faces, edges and vertices.
void BM_NameTheBody(benchmark::State& state)
{
    const Result<TopoDS_Shape> shape = meshToSolid(sample(static_cast<int>(state.range(0))), 1e-4);
    for (auto _ : state)
        benchmark::DoNotOptimize(GeometryObject("Body1", *shape).shape().names.entries.size());
}
BENCHMARK(BM_NameTheBody)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The kernel's own sequence: one face per triangle, sewing, healing, merging faces.
void BM_KernelSewingSequence(benchmark::State& state)
{
    const std::vector<MeshTriangle> triangles = sample(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(test::kernelSewingSequence(triangles, 1e-4));
}
BENCHMARK(BM_KernelSewingSequence)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
