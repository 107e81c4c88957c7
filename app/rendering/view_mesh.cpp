// Meshing bodies for the view: the node estimate, the machine's node budget, the steps from the
// fine mesh to coarser ones under the deadline, and the worker thread a window's command meshes on.
#include "app/rendering/view_mesh.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include <Adaptor3d_IsoCurve.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "core/base/deferred_checks.h"
#include "core/base/kernel_error.h"
#include "core/features/deadline.h"

namespace cad::ui {
namespace {

/// The fine mesh's angle: 5 degrees.
constexpr double kFineAngle = 0.0872664626;
/// The fine mesh, then three coarser steps.
constexpr int kSteps = 4;
/// What meshing for the view takes per node at its peak (the mesher's working data with the
/// presentation and its selection data), measured on plates with hundreds of holes, rounded up.
constexpr std::size_t kBytesPerNode = 2500;
/// The share of the physical memory one shape's mesh may take at its peak.
constexpr double kMemoryShare = 1.0 / 32.0;
/// The most nodes of one face: the kernel triangulates a face without polling its deadline, so
/// this bounds how long a pass runs past its share of the time (seconds for a plane with
/// thousands of holes).
constexpr std::size_t kMaxFaceNodes = 50000;
/// The share of the node budget under which all faces are meshed at once: the estimate may fall
/// to a third of the real count, so even every face's working data together then stays within
/// what the budget allows one shape.
constexpr double kAllFacesAtOnceShare = 0.25;
/// The nodes of a face above which a window's pass meshes a copy of the shape, which the window
/// can walk away from at the deadline while the kernel is still in that face; smaller faces bring
/// the kernel back to its deadline within milliseconds. Copying the topology and taking its mesh
/// back made a body from a scan (48,000 small faces) a fifth to a third slower to mesh; shapes of
/// small faces are meshed in place.
constexpr std::size_t kWaitedFaceNodes = 5000;
/// How often the thread waiting for a worker's meshing looks at its poll.
constexpr std::chrono::milliseconds kWaitSlice{5};
constexpr std::size_t kMinNodeBudget = 100000;
constexpr std::size_t kMaxNodeBudget = 1000000;

double stepDeviation(double fine, int step)
{
    return fine * std::pow(4.0, step);
}

double stepAngle(int step)
{
    return kFineAngle * std::pow(2.0, step);
}

/// The points an edge is divided into at this deviation and angle.
std::size_t edgePoints(const TopoDS_Edge& edge, double deviation, double angle)
{
    BRepAdaptor_Curve curve(edge);
    switch (curve.GetType()) {
        case GeomAbs_Line:
            return 2;
        case GeomAbs_Circle: {
            const double radius = curve.Circle().Radius();
            double step = angle;
            if (radius > deviation) {
                step = std::min(step, 2.0 * std::acos(1.0 - deviation / radius));
            }
            const double span = std::abs(curve.LastParameter() - curve.FirstParameter());
            return static_cast<std::size_t>(std::ceil(span / step)) + 1;
        }
        default: {
            const GCPnts_TangentialDeflection points(curve, angle, deviation, 2);
            return static_cast<std::size_t>(std::max(points.NbPoints(), 2));
        }
    }
}

/// The points an iso-curve of the face is divided into.
std::size_t isoPoints(const Handle(BRepAdaptor_Surface) & surface, GeomAbs_IsoType iso, double deviation,
                      double angle)
{
    const double middle = iso == GeomAbs_IsoU ? (surface->FirstUParameter() + surface->LastUParameter()) / 2
                                              : (surface->FirstVParameter() + surface->LastVParameter()) / 2;
    const Adaptor3d_IsoCurve curve(surface, iso, middle);
    const GCPnts_TangentialDeflection points(curve, angle, deviation, 2);
    return static_cast<std::size_t>(std::max(points.NbPoints(), 2));
}

/// The inner points of a face curved both ways; planes and faces ruled by straight lines need
/// none beyond their boundary.
std::size_t innerPoints(const TopoDS_Face& face, double deviation, double angle)
{
    Handle(BRepAdaptor_Surface) surface = new BRepAdaptor_Surface(face);
    switch (surface->GetType()) {
        case GeomAbs_Plane:
        case GeomAbs_Cylinder:
        case GeomAbs_Cone:
        case GeomAbs_SurfaceOfExtrusion:
            return 0;
        default:
            return isoPoints(surface, GeomAbs_IsoU, deviation, angle) *
                   isoPoints(surface, GeomAbs_IsoV, deviation, angle);
    }
}

/// Whether every face of the shape already holds a mesh at least as fine as the deviation.
bool meshedAtLeastAsFinely(const TopoDS_Shape& shape, double deviation)
{
    return BRepTools::Triangulation(shape, deviation, Standard_False);
}

/// The nodes of a mesh, counted face by face as the kernel stores them (a point on an edge once
/// for each face it bounds), and those of the largest face.
struct NodeCount {
    std::size_t total = 0;
    std::size_t largestFace = 0;
};

/// Counts the nodes at this deviation and angle; stops early once the total passes `stopAbove`.
NodeCount countNodes(const TopoDS_Shape& shape, double deviation, double angle, std::size_t stopAbove)
{
    if (shape.IsNull() || !(deviation > 0.0) || !(angle > 0.0)) {
        return {};
    }
    return geometry::withKernelGuard(
        [&] {
            NodeCount count;
            for (TopExp_Explorer face(shape, TopAbs_FACE); face.More() && count.total <= stopAbove;
                 face.Next()) {
                std::size_t nodes = innerPoints(TopoDS::Face(face.Current()), deviation, angle);
                for (TopExp_Explorer edge(face.Current(), TopAbs_EDGE); edge.More(); edge.Next()) {
                    if (!BRep_Tool::Degenerated(TopoDS::Edge(edge.Current()))) {
                        nodes += edgePoints(TopoDS::Edge(edge.Current()), deviation, angle);
                    }
                }
                count.total += nodes;
                count.largestFace = std::max(count.largestFace, nodes);
            }
            return count;
        },
        // A shape the kernel cannot walk is left to the meshing, which has its own guard.
        [](const std::string&) { return NodeCount{}; });
}

enum class Run { Done, Stopped, Failed };

/// One meshing pass under `within`.
Run meshPassHere(const TopoDS_Shape& shape, const IMeshTools_Parameters& parameters,
                 geometry::Deadline& within)
{
    return geometry::withKernelGuard(
        [&] {
            BRepMesh_IncrementalMesh mesh(shape, parameters, within.Start());
            return mesh.IsDone() ? Run::Done : within.passed() ? Run::Stopped : Run::Failed;
        },
        [](const std::string&) { return Run::Failed; });
}

/// After a pass straight into the shape: a stopped pass leaves some faces meshed finely, with
/// polygons on their edges that the next, coarser pass does not make again for its own
/// triangles, so the next one starts clean.
Run cleanIfStopped(const TopoDS_Shape& shape, Run run)
{
    if (run == Run::Stopped) {
        geometry::withKernelGuard([&] { BRepTools::Clean(shape); }, [](const std::string&) {});
    }
    return run;
}

/// One meshing pass under `within` on this thread, straight into the shape.
Run meshInPlace(const TopoDS_Shape& shape, const IMeshTools_Parameters& parameters,
                geometry::Deadline& within)
{
    return cleanIfStopped(shape, meshPassHere(shape, parameters, within));
}

/// One meshing pass under `within` on a worker thread, straight into the shape, while this thread
/// waits asking its poll only to keep the display going; a poll that abandons the command stops
/// the worker at its next look at the deadline. For shapes of small faces only: this thread waits
/// for the worker to come back from the face it is in.
Run meshBesideWaiting(const TopoDS_Shape& shape, const IMeshTools_Parameters& parameters,
                      geometry::Deadline& within)
{
    std::promise<Run> finished;
    std::future<Run> run = finished.get_future();
    std::thread worker;
    try {
        worker = std::thread([&] { finished.set_value(meshPassHere(shape, parameters, within)); });
    } catch (const std::system_error&) {
        return meshInPlace(shape, parameters, within);
    }
    while (run.wait_for(kWaitSlice) != std::future_status::ready) {
        within.passedWhileWaiting();
    }
    worker.join();
    return cleanIfStopped(shape, run.get());
}

/// What a pass on a worker thread owns: a copy of the shape's topology (sharing its geometry,
/// which meshing only reads), so that nothing else ever sees its half-made mesh, and the deadline
/// it polls.
struct WorkerPass {
    TopoDS_Shape copy;
    IMeshTools_Parameters parameters;
    Handle(geometry::Deadline) deadline;
    std::promise<Run> finished;
};

/// The worker threads of passes their waiting thread walked away from at the command's deadline.
/// Each stops at its next look at its deadline (the kernel meshes one face without looking);
/// those done are joined when a pass starts, the rest when the program ends.
class WalkedAway {
public:
    static WalkedAway& passes()
    {
        static WalkedAway walkedAway;
        return walkedAway;
    }

    ~WalkedAway()
    {
        for (Worker& worker : workers_) {
            worker.thread.join();
        }
    }
    WalkedAway(const WalkedAway&) = delete;
    WalkedAway& operator=(const WalkedAway&) = delete;

    void keep(std::thread thread, std::future<Run> finished)
    {
        const std::lock_guard lock(mutex_);
        workers_.push_back({std::move(thread), std::move(finished)});
    }

    /// Joins the workers that have finished.
    void joinFinished()
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(workers_, [](Worker& worker) {
            if (worker.finished.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                return false;
            }
            worker.thread.join();
            return true;
        });
    }

private:
    WalkedAway() = default;

    struct Worker {
        std::thread thread;
        std::future<Run> finished;
    };
    std::mutex mutex_;
    std::vector<Worker> workers_;
};

/// Gives each face of `to` the mesh of the same face of `from`, a copy of its topology, and each
/// edge its polygons on those meshes; false when the two differ in their faces or edges. A face
/// the kernel could not mesh stays unmeshed, as it would meshing in place: the view leaves it out.
bool takeMesh(const TopoDS_Shape& from, const TopoDS_Shape& to)
{
    const BRep_Builder builder;
    TopExp_Explorer fromFace(from, TopAbs_FACE);
    TopExp_Explorer toFace(to, TopAbs_FACE);
    for (; fromFace.More() && toFace.More(); fromFace.Next(), toFace.Next()) {
        const TopoDS_Face& source = TopoDS::Face(fromFace.Current());
        const TopoDS_Face& target = TopoDS::Face(toFace.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(source, location);
        if (!location.IsEqual(target.Location())) {
            return false;
        }
        if (mesh.IsNull()) {
            continue;
        }
        builder.UpdateFace(target, mesh);
        TopExp_Explorer fromEdge(source, TopAbs_EDGE);
        TopExp_Explorer toEdge(target, TopAbs_EDGE);
        for (; fromEdge.More() && toEdge.More(); fromEdge.Next(), toEdge.Next()) {
            const TopoDS_Edge sourceEdge = TopoDS::Edge(fromEdge.Current().Oriented(TopAbs_FORWARD));
            const TopoDS_Edge targetEdge = TopoDS::Edge(toEdge.Current().Oriented(TopAbs_FORWARD));
            if (!sourceEdge.Location().IsEqual(targetEdge.Location())) {
                return false;
            }
            const Handle(Poly_PolygonOnTriangulation) polygon =
                BRep_Tool::PolygonOnTriangulation(sourceEdge, mesh, location);
            if (polygon.IsNull()) {
                continue;
            }
            if (BRep_Tool::IsClosed(sourceEdge, source)) {
                // A seam: the face meets it twice, once each way, each with a polygon of its own.
                const Handle(Poly_PolygonOnTriangulation) other =
                    BRep_Tool::PolygonOnTriangulation(TopoDS::Edge(sourceEdge.Reversed()), mesh, location);
                builder.UpdateEdge(targetEdge, polygon, other, mesh, location);
            } else {
                builder.UpdateEdge(targetEdge, polygon, mesh, location);
            }
        }
        if (fromEdge.More() || toEdge.More()) {
            return false;
        }
    }
    return !fromFace.More() && !toFace.More();
}

/// One meshing pass under `within`, which ends no later than `overall`. When this thread has a
/// kernel poll (a window keeps painting while a command runs), the pass runs on a worker thread
/// and this thread waits, asking its poll only to keep the display going: the paints and the
/// meshing overlap instead of taking turns. With `largeFaces` the worker meshes a copy of the
/// shape: once `overall` has passed or the poll abandons the command, this thread stops waiting,
/// whatever face the kernel is meshing, and leaves the worker to stop at its next look at the
/// deadline, so the command answers at its time limit on a slow or loaded machine too; the shape
/// gets the mesh only from a pass that finished.
Run meshPass(const TopoDS_Shape& shape, const IMeshTools_Parameters& parameters, geometry::Deadline& within,
             geometry::Deadline::Clock::time_point overall, bool largeFaces)
{
    // Meshing writes into the shape, which a check of this thread's command may be reading.
    DeferredChecks::waitForRunningChecks();
    if (geometry::KernelPoll::onThisThread() == nullptr) {
        return meshInPlace(shape, parameters, within);
    }
    WalkedAway::passes().joinFinished();
    if (!largeFaces) {
        return meshBesideWaiting(shape, parameters, within);
    }
    auto pass = std::make_shared<WorkerPass>();
    pass->parameters = parameters;
    pass->deadline = new geometry::Deadline(within.end() - geometry::Deadline::Clock::now());
    const bool copied = geometry::withKernelGuard(
        [&] {
            pass->copy = BRepBuilderAPI_Copy(shape, Standard_False, Standard_True).Shape();
            return !pass->copy.IsNull();
        },
        [](const std::string&) { return false; });
    if (!copied) {
        return Run::Failed;
    }
    std::future<Run> run = pass->finished.get_future();
    std::thread worker;
    try {
        worker = std::thread([pass] {
            pass->finished.set_value(meshPassHere(pass->copy, pass->parameters, *pass->deadline));
        });
    } catch (const std::system_error&) {
        return meshInPlace(shape, parameters, within);
    }
    while (run.wait_for(kWaitSlice) != std::future_status::ready) {
        if (within.passedWhileWaiting()) {
            // Its share of the time is up, or the poll abandoned the command.
            pass->deadline->abandon();
            if (within.abandoned() || geometry::Deadline::Clock::now() > overall) {
                WalkedAway::passes().keep(std::move(worker), std::move(run));
                return Run::Stopped;
            }
        }
    }
    worker.join();
    const Run made = run.get();
    if (made != Run::Done) {
        return made;
    }
    return geometry::withKernelGuard([&] { return takeMesh(pass->copy, shape) ? Run::Done : Run::Failed; },
                                     [](const std::string&) { return Run::Failed; });
}

}  // namespace

std::size_t viewMeshNodeBudget()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return kMinNodeBudget;
    }
    const double bytes = static_cast<double>(pages) * static_cast<double>(pageSize);
    const double nodes = bytes * kMemoryShare / static_cast<double>(kBytesPerNode);
    return static_cast<std::size_t>(
        std::clamp(nodes, static_cast<double>(kMinNodeBudget), static_cast<double>(kMaxNodeBudget)));
}

std::size_t estimateMeshNodes(const TopoDS_Shape& shape, double deviation, double angle,
                              std::size_t stopAbove)
{
    return countNodes(shape, deviation, angle, stopAbove).total;
}

ViewMesh meshForView(const TopoDS_Shape& shape, double fineDeviation, const ViewMeshOptions& options)
{
    ViewMesh made;
    if (shape.IsNull()) {
        made.level = ViewMeshLevel::Fine;
        return made;
    }
    const std::size_t budget = options.maxNodes != 0 ? options.maxNodes : viewMeshNodeBudget();
    const geometry::Deadline overall(options.limit);

    // The finest step whose estimate fits the budget.
    int first = 0;
    std::size_t largestFace = 0;
    for (; first < kSteps; ++first) {
        if (meshedAtLeastAsFinely(shape, stepDeviation(fineDeviation, first))) {
            made.level = first == 0 ? ViewMeshLevel::Fine : ViewMeshLevel::Coarse;
            made.deviation = stepDeviation(fineDeviation, first);
            made.angle = stepAngle(first);
            return made;
        }
        const NodeCount count =
            countNodes(shape, stepDeviation(fineDeviation, first), stepAngle(first), budget);
        made.estimatedNodes = count.total;
        largestFace = count.largestFace;
        if (count.total <= budget && (first == kSteps - 1 || count.largestFace <= kMaxFaceNodes)) {
            break;
        }
    }
    if (first == kSteps) {
        made.level = ViewMeshLevel::TooLarge;
        return made;
    }
    // Faces one after another keep the peak to that of the largest face; a mesh that fits the
    // budget comfortably takes no more memory with all of them at once, and the kernel meshes
    // each face on its own, so the triangles are the same either way.
    const bool allFacesAtOnce =
        static_cast<double>(made.estimatedNodes) <= kAllFacesAtOnceShare * static_cast<double>(budget);

    for (int step = first; step < kSteps; ++step) {
        const auto left = overall.end() - geometry::Deadline::Clock::now();
        if (left <= decltype(left)::zero()) {
            break;
        }
        const bool last = step == kSteps - 1;
        geometry::Deadline within(
            last ? std::chrono::duration_cast<std::chrono::nanoseconds>(left)
                 : std::chrono::duration_cast<std::chrono::nanoseconds>(left * options.shareBeforeCoarser));
        IMeshTools_Parameters parameters;
        parameters.Deflection = stepDeviation(fineDeviation, step);
        parameters.Angle = stepAngle(step);
        parameters.Relative = Standard_False;
        parameters.InParallel = allFacesAtOnce ? Standard_True : Standard_False;
        // The kernel's other triangulation is quadratic on a plane with hundreds of holes.
        parameters.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
        const Run run = meshPass(shape, parameters, within, overall.end(), largestFace > kWaitedFaceNodes);
        if (run == Run::Failed) {
            made.level = ViewMeshLevel::Failed;
            return made;
        }
        if (run == Run::Done) {
            made.level = step == 0 ? ViewMeshLevel::Fine : ViewMeshLevel::Coarse;
            made.deviation = parameters.Deflection;
            made.angle = parameters.Angle;
            if (step != first) {
                made.estimatedNodes = estimateMeshNodes(shape, parameters.Deflection, parameters.Angle);
            }
            return made;
        }
        if (overall.passed()) {
            break;
        }
    }
    made.level = ViewMeshLevel::OutOfTime;
    return made;
}

}  // namespace cad::ui
