// fillet, chamfer and shell: the shared factory, adding the feature to its body's history with a
// rebuild that is taken back when it fails, and taking the feature out and in again.
#include "core/modelling_commands/fillet_command.h"

#include <array>
#include <string_view>

#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"
#include "core/features/fillet_feature.h"
#include "core/features/shell_feature.h"
#include "core/modelling_commands/body_state.h"
#include "core/modelling_commands/feature_params.h"

namespace cad {
namespace {

constexpr double kZeroFilletSize = 1e-7;  // mm

/// The words of one kind: its command, list, size and extra argument, and its name base.
struct KindWords {
    std::string_view command;
    std::string_view list;
    std::string_view size;
    std::string_view extra;
    std::string_view base;
    const char* sizeMessage;
};

const KindWords& wordsOf(FilletCommand::Kind kind)
{
    static const std::array<KindWords, 3> words = {{
        {"fillet", "edges", "radius", "tangent_chain", "Fillet",
         "The fillet radius must be greater than zero."},
        {"chamfer", "edges", "distance", "tangent_chain", "Chamfer",
         "The chamfer distance must be greater than zero."},
        {"shell", "faces", "thickness", "direction", "Shell",
         "The shell thickness must be greater than zero."},
    }};
    return words[static_cast<std::size_t>(kind)];
}

/// The body a stored exact name designates, or null.
GeometryObject* bodyNamed(Document& document, const std::string& name)
{
    return dynamic_cast<GeometryObject*>(document.objectNamed(name));
}

std::string counted(std::size_t count, const char* word)
{
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

FilletCommand::FilletCommand(Kind kind, std::string body, std::vector<std::string> elements, double size,
                             std::optional<Expression> sizeExpression, bool tangentChain, bool outward,
                             std::string name)
    : kind_(kind),
      body_(std::move(body)),
      elements_(std::move(elements)),
      size_(size),
      sizeExpression_(std::move(sizeExpression)),
      tangentChain_(tangentChain),
      outward_(outward),
      name_(std::move(name))
{
}

FilletCommand::~FilletCommand() = default;

CommandRecord FilletCommand::record() const
{
    const KindWords& words = wordsOf(kind_);
    CommandRecord record{std::string(words.command)};
    record.set("body", bodyName_.empty() ? body_ : bodyName_);
    record.set(std::string(words.list), joinReferences(elements_));
    record.set(std::string(words.size), lengthValue(size_, sizeExpression_));
    if (kind_ == Kind::Shell) {
        record.set("direction", outward_ ? "outside" : "inside");
    } else if (!tangentChain_) {
        record.set("tangent_chain", false);
    }
    if (!name_.empty()) {
        record.set("name", name_);
    }
    return record;
}

std::unique_ptr<DocumentObject> FilletCommand::makeFeature() const
{
    if (kind_ == Kind::Shell) {
        return std::make_unique<ParamFeature>(
            name_, "Shell", shellParamsJson(ShellParams{elements_, size_, outward_, sizeExpression_}));
    }
    const std::string kind(wordsOf(kind_).base);
    return std::make_unique<ParamFeature>(
        name_, kind,
        edgeFeatureParamsJson(EdgeFeatureParams{elements_, size_, sizeExpression_, tangentChain_}, kind));
}

std::string FilletCommand::successMessage() const
{
    const std::string feature = " (" + text::excerpt(name_) + ").";
    switch (kind_) {
        case Kind::Shell:
            return "Shelled " + text::excerpt(body_) + ", open at " + counted(elements_.size(), "face") +
                   feature;
        case Kind::Chamfer:
            return "Beveled " + counted(elements_.size(), "edge") + " of " + text::excerpt(body_) + feature;
        default:
            return "Rounded " + counted(elements_.size(), "edge") + " of " + text::excerpt(body_) + feature;
    }
}

CommandResult FilletCommand::execute(Document& document)
{
    if (!keptFeature_) {
        const std::string givenName = name_;
        CommandResult result = executeFirst(document);
        if (!result.ok) {
            // A generated name stays unused: the record of a failed run names only what was given.
            name_ = givenName;
            bodyName_.clear();
        }
        return result;
    }
    GeometryObject* body = bodyNamed(document, bodyName_);
    if (body == nullptr) {
        return CommandResult::failure("No body named '" + text::excerpt(body_) + "' exists.");
    }
    document.addObject(std::move(keptFeature_), -1);
    body->setFeatures(document.insertBeforeRollback(savedFeatures_, name_));
    (void)body->rebuild(document);
    document.notifyChanged(*body);
    return CommandResult::success();
}

CommandResult FilletCommand::executeFirst(Document& document)
{
    auto* body = document.findAs<GeometryObject>(body_);
    if (body == nullptr) {
        return CommandResult::failure("No body named '" + text::excerpt(body_) + "' exists.");
    }
    const KindWords& words = wordsOf(kind_);
    if (!(size_ > kZeroFilletSize)) {
        return CommandResult::failure(words.sizeMessage);
    }
    if (!name_.empty() && document.isNameTaken(name_)) {
        return CommandResult::failure("An object named '" + text::excerpt(name_) + "' already exists.");
    }
    if (name_.empty()) {
        name_ = document.uniqueName(words.base);
    }

    std::unique_ptr<DocumentObject> feature = makeFeature();
    EntityPins pins;
    pinEntities(document, elements_, pins);
    feature->setEntityPins(std::move(pins));
    const ObjectId featureId = document.addObject(std::move(feature), -1)->id();
    const SavedBodyState saved = saveBodyState(document, *body);
    body->setFeatures(document.insertBeforeRollback(saved.features, name_));
    const Result<void> rebuilt = body->rebuild(document);
    if (!rebuilt.ok()) {
        restoreBodyState(document, *body, saved);
        document.takeObject(featureId);
        return CommandResult::failure(rebuilt.error());
    }
    savedFeatures_ = saved.features;
    bodyName_ = body->name();
    document.notifyChanged(*body);
    return CommandResult::success(successMessage());
}

void FilletCommand::undo(Document& document)
{
    if (GeometryObject* body = bodyNamed(document, bodyName_)) {
        body->setFeatures(savedFeatures_);
        (void)body->rebuild(document);
        document.notifyChanged(*body);
    }
    if (const DocumentObject* feature = document.objectNamed(name_)) {
        keptFeature_ = document.takeObject(feature->id()).object;
    }
}

Result<std::unique_ptr<Command>> makeFilletCommand(const CommandRecord& record, FilletCommand::Kind kind)
{
    const KindWords& words = wordsOf(kind);
    const std::string command(words.command);
    if (Result<void> names =
            checkArgumentNames(record, {"body", words.list, words.size, "name", words.extra});
        !names) {
        return Error{names.error()};
    }
    bool outward = false;
    if (record.find("direction")) {
        const std::optional<std::string> direction = record.string("direction");
        if (!direction || (*direction != "inside" && *direction != "outside")) {
            return Error{command + ": 'direction' must be \"inside\" or \"outside\"."};
        }
        outward = *direction == "outside";
    }
    std::string body = record.string("body").value_or(std::string());
    if (body.empty()) {
        return Error{command + ": missing string argument 'body'."};
    }
    const std::optional<std::string> list = record.string(words.list);
    std::vector<std::string> elements = list ? splitReferenceArgument(*list) : std::vector<std::string>();
    if (elements.empty()) {
        return Error{command + ": missing '" + std::string(words.list) + "' (names separated by ';')."};
    }
    if (Result<void> size = checkReferenceListSize(command, words.list, elements); !size) {
        return Error{size.error()};
    }
    std::optional<Result<LengthArgument>> size = readLengthArgument(record, words.size);
    if (!size) {
        return Error{command + ": missing length argument '" + std::string(words.size) + "'."};
    }
    if (!size->ok()) {
        return Error{size->error()};
    }
    Result<std::string> readName = readNewObjectName(record);
    if (!readName) {
        return Error{readName.error()};
    }
    std::string name = std::move(readName).value();
    const bool tangentChain =
        kind == FilletCommand::Kind::Shell || record.boolean("tangent_chain").value_or(true);
    return std::unique_ptr<Command>(
        std::make_unique<FilletCommand>(kind, std::move(body), std::move(elements), (*size)->value,
                                        (*size)->expression, tangentChain, outward, std::move(name)));
}

}  // namespace cad
