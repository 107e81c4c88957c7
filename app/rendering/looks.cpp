// Looks in the 3D view: finishes as kernel materials, and body and face looks on displayed shapes.
#include "app/rendering/looks.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <Prs3d_LineAspect.hxx>
#include <Prs3d_ShadingAspect.hxx>
#include <TopAbs_ShapeEnum.hxx>

#include "core/document/assembly_objects.h"
#include "core/document/document.h"

namespace cad::ui {
namespace {

Handle(Prs3d_LineAspect) boundaryAspect()
{
    return new Prs3d_LineAspect(srgbColor({0.09, 0.1, 0.12}), Aspect_TOL_SOLID, 1.2);
}

/// The inside of a body is drawn in its colour times this (linear RGB).
constexpr double kInsideShade = 0.35;

void shadeInside(const Handle(Prs3d_ShadingAspect) & shading)
{
    const Handle(Graphic3d_AspectFillArea3d)& aspect = shading->Aspect();
    const Quantity_Color front = aspect->InteriorColor();
    aspect->SetDistinguishOn();
    aspect->SetBackMaterial(aspect->FrontMaterial());
    aspect->SetBackInteriorColor(Quantity_Color(front.Red() * kInsideShade, front.Green() * kInsideShade,
                                                front.Blue() * kInsideShade, Quantity_TOC_RGB));
}

std::array<double, 3> shownColor(const Appearance& look)
{
    const double factor = colorFactor(look.finish);
    return {look.color[0] * factor, look.color[1] * factor, look.color[2] * factor};
}

}  // namespace

FinishShading finishShading(Finish finish)
{
    switch (finish) {
        case Finish::Polished:
            return {0.95, 0.75, 0.92};
        case Finish::Satin:
            return {0.55, 0.6, 0.4};
        case Finish::Glossy:
            return {0.65, 0.0, 0.85};
        case Finish::Rubber:
            return {0.04, 0.0, 0.06};
        case Finish::Glass:
            return {0.85, 0.0, 0.95};
        case Finish::Matte:
            break;
    }
    return {0.1, 0.0, 0.15};
}

double colorFactor(Finish finish)
{
    return finish == Finish::Polished ? 0.78 : 1.0;
}

Quantity_Color srgbColor(const std::array<double, 3>& rgb)
{
    return Quantity_Color(rgb[0], rgb[1], rgb[2], Quantity_TOC_sRGB);
}

Quantity_Color deviationColor(double value, double tolerance, double range)
{
    static const Quantity_Color grey(0.47058823529411764, 0.48627450980392156, 0.5098039215686274,
                                     Quantity_TOC_sRGB);
    static const Quantity_Color green(0.1803921568627451, 0.8, 0.44313725490196076, Quantity_TOC_sRGB);
    static const Quantity_Color yellow(0.9450980392156862, 0.7686274509803922, 0.058823529411764705,
                                       Quantity_TOC_sRGB);
    static const Quantity_Color red(0.9058823529411765, 0.2980392156862745, 0.23529411764705882,
                                    Quantity_TOC_sRGB);
    static const Quantity_Color cyan(0.20392156862745098, 0.7843137254901961, 0.9019607843137255,
                                     Quantity_TOC_sRGB);
    static const Quantity_Color blue(0.1607843137254902, 0.3843137254901961, 1.0, Quantity_TOC_sRGB);
    if (std::isnan(value)) return grey;
    const double size = std::abs(value);
    if (size <= tolerance) return green;
    double t = range > tolerance ? (size - tolerance) / (range - tolerance) : 1.0;
    t = std::isnan(t) ? 1.0 : std::clamp(t, 0.0, 1.0);
    const Quantity_Color& from = value > 0.0 ? yellow : cyan;
    const Quantity_Color& to = value > 0.0 ? red : blue;
    return Quantity_Color(from.Red() + t * (to.Red() - from.Red()),
                          from.Green() + t * (to.Green() - from.Green()),
                          from.Blue() + t * (to.Blue() - from.Blue()), Quantity_TOC_RGB);
}

Graphic3d_MaterialAspect lookMaterial(const Appearance& look)
{
    Graphic3d_MaterialAspect material(Graphic3d_NameOfMaterial_UserDefined);
    material.SetMaterialType(Graphic3d_MATERIAL_ASPECT);
    const FinishShading shading = finishShading(look.finish);
    std::array<double, 3> specular{};
    for (std::size_t i = 0; i < 3; ++i) {
        specular[i] = shading.specular * (shading.tint * look.color[i] + 1.0 - shading.tint);
    }
    material.SetSpecularColor(srgbColor(specular));
    material.SetShininess(static_cast<Standard_ShortReal>(shading.shininess));
    material.SetTransparency(static_cast<Standard_ShortReal>(1.0 - look.opacity));
    return material;
}

void drawFaceBoundaries(const Handle(AIS_ColoredShape) & shape)
{
    shape->Attributes()->SetFaceBoundaryDraw(Standard_True);
    shape->Attributes()->SetFaceBoundaryAspect(boundaryAspect());
}

void shadeInside(const Handle(AIS_ColoredShape) & shape)
{
    shadeInside(shape->Attributes()->ShadingAspect());
    for (AIS_DataMapOfShapeDrawer::Iterator face(shape->CustomAspectsMap()); face.More(); face.Next()) {
        if (face.Value()->HasOwnShadingAspect()) {
            shadeInside(face.Value()->ShadingAspect());
        }
    }
}

void applyLooks(const Document& document, const DocumentObject* body, const ComponentObject* component,
                const geometry::ElementNames* names, const Handle(AIS_ColoredShape) & shape,
                const std::array<double, 3>& fallback)
{
    if (shape.IsNull()) {
        return;
    }
    shape->ClearCustomAspects();
    std::optional<Appearance> look;
    if (body != nullptr) {
        look = document.appearanceOf(*body);
    } else if (component != nullptr) {
        look = document.appearanceOf(static_cast<const DocumentObject&>(*component));
    }
    if (look) {
        shape->SetMaterial(lookMaterial(*look));
        shape->SetColor(srgbColor(shownColor(*look)));
    } else {
        shape->SetMaterial(Graphic3d_MaterialAspect(Graphic3d_NameOfMaterial_Plastified));
        shape->SetColor(srgbColor(fallback));
    }
    drawFaceBoundaries(shape);
    if (look && look->opacity < 1.0) {
        shape->SetTransparency(1.0 - look->opacity);
    } else if (shape->Transparency() > 0.005) {
        shape->UnsetTransparency();
    }
    if (body == nullptr || names == nullptr || body->faceAppearances().empty()) {
        shadeInside(shape);
        return;
    }
    for (const auto& [faceName, face] : names->ofKind(TopAbs_FACE)) {
        const std::string key = body->faceAppearance(faceName);
        const std::optional<Appearance> faceLook = key.empty() ? std::nullopt : parseAppearance(key);
        if (!faceLook) {
            continue;
        }
        const Quantity_Color color = srgbColor(shownColor(*faceLook));
        shape->SetCustomColor(face, color);
        const Handle(AIS_ColoredDrawer)& drawer = shape->CustomAspects(face);
        Handle(Prs3d_ShadingAspect) shading = drawer->ShadingAspect();
        shading->SetMaterial(lookMaterial(*faceLook), Aspect_TOFM_BOTH_SIDE);
        shading->SetColor(color, Aspect_TOFM_BOTH_SIDE);
        shading->SetTransparency(1.0 - faceLook->opacity, Aspect_TOFM_BOTH_SIDE);
        drawer->SetFaceBoundaryDraw(Standard_True);
        drawer->SetFaceBoundaryAspect(boundaryAspect());
    }
    shadeInside(shape);
}

}  // namespace cad::ui
