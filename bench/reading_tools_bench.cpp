// get_body on a body of 10,006 faces (a plate with 2,500 square holes) and get_sketch on a sketch
// of 5,000 entities, each as a whole tools/call line through the request handler, against the
// kernel and solver work they cannot avoid, measured in the same process: the body's mass
// properties and the plain kernel measures of the same elements, and the sketch's freedom analysis.
// get_body runs cold (mass properties integrated by the call) and warm (kept from an earlier call
// on the same shape).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include "bench/bench_support.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/mcp/line_framing.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/request_handler.h"
#include "core/sketch/freedom.h"
#include "core/sketch/sketch_plane.h"

namespace {

using cad::bench::BenchHost;

TopoDS_Wire square(double x, double y, double size)
{
    BRepBuilderAPI_MakePolygon polygon(gp_Pnt(x, y, 0), gp_Pnt(x + size, y, 0), gp_Pnt(x + size, y + size, 0),
                                       gp_Pnt(x, y + size, 0), Standard_True);
    return polygon.Wire();
}

/// A 500 x 500 plate, 5 thick, with a 50 x 50 grid of 4 mm square holes: 10,006 faces.
TopoDS_Shape perforatedPlate()
{
    BRepBuilderAPI_MakeFace face(square(0, 0, 500));
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 50; ++j) {
            TopoDS_Wire hole = square(3 + 10.0 * i, 3 + 10.0 * j, 4);
            hole.Reverse();
            face.Add(hole);
        }
    }
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 5)).Shape();
}

cad::sketch::Constraint constraint(std::string id, cad::sketch::ConstraintKind kind,
                                   std::vector<cad::sketch::Reference> refs, double value = 0.0)
{
    cad::sketch::Constraint out;
    out.id = std::move(id);
    out.kind = kind;
    out.refs = std::move(refs);
    out.value = value;
    return out;
}

struct Fixture {
    BenchHost host;
    std::unique_ptr<cad::mcp::RequestHandler> handler;

    Fixture()
    {
        handler = std::make_unique<cad::mcp::RequestHandler>(host, "bench");
        host.document().addObject(std::make_unique<cad::GeometryObject>("Body1", perforatedPlate()));
        auto sketch = std::make_unique<cad::SketchObject>("Sketch1", *cad::sketch::originPlane("XY"), "");
        std::vector<cad::sketch::Entity> entities;
        std::vector<cad::sketch::Constraint> constraints;
        for (int i = 0; i < 1250; ++i) {
            const double x = (i % 50) * 30.0;
            const double y = (i / 50) * 30.0;
            const std::string n = std::to_string(i + 1);
            entities.push_back({"Line" + n, cad::sketch::Line{{x, y}, {x + 20, y}}});
            entities.push_back({"Circle" + n, cad::sketch::Circle{{x + 10, y + 10}, 4}});
            entities.push_back({"Rectangle" + n, cad::sketch::Rectangle{x, y + 15, 20, 10}});
            entities.push_back({"Point" + n, cad::sketch::Point{{x + 25, y + 25}}});
            constraints.push_back(
                constraint("Horizontal" + n, cad::sketch::ConstraintKind::Horizontal, {{"Line" + n, ""}}));
            constraints.push_back(
                constraint("Radius" + n, cad::sketch::ConstraintKind::Radius, {{"Circle" + n, ""}}, 4.0));
            constraints.push_back(constraint("Coincident" + n, cad::sketch::ConstraintKind::Coincident,
                                             {{"Line" + n, "start"}, {"Rectangle" + n, "bottom_left"}}));
        }
        sketch->setEntities(std::move(entities));
        sketch->setConstraints(std::move(constraints));
        host.document().addObject(std::move(sketch));
    }

    const cad::GeometryObject& body()
    {
        return *dynamic_cast<const cad::GeometryObject*>(host.document().objects().front().get());
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

std::string callLine(const std::string& tool, const std::string& arguments)
{
    return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + tool +
           R"(","arguments":)" + arguments + "}}";
}

/// Runs the line through the request handler. A cold run gives every call a new handler, so that
/// get_body integrates the body's mass properties again; a warm run keeps one handler, whose
/// get_body has them from its first call while the body keeps its shape.
void runLine(benchmark::State& state, const std::string& line, bool cold)
{
    Fixture& f = fixture();
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (cold) {
            f.handler = std::make_unique<cad::mcp::RequestHandler>(f.host, "bench");
        }
        const std::string reply = f.handler->handleLine(cad::mcp::Line{line});
        if (reply.find("\"isError\":false") == std::string::npos) {
            state.SkipWithError(reply.substr(0, 300).c_str());
            break;
        }
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

const std::string kFirst500Faces = callLine("get_body", R"({"body":"Body1","elements":"faces","limit":500})");
const std::string kFirst500OfEach = callLine("get_body", R"({"body":"Body1","limit":500})");
const std::string kWhole = callLine("get_body", R"({"body":"Body1","limit":100000})");

void BM_GetBodyFirst500FacesCold(benchmark::State& state)
{
    runLine(state, kFirst500Faces, true);
}

void BM_GetBodyFirst500FacesWarm(benchmark::State& state)
{
    runLine(state, kFirst500Faces, false);
}

void BM_GetBodyFirst500OfEachListWarm(benchmark::State& state)
{
    runLine(state, kFirst500OfEach, false);
}

void BM_GetBodyWholeCold(benchmark::State& state)
{
    runLine(state, kWhole, true);
}

void BM_GetBodyWholeWarm(benchmark::State& state)
{
    runLine(state, kWhole, false);
}

/// The kernel measures every report of these elements needs: with `whole`, the body's volume and
/// area; and each listed element's area or length (and its surface or curve type) from the kernel
/// directly.
void rawKernel(benchmark::State& state, bool whole, std::size_t facesWanted, std::size_t othersWanted)
{
    const cad::GeometryObject& body = fixture().body();
    std::size_t faces = 0;
    std::size_t edges = 0;
    std::size_t vertices = 0;
    for (auto _ : state) {
        faces = edges = vertices = 0;
        if (whole) {
            GProp_GProps volume;
            BRepGProp::VolumeProperties(body.shape().shape, volume, Standard_False, Standard_False,
                                        Standard_False);
            GProp_GProps area;
            BRepGProp::SurfaceProperties(body.shape().shape, area, Standard_False, Standard_False);
            benchmark::DoNotOptimize(volume.Mass() + area.Mass());
        }
        for (const cad::geometry::ElementName& element : body.shape().names.entries) {
            const TopAbs_ShapeEnum type = element.shape.ShapeType();
            if (type == TopAbs_FACE && faces < facesWanted) {
                ++faces;
                GProp_GProps props;
                BRepGProp::SurfaceProperties(element.shape, props, Standard_False, Standard_False);
                benchmark::DoNotOptimize(
                    static_cast<int>(BRepAdaptor_Surface(TopoDS::Face(element.shape)).GetType()) +
                    props.Mass());
            } else if (type == TopAbs_EDGE && edges < othersWanted) {
                ++edges;
                GProp_GProps props;
                BRepGProp::LinearProperties(element.shape, props, Standard_False, Standard_False);
                benchmark::DoNotOptimize(
                    static_cast<int>(BRepAdaptor_Curve(TopoDS::Edge(element.shape)).GetType()) +
                    props.Mass());
            } else if (type == TopAbs_VERTEX && vertices < othersWanted) {
                ++vertices;
                benchmark::DoNotOptimize(BRep_Tool::Pnt(TopoDS::Vertex(element.shape)));
            }
        }
    }
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["edges"] = static_cast<double>(edges);
    state.counters["vertices"] = static_cast<double>(vertices);
}

void BM_RawKernelMassProperties(benchmark::State& state)
{
    rawKernel(state, true, 0, 0);
}

void BM_RawKernelFirst500Faces(benchmark::State& state)
{
    rawKernel(state, false, 500, 0);
}

void BM_RawKernelFirst500OfEachList(benchmark::State& state)
{
    rawKernel(state, false, 500, 500);
}

void BM_RawKernelWhole(benchmark::State& state)
{
    rawKernel(state, true, 100000, 100000);
}

void BM_GetSketch5000Entities(benchmark::State& state)
{
    runLine(state, callLine("get_sketch", R"({"sketch":"Sketch1"})"), false);
}

void BM_FreedomAnalysis5000Entities(benchmark::State& state)
{
    const auto* sketch =
        dynamic_cast<const cad::SketchObject*>(fixture().host.document().objectNamed("Sketch1"));
    for (auto _ : state) {
        const cad::sketch::Freedom freedom =
            cad::sketch::analyseFreedom(sketch->entities(), sketch->constraints());
        benchmark::DoNotOptimize(freedom.free);
    }
}

}  // namespace

BENCHMARK(BM_RawKernelMassProperties)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetBodyFirst500FacesCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetBodyFirst500FacesWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawKernelFirst500Faces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetBodyFirst500OfEachListWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawKernelFirst500OfEachList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetBodyWholeCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetBodyWholeWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawKernelWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSketch5000Entities)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreedomAnalysis5000Entities)->Unit(benchmark::kMillisecond);
