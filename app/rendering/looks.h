// Looks in the 3D view: a look's finish as kernel material properties, and a body's look and
// face looks applied to its displayed shape.
#pragma once

#include <array>

#include <AIS_ColoredShape.hxx>
#include <Graphic3d_MaterialAspect.hxx>
#include <Quantity_Color.hxx>

#include "core/document/appearance.h"
#include "core/document/named_shape.h"

namespace cad {
class Document;
class DocumentObject;
class ComponentObject;
}  // namespace cad

namespace cad::ui {

/// How a finish shines: highlight strength, tint (0 white highlight, 1 the look's colour) and
/// shininess, each from 0 to 1.
struct FinishShading {
    double specular = 0.1;
    double tint = 0.0;
    double shininess = 0.15;
};

/// The shading of a finish; an unknown finish value shades as matte.
FinishShading finishShading(Finish finish);
/// The factor a look's colour is drawn with: 0.78 for polished, 1 otherwise.
double colorFactor(Finish finish);
/// An sRGB colour (components 0..1) as a kernel colour.
Quantity_Color srgbColor(const std::array<double, 3>& rgb);
/// The kernel material of a look: user-defined, coloured by the aspect, specular from the finish.
Graphic3d_MaterialAspect lookMaterial(const Appearance& look);

/// The colour of a scan point's deviation `value` (mm) on a scale with `tolerance` and half
/// width `range` (mm): grey for NaN, green within the tolerance, yellow to red above it and cyan
/// to blue below, blended in linear RGB and reaching the end colour at the range.
Quantity_Color deviationColor(double value, double tolerance, double range);

/// Draws the shape's face boundaries as dark solid lines 1.2 px wide.
void drawFaceBoundaries(const Handle(AIS_ColoredShape) & shape);

/// Draws the inside of the shape (its back faces, seen only through a section cut or on an
/// open shell) darker than its outside, in the shape's and each face look's colour, so the gaps of
/// a section cap's hatch show against the cap. Call after the colours are set.
void shadeInside(const Handle(AIS_ColoredShape) & shape);

/// Applies the look of `body` (or, without a body, of `component`) to `shape`; `names` are the
/// body's element names for its face looks; `fallback` (sRGB) colours a shape without a look.
void applyLooks(const Document& document, const DocumentObject* body, const ComponentObject* component,
                const geometry::ElementNames* names, const Handle(AIS_ColoredShape) & shape,
                const std::array<double, 3>& fallback);

}  // namespace cad::ui
