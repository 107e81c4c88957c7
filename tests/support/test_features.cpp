// Test doubles for document-level tests.
#include "tests/support/test_features.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pnt.hxx>

namespace cad::test {

BoxFeature::BoxFeature(std::string name, double size, double cornerX, std::vector<std::string> inputs)
    : FeatureObject(std::move(name)), size_(size), cornerX_(cornerX), inputs_(std::move(inputs))
{
}

Result<geometry::NamedShape> BoxFeature::build(const Document& document,
                                               const geometry::NamedShape& before) const
{
    ++builds_;
    lastInput_ = before;
    if (!failure_.empty()) {
        return Error{failure_};
    }
    BRepPrimAPI_MakeBox maker(gp_Pnt(cornerX_, 0.0, 0.0), size_, size_, size_);
    const TopoDS_Shape box = maker.Shape();

    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    if (!before.shape.IsNull()) {
        builder.Add(compound, before.shape);
    }
    builder.Add(compound, box);

    geometry::NamedShape after;
    after.shape = compound;
    for (const auto& [faceName, face] : before.names.ofKind(TopAbs_FACE)) {
        after.names.addName(face, faceName, "");
    }
    const std::pair<TopoDS_Face, const char*> sides[] = {
        {maker.TopFace(), "top"},   {maker.BottomFace(), "bottom"}, {maker.FrontFace(), "front"},
        {maker.BackFace(), "back"}, {maker.LeftFace(), "left"},     {maker.RightFace(), "right"},
    };
    for (const auto& [face, side] : sides) {
        after.names.addName(face, name() + "." + side, "");
    }
    after.names.reset(after.shape);
    return after;
}

Result<geometry::NamedShape> PassFeature::build(const Document& document,
                                                const geometry::NamedShape& before) const
{
    ++builds_;
    if (onBuild) {
        onBuild(document);
    }
    if (!failure_.empty()) {
        return Error{failure_};
    }
    return before;
}

bool TestObject::update(const Document& document)
{
    ++updates_;
    return onUpdate ? onUpdate(document) : changes;
}

std::vector<std::string> RecordingObserver::changed() const
{
    std::vector<std::string> names;
    for (const std::string& event : events) {
        if (event.starts_with("changed ")) {
            names.push_back(event.substr(8));
        }
    }
    return names;
}

GeometryObject* addBody(Document& document, const std::string& name, std::vector<std::string> features,
                        TopoDS_Shape baseShape)
{
    auto body = std::make_unique<GeometryObject>(name, std::move(baseShape));
    body->setFeatures(std::move(features));
    return static_cast<GeometryObject*>(document.addObject(std::move(body)));
}

}  // namespace cad::test
