// A document with sketches for the tests of the parametric feature kinds, and helpers that build
// a kind from its parameter JSON and read the result's face names.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/param_feature_kinds.h"
#include "tests/features/feature_fixtures.h"

namespace cad::testing {

class KindTest : public ::testing::Test {
protected:
    SketchObject* addSketch(const std::string& name, const gp_Ax3& frame,
                            std::vector<sketch::Entity> entities, const std::string& support = "")
    {
        auto sketch = std::make_unique<SketchObject>(name, frame, support);
        sketch->setEntities(std::move(entities));
        return static_cast<SketchObject*>(document.addObject(std::move(sketch)));
    }

    /// The plane `offset` millimetres along +Z from XY.
    static gp_Ax3 raisedXY(double offset)
    {
        gp_Ax3 frame = geometry::testing::kXY;
        frame.SetLocation(gp_Pnt(0, 0, offset));
        return frame;
    }

    /// buildParamFeature of the kind with these parameters on `before` (no body by default).
    Result<geometry::NamedShape> build(const std::string& type, const Json& params,
                                       const geometry::NamedShape& before = {},
                                       const std::string& name = "Feature1")
    {
        return buildParamFeature(document, type, params, before, name);
    }

    /// The face names of a result, sorted.
    static std::vector<std::string> faceNames(const geometry::NamedShape& shape)
    {
        std::vector<std::string> names;
        for (const auto& [name, face] : shape.names.ofKind(TopAbs_FACE)) {
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static bool hasFace(const geometry::NamedShape& shape, const std::string& name)
    {
        return !geometry::testing::face(shape, name).IsNull();
    }

    Document document;
};

}  // namespace cad::testing
