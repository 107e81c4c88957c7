// What a click in the Holes field of the hole operations means: a hole's rim, a point on it, or a
// sketch circle or centre lying on it stands for the hole itself, so the field takes its wall.
#pragma once

#include <string>
#include <vector>

namespace cad {
class Document;
}

namespace cad::ui {

/// The wall of the hole that a picked reference stands for, as "<body>/<face name>", looked for in
/// `bodies` (names of bodies): a circular edge of a body or a sketch circle or arc that is the
/// rim of a cylindrical wall (same centre, axis and radius, within 0.0001 mm), and a body vertex or
/// sketch point that lies on such a rim or at its centre. Any other reference, and one that finds
/// no such wall, comes back unchanged.
std::string holeWallOf(const Document& document, const std::vector<std::string>& bodies,
                       const std::string& reference);

}  // namespace cad::ui
