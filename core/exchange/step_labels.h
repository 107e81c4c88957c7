// Part of the STEP module: the labels of a kernel XCAF document (names, colours) and the walk that
// flattens assemblies into placed bodies.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <Quantity_Color.hxx>
#include <TDF_Label.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFDoc_ColorTool.hxx>

#include "core/base/result.h"
#include "core/exchange/exchange_body.h"

namespace cad {

/// The most assemblies one walk goes down through.
inline constexpr int kMaxAssemblyDepth = 64;
/// The most bodies one walk collects.
inline constexpr std::size_t kMaxCollectedBodies = 100000;

/// "#rrggbb" in lower case from the colour's sRGB components (each clamped to 0..1, times 255,
/// rounded half away from zero).
std::string colourText(const Quantity_Color& colour);

/// The kernel colour of a colour text "#rrggbb" (sRGB components), or nothing for another text.
std::optional<Quantity_Color> kernelColour(std::string_view text);

/// The label's name as UTF-8; empty when it has none. UTF-16 surrogate pairs become one four-byte
/// sequence; a lone surrogate becomes U+FFFD.
std::string labelName(const TDF_Label& label);

/// The label's surface colour, else its generic colour, as colour text; empty when it has
/// neither or when there is no colour tool.
std::string labelColour(const Handle(XCAFDoc_ColorTool) & colours, const TDF_Label& label);

/// What collectLabelBodies keeps from call to call down one walk.
struct LabelWalk {
    /// Bodies collected so far, in the order met.
    std::vector<ExchangeBody> bodies;
    /// The assemblies being walked through, outermost first.
    std::vector<TDF_Label> assemblies;
};

/// Appends the bodies under `label` to `walk.bodies`: an assembly's components recursively, each
/// placed by `location` times its own location, named after its part (else the component) and
/// coloured by the component, the assembly, or what it inherits; a simple shape as one body per
/// solid (else per shell, else the shape itself) with the colours its styles give, and faces
/// coloured apart from their body listed. Fails "an assembly in it contains itself.", "its
/// assemblies are nested more than 64 deep." or "it holds more than 100000 bodies." (the caller
/// puts the file in front); the kernel's exceptions pass through.
Result<void> collectLabelBodies(const Handle(XCAFDoc_ColorTool) & colours, const TDF_Label& label,
                                const TopLoc_Location& location, const std::string& inheritedName,
                                const std::string& inheritedColour, LabelWalk& walk);

}  // namespace cad
