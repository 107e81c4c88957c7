// Construction planes on a 10,000-face body (a prism over a saw-toothed outline): one add_plane
// command run and undone while 100 planes already follow side faces of the body, and the update of
// those 100 planes after the body changed (its rebuild not included). Baselines in the same
// process: the kernel work alone (plane, centre of mass and bounding box of the same faces). The
// body's two caps are bounded by 10,000 edges each; a plane on a cap is timed on its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"

namespace {

using namespace cad;

constexpr int kTeeth = 9995;  // sides: the teeth and three more; faces: the sides and two caps
constexpr int kPlanes = 100;

/// A 10 mm prism over an outline of kTeeth saw teeth 0.5 mm wide above a 10 mm band.
TopoDS_Shape sawBlock()
{
    BRepBuilderAPI_MakePolygon outline;
    for (int i = 0; i <= kTeeth; ++i) {
        outline.Add(gp_Pnt(i * 0.5, (i % 2) * 0.5, 0.0));
    }
    outline.Add(gp_Pnt(kTeeth * 0.5, -10.0, 0.0));
    outline.Add(gp_Pnt(0.0, -10.0, 0.0));
    outline.Close();
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(outline.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(base, gp_Vec(0.0, 0.0, 10.0)).Shape();
}

/// The body "Saw", the names of kPlanes of its side faces spread over the whole face list (the
/// last side face first), and its top cap.
struct SawDocument {
    SawDocument()
    {
        body = static_cast<GeometryObject*>(
            document.addObject(std::make_unique<GeometryObject>("Saw", sawBlock())));
        std::vector<std::pair<std::string, TopoDS_Shape>> sides;
        for (auto& [name, face] : body->shape().names.ofKind(TopAbs_FACE)) {
            if (name == "Saw.top") {
                capName = "Saw/" + name;
                cap = face;
            } else if (name != "Saw.bottom") {
                sides.emplace_back(std::move(name), face);
            }
        }
        faceCount = static_cast<int>(sides.size()) + 2;
        for (int i = 0; i < kPlanes; ++i) {
            const auto& [name, face] =
                sides[sides.size() - 1 - static_cast<std::size_t>(i) * sides.size() / kPlanes];
            faceNames.push_back("Saw/" + name);
            shapes.push_back(face);
        }
    }

    /// kPlanes planes, each 2 mm off one of the faces.
    void addPlanes()
    {
        for (int i = 0; i < kPlanes; ++i) {
            Json definition = {
                {"kind", "offset"}, {"references", Json::array({faceNames[i]})}, {"distance", 2.0}};
            auto plane =
                std::make_unique<PlaneObject>("Plane" + std::to_string(i + 1), std::move(definition));
            (void)plane->update(document);
            document.addObject(std::move(plane));
        }
    }

    Document document;
    GeometryObject* body = nullptr;
    int faceCount = 0;
    std::vector<std::string> faceNames;
    std::vector<TopoDS_Shape> shapes;
    std::string capName;
    TopoDS_Shape cap;
};

SawDocument& sawDocument()
{
    static SawDocument* saw = [] {
        auto* built = new SawDocument;  // lives until the process ends
        built->addPlanes();
        return built;
    }();
    return *saw;
}

/// What an offset plane needs of the kernel for one face: its plane and centre, and its box.
double kernelWork(const TopoDS_Shape& face)
{
    const ResolvedReference resolved(face);
    Bnd_Box box;
    BRepBndLib::Add(face, box, Standard_True);
    return resolved.plane->Location().Z() + box.SquareExtent();
}

// One add_plane from the last side face of the list (with Arg 1: from the cap), then undo (which
// only takes the plane out).
void BM_AddPlaneCommand(benchmark::State& state)
{
    SawDocument& saw = sawDocument();
    const CommandRegistry registry = registerCoreCommands();
    CommandStack stack(saw.document, registry);
    CommandRecord record("add_plane");
    record.set("references", state.range(0) == 0 ? saw.faceNames.front() : saw.capName).set("distance", 2.0);
    for (auto _ : state) {
        const CommandResult result = stack.run(record);
        if (!result.ok) state.SkipWithError(result.message.c_str());
        stack.undo();
    }
    state.counters["faces"] = saw.faceCount;
    state.counters["planes"] = kPlanes;
}
BENCHMARK(BM_AddPlaneCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Baseline of the above: the kernel work of that one face.
void BM_AddPlaneKernelBaseline(benchmark::State& state)
{
    SawDocument& saw = sawDocument();
    const TopoDS_Shape& face = state.range(0) == 0 ? saw.shapes.front() : saw.cap;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kernelWork(face));
    }
}
BENCHMARK(BM_AddPlaneKernelBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The body changed: every plane that follows it is evaluated again (none moves).
void BM_UpdatePlanesAfterBodyChange(benchmark::State& state)
{
    SawDocument& saw = sawDocument();
    for (auto _ : state) {
        saw.document.notifyChanged(*saw.body);
    }
    for (int i = 0; i < kPlanes; ++i) {
        const auto* plane = saw.document.findAs<PlaneObject>("Plane" + std::to_string(i + 1));
        if (plane == nullptr || !plane->error.empty()) state.SkipWithError("a plane failed");
    }
    state.counters["faces"] = saw.faceCount;
    state.counters["planes"] = kPlanes;
}
BENCHMARK(BM_UpdatePlanesAfterBodyChange)->Unit(benchmark::kMillisecond);

// Baseline of the above: the kernel work of the 100 faces.
void BM_UpdatePlanesKernelBaseline(benchmark::State& state)
{
    SawDocument& saw = sawDocument();
    for (auto _ : state) {
        for (const TopoDS_Shape& face : saw.shapes) {
            benchmark::DoNotOptimize(kernelWork(face));
        }
    }
}
BENCHMARK(BM_UpdatePlanesKernelBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
