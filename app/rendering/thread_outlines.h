// The dashed outlines that mark cosmetic threads on their body: per thread two circles and four
// lines along its axis.
#pragma once

#include <vector>

#include <AIS_Shape.hxx>
#include <TopoDS_Compound.hxx>

#include "core/features/hole_feature.h"

namespace cad {
class Document;
class GeometryObject;
}  // namespace cad

namespace cad::ui {

/// The cosmetic threads of the active hole and thread features the body's history runs, in
/// history order, each one that can be outlined; a feature that fails to tell its threads adds none.
std::vector<CosmeticThread> bodyThreads(const Document& document, const GeometryObject& body);

/// A presentation of thread outlines in their look: colour (224, 150, 60), dashed lines of
/// width 1.4. Shown in wireframe (mode 0) without selection, on the topmost layer.
Handle(AIS_Shape) makeThreadOutline(const TopoDS_Shape& outline);

/// The outline edges of the threads, in order: for each, the circles of its radius around its
/// axis at its start and at its end, and four lines from start to end at 0, 90, 180 and 270
/// degrees about the axis (from the X direction the kernel picks for it). A thread whose axis,
/// radius or length is zero or not finite adds nothing.
TopoDS_Compound threadOutlineShape(const std::vector<CosmeticThread>& threads);

/// Whether the thread can be outlined: a finite start and axis, a finite radius and length above 0.
bool isOutlinable(const CosmeticThread& thread);

}  // namespace cad::ui
