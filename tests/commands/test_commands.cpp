// The small commands of the test registry.
#include "tests/commands/test_commands.h"

#include <memory>

#include "core/base/text_utils.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "tests/support/test_features.h"

namespace cad::test {
namespace {

using Made = Result<std::unique_ptr<Command>>;

template <class C, class... Args>
Made make(Args&&... args)
{
    return std::unique_ptr<Command>(std::make_unique<C>(std::forward<Args>(args)...));
}

// Adds objects by name and keeps them for redo once undone.
class AddObjectsCommand : public Command {
public:
    AddObjectsCommand(CommandRecord record, std::vector<std::string> names, std::string kind)
        : record_(std::move(record)), names_(std::move(names)), kind_(std::move(kind))
    {
    }
    CommandRecord record() const override { return record_; }

    CommandResult execute(Document& document) override
    {
        if (names_.empty()) {
            names_.push_back(document.uniqueName(kind_));
            record_.set("name", names_.front());
        }
        if (kept_.empty()) {
            for (const std::string& name : names_) {
                kept_.push_back(std::make_unique<TestObject>(name, kind_));
            }
        }
        ids_.clear();
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            if (document.isNameTaken(kept_[i]->name())) {
                // Take back what this call added, so that the failure changes nothing.
                for (std::size_t j = i; j-- > 0;) {
                    kept_[j] = document.takeObject(ids_[j]).object;
                }
                ids_.clear();
                return CommandResult::failure(record_.name + ": the name '" + kept_[i]->name() +
                                              "' is taken.");
            }
            ids_.push_back(document.addObject(std::move(kept_[i]))->id());
        }
        kept_.clear();
        return CommandResult::success("Added " + names_.back() + ".");
    }

    void undo(Document& document) override
    {
        kept_.resize(ids_.size());
        for (std::size_t j = ids_.size(); j-- > 0;) {
            kept_[j] = document.takeObject(ids_[j]).object;
        }
    }

private:
    CommandRecord record_;
    std::vector<std::string> names_;
    std::string kind_;
    std::vector<ObjectId> ids_;
    std::vector<std::unique_ptr<DocumentObject>> kept_;
};

class SetLabelCommand : public Command {
public:
    SetLabelCommand(CommandRecord record, std::string object, std::string label)
        : record_(std::move(record)), object_(std::move(object)), label_(std::move(label))
    {
    }
    CommandRecord record() const override { return record_; }

    CommandResult execute(Document& document) override
    {
        DocumentObject* object = document.objectNamed(object_);
        if (!object) {
            return CommandResult::failure(document.lookupError(object_));
        }
        old_ = object->label();
        object->setLabel(label_);
        document.notifyChanged(*object);
        return CommandResult::success();
    }

    void undo(Document& document) override
    {
        DocumentObject* object = document.objectNamed(object_);
        CAD_ASSERT(object != nullptr);
        object->setLabel(old_);
        document.notifyChanged(*object);
    }

private:
    CommandRecord record_;
    std::string object_;
    std::string label_;
    std::string old_;
};

class FailCommand : public Command {
public:
    explicit FailCommand(CommandRecord record) : record_(std::move(record)) {}
    CommandRecord record() const override { return record_; }
    CommandResult execute(Document&) override
    {
        return CommandResult::failure(record_.string("message").value_or("fail: failed."));
    }
    void undo(Document&) override { CAD_ASSERT(false); }

private:
    CommandRecord record_;
};

class NothingCommand : public Command {
public:
    explicit NothingCommand(CommandRecord record) : record_(std::move(record)) {}
    CommandRecord record() const override { return record_; }
    CommandResult execute(Document&) override { return CommandResult::success(); }
    void undo(Document&) override {}

private:
    CommandRecord record_;
};

}  // namespace

CommandRegistry testRegistry(std::vector<CommandRecord>* received)
{
    const auto seen = [received](const CommandRecord& record) {
        if (received) {
            received->push_back(record);
        }
    };
    CommandRegistry registry;
    registry.add("add_object", "Adds a test object.",
                 [seen](const CommandRecord& record) -> Made {
                     seen(record);
                     if (Result<void> names = checkArgumentNames(record, {"name", "kind"}); !names.ok()) {
                         return Error{names.error()};
                     }
                     const std::string name = record.string("name").value_or("");
                     return make<AddObjectsCommand>(
                         record, name.empty() ? std::vector<std::string>{} : std::vector{name},
                         record.string("kind").value_or("Thing"));
                 },
                 {textParam("name", false, "Default ThingN.", {}), textParam("kind", false, "", {})});

    registry.add("add_pair", "Adds two test objects.",
                 [seen](const CommandRecord& record) -> Made {
                     seen(record);
                     const auto first = record.string("first");
                     const auto second = record.string("second");
                     if (!first || !second) {
                         return Error{"add_pair: missing name."};
                     }
                     return make<AddObjectsCommand>(record, std::vector{*first, *second}, "Thing");
                 },
                 {textParam("first", true, "", {}), textParam("second", true, "", {})});

    registry.add("set_label", "Relabels an object.",
                 [seen](const CommandRecord& record) -> Made {
                     seen(record);
                     if (Result<void> names = checkArgumentNames(record, {"object", "label"}); !names.ok()) {
                         return Error{names.error()};
                     }
                     return make<SetLabelCommand>(record, record.string("object").value_or(""),
                                                  record.string("label").value_or(""));
                 },
                 {objectParam("object", true, "", "object"), textParam("label", true, "", {})});

    registry.add("note_length", "Labels an object with a length.",
                 [seen](const CommandRecord& record) -> Made {
                     seen(record);
                     const auto value = record.length("value", units::Length::Millimeters);
                     if (!value) {
                         return Error{"note_length: missing length argument 'value'."};
                     }
                     if (!value->ok()) {
                         return Error{value->error()};
                     }
                     return make<SetLabelCommand>(record, record.string("object").value_or(""),
                                                  text::formatNumber(value->value()));
                 },
                 {objectParam("object", true, "", "object"), lengthParam("value", true, "")});

    registry.add("fail", "Fails.",
                 [seen](const CommandRecord& record) -> Made {
                     seen(record);
                     return make<FailCommand>(record);
                 },
                 {textParam("message", false, "", {})});

    registry.add(
        "draw", "Draws nothing.",
        [seen](const CommandRecord& record) -> Made {
            seen(record);
            return make<NothingCommand>(record);
        },
        {sketchParam(), objectParam("body", false, "", "body"), objectParam("feature", false, "", "feature"),
         ParamSpec("count", ParamKind::Integer, false, "", {}, "object")});
    return registry;
}

}  // namespace cad::test
