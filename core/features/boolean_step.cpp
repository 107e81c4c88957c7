// The shared boolean step: kernel runs under a deadline, the fuzzy retry, face merging, name
// carrying, and the checks that turn unusable results into messages.
#include "core/features/boolean_step.h"

#include <atomic>
#include <memory>
#include <vector>

#include <BOPTools_AlgoTools.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <OSD_Parallel.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>

#include "core/base/deferred_checks.h"
#include "core/base/kernel_error.h"
#include "core/base/plane_curves.h"
#include "core/features/deadline.h"
#include "core/features/face_history.h"
#include "core/features/result_checks.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

constexpr double kRetryFuzzyValue = 1e-5;

const char* failureMessage(CombineOperation code)
{
    switch (code) {
        case CombineOperation::Join:
            return "The geometry kernel could not join the extrusion to the body.";
        case CombineOperation::Intersect:
            return "The geometry kernel could not intersect the shapes.";
        default:
            return "The geometry kernel could not cut the extrusion from the body.";
    }
}

const char* noSolidMessage(CombineOperation code)
{
    switch (code) {
        case CombineOperation::Join:
            return "The join produced no solid.";
        case CombineOperation::Intersect:
            return "The shapes don't overlap: nothing is left.";
        default:
            return "The cut removes the entire body.";
    }
}

/// Tools with at least this many faces are combined in the kernel's parallel mode.
constexpr std::int32_t kParallelToolFaces = 32;

constexpr const char* kTooLong = "The geometry kernel took too long working out where the shapes meet.";
constexpr const char* kOnlyTouch =
    "The shapes only touch at an edge or a point, so they can't be joined into one solid.";

/// Whether some solid of the two shapes is turned inside out, each tested on the kernel's thread
/// pool when `parallel`. The kernel tests every input solid so one by one before it starts: a tool
/// of hundreds of solids (a grid of holes) makes that a long serial wait, and a body of many faces
/// costs a test at every step of a history. A null shape is left out. A test that fails counts as
/// inside out, so the kernel then tests again itself.
bool anySolidInsideOut(const TopoDS_Shape& body, const TopoDS_Shape& tool, bool parallel)
{
    std::vector<TopoDS_Solid> solids;
    for (const TopoDS_Shape* shape : {&body, &tool}) {
        if (shape->IsNull()) continue;
        for (TopExp_Explorer it(*shape, TopAbs_SOLID); it.More(); it.Next()) {
            solids.push_back(TopoDS::Solid(it.Current()));
        }
    }
    std::atomic<bool> insideOut{false};
    const auto testOne = [&](int i) {
        if (insideOut) return;
        const TopoDS_Solid& solid = solids[static_cast<std::size_t>(i)];
        withKernelGuard(
            [&] {
                if (BOPTools_AlgoTools::IsInvertedSolid(solid)) insideOut = true;
            },
            [&](const std::string&) { insideOut = true; });
    };
    OSD_Parallel::For(0, static_cast<int>(solids.size()), testOne, !parallel);
    return insideOut;
}

/// One kernel run under its own deadline; `timedOut` tells whether the clock passed the deadline
/// by the time the run returned.
/// `outward` tells whether the two shapes were found not to be inside out. The body's edges are
/// lent their curves on its planes from `loan` for the run; the caller gives them back.
std::unique_ptr<BRepAlgoAPI_BooleanOperation> runBoolean(const NamedShape& body, const TopoDS_Shape& tool,
                                                         CombineOperation code, double fuzzy,
                                                         std::chrono::nanoseconds limit, bool& timedOut,
                                                         bool& outward, PlaneCurves::Loan& loan)
{
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> operation;
    if (code == CombineOperation::Join) {
        operation = std::make_unique<BRepAlgoAPI_Fuse>();
    } else if (code == CombineOperation::Intersect) {
        operation = std::make_unique<BRepAlgoAPI_Common>();
    } else {
        operation = std::make_unique<BRepAlgoAPI_Cut>();
    }
    TopTools_ListOfShape arguments;
    arguments.Append(body.shape);
    TopTools_ListOfShape tools;
    tools.Append(tool);
    operation->SetArguments(arguments);
    operation->SetTools(tools);
    if (fuzzy > 0.0) operation->SetFuzzyValue(fuzzy);
    // The kernel may otherwise raise the tolerances of the inputs' own vertices and edges in place,
    // and those are shared with the tool body and the body states kept for later rebuilds.
    operation->SetNonDestructive(Standard_True);
    // The kernel's parallel mode splits the intersections over its thread pool; the result is the
    // same. It pays when the tool brings many faces to intersect (a grid of holes); for a tool of
    // a few faces the pool costs more than it saves.
    const bool parallel = kernelParallel() && countSubShapes(tool, TopAbs_FACE) >= kParallelToolFaces;
    operation->SetRunParallel(parallel ? Standard_True : Standard_False);
    // The kernel's own test of the inputs, done here: a body that a boolean of shapes found so made
    // needs none. The result is the same without it when no solid is inside out.
    const bool bodyOutward = !body.outward.IsNull() && body.outward.IsSame(body.shape);
    // Lent before the checks held for later start: they may read the same edges.
    loan.lend(body.shape);
    // The test and the run only read the shapes they are given (the run is non-destructive), so
    // checks held for later run beside them.
    const DeferredChecks::Overlap overlap;
    outward = !anySolidInsideOut(bodyOutward ? TopoDS_Shape() : body.shape, tool, parallel);
    if (outward) operation->SetCheckInverted(Standard_False);
    const Handle(Deadline) deadline = new Deadline(limit);
    operation->Build(deadline->Start());
    timedOut = deadline->passed();
    return operation;
}

/// What a run made, null when it made nothing.
TopoDS_Shape madeBy(BRepAlgoAPI_BooleanOperation& operation)
{
    return operation.IsDone() ? operation.Shape() : TopoDS_Shape();
}

/// Whether two different solids of the shape share a vertex: pieces that only touch.
bool solidsTouch(const TopoDS_Shape& shape)
{
    TopTools_IndexedDataMapOfShapeListOfShape vertexSolids;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_VERTEX, TopAbs_SOLID, vertexSolids);
    for (int i = 1; i <= vertexSolids.Extent(); ++i) {
        if (vertexSolids(i).Extent() > 1) return true;
    }
    return false;
}

/// How one finished run turned out.
struct Outcome {
    Combination result;
    /// Whether a fuzzy run might do better.
    bool retry = false;
};

Combination failed(const char* message, CombineFailure failure)
{
    return {Error{message}, failure};
}

/// Names and merges the result of a run that finished without failure.
Outcome finish(BRepAlgoAPI_BooleanOperation& operation, const NamedShape& body, const NamedShape& tool,
               CombineOperation code, bool outward, NameMemory* memory)
{
    std::vector<NameHint> records = carryThrough(operation, faceRecords(body));
    const std::vector<NameHint> toolRecords = carryThrough(operation, faceRecords(tool));
    records.insert(records.end(), toolRecords.begin(), toolRecords.end());

    // Merging, the check and naming share the run's time limit (and the command's): the check
    // polls it between faces, the others are tested once done.
    const Handle(Deadline) deadline = new Deadline(kBooleanRunLimit);
    const Outcome tooLong{failed(kTooLong, CombineFailure::TooLong), false};
    NamedShape combined;
    const TopoDS_Shape merged = mergeSameDomain(operation.Shape(), records, combined.names);
    if (deadline->passed()) return tooLong;
    int solids = 0;
    const TopoDS_Shape shape = singleSolidOrWhole(merged, solids);
    if (solids == 0) return {failed(noSolidMessage(code), CombineFailure::NoSolid), false};
    // A body that passed the check whole needs only the faces this step changed checked again.
    const bool bodyChecked = !body.checked.IsNull() && body.checked.IsSame(body.shape);
    switch (checkResult(shape, *deadline, bodyChecked ? body.shape : TopoDS_Shape())) {
        case Validity::Valid:
            break;
        case Validity::TooLong:
            return tooLong;
        case Validity::Invalid:
            return {failed(failureMessage(code), CombineFailure::Kernel), true};
    }
    if (code == CombineOperation::Join && solids > 1 && solidsTouch(shape)) {
        return {failed(kOnlyTouch, CombineFailure::Kernel), true};
    }
    combined.shape = shape;
    combined.checked = shape;
    // Solids cut, joined or intersected from solids that are not inside out are not either.
    if (outward) combined.outward = shape;
    combined.names.reset(shape, memory);
    if (deadline->passed()) return tooLong;
    return {Combination{std::move(combined)}, false};
}

}  // namespace

Result<NamedShape> combineWithBody(const NamedShape& body, const NamedShape& tool, CombineOperation code,
                                   NameMemory* memory)
{
    return combineWithBody(body, tool, code, kBooleanRunLimit, kBooleanRunLimit, memory);
}

Result<NamedShape> combineWithBody(const NamedShape& body, const NamedShape& tool, CombineOperation code,
                                   std::chrono::nanoseconds firstRunLimit,
                                   std::chrono::nanoseconds retryLimit, NameMemory* memory)
{
    return combineChecked(body, tool, code, firstRunLimit, retryLimit, memory).shape;
}

Combination combineChecked(const NamedShape& body, const NamedShape& tool, CombineOperation code,
                           std::chrono::nanoseconds firstRunLimit, std::chrono::nanoseconds retryLimit,
                           NameMemory* memory)
{
    CombineFailure failure = CombineFailure::Kernel;
    // Made outside the guard, so that a run the kernel ends with a fault still gives its curves
    // back. Each run's are given back before anything else reads its result.
    PlaneCurves::Loan loan;
    Result<NamedShape> shape = guardKernel<NamedShape>(
        "The geometry kernel failed during the boolean: ", [&]() -> Result<NamedShape> {
            bool timedOut = false;
            bool outward = false;
            std::unique_ptr<BRepAlgoAPI_BooleanOperation> first =
                runBoolean(body, tool.shape, code, 0.0, firstRunLimit, timedOut, outward, loan);
            loan.giveBack(madeBy(*first));
            if (!timedOut && !algorithmFailed(*first)) {
                Outcome outcome = finish(*first, body, tool, code, outward, memory);
                if (outcome.result.shape.ok() || !outcome.retry) {
                    failure = outcome.result.failure;
                    return std::move(outcome.result.shape);
                }
            }
            first.reset();

            std::unique_ptr<BRepAlgoAPI_BooleanOperation> second =
                runBoolean(body, tool.shape, code, kRetryFuzzyValue, retryLimit, timedOut, outward, loan);
            loan.giveBack(madeBy(*second));
            if (timedOut) {
                failure = CombineFailure::TooLong;
                return Error{kTooLong};
            }
            if (algorithmFailed(*second)) return Error{failureMessage(code)};
            Outcome outcome = finish(*second, body, tool, code, outward, memory);
            failure = outcome.result.failure;
            return std::move(outcome.result.shape);
        });
    if (shape.ok()) {
        failure = CombineFailure::None;
        if (PlaneCurves* curves = PlaneCurves::innermost()) curves->noteMade(body.shape, shape->shape);
    }
    return {std::move(shape), failure};
}

}  // namespace cad::geometry
