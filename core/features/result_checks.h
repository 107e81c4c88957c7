// The validity check of boolean results, either at once or, while a whole history is built in one
// go (opening a project), on a worker thread beside the build, with the verdicts read at the end.
#pragma once

#include <memory>

#include <TopoDS_Shape.hxx>

#include "core/features/deadline.h"
#include "core/features/validity_check.h"

namespace cad::geometry {

/// While one is alive, the checks of boolean results made on the thread that opened it
/// (checkResult) are deferred: each result is copied and the copy checked on a worker thread
/// while the build goes on. A build whose deferred checks all passed went exactly as it would
/// have with every check at once; after a failed one the build must be done again without
/// deferral, since the step that failed would have been retried or would have failed. Scopes
/// nest: an inner one holds the checks made while it is open, the outer one those before and
/// after it.
class DeferredResultChecks {
public:
    DeferredResultChecks();
    ~DeferredResultChecks();
    DeferredResultChecks(const DeferredResultChecks&) = delete;
    DeferredResultChecks& operator=(const DeferredResultChecks&) = delete;

    /// Waits for every check deferred so far; true when each passed (also when there was none).
    bool allPassed();

    struct Worker;

private:
    friend Validity checkResult(const TopoDS_Shape& shape, const Deadline& deadline,
                                const TopoDS_Shape& checkedBefore);

    std::unique_ptr<Worker> worker_;
    DeferredResultChecks* outer_ = nullptr;
};

/// Whether a boolean result is usable, checked face by face under `deadline` (checkValidity).
/// `checkedBefore`, when not null, is the body the boolean started from as it passed this check
/// whole: its faces that the result keeps unchanged are not checked again, nor the wires a changed
/// face keeps from a face of it (changedFaces), while the shells and solids always are. With a DeferredResultChecks open on this thread, Valid
/// without waiting for the check: the open scope holds the verdict, and a check on the worker
/// that outlasts `deadline` counts as failed. Otherwise, with a DeferredChecks open on this
/// thread, Valid at once, the check held by that scope.
Validity checkResult(const TopoDS_Shape& shape, const Deadline& deadline, const TopoDS_Shape& checkedBefore = {});

}  // namespace cad::geometry
