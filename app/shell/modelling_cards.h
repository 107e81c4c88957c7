// What the window's cards are made of: the fillet card's rows of its three kinds, a face's normal
// at a point, which its drag arrow follows, and the create_sketch record of a plane.
#pragma once

#include <array>
#include <optional>

#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>
#include <vector>

#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include "core/commands/command_record.h"

namespace cad::ui {

/// The features the fillet card makes, in the order of its rows.
enum class FilletKind : int { Fillet = 0, Chamfer = 1, Shell = 2 };

/// One kind of the fillet card: its title, icon, value label (untranslated window texts), the
/// command it sends and the keys of its value and its references.
struct FilletKindRow {
    const char* title;
    const char* icon;
    const char* valueLabel;
    const char* command;
    const char* valueKey;
    const char* referenceKey;
};

/// The rows of the three kinds, indexed by FilletKind.
const std::array<FilletKindRow, 3>& filletKinds();

/// The outward unit normal of the face at the surface point nearest to `point`, following the
/// face's orientation; nothing when the point does not project onto the surface or the surface
/// has no normal there.
std::optional<gp_Dir> faceNormalAt(const TopoDS_Face& face, const gp_Pnt& point);

/// Whether the face is flat and lies in one of the planes: normals within 1e-9 of parallel (either
/// way) and its plane within 1e-6 mm of the listed one.
bool faceInPlanes(const std::vector<gp_Pln>& planes, const TopoDS_Face& face);

/// A create_sketch record on the plane: its location (`origin_x`...), normal (`normal_x`...) and
/// X direction (`x_dir_x`...) as numbers, a negative zero written as 0.
CommandRecord sketchRecordOnPlane(const gp_Ax3& plane);

}  // namespace cad::ui
