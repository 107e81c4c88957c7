// Building a scan's display: the point or triangle arrays in their colouring, the vertex copies
// that give each region its flat colour, and the highlight drawn over the surface.
#include "app/rendering/scan_presentation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <Graphic3d_AspectMarker3d.hxx>
#include <Graphic3d_Group.hxx>
#include <Graphic3d_MaterialAspect.hxx>
#include <Prs3d_Presentation.hxx>

#include "app/rendering/looks.h"

IMPLEMENT_STANDARD_RTTIEXT(cad::ui::ScanPresentation, AIS_InteractiveObject)

namespace cad::ui {
namespace {

Quantity_Color bytesColor(int red, int green, int blue)
{
    return Quantity_Color(red / 255.0, green / 255.0, blue / 255.0, Quantity_TOC_sRGB);
}

std::vector<Quantity_Color> palette(std::initializer_list<std::array<int, 3>> colours)
{
    std::vector<Quantity_Color> out;
    for (const auto& c : colours) out.push_back(bytesColor(c[0], c[1], c[2]));
    return out;
}

/// Whether every corner of the triangle names a vertex of the mesh.
bool cornersValid(const scan::Triangle& triangle, std::size_t vertexCount)
{
    return triangle[0] < vertexCount && triangle[1] < vertexCount && triangle[2] < vertexCount;
}

bool hasVertexNormals(const scan::Mesh& mesh)
{
    return !mesh.normals.empty() && mesh.normals.size() == mesh.vertices.size();
}

std::size_t validTriangleCount(const scan::Mesh& mesh)
{
    const std::size_t vertices = mesh.vertices.size();
    return static_cast<std::size_t>(
        std::count_if(mesh.triangles.begin(), mesh.triangles.end(),
                      [&](const scan::Triangle& t) { return cornersValid(t, vertices); }));
}

/// Adds the mesh vertex `v` (and its normal when used); answers the array index.
int addMeshVertex(Graphic3d_ArrayOfPrimitives& array, const scan::Mesh& mesh, std::uint32_t v, bool normals)
{
    const scan::Point3f& p = mesh.vertices[v];
    if (normals) {
        const scan::Point3f& n = mesh.normals[v];
        return array.AddVertex(p[0], p[1], p[2], n[0], n[1], n[2]);
    }
    return array.AddVertex(p[0], p[1], p[2]);
}

/// No copy: the end of a vertex's chain of copies, or a vertex no triangle has used yet.
constexpr std::uint32_t kNoCopy = 0xFFFFFFFFu;

Handle(Graphic3d_ArrayOfTriangles)
    regionSurface(const scan::Mesh& mesh, const scan::Segmentation& regions, bool normals)
{
    const std::size_t vertexCount = mesh.vertices.size();
    // Each vertex has one copy per region label that uses it (the no-region label and each label
    // past the region list counting as labels of their own): the first from the vertex, the rest
    // chained from it. Most vertices have one copy, so a corner is usually one comparison.
    struct Copy {
        std::uint32_t vertex;
        std::int32_t label;
        std::uint32_t next;
    };
    std::vector<std::uint32_t> firstCopy(vertexCount, kNoCopy);
    std::vector<Copy> copies;
    copies.reserve(vertexCount + vertexCount / 8);
    // The copy of vertex `v` for `label`, made when there is none yet.
    const auto copyOf = [&](std::uint32_t v, std::int32_t label) {
        std::uint32_t* link = &firstCopy[v];
        while (*link != kNoCopy && copies[*link].label != label) link = &copies[*link].next;
        std::uint32_t copy = *link;
        if (copy == kNoCopy) {
            copy = static_cast<std::uint32_t>(copies.size());
            *link = copy;  // before the list grows: `link` may point into it
            copies.push_back({v, label, kNoCopy});
        }
        return copy;
    };
    std::size_t triangleCount = 0;
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        const scan::Triangle& triangle = mesh.triangles[t];
        if (!cornersValid(triangle, vertexCount)) continue;
        ++triangleCount;
        for (const std::uint32_t v : triangle) copyOf(v, regions.regionOf[t]);
    }

    // One vertex colour per region, worked out once per palette entry.
    std::unordered_map<const Quantity_Color*, Graphic3d_Vec4ub> paletteBytes;
    std::vector<Graphic3d_Vec4ub> regionColours(regions.regions.size());
    for (std::size_t r = 0; r < regions.regions.size(); ++r) {
        const Quantity_Color& colour = regionColor(r, regions.regions[r].kind);
        const auto [found, added] = paletteBytes.try_emplace(&colour);
        if (added) found->second = toVertexColor(colour);
        regionColours[r] = found->second;
    }
    const Graphic3d_Vec4ub base = toVertexColor(scanBaseColor());

    Handle(Graphic3d_ArrayOfTriangles) array = new Graphic3d_ArrayOfTriangles(
        static_cast<int>(copies.size()), static_cast<int>(3 * triangleCount),
        Graphic3d_ArrayFlags_VertexColor |
            (normals ? Graphic3d_ArrayFlags_VertexNormal : Graphic3d_ArrayFlags_None));
    for (const Copy& copy : copies) {
        const int index = addMeshVertex(*array, mesh, copy.vertex, normals);
        const auto label = static_cast<std::uint32_t>(copy.label);
        array->SetVertexColor(index, label < regionColours.size() ? regionColours[label] : base);
    }
    // Every copy exists now: the second walk only finds them (one-based, as the kernel counts).
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        const scan::Triangle& triangle = mesh.triangles[t];
        if (!cornersValid(triangle, vertexCount)) continue;
        const std::int32_t label = regions.regionOf[t];
        array->AddEdges(static_cast<int>(copyOf(triangle[0], label)) + 1,
                        static_cast<int>(copyOf(triangle[1], label)) + 1,
                        static_cast<int>(copyOf(triangle[2], label)) + 1);
    }
    return array;
}

}  // namespace

const Quantity_Color& scanBaseColor()
{
    static const Quantity_Color color(0.5882352941176471, 0.6745098039215687, 0.7686274509803922,
                                      Quantity_TOC_sRGB);
    return color;
}

const Quantity_Color& scanHighlightColor()
{
    static const Quantity_Color color(1.0, 0.5490196078431373, 0.1568627450980392, Quantity_TOC_sRGB);
    return color;
}

Handle(Graphic3d_AspectFillArea3d) scanFillAspect(const Quantity_Color& color)
{
    Graphic3d_MaterialAspect material(Graphic3d_NameOfMaterial_Satin);
    material.SetColor(color);
    Handle(Graphic3d_AspectFillArea3d) aspect = new Graphic3d_AspectFillArea3d(
        Aspect_IS_SOLID, color, color, Aspect_TOL_SOLID, 1.0, material, material);
    aspect->SetDrawEdges(Standard_False);
    aspect->SetPolygonOffsets(Aspect_POM_Fill, 2.0f, 4.0f);
    return aspect;
}

const Quantity_Color& regionColor(std::size_t index, std::int32_t kind)
{
    static const std::vector<Quantity_Color> planes = palette({{0x54, 0xA0, 0xFF},
                                                               {0x40, 0xC4, 0xD2},
                                                               {0x8A, 0x7E, 0xFF},
                                                               {0x60, 0xD2, 0xA0},
                                                               {0x46, 0x78, 0xDC},
                                                               {0xA0, 0xBE, 0xFF},
                                                               {0x28, 0xAA, 0xBE},
                                                               {0x78, 0x96, 0xD2}});
    static const std::vector<Quantity_Color> cylinders = palette(
        {{0xFA, 0xAA, 0x46}, {0xF0, 0x6E, 0x50}, {0xFF, 0xD2, 0x64}, {0xDC, 0x8C, 0x28}, {0xFA, 0x82, 0x96}});
    static const std::vector<Quantity_Color> cones =
        palette({{0xC8, 0x78, 0xE6}, {0xAA, 0x5A, 0xC8}, {0xE6, 0x96, 0xF0}});
    static const std::vector<Quantity_Color> spheres =
        palette({{0x8C, 0xDC, 0x5A}, {0x5A, 0xBE, 0x6E}, {0xBE, 0xE6, 0x78}});
    static const Quantity_Color freeform = bytesColor(0xAA, 0xAA, 0xAA);
    const std::vector<Quantity_Color>* chosen = nullptr;
    switch (kind) {
        case 0:
            chosen = &planes;
            break;
        case 1:
            chosen = &cylinders;
            break;
        case 2:
            chosen = &cones;
            break;
        case 3:
            chosen = &spheres;
            break;
        default:
            return freeform;
    }
    return (*chosen)[index % chosen->size()];
}

Graphic3d_Vec4ub toVertexColor(const Quantity_Color& color)
{
    Standard_Real rgb[3];
    color.Values(rgb[0], rgb[1], rgb[2], Quantity_TOC_sRGB);
    Graphic3d_Vec4ub out(0, 0, 0, 255);
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<Standard_Byte>(std::lround(std::clamp(rgb[i], 0.0, 1.0) * 255.0));
    }
    return out;
}

bool ScanPresentation::Data::operator==(const Data& other) const
{
    return mesh == other.mesh && mode == other.mode && regions == other.regions &&
           deviations == other.deviations && tolerance == other.tolerance && range == other.range;
}

ScanPresentation::ScanPresentation() : AIS_InteractiveObject(PrsMgr_TOP_AllView) {}

void ScanPresentation::setData(const Data& data)
{
    if (data == data_) return;
    data_ = data;
    SetToUpdate();
}

void ScanPresentation::setHighlightedTriangles(std::vector<std::uint32_t> triangles)
{
    if (triangles == highlighted_) return;
    highlighted_ = std::move(triangles);
    SetToUpdate();
}

std::int32_t scanColouring(const ScanPresentation::Data& data)
{
    if (data.mesh == nullptr) return 0;
    if (data.mode == 2 && data.deviations != nullptr &&
        data.deviations->size() == data.mesh->vertices.size()) {
        return 2;
    }
    if (data.mode == 1 && data.regions != nullptr &&
        data.regions->regionOf.size() == data.mesh->triangles.size()) {
        return 1;
    }
    return 0;
}

Handle(Graphic3d_ArrayOfPoints) scanPointArray(const ScanPresentation::Data& data)
{
    if (data.mesh == nullptr) return nullptr;
    const scan::Mesh& mesh = *data.mesh;
    const bool coloured = scanColouring(data) == 2;
    Handle(Graphic3d_ArrayOfPoints) array =
        new Graphic3d_ArrayOfPoints(static_cast<int>(mesh.vertices.size()),
                                    coloured ? Graphic3d_ArrayFlags_VertexColor : Graphic3d_ArrayFlags_None);
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        const scan::Point3f& p = mesh.vertices[v];
        const int index = array->AddVertex(p[0], p[1], p[2]);
        if (coloured) {
            array->SetVertexColor(
                index, toVertexColor(deviationColor((*data.deviations)[v], data.tolerance, data.range)));
        }
    }
    return array;
}

Handle(Graphic3d_ArrayOfTriangles) scanSurfaceArray(const ScanPresentation::Data& data)
{
    if (data.mesh == nullptr || data.mesh->triangles.empty()) return nullptr;
    const scan::Mesh& mesh = *data.mesh;
    const bool normals = hasVertexNormals(mesh);
    const std::int32_t colouring = scanColouring(data);
    if (colouring == 1) return regionSurface(mesh, *data.regions, normals);

    const bool coloured = colouring == 2;
    const std::size_t vertexCount = mesh.vertices.size();
    Handle(Graphic3d_ArrayOfTriangles) array = new Graphic3d_ArrayOfTriangles(
        static_cast<int>(vertexCount), static_cast<int>(3 * validTriangleCount(mesh)),
        (coloured ? Graphic3d_ArrayFlags_VertexColor : Graphic3d_ArrayFlags_None) |
            (normals ? Graphic3d_ArrayFlags_VertexNormal : Graphic3d_ArrayFlags_None));
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
        const int index = addMeshVertex(*array, mesh, v, normals);
        if (coloured) {
            array->SetVertexColor(
                index, toVertexColor(deviationColor((*data.deviations)[v], data.tolerance, data.range)));
        }
    }
    for (const scan::Triangle& t : mesh.triangles) {
        if (!cornersValid(t, vertexCount)) continue;
        array->AddEdges(static_cast<int>(t[0]) + 1, static_cast<int>(t[1]) + 1, static_cast<int>(t[2]) + 1);
    }
    return array;
}

Handle(Graphic3d_ArrayOfTriangles)
    scanHighlightArray(const scan::Mesh& mesh, const std::vector<std::uint32_t>& triangles)
{
    const std::size_t vertexCount = mesh.vertices.size();
    const auto drawn = [&](std::uint32_t t) {
        return t < mesh.triangles.size() && cornersValid(mesh.triangles[t], vertexCount);
    };
    const auto count = static_cast<std::size_t>(std::count_if(triangles.begin(), triangles.end(), drawn));
    if (count == 0) return nullptr;
    const bool normals = hasVertexNormals(mesh);
    Handle(Graphic3d_ArrayOfTriangles) array = new Graphic3d_ArrayOfTriangles(
        static_cast<int>(3 * count), 0,
        normals ? Graphic3d_ArrayFlags_VertexNormal : Graphic3d_ArrayFlags_None);
    for (const std::uint32_t t : triangles) {
        if (!drawn(t)) continue;
        for (const std::uint32_t v : mesh.triangles[t]) addMeshVertex(*array, mesh, v, normals);
    }
    return array;
}

void ScanPresentation::Compute(const Handle(PrsMgr_PresentationManager) &,
                               const Handle(Prs3d_Presentation) & presentation, const Standard_Integer mode)
{
    if (mode != 0 || data_.mesh == nullptr) return;
    if (data_.mesh->triangles.empty()) {
        Handle(Graphic3d_ArrayOfPoints) points = scanPointArray(data_);
        Handle(Graphic3d_Group) group = presentation->NewGroup();
        group->SetGroupPrimitivesAspect(new Graphic3d_AspectMarker3d(Aspect_TOM_POINT, scanBaseColor(), 2.0));
        group->AddPrimitiveArray(points);
        return;
    }
    Handle(Graphic3d_ArrayOfTriangles) surface = scanSurfaceArray(data_);
    Handle(Graphic3d_Group) group = presentation->NewGroup();
    group->SetGroupPrimitivesAspect(scanFillAspect(scanBaseColor()));
    if (surface->VertexNumber() > 0) group->AddPrimitiveArray(surface);
    if (Handle(Graphic3d_ArrayOfTriangles) highlight = scanHighlightArray(*data_.mesh, highlighted_)) {
        Handle(Graphic3d_AspectFillArea3d) aspect = scanFillAspect(scanHighlightColor());
        Standard_Integer offsetMode = 0;
        Standard_ShortReal factor = 0;
        Standard_ShortReal units = 0;
        aspect->PolygonOffsets(offsetMode, factor, units);
        aspect->SetPolygonOffsets(offsetMode, 0.0f, 0.0f);
        Handle(Graphic3d_Group) lit = presentation->NewGroup();
        lit->SetGroupPrimitivesAspect(aspect);
        lit->AddPrimitiveArray(highlight);
    }
}

void ScanPresentation::ComputeSelection(const Handle(SelectMgr_Selection) &, const Standard_Integer) {}

}  // namespace cad::ui
