// Element naming of a kernel shape: unique face names from builder hints, edge and vertex names
// from the faces that meet there, their canonical form, lookup, and side names for bare shapes.
#include "core/document/named_shape.h"

#include "core/base/kernel_error.h"
#include "core/base/result.h"
#include "core/document/face_measure.h"
#include "core/document/face_normal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <OSD_Parallel.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

namespace cad::geometry {
namespace {

/// What orders the elements that share a name text: key, then rounded point, then rounded size
/// (face area; 0 for edges and vertices), then the element's index in its kernel map.
struct TieKeys {
    std::string key;
    std::array<double, 3> point{0.0, 0.0, 0.0};
    double size = 0.0;
};

/// v rounded to 4 decimals, halves away from zero; a value that is not finite counts as 0 so the
/// ordering stays a strict weak order.
double rounded(double v)
{
    if (!std::isfinite(v)) return 0.0;
    const double r = std::round(v * 10000.0) / 10000.0;
    return std::isfinite(r) ? r : v;
}

std::array<double, 3> roundedPoint(const gp_Pnt& p)
{
    return {rounded(p.X()), rounded(p.Y()), rounded(p.Z())};
}

/// Whether v lies clear of the halves where rounding to 4 decimals turns, by more than any two
/// ways of measuring a face can differ in their last digits (1e-7 mm, more for large values):
/// two measures of v then round alike.
bool roundsSafely(double v)
{
    if (!std::isfinite(v)) return false;
    const double scaled = std::abs(v) * 10000.0;
    const double margin = 1e-3 + scaled * 1e-12;
    return std::abs(scaled - std::floor(scaled) - 0.5) > margin;
}

/// The rounded centre and area of a face: from its outline when the face is flat with straight
/// edges and every value rounds safely, else from the kernel's surface integration (which the
/// outline's sums equal up to the last digits).
void measureFace(const TopoDS_Shape& face, TieKeys& keys)
{
    if (const std::optional<FaceMeasure> polygon = polygonFaceMeasure(TopoDS::Face(face))) {
        const gp_Pnt& c = polygon->centre;
        if (roundsSafely(c.X()) && roundsSafely(c.Y()) && roundsSafely(c.Z()) &&
            roundsSafely(polygon->area)) {
            keys.point = roundedPoint(c);
            keys.size = rounded(polygon->area);
            return;
        }
    }
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    keys.point = roundedPoint(props.CentreOfMass());
    keys.size = rounded(props.Mass());
}

/// The elements ordered by name text, those sharing a text by tie-break: key, rounded point,
/// size, then index (the element's kernel map index - 1). `tieKeys` is asked only for elements
/// whose text is shared.
std::vector<int> tieBreakOrder(const std::vector<std::string>& texts,
                               const std::function<TieKeys(int)>& tieKeys)
{
    const int count = static_cast<int>(texts.size());
    std::vector<int> order(texts.size());
    for (int i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = texts[a].compare(texts[b]);
        return c != 0 ? c < 0 : a < b;
    });

    std::vector<TieKeys> keys(texts.size());
    for (int begin = 0; begin < count;) {
        int end = begin + 1;
        while (end < count && texts[order[end]] == texts[order[begin]]) ++end;
        if (end - begin > 1) {
            for (int k = begin; k < end; ++k) keys[order[k]] = tieKeys(order[k]);
            std::sort(order.begin() + begin, order.begin() + end, [&](int a, int b) {
                const TieKeys& ka = keys[a];
                const TieKeys& kb = keys[b];
                if (const int c = ka.key.compare(kb.key); c != 0) return c < 0;
                if (ka.point != kb.point) return ka.point < kb.point;
                if (ka.size != kb.size) return ka.size < kb.size;
                return a < b;
            });
        }
        begin = end;
    }
    return order;
}

/// The names that a "[n]" suffix could run into: the texts that end in "]". A suffixed name ends
/// in "]", so it cannot equal any other text; and two suffixed names of different texts differ,
/// since the number in the last brackets and the text before them tell them apart.
std::unordered_set<std::string_view> bracketedTexts(const std::vector<std::string>& texts)
{
    std::unordered_set<std::string_view> taken;
    for (const std::string& text : texts) {
        if (!text.empty() && text.back() == ']') taken.insert(text);
    }
    return taken;
}

/// Names the elements of one group sharing a text, ranked by `ranked`: the first keeps the text
/// and the others get "[n]" with the smallest n from 2 up that is not `taken`.
void suffixGroup(const std::vector<std::string>& texts, const int* ranked, int count,
                 const std::unordered_set<std::string_view>& taken, std::vector<std::string>& names)
{
    int suffix = 2;
    for (int k = 1; k < count; ++k) {
        std::string name;
        do {
            name = texts[ranked[k]] + "[" + std::to_string(suffix++) + "]";
        } while (!taken.empty() && taken.count(name) != 0);
        names[ranked[k]] = std::move(name);
    }
}

/// Final names for elements whose name texts are `texts`: among elements sharing a text, ranked by
/// their tie keys as tieBreakOrder ranks them, the first keeps it and the others get "[n]" with the
/// smallest n from 2 up that no other name has. Elements are grouped by text through a hash table
/// rather than sorted: only the order within a group tells in the names.
std::vector<std::string> makeUnique(const std::vector<std::string>& texts,
                                    const std::function<TieKeys(int)>& tieKeys)
{
    const int count = static_cast<int>(texts.size());
    // Elements sharing a text are chained from the first one, in index order.
    std::unordered_map<std::string_view, int> last;
    last.reserve(texts.size());
    std::vector<int> next(texts.size(), -1);
    std::vector<int> firsts;
    for (int i = 0; i < count; ++i) {
        const auto [at, added] = last.try_emplace(texts[i], i);
        if (added) {
            firsts.push_back(i);
        } else {
            next[at->second] = i;
            at->second = i;
        }
    }
    std::vector<std::string> names(texts);
    const std::unordered_set<std::string_view> taken = bracketedTexts(texts);
    std::vector<int> group;
    std::vector<TieKeys> keys;
    for (const int first : firsts) {
        if (next[first] < 0) continue;
        group.clear();
        for (int i = first; i >= 0; i = next[i]) group.push_back(i);
        keys.resize(group.size());
        for (std::size_t k = 0; k < group.size(); ++k) keys[k] = tieKeys(group[k]);
        std::vector<int> ranked(group.size());
        for (std::size_t k = 0; k < group.size(); ++k) ranked[k] = static_cast<int>(k);
        std::sort(ranked.begin(), ranked.end(), [&](int a, int b) {
            const TieKeys& ka = keys[static_cast<std::size_t>(a)];
            const TieKeys& kb = keys[static_cast<std::size_t>(b)];
            if (const int c = ka.key.compare(kb.key); c != 0) return c < 0;
            if (ka.point != kb.point) return ka.point < kb.point;
            if (ka.size != kb.size) return ka.size < kb.size;
            return a < b;  // group positions follow the element indices
        });
        for (int& r : ranked) r = group[static_cast<std::size_t>(r)];
        suffixGroup(texts, ranked.data(), static_cast<int>(ranked.size()), taken, names);
    }
    return names;
}

/// "prefix(" + the distinct names of `faces` (indices into `faceNames`), sorted bytewise and joined
/// by ", " + ")"; `skip` is left out.
std::string joinedNames(const char* prefix, const std::vector<int>& faces,
                        const std::vector<std::string>& faceNames, int skip = -1)
{
    std::vector<const std::string*> list;
    list.reserve(faces.size());
    for (int f : faces) {
        if (f != skip) list.push_back(&faceNames[f]);
    }
    std::sort(list.begin(), list.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const std::string* a, const std::string* b) { return *a == *b; }),
               list.end());
    std::string text = prefix;
    text += '(';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += ", ";
        text += *list[i];
    }
    text += ')';
    return text;
}

gp_Pnt edgePoint(const TopoDS_Edge& edge)
{
    if (BRep_Tool::Degenerated(edge)) {
        const TopoDS_Vertex first = TopExp::FirstVertex(edge);
        return first.IsNull() ? gp_Pnt() : BRep_Tool::Pnt(first);
    }
    const BRepAdaptor_Curve curve(edge);
    return curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2.0);
}

/// Unique names of edges or vertices: prefix + the faces that contain each (`faces`), with ties
/// between equal texts ordered by the rounded `pointOf` the element.
std::vector<std::string> namesAfterFaces(const char* prefix, const std::vector<std::vector<int>>& faces,
                                         const std::vector<std::string>& faceNames,
                                         const std::function<gp_Pnt(int)>& pointOf)
{
    std::vector<std::string> texts(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) texts[i] = joinedNames(prefix, faces[i], faceNames);
    return makeUnique(texts, [&](int i) {
        TieKeys keys;
        keys.point = roundedPoint(pointOf(i));
        return keys;
    });
}

}  // namespace

void ElementNames::addName(const TopoDS_Shape& shape, const std::string& name, const std::string& origin,
                           const std::string& identity)
{
    hints.push_back({shape, name, origin, identity});
}

void ElementNames::reset(const TopoDS_Shape& shape, NameMemory* memory)
{
    entries.clear();
    if (shape.IsNull()) {
        hints.clear();
        return;
    }

    TopTools_IndexedMapOfShape faceMap;
    TopTools_IndexedMapOfShape edgeMap;
    TopTools_IndexedMapOfShape vertexMap;
    TopExp::MapShapes(shape, TopAbs_FACE, faceMap);
    TopExp::MapShapes(shape, TopAbs_EDGE, edgeMap);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertexMap);
    const int faceCount = faceMap.Extent();

    // Faces containing each edge and vertex, and edges of each face, as 0-based map indices. Faces
    // are walked in map order, so every occurrence of face f is appended while f is walked: comparing
    // with the last element drops repeats (seams, vertices shared by two edges of one face).
    std::vector<std::vector<int>> edgeFaces(edgeMap.Extent());
    std::vector<std::vector<int>> vertexFaces(vertexMap.Extent());
    std::vector<std::vector<int>> faceEdges(faceCount);
    for (int f = 0; f < faceCount; ++f) {
        const TopoDS_Shape& face = faceMap(f + 1);
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
            const int e = edgeMap.FindIndex(it.Current()) - 1;
            CAD_ASSERT(e >= 0);
            if (edgeFaces[e].empty() || edgeFaces[e].back() != f) {
                edgeFaces[e].push_back(f);
                faceEdges[f].push_back(e);
            }
        }
        for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next()) {
            const int v = vertexMap.FindIndex(it.Current()) - 1;
            CAD_ASSERT(v >= 0);
            if (vertexFaces[v].empty() || vertexFaces[v].back() != f) vertexFaces[v].push_back(f);
        }
    }

    // Base names: the first hint on each face wins; hints on anything else are dropped.
    std::vector<std::string> baseNames(faceCount, "Face");
    std::vector<std::string> origins(faceCount);
    std::vector<std::string> identities(faceCount);
    std::vector<char> hinted(faceCount, 0);
    for (NameHint& hint : hints) {
        const int f = faceMap.FindIndex(hint.shape) - 1;
        if (f < 0 || hinted[f]) continue;
        hinted[f] = 1;
        baseNames[f] = std::move(hint.name);
        origins[f] = std::move(hint.origin);
        identities[f] = std::move(hint.identity);
    }
    hints.clear();

    // Centres and areas of the faces whose base name is shared, the costly part of naming, in
    // parallel: each face is only read, and results go to the face's own slot.
    std::unordered_map<std::string, int> baseCount;
    for (const std::string& base : baseNames) ++baseCount[base];
    std::vector<int> shared;
    for (int f = 0; f < faceCount; ++f) {
        if (baseCount[baseNames[f]] > 1) shared.push_back(f);
    }
    std::vector<TieKeys> faceKeys(faceCount);
    std::vector<std::exception_ptr> failures(shared.size());
    const auto measure = [&](int k) {
        // Each task runs under a guard of its own thread; a failure is raised again on the caller's.
        geometry::withKernelGuard([&] { measureFace(faceMap(shared[k] + 1), faceKeys[shared[k]]); },
                                  [&](const std::string& text) {
                                      failures[k] = std::make_exception_ptr(Standard_Failure(text.c_str()));
                                  });
    };
    constexpr int kParallelFaces = 64;
    OSD_Parallel::For(0, static_cast<int>(shared.size()), measure, shared.size() < kParallelFaces);
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);  // kernel failures are the caller's to report
    }

    const auto neighbourKey = [&](int f) {
        std::vector<int> neighbours;
        for (int e : faceEdges[f]) {
            neighbours.insert(neighbours.end(), edgeFaces[e].begin(), edgeFaces[e].end());
        }
        return joinedNames("", neighbours, baseNames, f);
    };
    const auto faceTieKeys = [&](int f) {
        TieKeys keys = faceKeys[f];
        keys.key = origins[f].empty() ? neighbourKey(f) : origins[f];
        return keys;
    };
    std::vector<std::string> faceNames;
    if (memory == nullptr) {
        faceNames = makeUnique(baseNames, faceTieKeys);
    } else {
        const std::vector<int> faceOrder = tieBreakOrder(baseNames, faceTieKeys);
        // A face the builder gave no identity is known by its neighbours.
        std::vector<std::uint64_t> identityKeys(faceCount);
        for (int f = 0; f < faceCount; ++f) {
            identityKeys[f] =
                NameMemory::identityKey(identities[f].empty() ? neighbourKey(f) : identities[f]);
        }
        faceNames = memory->assign(baseNames, identityKeys, faceOrder);
    }

    const std::vector<std::string> edgeNames = namesAfterFaces(
        "Edge", edgeFaces, faceNames, [&](int e) { return edgePoint(TopoDS::Edge(edgeMap(e + 1))); });
    const std::vector<std::string> vertexNames =
        namesAfterFaces("Vertex", vertexFaces, faceNames,
                        [&](int v) { return BRep_Tool::Pnt(TopoDS::Vertex(vertexMap(v + 1))); });

    entries.reserve(faceNames.size() + edgeNames.size() + vertexNames.size());
    for (int f = 0; f < faceCount; ++f) entries.push_back({faceMap(f + 1), faceNames[f]});
    for (int e = 0; e < edgeMap.Extent(); ++e) entries.push_back({edgeMap(e + 1), edgeNames[e]});
    for (int v = 0; v < vertexMap.Extent(); ++v) entries.push_back({vertexMap(v + 1), vertexNames[v]});
}

TopoDS_Shape ElementNames::element(const std::string& name) const
{
    const auto find = [this](const std::string& wanted) -> TopoDS_Shape {
        for (const ElementName& entry : entries) {
            if (entry.name == wanted) return entry.shape;
        }
        return {};
    };
    TopoDS_Shape found = find(name);
    if (found.IsNull()) {
        const std::string canonical = normalizeElementName(name);
        if (canonical != name) found = find(canonical);
    }
    return found;
}

std::string ElementNames::nameOf(const TopoDS_Shape& shape) const
{
    if (shape.IsNull()) return {};
    for (const ElementName& entry : entries) {
        if (entry.shape.IsSame(shape)) return entry.name;
    }
    return {};
}

std::vector<std::pair<std::string, TopoDS_Shape>> ElementNames::ofKind(TopAbs_ShapeEnum kind) const
{
    std::vector<std::pair<std::string, TopoDS_Shape>> list;
    for (const ElementName& entry : entries) {
        if (entry.shape.ShapeType() == kind) list.emplace_back(entry.name, entry.shape);
    }
    return list;
}

std::string normalizeElementName(const std::string& name)
{
    const std::size_t open = name.find('(');
    if (open == std::string::npos) return name;
    const std::string prefix = name.substr(0, open);
    if (prefix != "Edge" && prefix != "Vertex") return name;

    std::set<std::string> items;
    std::string item;
    int depth = 0;
    for (std::size_t i = open + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (depth == 0 && c == ')') {
            items.insert(item);
            std::string text = prefix + "(";
            bool first = true;
            for (const std::string& it : items) {
                if (!first) text += ", ";
                text += it;
                first = false;
            }
            return text + ")" + name.substr(i + 1);
        }
        if (depth == 0 && c == ',') {
            items.insert(item);
            item.clear();
            continue;
        }
        if (c == ' ' && item.empty()) continue;
        if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        }
        item += c;
    }
    return name;
}

ElementNames nameFacesBySide(const std::string& prefix, const TopoDS_Shape& shape)
{
    struct Side {
        const char* word;
        gp_Dir direction;
    };
    static const Side sides[] = {
        {"top", gp_Dir(0, 0, 1)},  {"bottom", gp_Dir(0, 0, -1)}, {"front", gp_Dir(0, -1, 0)},
        {"back", gp_Dir(0, 1, 0)}, {"left", gp_Dir(-1, 0, 0)},   {"right", gp_Dir(1, 0, 0)},
    };
    constexpr double kAngleTolerance = 1e-9;  // radians

    ElementNames names;
    if (!shape.IsNull()) {
        TopTools_IndexedMapOfShape faceMap;
        TopExp::MapShapes(shape, TopAbs_FACE, faceMap);
        for (int i = 1; i <= faceMap.Extent(); ++i) {
            const TopoDS_Face& face = TopoDS::Face(faceMap(i));
            const char* word = "face";
            if (const std::optional<gp_Dir> normal = planarFaceNormal(face)) {
                for (const Side& side : sides) {
                    if (normal->Angle(side.direction) <= kAngleTolerance) {
                        word = side.word;
                        break;
                    }
                }
            }
            names.addName(face, prefix + "." + word, std::string());
        }
    }
    names.reset(shape);
    return names;
}

}  // namespace cad::geometry
