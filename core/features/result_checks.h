// The validity check of boolean results, either at once or, with deferred checks open on the
// thread (a rebuild, opening a project), beside the next step's boolean.
#pragma once

#include <TopoDS_Shape.hxx>

#include "core/features/deadline.h"
#include "core/features/validity_check.h"

namespace cad::geometry {

/// Whether a boolean result is usable, checked face by face under `deadline` (checkValidity).
/// `checkedBefore`, when not null, is the body the boolean started from as it passed this check
/// whole: its faces that the result keeps unchanged are not checked again, nor the wires a changed
/// face keeps from a face of it (changedFaces), while the shells and solids always are. With a
/// DeferredChecks scope open on this thread, Valid at once: the scope holds the check, and a check
/// that outlasts `deadline` counts as failed.
Validity checkResult(const TopoDS_Shape& shape, const Deadline& deadline,
                     const TopoDS_Shape& checkedBefore = {});

}  // namespace cad::geometry
