// Taking and comparing document snapshots, and the shape and frame descriptions describers use.
#include "tests/support/document_snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include "core/document/expression.h"
#include "tests/support/object_describers.h"

namespace cad::test {
namespace {

std::vector<ObjectDescriber>& describers()
{
    static std::vector<ObjectDescriber> all = builtInDescribers();
    return all;
}

int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

/// The largest coordinate of any bounding box in `state`, mm.
double largestBoxCoordinate(const Json& state)
{
    double largest = 0.0;
    if (state.is_object()) {
        for (const auto& [key, value] : state.items()) {
            if (key == "box" && value.is_array()) {
                for (const Json& number : value) {
                    if (number.is_number()) largest = std::max(largest, std::abs(number.get<double>()));
                }
            } else {
                largest = std::max(largest, largestBoxCoordinate(value));
            }
        }
    } else if (state.is_array()) {
        for (const Json& item : state) largest = std::max(largest, largestBoxCoordinate(item));
    }
    return largest;
}

/// The places where two states differ, as JSON pointers with both values.
struct Differences {
    double floor = 0.0;  ///< the closest two numbers that are not whole must be, mm
    std::size_t count = 0;
    std::string listed;
};

bool sameNumber(double expected, double actual, double floor)
{
    if (std::isnan(expected) || std::isnan(actual)) {
        return std::isnan(expected) && std::isnan(actual);
    }
    if (expected == actual) {
        return true;  // infinities too
    }
    return std::abs(expected - actual) <=
           std::max(floor, 1e-9 * std::max(std::abs(expected), std::abs(actual)));
}

/// Where in a state the comparison stands: the steps from the root, written out as a JSON
/// pointer only for a difference that is listed (most states compare equal everywhere).
struct Where {
    const Where* parent = nullptr;
    const std::string* key = nullptr;  ///< an object's member, or else
    std::size_t index = 0;             ///< an array's item
};

std::string pointerOf(const Where& where)
{
    if (where.parent == nullptr) {
        return "";
    }
    std::string out = pointerOf(*where.parent) + "/";
    if (where.key == nullptr) {
        return out + std::to_string(where.index);
    }
    for (const char c : *where.key) {
        out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    }
    return out;
}

void differ(const Where& where, const Json* expected, const Json* actual, Differences& out)
{
    constexpr std::size_t kListed = 8;
    constexpr std::size_t kValueCharacters = 240;
    if (++out.count > kListed) {
        return;
    }
    const auto shown = [&](const Json* value) {
        const std::string text = value == nullptr ? std::string("(missing)") : value->dump();
        return text.size() > kValueCharacters ? text.substr(0, kValueCharacters) + "..." : text;
    };
    const std::string path = pointerOf(where);
    out.listed += "\n  " + (path.empty() ? std::string("/") : path) + ": expected " + shown(expected) +
                  ", actual " + shown(actual);
}

void collectDifferences(const Where& where, const Json& expected, const Json& actual, Differences& out)
{
    if (expected.is_number() && actual.is_number()) {
        const bool whole = !expected.is_number_float() && !actual.is_number_float();
        if (whole ? expected != actual
                  : !sameNumber(expected.get<double>(), actual.get<double>(), out.floor)) {
            differ(where, &expected, &actual, out);
        }
        return;
    }
    if (expected.type() != actual.type()) {
        differ(where, &expected, &actual, out);
        return;
    }
    if (expected.is_object()) {
        // Members are looked up by name (a search through the whole object) only where the two
        // do not list them in the same order.
        std::size_t found = 0;
        auto alongside = actual.begin();
        for (auto member = expected.begin(); member != expected.end(); ++member) {
            const Where step{&where, &member.key()};
            const auto match = alongside != actual.end() && alongside.key() == member.key()
                                   ? alongside
                                   : actual.find(member.key());
            if (match == actual.end()) {
                differ(step, &member.value(), nullptr, out);
            } else {
                ++found;
                collectDifferences(step, member.value(), *match, out);
            }
            if (alongside != actual.end()) {
                ++alongside;
            }
        }
        // Names are unique in an object: when every expected member was found and the sizes
        // agree, the actual object has no others.
        if (found != expected.size() || actual.size() != expected.size()) {
            for (auto member = actual.begin(); member != actual.end(); ++member) {
                if (!expected.contains(member.key())) {
                    differ(Where{&where, &member.key()}, nullptr, &member.value(), out);
                }
            }
        }
        return;
    }
    if (expected.is_array()) {
        if (expected.size() != actual.size()) {
            differ(where, &expected, &actual, out);
            return;
        }
        for (std::size_t i = 0; i < expected.size(); ++i) {
            collectDifferences(Where{&where, nullptr, i}, expected[i], actual[i], out);
        }
        return;
    }
    if (expected != actual) {
        differ(where, &expected, &actual, out);
    }
}

::testing::AssertionResult compare(const char* what, const Json& expected, const Json& actual, double floor)
{
    Differences differences;
    differences.floor = floor;
    collectDifferences(Where{}, expected, actual, differences);
    if (differences.count == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << what << " differs in " << differences.count
                                         << " place(s), expected against actual:" << differences.listed;
}

/// x, y, z as JSON, mm; null when the kernel gave no number.
Json point(const gp_XYZ& p)
{
    if (!std::isfinite(p.X()) || !std::isfinite(p.Y()) || !std::isfinite(p.Z())) {
        return nullptr;
    }
    return Json::array({p.X(), p.Y(), p.Z()});
}

/// The centre of a named element: a face's centre of area, an edge's centre of length (its first
/// point when it has no length, as at a cone's tip), a vertex's point.
Json centreOf(const TopoDS_Shape& element)
{
    try {
        if (element.ShapeType() == TopAbs_VERTEX) {
            return point(BRep_Tool::Pnt(TopoDS::Vertex(element)).XYZ());
        }
        GProp_GProps props;
        if (element.ShapeType() == TopAbs_FACE) {
            BRepGProp::SurfaceProperties(element, props);
        } else {
            BRepGProp::LinearProperties(element, props);
        }
        if (props.Mass() > 0.0) {
            return point(props.CentreOfMass().XYZ());
        }
        TopoDS_Vertex first;
        TopoDS_Vertex last;
        if (element.ShapeType() == TopAbs_EDGE) {
            TopExp::Vertices(TopoDS::Edge(element), first, last);
        }
        return first.IsNull() ? Json(nullptr) : point(BRep_Tool::Pnt(first).XYZ());
    } catch (const Standard_Failure& failure) {
        return failure.GetMessageString();
    }
}

}  // namespace

void addObjectDescriber(ObjectDescriber describer)
{
    describers().push_back(std::move(describer));
}

DocumentSnapshot takeSnapshot(const Document& document)
{
    DocumentSnapshot snapshot;
    snapshot.state = Json::object();
    snapshot.state["settings"] = {
        {"lengthUnit", units::unitSuffix(document.lengthUnit())},
        {"activeComponent", document.activeComponent()},
        {"defaultMaterial", document.defaultMaterial()},
        {"rollback", document.rollback()},
    };
    Json parameters = Json::array();
    for (const Parameter& parameter : document.parameters()) {
        parameters.push_back({{"name", parameter.name},
                              {"expression", expressionToJson(parameter.expression)},
                              {"comment", parameter.comment}});
    }
    snapshot.state["parameters"] = std::move(parameters);

    Json objects = Json::array();
    Json identities = Json::array();
    for (const auto& object : document.objects()) {
        Json state = Json::object();
        Json identity = Json::object();
        ObjectDescription out{state, identity};
        for (const ObjectDescriber& describe : describers()) {
            describe(*object, out);
        }
        objects.push_back(std::move(state));
        identities.push_back(std::move(identity));
    }
    snapshot.state["objects"] = std::move(objects);
    snapshot.identity = {{"objects", std::move(identities)}};
    return snapshot;
}

::testing::AssertionResult sameState(const DocumentSnapshot& expected, const DocumentSnapshot& actual)
{
    const double size = std::max(largestBoxCoordinate(expected.state), largestBoxCoordinate(actual.state));
    return compare("document state", expected.state, actual.state, 1e-9 * std::max(1.0, size));
}

::testing::AssertionResult untouched(const DocumentSnapshot& expected, const DocumentSnapshot& actual)
{
    ::testing::AssertionResult state = sameState(expected, actual);
    if (!state) {
        return state;
    }
    return compare("shape identity", expected.identity, actual.identity, 0.0);
}

double rounded(double value)
{
    // Far from zero there is nothing below 1e-6 to round away, and value * 1e6 could overflow.
    if (!(std::abs(value) < 1e9)) {
        return value;
    }
    return std::round(value * 1e6) / 1e6;
}

Json describeShape(const TopoDS_Shape& shape)
{
    if (shape.IsNull()) {
        return nullptr;
    }
    Json out = Json::object();
    try {
        GProp_GProps volume;
        BRepGProp::VolumeProperties(shape, volume);
        GProp_GProps area;
        BRepGProp::SurfaceProperties(shape, area);
        out["volume"] = rounded(volume.Mass());
        out["area"] = rounded(area.Mass());
    } catch (const Standard_Failure& failure) {
        out["error"] = failure.GetMessageString();
    }
    out["solids"] = countOf(shape, TopAbs_SOLID);
    out["faces"] = countOf(shape, TopAbs_FACE);
    out["edges"] = countOf(shape, TopAbs_EDGE);
    out["vertices"] = countOf(shape, TopAbs_VERTEX);
    out["placement"] = describeTrsf(shape.Location().Transformation(), false);
    try {
        Bnd_Box box;
        BRepBndLib::Add(shape, box, false);
        if (box.IsVoid()) {
            out["box"] = nullptr;
        } else {
            double low[3];
            double high[3];
            box.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
            out["box"] = {low[0], low[1], low[2], high[0], high[1], high[2]};
        }
    } catch (const Standard_Failure& failure) {
        out["box"] = failure.GetMessageString();
    }
    return out;
}

Json describeNamedShape(const geometry::NamedShape& shape)
{
    Json out = describeShape(shape.shape);
    Json names = Json::array();
    Json centres = {{"faces", Json::object()}, {"edges", Json::object()}, {"vertices", Json::object()}};
    for (const geometry::ElementName& entry : shape.names.entries) {
        names.push_back(entry.name);
        const TopAbs_ShapeEnum kind = entry.shape.IsNull() ? TopAbs_SHAPE : entry.shape.ShapeType();
        const char* group = kind == TopAbs_FACE     ? "faces"
                            : kind == TopAbs_EDGE   ? "edges"
                            : kind == TopAbs_VERTEX ? "vertices"
                                                    : nullptr;
        if (group != nullptr) {
            centres[group][entry.name] = centreOf(entry.shape);
        }
    }
    if (out.is_null()) {
        out = Json::object();
    }
    out["names"] = std::move(names);
    out["centres"] = std::move(centres);
    return out;
}

Json shapeIdentity(const TopoDS_Shape& shape)
{
    if (shape.IsNull()) {
        return nullptr;
    }
    return {{"data", reinterpret_cast<std::uintptr_t>(shape.TShape().get())},
            {"location", shape.Location().HashCode(INT32_MAX)},
            {"orientation", static_cast<int>(shape.Orientation())}};
}

Json describeFrame(const gp_Ax3& frame)
{
    const auto xyz = [](const gp_XYZ& v) {
        return Json::array({rounded(v.X()), rounded(v.Y()), rounded(v.Z())});
    };
    return {{"origin", xyz(frame.Location().XYZ())},
            {"normal", xyz(frame.Direction().XYZ())},
            {"x", xyz(frame.XDirection().XYZ())}};
}

Json describeTrsf(const gp_Trsf& transformation, bool round)
{
    Json out = Json::array();
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 4; ++column) {
            const double value = transformation.Value(row, column);
            out.push_back(round ? rounded(value) : value);
        }
    }
    return out;
}

}  // namespace cad::test
