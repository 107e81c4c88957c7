// The chain a pick brings with it: the lines and arcs of a sketch joined end to end with the
// picked one, or the loop of body edges around the face the picked edge bounds, the face chosen
// as a person looking at the model would (a level face first, else the one facing the viewer).
#include <algorithm>

#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "app/forms/reference_picker.h"
#include "app/forms/reference_picker_caches.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/sketch/connected_chain.h"

namespace cad::ui {
namespace {

/// How well a face stands for the loop: a level plane beats every other, then the plane most
/// turned towards the viewer; a curved face -1.
double faceScore(const TopoDS_Face& face, const gp_Dir& viewDirection)
{
    const BRepAdaptor_Surface surface(face, Standard_False);
    if (surface.GetType() != GeomAbs_Plane) return -1.0;
    gp_Dir normal = surface.Plane().Axis().Direction();
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return normal.Dot(viewDirection.Reversed()) + (std::abs(normal.Z()) > 0.999999 ? 2.0 : 0.0);
}

}  // namespace

std::vector<std::string> ReferencePicker::expandChain(const std::string& reference)
{
    if (!filter_.chains || reference.empty() || reference.starts_with('@')) return {reference};
    const std::size_t slash = reference.find('/');
    if (slash == std::string::npos) return {reference};
    const std::string objectPart = reference.substr(0, slash);
    const std::string elementPart = reference.substr(slash + 1);

    if (const auto* sketch = document_->findAs<SketchObject>(objectPart)) {
        if (sketch->findEntity(elementPart) == nullptr) return {reference};
        std::vector<std::string> chain;
        for (const std::string& name : sketch::connectedChain(sketch->entities(), elementPart)) {
            chain.push_back(objectPart + "/" + name);
        }
        return chain;
    }
    std::vector<std::string> loop = geometry::withKernelGuard(
        [&] { return faceLoopOf(objectPart, elementPart); },
        [&](const std::string& failure) {
            qCWarning(pickerLog) << "no chain for" << reference.c_str() << ":" << failure.c_str();
            return std::vector<std::string>();
        });
    if (loop.empty()) return {reference};
    return loop;
}

std::vector<std::string> ReferencePicker::faceLoopOf(const std::string& objectPart,
                                                     const std::string& elementPart)
{
    const auto* body = dynamic_cast<const GeometryObject*>(document_->objectNamed(objectPart));
    if (body == nullptr || body->shape().shape.IsNull()) return {};
    const geometry::NamedShape& state = body->shape();
    const TopoDS_Shape edge = state.names.element(elementPart);
    if (edge.IsNull() || edge.ShapeType() != TopAbs_EDGE) return {};

    // The faces of every edge, kept per body shape: a body's next shape maps its edges anew.
    Caches::EdgeFaces& map = caches_->edgeFaces[body->id()];
    if (!map.shape.IsEqual(state.shape)) {
        map.faces.Clear();
        TopExp::MapShapesAndAncestors(state.shape, TopAbs_EDGE, TopAbs_FACE, map.faces);
        map.shape = state.shape;
    }
    const int index = map.faces.FindIndex(edge);
    if (index == 0) return {};

    const gp_Dir view = viewport_->view()->Camera()->Direction();
    double bestScore = -2.0;
    TopoDS_Face winner;
    for (const TopoDS_Shape& face : map.faces(index)) {
        if (const double score = faceScore(TopoDS::Face(face), view); score > bestScore) {
            bestScore = score;
            winner = TopoDS::Face(face);
        }
    }
    if (winner.IsNull()) return {};

    for (TopExp_Explorer wire(winner, TopAbs_WIRE); wire.More(); wire.Next()) {
        bool holds = false;
        for (TopExp_Explorer part(wire.Current(), TopAbs_EDGE); part.More() && !holds; part.Next()) {
            holds = part.Current().IsSame(edge);
        }
        if (!holds) continue;
        std::vector<std::string> loop;
        for (TopExp_Explorer part(wire.Current(), TopAbs_EDGE); part.More(); part.Next()) {
            const std::string name = state.names.nameOf(part.Current());
            if (name.empty()) return {};
            std::string text = objectPart + "/" + name;
            if (std::find(loop.begin(), loop.end(), text) == loop.end()) loop.push_back(std::move(text));
        }
        return loop;
    }
    return {};
}

}  // namespace cad::ui
