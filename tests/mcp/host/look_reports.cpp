// The looks, materials, masses and canvases of the inspection report.
#include "tests/mcp/host/look_reports.h"

#include "core/document/canvas_object.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::test {
namespace {

Json point(const gp_XYZ& p)
{
    return Json::array({p.X(), p.Y(), p.Z()});
}

Json describeCanvas(const CanvasObject& canvas)
{
    const CanvasPlacement& p = canvas.placement;
    Json out = Json::object();
    out["pictureFile"] = canvas.pictureFile;
    out["pixelWidth"] = canvas.pixelWidth;
    out["pixelHeight"] = canvas.pixelHeight;
    out["bytes"] = canvas.picture ? canvas.picture->size() : 0;
    out["plane"] = {{"origin", point(canvas.plane.Location().XYZ())},
                    {"normal", point(canvas.plane.Direction().XYZ())},
                    {"x", point(canvas.plane.XDirection().XYZ())}};
    out["width"] = p.width;
    out["height"] = canvas.height();
    out["centerX"] = p.centerX;
    out["centerY"] = p.centerY;
    out["angle"] = p.angle;
    out["opacity"] = p.opacity;
    out["flipHorizontal"] = p.flipHorizontal;
    out["flipVertical"] = p.flipVertical;
    return out;
}

}  // namespace

void describeLooks(const Document& document, const DocumentObject& object, Json& out)
{
    if (!object.appearance().empty()) {
        out["appearance"] = object.appearance();
    }
    if (!object.faceAppearances().empty()) {
        out["faceAppearances"] = object.faceAppearances();
    }
    if (!object.material().empty()) {
        out["material"] = object.material();
    }
    if (const std::optional<Appearance> look = document.appearanceOf(object)) {
        out["shownAppearance"] = look->key;
    }
    if (const Material* material = document.materialOf(object)) {
        out["madeOf"] = material->key;
    }
    if (const auto* body = dynamic_cast<const GeometryObject*>(&object)) {
        const MassProperties mass = document.massProperties(*body);
        out["mass"] = mass.mass;
        out["area"] = mass.area;
        out["centerOfMass"] = point(mass.centerOfMass.XYZ());
    }
    if (const auto* canvas = dynamic_cast<const CanvasObject*>(&object)) {
        out["canvas"] = describeCanvas(*canvas);
    }
}

}  // namespace cad::test
