// What a few feature kinds add to the generic form: relief sizes that follow the sheet rules until
// typed over, the drag handles of an edge flange's length and a revolve's angle, and the accepts
// of a new combine and a new split (the split and its further pieces as one undo step).
#include <set>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include "app/forms/feature_form.h"
#include "app/forms/param_feature_form.h"
#include "app/forms/window_forms.h"
#include "core/base/text_utils.h"
#include "core/commands/command_stack.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/document/sketch_references.h"
#include "core/features/body_operation_kinds.h"
#include "core/modelling_commands/feature_arguments.h"
#include "core/sheetmetal/edge_flange.h"

namespace cad::ui {
namespace {

/// The form's parameters as the preview reads them; none when the record or its reading fails.
std::optional<Json> previewParams(const FormContext& context, const FeatureForm& form)
{
    const Result<CommandRecord> record = buildFeatureRecord(context, form, true);
    if (!record.ok()) return std::nullopt;
    Result<Json> params = featureParamsFromRecord(record.value(), *context.spec);
    if (!params.ok()) return std::nullopt;
    return std::move(params).value();
}

/// The body an edge reference lies on.
const GeometryObject* bodyOfEdge(const Document& document, const Json& params)
{
    const std::string edge = jsonText(params, "edge");
    return edge.empty() ? nullptr : document.findAs<GeometryObject>(referencedObjectName(edge));
}

void runShown(const FeatureFormWindow& window, const std::function<void()>& work)
{
    if (window.runResponsive) {
        window.runResponsive(work);
    } else {
        work();
    }
}

void toast(const FeatureFormWindow& window, const QString& text)
{
    if (window.showToast) window.showToast(text);
}

}  // namespace

std::string pointText(const gp_Pnt& point)
{
    std::string text;
    for (const double value : {point.X(), point.Y(), point.Z()}) {
        if (!text.empty()) text += ',';
        // A negative zero reads as 0.
        text += text::formatGeneral(value == 0.0 ? 0.0 : value, 12);
    }
    return text;
}

void applyReliefDefaults(const FormContext& context, FeatureForm& form)
{
    const std::optional<Json> params = previewParams(context, form);
    if (!params || !params->contains("edge")) return;
    const Document& document = *context.document;
    const GeometryObject* body =
        context.editName.empty() ? bodyOfEdge(document, *params) : document.bodyOfFeature(context.editName);
    if (body == nullptr) return;
    const Result<ReliefSizes> sizes =
        sheetReliefDefaults(document, *params, body->shape(), context.spec->type == "Hem");
    if (!sizes.ok()) return;
    std::map<std::string, double>& automatic = *context.autoValues;
    for (const auto& [key, value] : {std::pair<std::string, double>{"relief_width", sizes.value().width},
                                     std::pair<std::string, double>{"relief_depth", sizes.value().depth}}) {
        const QString field = QString::fromStdString(key);
        const double current = form.length(field);
        const auto held = automatic.find(key);
        // A value the user typed stays, and so does a stored one of an edit.
        if (held != automatic.end() && std::abs(current - held->second) >= kAutoValueTolerance) continue;
        if (held == automatic.end() && current > 0.0 && params->contains(key)) continue;
        automatic[key] = value;
        if (std::abs(current - value) > kAutoValueTolerance) form.setLength(field, value);
    }
}

std::optional<FormSession::Handle> edgeFlangeHandle(const FormContext& context, const FeatureForm& form)
{
    if (!context.editName.empty()) return std::nullopt;
    const std::optional<Json> params = previewParams(context, form);
    if (!params || !params->contains("edge")) return std::nullopt;
    const GeometryObject* body = bodyOfEdge(*context.document, *params);
    if (body == nullptr) return std::nullopt;
    const Result<LengthHandle> place = edgeFlangeLengthHandle(*context.document, *params, body->shape());
    if (!place.ok()) return std::nullopt;
    FormSession::Handle handle;
    handle.key = "length";
    handle.origin = place.value().point;
    handle.direction = place.value().direction;
    handle.value = form.length("length");
    return handle;
}

std::optional<FormSession::Handle> revolveAngleHandle(const FormContext& context, const FeatureForm& form)
{
    const std::vector<std::string> profile = form.picks("sketch");
    const std::vector<std::string> axis = form.picks("axis");
    if (profile.empty() || axis.empty() || form.flag("symmetric")) return std::nullopt;
    const Result<geometry::ProfileRegions> regions = resolveProfile(*context.document, profile);
    const Result<ResolvedReference> line = resolveReference(*context.document, axis.front());
    if (!regions.ok() || regions.value().regions.empty() || !line.ok() || !line.value().axis)
        return std::nullopt;
    GProp_GProps properties;
    for (const TopoDS_Face& face : regions.value().regions) BRepGProp::SurfaceProperties(face, properties);
    if (properties.Mass() <= 0.0) return std::nullopt;
    FormSession::Handle handle;
    handle.key = "angle";
    handle.angular = true;
    handle.origin = properties.CentreOfMass();
    handle.axis = *line.value().axis;
    handle.value = form.length("angle");
    return handle;
}

bool acceptNewCombine(const FormContext& context, const FeatureFormWindow& window, const FeatureForm& form)
{
    const Result<CommandRecord> record = buildFeatureRecord(context, form, false);
    if (!record.ok()) {
        toast(window, QString::fromStdString(record.error()));
        return false;
    }
    if (window.stack == nullptr) return false;
    // A failure shows as the window's toast of the failed command; the form keeps its picks.
    bool ok = false;
    runShown(window, [&] { ok = window.stack->run(record.value()).ok; });
    return ok;
}

bool acceptNewSplit(const FormContext& context, const FeatureFormWindow& window, const FeatureForm& form)
{
    Result<CommandRecord> built = buildFeatureRecord(context, form, false);
    if (!built.ok()) {
        toast(window, QString::fromStdString(built.error()));
        return false;
    }
    CommandRecord record = std::move(built).value();
    const Document& document = *context.document;
    const std::optional<std::string> target = record.string("target");
    const GeometryObject* body = target ? document.findAs<GeometryObject>(*target) : nullptr;
    if (body == nullptr) {
        toast(window, formText("Pick the body to split."));
        return false;
    }
    const FeatureSpec* splitSpec = findFeatureSpec("SplitBody");
    const Result<Json> params = featureParamsFromRecord(record, *splitSpec);
    if (!params.ok()) {
        toast(window, QString::fromStdString(params.error()));
        return false;
    }
    const Result<std::vector<PieceInfo>> pieces = splitPieces(document, params.value(), body->shape());
    if (!pieces.ok()) {
        toast(window, QString::fromStdString(pieces.error()));
        return false;
    }
    std::string places;
    for (const PieceInfo& piece : pieces.value())
        places += (places.empty() ? "" : "; ") + pointText(piece.centre);
    record.set("pieces", places);
    std::set<std::string> before;
    for (const auto& object : document.objects()) before.insert(object->name());
    const std::string bodyName = body->name();
    // A split that could not make every piece is taken back whole; the failed command's toast
    // says why.
    return runAsOneStep(window, [&](CommandStack& stack) {
        if (!stack.run(record).ok) return false;
        std::string split;
        for (const auto& object : document.objects()) {
            if (!before.count(object->name()) && object->typeName() == "SplitBody") split = object->name();
        }
        for (std::size_t i = 1; !split.empty() && i < pieces.value().size(); ++i) {
            CommandRecord piece("split_piece");
            piece.set("source", split)
                .set("source_body", bodyName)
                .set("at", pointText(pieces.value()[i].centre));
            if (!stack.run(piece).ok) return false;
        }
        return true;
    });
}

bool runAsOneStep(const FeatureFormWindow& window, const std::function<bool(CommandStack&)>& work)
{
    if (window.stack == nullptr) return false;
    CommandStack& stack = *window.stack;
    const std::int64_t stampBefore = stack.currentSequence();
    const bool outermost = stack.groupDepth() == 0;
    bool done = false;
    runShown(window, [&] {
        stack.beginGroup();
        done = work(stack);
        stack.endGroup();
        // Only a step this group made is taken back: an outer group's steps stay its own.
        if (!done && outermost && stack.currentSequence() != stampBefore) stack.undo();
    });
    return done;
}

}  // namespace cad::ui
