// Taking and comparing document snapshots, and the shape and frame descriptions describers use.
#include "tests/support/document_snapshot.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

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

::testing::AssertionResult compare(const char* what, const Json& expected, const Json& actual)
{
    if (expected == actual) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << what << " differs (patch from expected to actual): " << Json::diff(expected, actual).dump();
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
    return compare("document state", expected.state, actual.state);
}

::testing::AssertionResult untouched(const DocumentSnapshot& expected, const DocumentSnapshot& actual)
{
    ::testing::AssertionResult state = sameState(expected, actual);
    if (!state) {
        return state;
    }
    return compare("shape identity", expected.identity, actual.identity);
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
    return out;
}

Json describeNamedShape(const geometry::NamedShape& shape)
{
    Json out = describeShape(shape.shape);
    Json names = Json::array();
    for (const geometry::ElementName& entry : shape.names.entries) {
        names.push_back(entry.name);
    }
    if (out.is_null()) {
        out = Json::object();
    }
    out["names"] = std::move(names);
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

Json describeTrsf(const gp_Trsf& transformation)
{
    Json out = Json::array();
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 4; ++column) {
            out.push_back(rounded(transformation.Value(row, column)));
        }
    }
    return out;
}

}  // namespace cad::test
