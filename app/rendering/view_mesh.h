// Meshing a body for the 3D view: under the running command's time limit (the kernel's polls
// keep the window painting meanwhile) and within a budget of mesh nodes that bounds the memory
// it takes; the fine mesh when it fits both, else a coarser one, else none.
#pragma once

#include <chrono>
#include <cstddef>

#include <TopoDS_Shape.hxx>

namespace cad::ui {

/// How finely `meshForView` meshed a shape.
enum class ViewMeshLevel {
    /// At the deviation asked for.
    Fine,
    /// Coarser: the fine mesh would not fit the node budget or its share of the time.
    Coarse,
    /// Not at all: even the coarsest mesh would pass the node budget.
    TooLarge,
    /// Not at all: even the coarsest mesh did not finish in time.
    OutOfTime,
    /// Not at all: the kernel failed meshing it.
    Failed,
};

struct ViewMeshOptions {
    /// The most mesh nodes one shape may get; see `viewMeshNodeBudget`.
    std::size_t maxNodes = 0;
    /// How long meshing may take when no command runs; within a command, its deadline comes
    /// first.
    std::chrono::nanoseconds limit = std::chrono::seconds(30);
    /// The share of the time left that a mesh finer than the coarsest may take before a coarser
    /// one is tried.
    double shareBeforeCoarser = 0.5;
};

/// What `meshForView` made.
struct ViewMesh {
    ViewMeshLevel level = ViewMeshLevel::Failed;
    /// The chordal deviation (mm) and angle (radians) of the mesh made; 0 when unmeshed.
    double deviation = 0.0;
    double angle = 0.0;
    /// The estimated number of mesh nodes at that deviation (at the coarsest when unmeshed).
    std::size_t estimatedNodes = 0;
};

/// The default node budget of one shape: what this machine's memory holds with room to spare (a
/// thirty-second of the physical memory at the bytes meshing takes per node at its peak), between
/// 100,000 and 1,000,000 nodes.
std::size_t viewMeshNodeBudget();

/// An estimate of the nodes of a mesh of `shape` at this chordal deviation (mm) and angle
/// (radians), face by face as the kernel stores them: the points each face's edges are divided
/// into, plus inner points of faces curved both ways. Stops early (with what it counted) once the
/// count passes `stopAbove`.
std::size_t estimateMeshNodes(const TopoDS_Shape& shape, double deviation, double angle,
                              std::size_t stopAbove = static_cast<std::size_t>(-1));

/// Meshes `shape` (its faces keep the triangulation) for display: at `fineDeviation` (mm) and an
/// angle of 5 degrees when the estimate fits the node budget (and no face would take more than
/// 50,000 nodes, which the kernel meshes without looking at the clock) and the mesh finishes
/// within its share of the time, else at the next coarser step (deviation four times, angle twice as
/// large) that does, the coarsest taking whatever time is left. A shape already meshed at least
/// as finely is left as it is. While the thread has a kernel poll, the kernel meshes on a worker
/// thread and this thread waits, polling for the display only (`KernelPoll::pollWhileWaiting`).
/// A shape with a face of more than 5,000 nodes, which the kernel stays in for a while, is meshed
/// as a copy of its topology that the shape takes the mesh of once a pass finishes: at the
/// deadline, or when the poll abandons the command, this thread stops waiting even while the
/// kernel is still in a face, and the worker stops by itself. Never throws.
ViewMesh meshForView(const TopoDS_Shape& shape, double fineDeviation, const ViewMeshOptions& options = {});

}  // namespace cad::ui
