// Meshing bodies for the view: the node estimate against hand counts and against the kernel's
// own mesh, the step meshForView takes for each budget and time limit, its triangles against
// the kernel's meshing face after face, the worker it meshes on while a window's command runs
// (and the wait for it that ends at the command's deadline), and the meshes made ahead for a
// loaded document's bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/view_mesh.h"
#include "app/rendering/view_meshes_ahead.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/deadline.h"

namespace cad::ui {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
/// A time limit the comparisons below never reach, even under the sanitizers on a loaded machine:
/// they compare meshes, not how fast they are made.
constexpr std::chrono::nanoseconds kNoHurry = std::chrono::minutes(10);

/// A 60 x 60 x 5 plate with an n x n grid of 2 mm holes on a `pitch` mm grid (those that fall on
/// it), cut by the kernel directly.
TopoDS_Shape drilledPlate(int n = 6, double pitch = 9)
{
    BRep_Builder builder;
    TopoDS_Compound tools;
    builder.MakeCompound(tools);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const gp_Pnt bottom(7.5 + pitch * i, 7.5 + pitch * j, -1);
            builder.Add(tools, BRepPrimAPI_MakeCylinder(gp_Ax2(bottom, gp::DZ()), 1, 7).Shape());
        }
    }
    return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(60, 60, 5).Shape(), tools).Shape();
}

/// A 200 x 200 x 10 plate with 50 rectangular cuts through it and 50 round bosses on it, in turn
/// on a 20 mm grid: the body of a long history of cuts and joins.
TopoDS_Shape cutAndBossedPlate()
{
    BRep_Builder builder;
    TopoDS_Compound cuts;
    TopoDS_Compound bosses;
    builder.MakeCompound(cuts);
    builder.MakeCompound(bosses);
    for (int i = 1; i < 100; ++i) {
        const double x = 10.0 + 20.0 * (i % 10);
        const double y = 10.0 + 20.0 * (i / 10);
        if (i % 2 == 1) {
            builder.Add(cuts,
                        BRepPrimAPI_MakeBox(gp_Pnt(x - 4, y - 3, -15), gp_Pnt(x + 4, y + 3, 15)).Shape());
        } else {
            builder.Add(bosses, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), 5, 20).Shape());
        }
    }
    const TopoDS_Shape cut = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(200, 200, 10).Shape(), cuts).Shape();
    return BRepAlgoAPI_Fuse(cut, bosses).Shape();
}

/// Everything the mesh of each face holds, in face order: its nodes' coordinates, its triangles
/// and the nodes of the polygon of each of its edges.
std::string meshText(const TopoDS_Shape& shape)
{
    std::ostringstream text;
    text.precision(17);
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh =
            BRep_Tool::Triangulation(TopoDS::Face(face.Current()), location);
        if (mesh.IsNull()) {
            text << "none\n";
            continue;
        }
        text << "face " << mesh->NbNodes() << ' ' << mesh->NbTriangles() << ' ' << mesh->Deflection() << '\n';
        for (int i = 1; i <= mesh->NbNodes(); ++i) {
            const gp_Pnt node = mesh->Node(i);
            text << node.X() << ' ' << node.Y() << ' ' << node.Z() << ';';
        }
        for (int i = 1; i <= mesh->NbTriangles(); ++i) {
            int a = 0, b = 0, c = 0;
            mesh->Triangle(i).Get(a, b, c);
            text << a << ' ' << b << ' ' << c << ';';
        }
        for (TopExp_Explorer edge(face.Current(), TopAbs_EDGE); edge.More(); edge.Next()) {
            const Handle(Poly_PolygonOnTriangulation) polygon =
                BRep_Tool::PolygonOnTriangulation(TopoDS::Edge(edge.Current()), mesh, location);
            text << "\nedge";
            for (int i = 1; !polygon.IsNull() && i <= polygon->NbNodes(); ++i) {
                text << ' ' << polygon->Node(i);
            }
        }
        text << '\n';
    }
    return text.str();
}

/// The nodes of the kernel's mesh, face by face (a node on an edge counts once for each face).
int meshNodes(const TopoDS_Shape& shape)
{
    int nodes = 0;
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh =
            BRep_Tool::Triangulation(TopoDS::Face(face.Current()), location);
        nodes += mesh.IsNull() ? 0 : mesh->NbNodes();
    }
    return nodes;
}

bool anyFaceMeshed(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
        TopLoc_Location location;
        if (!BRep_Tool::Triangulation(TopoDS::Face(face.Current()), location).IsNull()) return true;
    }
    return false;
}

TEST(ViewMesh, EstimateCountsTheEdgePointsByHand)
{
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        double deviation;
        double angle;
        std::size_t nodes;
    };
    const std::vector<Case> cases{
        // Six faces of four straight edges, two points each.
        {"box", BRepPrimAPI_MakeBox(10, 20, 30).Shape(), 0.01, 5 * kDegree, 6 * 4 * 2},
        // Radius 10 at 0.01 mm: the chord allows 5.12 degrees, the angle 5: 72 steps, 73 points
        // on each circle. The side has both circles and the seam twice, each cap its circle.
        {"cylinder, angle bound", BRepPrimAPI_MakeCylinder(10, 5).Shape(), 0.01, 5 * kDegree,
         (2 * 73 + 2 * 2) + 2 * 73},
        // At 0.1 mm the chord allows 2 acos(0.99) = 16.26 degrees, under the 30 allowed: 23 steps.
        {"cylinder, chord bound", BRepPrimAPI_MakeCylinder(10, 5).Shape(), 0.1, 30 * kDegree,
         (2 * 24 + 2 * 2) + 2 * 24},
        {"null shape", TopoDS_Shape(), 0.01, 5 * kDegree, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(estimateMeshNodes(c.shape, c.deviation, c.angle), c.nodes) << c.what;
    }
}

TEST(ViewMesh, EstimateFollowsTheKernelsMesh)
{
    struct Case {
        const char* what;
        TopoDS_Shape shape;
    };
    const std::vector<Case> cases{
        {"drilled plate", drilledPlate(3)},
        {"sphere", BRepPrimAPI_MakeSphere(20).Shape()},
    };
    for (const Case& c : cases) {
        for (const double deviation : {0.01, 0.1}) {
            const TopoDS_Shape shape = BRepBuilderAPI_Copy(c.shape).Shape();
            BRepMesh_IncrementalMesh(shape, deviation, Standard_False, 5 * kDegree);
            const double real = meshNodes(shape);
            const double estimate = static_cast<double>(estimateMeshNodes(shape, deviation, 5 * kDegree));
            // Faces ruled by straight lines get a few rows of inner points the estimate leaves out.
            EXPECT_GT(estimate, 0.3 * real) << c.what << " at " << deviation << ": real " << real;
            EXPECT_LT(estimate, 2.0 * real) << c.what << " at " << deviation << ": real " << real;
        }
    }
}

TEST(ViewMesh, TakesTheFinestStepThatFitsTheBudgetAndTheTime)
{
    const TopoDS_Shape plate = drilledPlate();
    const double fine = 0.01;
    const std::size_t fineNodes = estimateMeshNodes(plate, fine, 5 * kDegree);
    const std::size_t secondNodes = estimateMeshNodes(plate, 4 * fine, 10 * kDegree);
    const std::size_t coarsestNodes = estimateMeshNodes(plate, 64 * fine, 40 * kDegree);
    ASSERT_GT(fineNodes, secondNodes);
    struct Case {
        const char* what;
        ViewMeshOptions options;
        ViewMeshLevel level;
        double deviation;
        double angle;
    };
    const std::vector<Case> cases{
        {"room enough", {.maxNodes = 10 * fineNodes}, ViewMeshLevel::Fine, fine, 5 * kDegree},
        {"one step coarser", {.maxNodes = secondNodes}, ViewMeshLevel::Coarse, 4 * fine, 10 * kDegree},
        {"not even the coarsest", {.maxNodes = coarsestNodes - 1}, ViewMeshLevel::TooLarge, 0, 0},
        {"no time",
         {.maxNodes = 10 * fineNodes, .limit = std::chrono::nanoseconds(-1)},
         ViewMeshLevel::OutOfTime,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TopoDS_Shape shape = BRepBuilderAPI_Copy(plate).Shape();
        const ViewMesh made = meshForView(shape, fine, c.options);
        EXPECT_EQ(made.level, c.level);
        EXPECT_DOUBLE_EQ(made.deviation, c.deviation);
        EXPECT_NEAR(made.angle, c.angle, 1e-9);
        if (c.deviation > 0) {
            // Every face holds a mesh at least as fine as the one reported, and no finer than
            // asked (the kernel's own check of each face's recorded deviation).
            EXPECT_TRUE(BRepTools::Triangulation(shape, c.deviation));
            EXPECT_LE(static_cast<std::size_t>(meshNodes(shape)), 3 * c.options.maxNodes);
        } else {
            EXPECT_FALSE(anyFaceMeshed(shape)) << "a refused shape was meshed";
        }
    }
}

TEST(ViewMesh, RunningCommandsDeadlineStopsItAndAMeshedShapeIsLeftAsItIs)
{
    const TopoDS_Shape meshed = BRepBuilderAPI_Copy(drilledPlate()).Shape();
    ASSERT_EQ(meshForView(meshed, 0.01).level, ViewMeshLevel::Fine);
    const int nodes = meshNodes(meshed);
    const TopoDS_Shape fresh = BRepBuilderAPI_Copy(drilledPlate()).Shape();
    {
        const geometry::CommandDeadline spent(std::chrono::nanoseconds(-1));
        EXPECT_EQ(meshForView(fresh, 0.01).level, ViewMeshLevel::OutOfTime);
        // Nothing to do for a shape meshed finely enough, even with no time left.
        EXPECT_EQ(meshForView(meshed, 0.01).level, ViewMeshLevel::Fine);
        EXPECT_EQ(meshForView(meshed, 0.04).level, ViewMeshLevel::Fine);
    }
    EXPECT_FALSE(anyFaceMeshed(fresh));
    EXPECT_EQ(meshNodes(meshed), nodes);
}

TEST(ViewMesh, APassStoppedByItsShareOfTheTimeLeavesNoHalfMeshForTheNext)
{
    // The finest pass gets a few tens of milliseconds: it stops with some faces meshed (or, on a
    // fast machine, finishes), and the next pass meshes the rest. Every face then holds a mesh,
    // and every edge its polygon on that face's mesh: what the view's face boundaries and the
    // check for an existing mesh read.
    const double fine = 0.002;
    const TopoDS_Shape plate = drilledPlate(20);
    for (const double share : {5e-4, 1e-3, 4e-3}) {
        SCOPED_TRACE(share);
        const TopoDS_Shape shape = BRepBuilderAPI_Copy(plate).Shape();
        const ViewMesh made = meshForView(
            shape, fine,
            {.maxNodes = 100'000'000, .limit = std::chrono::seconds(20), .shareBeforeCoarser = share});
        ASSERT_TRUE(made.level == ViewMeshLevel::Fine || made.level == ViewMeshLevel::Coarse);
        EXPECT_TRUE(BRepTools::Triangulation(shape, made.deviation));
    }
}

TEST(ViewMesh, MakesTheSameTrianglesAsMeshingFaceAfterFace)
{
    // The oracle: the kernel's mesher run on its own, one face after another, at the deviation
    // and angle the view reports, with the view's triangulation.
    struct Case {
        const char* what;
        TopoDS_Shape shape;
    };
    std::vector<Case> cases{{"plate with cuts and bosses", cutAndBossedPlate()},
                            {"drilled plate", drilledPlate()}};
    for (const char* sample : {"bottle", "Pump_Nut", "CrankArm"}) {
        const std::string file = std::string("/usr/share/opencascade/data/occ/") + sample + ".brep";
        TopoDS_Shape shape;
        BRep_Builder builder;
        ASSERT_TRUE(BRepTools::Read(shape, file.c_str(), builder)) << file;
        cases.push_back({sample, shape});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TopoDS_Shape viewed = BRepBuilderAPI_Copy(c.shape).Shape();
        const TopoDS_Shape alone = BRepBuilderAPI_Copy(c.shape).Shape();
        BRepTools::Clean(viewed);
        BRepTools::Clean(alone);
        Bnd_Box box;
        BRepBndLib::Add(c.shape, box);
        const double fine = std::clamp(0.0002 * std::sqrt(box.SquareExtent()), 0.002, 0.2);
        const ViewMesh made = meshForView(viewed, fine, {.maxNodes = 1'000'000, .limit = kNoHurry});
        ASSERT_EQ(made.level, ViewMeshLevel::Fine);
        IMeshTools_Parameters parameters;
        parameters.Deflection = made.deviation;
        parameters.Angle = made.angle;
        parameters.InParallel = Standard_False;
        parameters.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
        BRepMesh_IncrementalMesh(alone, parameters);
        const std::string expected = meshText(alone);
        ASSERT_GT(meshNodes(alone), 100);
        EXPECT_TRUE(meshText(viewed) == expected) << "the view's mesh differs from the face-by-face mesh";
    }
}

/// A window's poll while a command runs: counts the polls of each kind, and which thread made the
/// display-only ones; those answer `abandon`.
class CountingPoll : public geometry::KernelPoll {
public:
    explicit CountingPoll(bool abandon) : abandon_(abandon) { onThisThread() = this; }
    ~CountingPoll() override { onThisThread() = nullptr; }
    CountingPoll(const CountingPoll&) = delete;
    CountingPoll& operator=(const CountingPoll&) = delete;

    bool poll() override
    {
        ++polls;
        return false;
    }
    bool pollWhileWaiting() override
    {
        ++waits;
        otherThread = otherThread || std::this_thread::get_id() != owner_;
        return abandon_;
    }

    int polls = 0;
    int waits = 0;
    bool otherThread = false;

private:
    bool abandon_;
    std::thread::id owner_ = std::this_thread::get_id();
};

TEST(ViewMesh, WithAPollTheKernelMeshesOnAWorkerAndThePollOnlyKeepsTheDisplay)
{
    // The kernel's polls of the deadline would reach `poll` had it meshed on this thread. Small
    // faces are meshed in place on the worker; a face of thousands of nodes (the top of the plate
    // with a hundred holes, its cylinders' seams included) on a copy whose mesh the shape takes.
    struct Case {
        const char* what;
        TopoDS_Shape plate;
        double fine;
    };
    const std::vector<Case> cases{{"small faces", cutAndBossedPlate(), 0.057},
                                  {"a large face", drilledPlate(10, 5), 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TopoDS_Shape here = BRepBuilderAPI_Copy(c.plate).Shape();
        ASSERT_EQ(meshForView(here, c.fine, {.maxNodes = 1'000'000, .limit = kNoHurry}).level,
                  ViewMeshLevel::Fine);

        const TopoDS_Shape waited = BRepBuilderAPI_Copy(c.plate).Shape();
        CountingPoll window(false);
        const ViewMesh made = meshForView(waited, c.fine, {.maxNodes = 1'000'000, .limit = kNoHurry});
        EXPECT_EQ(made.level, ViewMeshLevel::Fine);
        EXPECT_EQ(window.polls, 0) << "the kernel meshed on the polling thread";
        EXPECT_FALSE(window.otherThread);
        EXPECT_TRUE(meshText(waited) == meshText(here)) << "the worker's mesh differs from this thread's";
    }
}

TEST(ViewMesh, APollThatAbandonsTheCommandStopsTheWorkersMeshing)
{
    const TopoDS_Shape plate = BRepBuilderAPI_Copy(drilledPlate(40)).Shape();
    const geometry::CommandDeadline command(std::chrono::seconds(60));
    CountingPoll closing(true);
    const ViewMesh made = meshForView(plate, 0.002, {.maxNodes = 100'000'000});
    EXPECT_EQ(made.level, ViewMeshLevel::OutOfTime);
    EXPECT_GE(closing.waits, 1);
    EXPECT_TRUE(geometry::CommandDeadline::timeIsUp());
    EXPECT_FALSE(anyFaceMeshed(plate)) << "the stopped pass left a half mesh";
}

/// A 260 x 260 plane with an n x n grid of 2 mm holes on a 5 mm pitch: one face the kernel
/// triangulates in one go, without looking at its deadline.
TopoDS_Face perforatedFace(int n)
{
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), 0, 260, 0, 260);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const gp_Circ circle(gp_Ax2(gp_Pnt(7.5 + 5 * i, 7.5 + 5 * j, 0), gp::DZ()), 1);
            face.Add(
                TopoDS::Wire(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle)).Wire().Reversed()));
        }
    }
    return face.Face();
}

/// The processor time this thread has used.
std::chrono::nanoseconds threadTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TEST(ViewMesh, AtTheCommandsDeadlineTheWindowStopsWaitingForAFaceTheKernelStillMeshes)
{
    // The oracle for how long the face takes: the kernel meshing a copy of it on its own, at the
    // step the view takes for it (one coarser than the fine one, which passes the nodes of one face).
    // It is the processor time of that work, which other work on the machine does not stretch: the
    // view's worker needs at least as long in any case, however quiet the machine becomes.
    const TopoDS_Face face = perforatedFace(30);
    IMeshTools_Parameters parameters;
    parameters.Deflection = 4 * 0.1;
    parameters.Angle = 10 * kDegree;
    parameters.InParallel = Standard_False;
    parameters.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
    const TopoDS_Shape alone = BRepBuilderAPI_Copy(face).Shape();
    const auto started = threadTime();
    BRepMesh_IncrementalMesh(alone, parameters);
    const auto meshing = threadTime() - started;
    ASSERT_TRUE(anyFaceMeshed(alone));
    std::printf("one face with 900 holes: %.0f ms of processor time\n",
                std::chrono::duration<double, std::milli>(meshing).count());

    const auto waitStarted = std::chrono::steady_clock::now();
    ViewMesh made;
    {
        const geometry::CommandDeadline command(meshing / 10);
        CountingPoll window(false);
        made = meshForView(face, 0.1, {.maxNodes = 100'000'000});
    }
    const auto waited = std::chrono::steady_clock::now() - waitStarted;
    EXPECT_EQ(made.level, ViewMeshLevel::OutOfTime);
    // Waiting for the kernel to finish the face would take at least all of `meshing`.
    EXPECT_LT(waited, meshing * 6 / 10) << "the window waited for the kernel past the command's deadline";
    EXPECT_FALSE(anyFaceMeshed(face)) << "the face got a mesh from a pass that did not finish";

    // The worker left behind meshes a copy of its own: the face meshes afresh as if it had not been.
    CountingPoll window(false);
    EXPECT_EQ(meshForView(face, 0.1, {.maxNodes = 100'000'000, .limit = kNoHurry}).level,
              ViewMeshLevel::Coarse);
    EXPECT_TRUE(meshText(face) == meshText(alone)) << "the mesh differs from the kernel's own";
}

TEST(ViewMeshesAhead, MeshesEachBodyAsTheViewWouldAndAnswersOnlyForThoseShapesOnceWaitedFor)
{
    Document document;
    document.addObject(std::make_unique<GeometryObject>("Plate", cutAndBossedPlate()));
    document.addObject(std::make_unique<GeometryObject>("Drilled", drilledPlate()));
    std::vector<TopoDS_Shape> shapes;
    for (const auto& object : document.objects()) {
        shapes.push_back(static_cast<const GeometryObject&>(*object).shape().shape);
    }
    ASSERT_EQ(shapes.size(), 2u);
    // The oracle: what the view makes of an unmeshed copy of each on this thread.
    std::vector<double> fines;
    std::vector<std::string> meshes;
    for (const TopoDS_Shape& shape : shapes) {
        const TopoDS_Shape copy = BRepBuilderAPI_Copy(shape).Shape();
        fines.push_back(meshDeviation(copy));
        ASSERT_EQ(meshForView(copy, fines.back(), {.limit = kNoHurry}).level, ViewMeshLevel::Fine);
        meshes.push_back(meshText(copy));
    }

    ViewMeshesAhead ahead(document, {.limit = kNoHurry});
    EXPECT_FALSE(ahead.made(shapes[0])) << "answered before the worker was waited for";
    ahead.wait();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        const std::optional<ViewMeshesAhead::Made> made = ahead.made(shapes[i]);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->mesh.level, ViewMeshLevel::Fine);
        EXPECT_EQ(made->fine, fines[i]);
        EXPECT_TRUE(meshText(shapes[i]) == meshes[i]) << "the mesh made ahead differs from the view's";
        EXPECT_FALSE(ahead.made(BRepBuilderAPI_Copy(shapes[i]).Shape())) << "answered for another shape";
    }
}

}  // namespace
}  // namespace cad::ui
