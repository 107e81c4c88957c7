// The Mirror form: features mirrored within their body, bodies each into a mirrored body, placed
// components each into an opposite-hand component, about a plane; one OK is one undo step, taken
// back whole when any of its commands fails.
#include <set>

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "app/forms/form_card.h"
#include "app/forms/param_feature_form.h"
#include "app/forms/pattern_forms.h"
#include "app/forms/window_forms.h"
#include "core/commands/command_stack.h"
#include "core/commands/reference_lists.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/param_feature_kinds.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

FeatureForm::Spec mirrorSpec(const Document& document)
{
    ReferencePicker::Filter bodies;
    bodies.bodies = true;
    const Field what = targetChoiceField("Mirror");
    const Field features = featurePickField(document);

    Field plane;
    plane.key = "plane";
    plane.label = formText("Plane");
    plane.kind = Kind::Pick;
    plane.pickFilter.originPlanes = plane.pickFilter.planes = plane.pickFilter.faces = true;
    plane.pickFilter.planarFacesOnly = true;
    plane.tooltip = formText("XY, XZ, YZ, a reference plane or a flat face");

    FeatureForm::Spec spec;
    spec.title = formText("Mirror");
    spec.icon = "mirror3d";
    spec.fields = {what, features,
                   targetPickField("bodies", "Bodies", bodies, "Each becomes a mirrored body of its own"),
                   targetPickField("components", "Components", bodies,
                                   "Each becomes an opposite-hand component of its own"),
                   plane};
    return spec;
}

/// The component a placed instance named at the start of `source` places; null for anything else.
const DocumentObject* componentOfSource(const Document& document, const std::string& source)
{
    const auto* instance =
        dynamic_cast<const InstanceObject*>(document.objectNamed(source.substr(0, source.find('/'))));
    return instance != nullptr ? document.objectNamed(instance->componentId) : nullptr;
}

/// The last body in document order whose name is not among `before`; empty when none.
std::string newBody(const Document& document, const std::set<std::string>& before)
{
    std::string found;
    for (const auto& object : document.objects()) {
        if (dynamic_cast<const GeometryObject*>(object.get()) != nullptr &&
            before.count(object->name()) == 0) {
            found = object->name();
        }
    }
    return found;
}

/// Runs the form's records as one undo step: each component mirrored is made a component of its
/// own. Any failure takes the whole step back; the failed command's toast says why.
bool acceptMirror(const FeatureFormWindow& window, const Document& document, const FeatureForm& form)
{
    const Result<std::vector<CommandRecord>> records = mirrorFormRecords(form);
    if (!records.ok()) {
        if (window.showToast) window.showToast(QString::fromStdString(records.error()));
        return false;
    }
    const bool components = form.choice("what") == QLatin1String("components");
    return runAsOneStep(window, [&](CommandStack& stack) {
        for (const CommandRecord& record : records.value()) {
            std::set<std::string> before;
            for (const auto& object : document.objects()) before.insert(object->name());
            if (!stack.run(record).ok) return false;
            if (!components) continue;
            const std::string body = newBody(document, before);
            if (body.empty()) continue;
            CommandRecord make("make_component");
            make.set("bodies", body);
            if (const DocumentObject* component =
                    componentOfSource(document, record.string("source").value_or(std::string()))) {
                make.set("name",
                         (component->label().empty() ? component->name() : component->label()) + " Mirror");
            }
            if (!stack.run(make).ok) return false;
        }
        return true;
    });
}

TopoDS_Shape mirrorPreview(const Document& document, const FeatureForm& form)
{
    if (form.choice("what") == QLatin1String("features")) return {};
    const Result<std::vector<CommandRecord>> records = mirrorFormRecords(form);
    if (!records.ok()) return {};
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    bool any = false;
    for (const CommandRecord& record : records.value()) {
        const Json params = {{"source", record.string("source").value_or(std::string())},
                             {"plane", record.string("plane").value_or(std::string())}};
        const Result<geometry::NamedShape> built =
            buildParamFeature(document, "MirrorBody", params, geometry::NamedShape(), "Preview");
        if (!built.ok() || built.value().shape.IsNull()) continue;
        builder.Add(compound, built.value().shape);
        any = true;
    }
    return any ? TopoDS_Shape(compound) : TopoDS_Shape();
}

}  // namespace

Result<std::vector<CommandRecord>> mirrorFormRecords(const FeatureForm& form)
{
    const std::vector<std::string> planes = form.picks("plane");
    if (planes.empty()) return Error{"Pick the mirror plane."};
    const std::string& plane = planes.front();
    const QString what = form.choice("what");
    if (what == QLatin1String("features")) {
        const std::vector<std::string> features = form.picks("features");
        if (features.empty()) return Error{"Pick the features to mirror."};
        CommandRecord record("mirror_features");
        record.set("features", joinReferences(features)).set("plane", plane);
        return std::vector<CommandRecord>{record};
    }
    const bool components = what == QLatin1String("components");
    const std::vector<std::string> picks = form.picks(components ? "components" : "bodies");
    if (picks.empty()) {
        return Error{components ? "Pick the components to mirror." : "Pick the bodies to mirror."};
    }
    std::vector<CommandRecord> records;
    for (const std::string& pick : picks) {
        if (components && pick.find(':') == std::string::npos) {
            return Error{"'" + pick + "' isn't a component: click one placed in the view."};
        }
        CommandRecord record("mirror_body");
        record.set("source", pick).set("plane", plane);
        records.push_back(std::move(record));
    }
    return records;
}

void openMirrorForm(FormCard& card, const FeatureFormWindow& window)
{
    const Document& document = card.document();
    FormSession session;
    session.command = [](const FeatureForm& form) -> Result<CommandRecord> {
        Result<std::vector<CommandRecord>> records = mirrorFormRecords(form);
        if (!records.ok()) return Error{records.error()};
        return records.value().front();
    };
    session.preview = [&document](const FeatureForm& form) { return mirrorPreview(document, form); };
    session.onAccept = [window, &document](const FeatureForm& form) {
        return acceptMirror(window, document, form);
    };
    card.show(mirrorSpec(document), std::move(session));
}

}  // namespace cad::ui
