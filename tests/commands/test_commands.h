// Small commands over plain test objects, registered in a test registry, for the tests of the
// command stack and of the registry's name canonicalisation.
#pragma once

#include <string>
#include <vector>

#include "core/commands/command_registry.h"

namespace cad::test {

/// A registry of:
/// - add_object(name, kind): adds a TestObject of that kind word (default "Thing") under the
///   given name or the next free name of the kind; reports the name under "name".
/// - add_pair(first, second): adds two objects; fails, taking the first out again, when the
///   second name is taken.
/// - set_label(object, label): relabels any object.
/// - note_length(object, value): sets the label to the length `value` in millimetres; the
///   factory refuses a value it cannot read.
/// - fail(message): always fails with the message.
/// - draw(sketch, body, feature, count): changes nothing; for canonicalisation.
/// Each factory appends the record it receives to `received` when that is given.
CommandRegistry testRegistry(std::vector<CommandRecord>* received = nullptr);

}  // namespace cad::test
