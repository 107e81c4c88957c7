// Scan commands over MCP beside outside peers in the same run: add_deviation of a 1,000,000-point
// scan against a body (a sphere, and a tube of planes and cylinders) beside Open3D's distance to
// the body's vertices and to 1,000,000 points sampled on its surface; extract_scan of a plane on a
// 1,000,000-triangle sheet beside a numpy least-squares plane through the triangles' centroids and
// Open3D's RANSAC plane. The peers run in Debian's /usr/bin/python3 (python3-open3d,
// python3-numpy) on the same data, written to files first; each times itself inside Python, so
// neither the interpreter's start nor the reading of the files is counted.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include "bench/bench_support.h"
#include "core/document/geometry_object.h"
#include "core/mcp/request_handler.h"
#include "core/scan/deviation_object.h"
#include "core/scan/mesh_writer.h"
#include "core/scan/scan_object.h"

namespace {

using namespace cad;
using Clock = std::chrono::steady_clock;

const double kPi = std::acos(-1.0);

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// The processor time of the whole process so far, every thread, in milliseconds: the work done,
/// apart from how busy the machine is.
double processMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return 1e3 * static_cast<double>(now.tv_sec) + 1e-6 * static_cast<double>(now.tv_nsec);
}

/// The folder the peers' files and scripts go into, for the whole run.
const std::filesystem::path& folder()
{
    static const bench::BenchFolder made("scan-peers");
    return made.path;
}

/// Runs a Python script with arguments; its last printed line holds "name=milliseconds" pairs.
/// Empty when it did not run.
std::map<std::string, double> runPeer(const std::string& script, const std::string& arguments)
{
    const std::string path = (folder() / "peer.py").string();
    if (FILE* out = std::fopen(path.c_str(), "w")) {
        std::fputs(script.c_str(), out);
        std::fclose(out);
    }
    const std::string command = "/usr/bin/python3 -W ignore " + path + " " + arguments;
    std::map<std::string, double> times;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return times;
    char buffer[512] = {};
    std::string last;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) last = buffer;
    if (::pclose(pipe) != 0) return {};
    std::istringstream pairs(last);
    std::string pair;
    while (pairs >> pair) {
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos)
            times[pair.substr(0, equals)] = std::strtod(pair.c_str() + equals + 1, nullptr);
    }
    return times;
}

/// A body: a sphere of radius 50 mm (argument 0), or a tube of radius 40 mm and length 80 mm with
/// a 15 mm bore (argument 1).
TopoDS_Shape bodyShape(int which)
{
    if (which == 0) return BRepPrimAPI_MakeSphere(50.0).Shape();
    const TopoDS_Shape outer = BRepPrimAPI_MakeCylinder(40.0, 80.0).Shape();
    const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(15.0, 80.0).Shape();
    return BRepAlgoAPI_Cut(outer, bore).Shape();
}

/// 1,000,000 points within 0.05 mm of the body's surface, spread evenly over its area.
std::shared_ptr<scan::Mesh> bodyScan(int which)
{
    auto cloud = std::make_shared<scan::Mesh>();
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const auto off = [&] { return 0.1 * (unit(random) - 0.5); };
    cloud->vertices.reserve(1'000'000);
    while (cloud->vertices.size() < 1'000'000) {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        if (which == 0) {
            const double dx = gauss(random);
            const double dy = gauss(random);
            const double dz = gauss(random);
            const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (l < 1e-9) continue;
            const double r = (50.0 + off()) / l;
            x = dx * r;
            y = dy * r;
            z = dz * r;
        } else {
            // Outer wall, bore and the two ends in proportion to their areas.
            const double outer = 2 * kPi * 40 * 80;
            const double bore = 2 * kPi * 15 * 80;
            const double ends = 2 * kPi * (40 * 40 - 15 * 15);
            const double pick = unit(random) * (outer + bore + ends);
            const double around = 2 * kPi * unit(random);
            if (pick < outer + bore) {
                const double r = (pick < outer ? 40.0 : 15.0) + off();
                x = r * std::cos(around);
                y = r * std::sin(around);
                z = 80.0 * unit(random);
            } else {
                const double r = std::sqrt(15.0 * 15.0 + unit(random) * (40.0 * 40.0 - 15.0 * 15.0));
                x = r * std::cos(around);
                y = r * std::sin(around);
                z = (unit(random) < 0.5 ? 0.0 : 80.0) + off();
            }
        }
        cloud->vertices.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    }
    return cloud;
}

const char* const kDeviationPeer =
    "import sys, time\n"
    "import numpy as np\n"
    "import open3d as o3d\n"
    "scan = o3d.io.read_point_cloud(sys.argv[1])\n"
    "body = o3d.io.read_triangle_mesh(sys.argv[2])\n"
    "start = time.perf_counter()\n"
    "corners = o3d.geometry.PointCloud(body.vertices)\n"
    "near = np.asarray(scan.compute_point_cloud_distance(corners))\n"
    "vertex = time.perf_counter() - start\n"
    "start = time.perf_counter()\n"
    "cpu = time.process_time()\n"
    "samples = body.sample_points_uniformly(number_of_points=1000000)\n"
    "sampled = time.perf_counter() - start\n"
    "start = time.perf_counter()\n"
    "far = np.asarray(scan.compute_point_cloud_distance(samples))\n"
    "distance = time.perf_counter() - start\n"
    "cpu = time.process_time() - cpu\n"
    "print('vertex=%f sampling=%f distance=%f sampled_cpu=%f' % (1e3 * vertex, 1e3 * sampled, 1e3 * "
    "distance, 1e3 * cpu))\n";

// add_deviation of the scan against the body over MCP, undone after each run; in the same runs
// Open3D's distances from the body's triangulation (written once, as add_deviation meshes it):
// "per_sampled" is ours over Open3D's sampling plus its distance to the samples, "per_vertex"
// ours over its distance to the triangulation's corners; "cpu_per_sampled" the same as
// processor time of every thread, which a busy machine changes less.
void BM_AddDeviationOverMcpBesideOpen3d(benchmark::State& state)
{
    const int which = static_cast<int>(state.range(0));
    bench::BenchHost host;
    host.document().addObject(std::make_unique<GeometryObject>("Body1", bodyShape(which)));
    const std::shared_ptr<scan::Mesh> cloud = bodyScan(which);
    const std::string scanPath = (folder() / "scan.ply").string();
    const std::string bodyPath = (folder() / "body.ply").string();
    const Result<scan::Mesh> surface = scan::shapeToMesh(bodyShape(which), 0.01);
    if (!surface || !scan::writeMeshFile(*cloud, scanPath) || !scan::writeMeshFile(*surface, bodyPath)) {
        state.SkipWithError("the peer's files could not be written");
        return;
    }
    host.document().addObject(std::make_unique<ScanObject>("Scan1", cloud, "scan.ply"));
    mcp::RequestHandler handler(host, "bench");
    const std::string line =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"add_deviation",)"
        R"("arguments":{"scan":"Scan1","body":"Body1","tolerance":0.1}}})";
    double ours = 0.0;
    double vertex = 0.0;
    double sampled = 0.0;
    double distance = 0.0;
    double oursCpu = 0.0;
    double sampledCpu = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpu = processMilliseconds();
        const std::string reply = handler.handleLine(mcp::Line{line});
        ours += millisecondsSince(start);
        oursCpu += processMilliseconds() - cpu;
        if (reply.find(": Within") == std::string::npos) {
            state.SkipWithError(reply.c_str());
            return;
        }
        (void)host.commandStack().undo();
        std::map<std::string, double> peer = runPeer(kDeviationPeer, scanPath + " " + bodyPath);
        if (peer.size() != 4) {
            state.SkipWithError("python3-open3d did not run (scripts/setup.sh installs it)");
            return;
        }
        sampledCpu += peer["sampled_cpu"];
        vertex += peer["vertex"];
        sampled += peer["sampling"];
        distance += peer["distance"];
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / runs;
    state.counters["o3d_vertex_ms"] = vertex / runs;
    state.counters["o3d_sampled_ms"] = (sampled + distance) / runs;
    state.counters["o3d_distance_ms"] = distance / runs;
    state.counters["per_vertex"] = ours / vertex;
    state.counters["per_sampled"] = ours / (sampled + distance);
    state.counters["ours_cpu_ms"] = oursCpu / runs;
    state.counters["o3d_sampled_cpu_ms"] = sampledCpu / runs;
    state.counters["cpu_per_sampled"] = oursCpu / sampledCpu;
    state.counters["body_triangles"] = static_cast<double>(surface->triangles.size());
}
BENCHMARK(BM_AddDeviationOverMcpBesideOpen3d)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

/// A 100 x 100 mm sheet of 707 x 707 quads (999,698 triangles) with 0.005 mm of noise on every
/// corner, as a scanner gives a flat face.
std::shared_ptr<scan::Mesh> noisySheet()
{
    constexpr int n = 707;
    auto sheet = std::make_shared<scan::Mesh>();
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 0.005);
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            sheet->vertices.push_back({static_cast<float>(100.0 * i / n), static_cast<float>(100.0 * j / n),
                                       static_cast<float>(noise(random))});
        }
    }
    const auto at = [](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            sheet->triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            sheet->triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    sheet->computeNormals();
    return sheet;
}

const char* const kPlanePeer =
    "import sys, time\n"
    "import numpy as np\n"
    "import open3d as o3d\n"
    "mesh = o3d.io.read_triangle_mesh(sys.argv[1])\n"
    "v = np.asarray(mesh.vertices)\n"
    "t = np.asarray(mesh.triangles)\n"
    "start = time.perf_counter()\n"
    "cpu = time.process_time()\n"
    "c = (v[t[:, 0]] + v[t[:, 1]] + v[t[:, 2]]) / 3.0\n"
    "a = np.column_stack((c[:, 0], c[:, 1], np.ones(len(c))))\n"
    "plane = np.linalg.lstsq(a, c[:, 2], rcond=None)[0]\n"
    "lstsq = time.perf_counter() - start\n"
    "lstsqCpu = time.process_time() - cpu\n"
    "points = o3d.geometry.PointCloud(mesh.vertices)\n"
    "start = time.perf_counter()\n"
    "model, inliers = points.segment_plane(distance_threshold=0.02, ransac_n=3, num_iterations=1000)\n"
    "ransac = time.perf_counter() - start\n"
    "print('lstsq=%f lstsq_cpu=%f ransac=%f' % (1e3 * lstsq, 1e3 * lstsqCpu, 1e3 * ransac))\n";

// extract_scan of the plane from the sheet's middle triangle over MCP, undone after each run; in
// the same runs numpy's least-squares plane through the centroids ("per_lstsq"; "cpu_per_lstsq"
// as processor time of every thread) and Open3D's RANSAC plane over the corners ("per_ransac").
void BM_ExtractPlaneOverMcpBesidePeers(benchmark::State& state)
{
    bench::BenchHost host;
    const std::shared_ptr<scan::Mesh> sheet = noisySheet();
    const std::string sheetPath = (folder() / "sheet.ply").string();
    if (!scan::writeMeshFile(*sheet, sheetPath)) {
        state.SkipWithError("the peer's file could not be written");
        return;
    }
    host.document().addObject(std::make_unique<ScanObject>("Scan1", sheet, "sheet.ply"));
    mcp::RequestHandler handler(host, "bench");
    const std::string line =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"extract_scan",)"
        R"("arguments":{"scan":"Scan1","kind":"plane","triangle":500000}}})";
    double ours = 0.0;
    double lstsq = 0.0;
    double lstsqCpu = 0.0;
    double ransac = 0.0;
    double oursCpu = 0.0;
    std::string reply;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const double cpu = processMilliseconds();
        reply = handler.handleLine(mcp::Line{line});
        ours += millisecondsSince(start);
        oursCpu += processMilliseconds() - cpu;
        if (reply.find("Extracted Plane1") == std::string::npos) {
            state.SkipWithError(reply.c_str());
            return;
        }
        (void)host.commandStack().undo();
        std::map<std::string, double> peer = runPeer(kPlanePeer, sheetPath);
        if (peer.size() != 3) {
            state.SkipWithError("python3-open3d did not run (scripts/setup.sh installs it)");
            return;
        }
        lstsq += peer["lstsq"];
        lstsqCpu += peer["lstsq_cpu"];
        ransac += peer["ransac"];
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / runs;
    state.counters["numpy_lstsq_ms"] = lstsq / runs;
    state.counters["o3d_ransac_ms"] = ransac / runs;
    state.counters["per_lstsq"] = ours / lstsq;
    state.counters["ours_cpu_ms"] = oursCpu / runs;
    state.counters["numpy_cpu_ms"] = lstsqCpu / runs;
    state.counters["cpu_per_lstsq"] = oursCpu / lstsqCpu;
    state.counters["per_ransac"] = ours / ransac;
    state.SetLabel(reply.substr(reply.find("Extracted"), 120));
}
BENCHMARK(BM_ExtractPlaneOverMcpBesidePeers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
