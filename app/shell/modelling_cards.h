// What the window's fillet card is made of: the rows of its three kinds, and a face's normal at
// a point, which its drag arrow follows.
#pragma once

#include <array>
#include <optional>

#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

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

}  // namespace cad::ui
