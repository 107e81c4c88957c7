// project: its factory, the expansion of references into single edges, vertices and sketch
// curves, their projection into new named entities, and adding and taking them back.
#include "core/sketch_commands/project_command.h"

#include <algorithm>
#include <exception>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/features/project_edge.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity_edges.h"

namespace cad {
namespace {

/// More references than this in one call are refused.
constexpr std::size_t kMaxReferences = 10000;

std::string noSketch(std::string_view name)
{
    return "No sketch named '" + text::excerpt(name) + "'.";
}

/// The objects a feature reads, or any other object's dependencies; a feature that cannot read
/// its own parameters reads nothing.
std::vector<std::string> dependencyList(const DocumentObject& object)
{
    if (const auto* feature = dynamic_cast<const FeatureObject*>(&object)) {
        try {
            return feature->inputs();
        } catch (const std::exception&) {
            return {};
        }
    }
    return object.dependencies();
}

/// Gives each new entity its kind word and the smallest number no entity of the sketch and no
/// entity named earlier in the run has. Names are only ever added, so each kind's smallest free
/// number only grows and is searched from where it was.
class EntityNamer {
public:
    explicit EntityNamer(const std::vector<sketch::Entity>& existing)
    {
        for (const sketch::Entity& entity : existing) {
            taken_.insert(entity.name);
        }
    }

    std::string next(const sketch::Geometry& geometry)
    {
        const std::string kind(sketch::entityKindName(geometry));
        long long& number = next_.try_emplace(kind, 1).first->second;
        std::string name = kind + std::to_string(number);
        while (taken_.contains(name)) {
            name = kind + std::to_string(++number);
        }
        taken_.insert(name);
        return name;
    }

private:
    std::unordered_set<std::string> taken_;
    std::map<std::string, long long> next_;
};

Result<std::vector<std::string>> sketchCurveReferences(const Document& document, const std::string& reference)
{
    const std::string object = referencedObjectName(reference);
    const auto* sketch = document.findAs<SketchObject>(object);
    if (sketch == nullptr) {
        return Error{"'" + text::excerpt(reference) + "' can't be projected."};
    }
    const std::size_t slash = reference.find('/');
    const std::string element = slash == std::string::npos ? std::string() : reference.substr(slash + 1);
    const std::optional<sketch::Reference> part = sketch::splitReference(element);
    const bool all = !part;
    const std::string wanted = all ? std::string() : part->entity;

    std::vector<std::string> expanded;
    for (const sketch::Entity& entity : sketch->entities()) {
        if (!all && entity.name != wanted) {
            continue;
        }
        if (std::holds_alternative<sketch::Point>(entity.geometry)) {
            expanded.push_back(sketch->name() + "/" + entity.name);
            continue;
        }
        const std::vector<sketch::EntityEdge> edges = sketch::entityEdges(sketch->frame(), {entity}, true);
        if (edges.size() == 1) {
            expanded.push_back(sketch->name() + "/" + entity.name);
            continue;
        }
        for (const sketch::EntityEdge& edge : edges) {
            expanded.push_back(sketch->name() + "/" + edge.name);
        }
    }
    return expanded;
}

std::vector<std::string> faceEdgeReferences(const Document& document, const std::string& reference,
                                            const TopoDS_Shape& face)
{
    const auto* body = document.findAs<GeometryObject>(referencedObjectName(reference));
    if (body == nullptr) {
        return {};
    }
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(face, TopAbs_EDGE, edges);
    std::vector<std::string> expanded;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const std::string name = body->shape().names.nameOf(edges(i));
        if (!name.empty()) {
            expanded.push_back(body->name() + "/" + name);
        }
    }
    return expanded;
}

}  // namespace

std::set<std::string> objectsBuiltFrom(const Document& document, const std::string& name)
{
    std::unordered_map<std::string, std::vector<const DocumentObject*>> readers;
    for (const auto& object : document.objects()) {
        for (const std::string& dependency : dependencyList(*object)) {
            readers[dependency].push_back(object.get());
        }
    }
    std::set<std::string> built;
    std::vector<std::string> work{name};
    const auto reach = [&](const std::string& reached) {
        if (built.insert(reached).second) {
            work.push_back(reached);
        }
    };
    while (!work.empty()) {
        const std::string current = std::move(work.back());
        work.pop_back();
        const auto found = readers.find(current);
        if (found == readers.end()) {
            continue;
        }
        for (const DocumentObject* reader : found->second) {
            reach(reader->name());
            if (dynamic_cast<const FeatureObject*>(reader) != nullptr) {
                if (const GeometryObject* body = document.bodyOfFeature(reader->name())) {
                    reach(body->name());
                }
            }
        }
    }
    built.erase(name);
    return built;
}

Result<std::vector<std::string>> projectableReferences(const Document& document, const std::string& reference)
{
    const Result<ResolvedReference> resolved = resolveReference(document, reference);
    if (!resolved.ok()) {
        return Error{resolved.error()};
    }
    switch (resolved->kind) {
        case ReferenceKind::Point:
        case ReferenceKind::Edge:
        case ReferenceKind::Vertex:
            return std::vector<std::string>{reference};
        case ReferenceKind::Face:
            return geometry::withKernelGuard(
                [&]() -> Result<std::vector<std::string>> {
                    return faceEdgeReferences(document, reference, resolved->shape);
                },
                [&](const std::string& failure) -> Result<std::vector<std::string>> {
                    return Error{"'" + text::excerpt(reference) +
                                 "': the geometry kernel failed: " + failure};
                });
        case ReferenceKind::SketchCurve:
        case ReferenceKind::Sketch:
            return sketchCurveReferences(document, reference);
        case ReferenceKind::Plane:
        case ReferenceKind::Axis:
        case ReferenceKind::Body:
            break;
    }
    return Error{"'" + text::excerpt(reference) +
                 "': pick edges, faces, points or sketch curves to project."};
}

Result<std::vector<sketch::Entity>> projectReferences(const Document& document, const std::string& sketchName,
                                                      const std::vector<std::string>& references,
                                                      bool construction)
{
    const auto* sketch = document.findAs<SketchObject>(sketchName);
    if (sketch == nullptr) {
        return Error{noSketch(sketchName)};
    }
    const std::set<std::string> builtFrom = objectsBuiltFrom(document, sketch->name());
    std::unordered_set<std::string> sources;
    for (const sketch::Entity& entity : sketch->entities()) {
        if (!entity.source.empty()) {
            sources.insert(entity.source);
        }
    }
    EntityNamer namer(sketch->entities());
    std::vector<sketch::Entity> made;
    for (const std::string& given : references) {
        const std::string reference = normalizeReference(document, given);
        const std::string object = referencedObjectName(reference);
        if (object == sketch->name()) {
            return Error{"A sketch can't project its own geometry."};
        }
        if (builtFrom.contains(object)) {
            return Error{text::excerpt(object) + " is built from " + sketch->name() +
                         "; projecting it would make the sketch depend on itself."};
        }
        Result<std::vector<std::string>> expanded = projectableReferences(document, reference);
        if (!expanded.ok()) {
            return Error{expanded.error()};
        }
        for (std::string& single : *expanded) {
            if (sources.contains(single)) {
                continue;
            }
            const Result<ResolvedReference> resolved = resolveReference(document, single);
            if (!resolved.ok()) {
                return Error{resolved.error()};
            }
            Result<sketch::Geometry> geometry = geometry::projectEdge(sketch->frame(), resolved->shape);
            if (!geometry.ok()) {
                continue;
            }
            sketch::Entity entity;
            entity.name = namer.next(*geometry);
            entity.geometry = std::move(geometry).value();
            entity.construction = construction;
            entity.source = single;
            sources.insert(std::move(single));
            made.push_back(std::move(entity));
        }
    }
    if (made.empty()) {
        return Error{"Nothing new to project (already projected, or seen end-on)."};
    }
    return made;
}

ProjectCommand::ProjectCommand(CommandRecord record, std::string sketch, std::vector<std::string> references,
                               bool construction)
    : record_(std::move(record)),
      sketch_(std::move(sketch)),
      references_(std::move(references)),
      construction_(construction)
{
}

CommandResult ProjectCommand::execute(Document& document)
{
    auto* sketch = document.findAs<SketchObject>(sketch_);
    if (sketch == nullptr) {
        return CommandResult::failure(noSketch(sketch_));
    }
    if (projected_.empty()) {
        std::vector<std::string> normalized;
        normalized.reserve(references_.size());
        for (const std::string& reference : references_) {
            normalized.push_back(normalizeReference(document, reference));
        }
        Result<std::vector<sketch::Entity>> made =
            projectReferences(document, sketch->name(), normalized, construction_);
        if (!made.ok()) {
            return CommandResult::failure(made.error());
        }
        references_ = std::move(normalized);
        record_.set("references", joinReferences(references_));
        projected_ = std::move(made).value();
        sketch->giveIdentities(projected_);
    }
    entitiesBefore_ = sketch->entities();
    frameBefore_ = sketch->frame();
    pinsBefore_ = sketch->entityPins();
    EntityPins pins = pinsBefore_;
    pinEntities(document, references_, pins);
    sketch->setEntityPins(std::move(pins));
    std::vector<sketch::Entity> entities = entitiesBefore_;
    entities.insert(entities.end(), projected_.begin(), projected_.end());
    sketch->setEntities(std::move(entities));
    (void)sketch->update(document);
    document.notifyChanged(*sketch);
    return CommandResult::success("Projected " + std::to_string(projected_.size()) + " curves into " +
                                  text::excerpt(sketch_) + ".");
}

void ProjectCommand::undo(Document& document)
{
    auto* sketch = document.findAs<SketchObject>(sketch_);
    if (sketch == nullptr) {
        return;
    }
    sketch->setFrame(frameBefore_);
    sketch->setEntities(entitiesBefore_);
    sketch->setEntityPins(pinsBefore_);
    document.notifyChanged(*sketch);
}

Result<std::unique_ptr<Command>> makeProjectCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"sketch", "references", "construction"});
        !names.ok()) {
        return Error{names.error()};
    }
    const std::string sketch = record.string("sketch").value_or("");
    if (sketch.empty()) {
        return Error{"project: missing 'sketch'."};
    }
    std::vector<std::string> references = splitReferences(record.string("references").value_or(""));
    if (references.empty()) {
        return Error{"project: give the references to project, separated by ';'."};
    }
    if (references.size() > kMaxReferences) {
        return Error{"project: at most " + std::to_string(kMaxReferences) + " references at a time."};
    }
    const CommandValue* construction = record.find("construction");
    if (construction != nullptr && !std::holds_alternative<bool>(*construction)) {
        return Error{"project: 'construction' must be true or false."};
    }
    const bool isConstruction = construction != nullptr && std::get<bool>(*construction);
    return std::unique_ptr<Command>(
        std::make_unique<ProjectCommand>(record, sketch, std::move(references), isConstruction));
}

}  // namespace cad
