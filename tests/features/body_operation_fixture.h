// Bodies from boxes and cylinders for the tests of the body operation kinds, and a feature added
// to a body's history and built through the document.
#pragma once

#include <memory>
#include <string>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "tests/features/kind_fixture.h"

namespace cad::testing {

class BodyOperationTest : public KindTest {
protected:
    /// A body starting from a box with its corner at (x, y, z), its faces named by side.
    GeometryObject* addBox(const std::string& name, double w, double d, double h, double x = 0, double y = 0,
                           double z = 0)
    {
        const TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), w, d, h).Shape();
        return addBody(name, shape);
    }

    /// A body starting from a cylinder standing on (x, y, z) along Z.
    GeometryObject* addCylinder(const std::string& name, double radius, double height, double x = 0,
                                double y = 0, double z = 0)
    {
        const gp_Ax2 axis(gp_Pnt(x, y, z), gp_Dir(0, 0, 1));
        return addBody(name, BRepPrimAPI_MakeCylinder(axis, radius, height).Shape());
    }

    GeometryObject* addBody(const std::string& name, const TopoDS_Shape& shape)
    {
        auto* body =
            static_cast<GeometryObject*>(document.addObject(std::make_unique<GeometryObject>(name, shape)));
        EXPECT_TRUE(body->rebuild(document).ok());
        return body;
    }

    /// Appends a feature of the kind to the body's history and rebuilds the body.
    Result<void> addFeature(GeometryObject& body, const std::string& name, const std::string& type,
                            const Json& params)
    {
        document.addObject(std::make_unique<ParamFeature>(name, type, params));
        std::vector<std::string> features = body.features();
        features.push_back(name);
        body.setFeatures(std::move(features));
        return body.rebuild(document);
    }
};

}  // namespace cad::testing
