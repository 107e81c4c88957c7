// Setup evaluation: a setup's definition turned into its machine, axes, bodies' box, stock box
// and work zero, and the work-zero point names the forms and the catalogue offer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/cam/cam_outputs.h"

namespace cad {

class Document;

/// Evaluates a setup's definition against the document (read only): the first problem found is
/// the message. Lengths in millimetres.
Result<cam::SetupOutput> evaluateCamSetup(const Document& document, const Json& definition);

namespace cam {

/// The point of the box (min, max) that a work-zero name ("top_front_left", "middle_center_center",
/// ...) gives, or none for a name that is not one.
std::optional<Point3> workZeroPoint(const Point3& min, const Point3& max, std::string_view name);

/// The 19 work-zero names offered: top and bottom × front, center, back × left, center, right, then
/// "middle_center_center".
std::vector<std::string> workZeroNames();

/// The older work-zero names, in the order offered.
std::vector<std::string> originNames();

}  // namespace cam
}  // namespace cad
