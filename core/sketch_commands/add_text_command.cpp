// add_text: reading a text entity from its arguments into an entity-adding command.
#include "core/sketch_commands/add_text_command.h"

#include "core/base/units.h"
#include "core/sketch/fonts.h"
#include "core/sketch/text_outlines.h"
#include "core/sketch_commands/entity_factories.h"
#include "core/sketch_commands/text_arguments.h"

namespace cad {
namespace {

Result<sketch::Geometry> textGeometry(const CommandRecord& record)
{
    sketch::Text text;
    text.font = geometry::defaultFontFamily();
    double position[2] = {0.0, 0.0};
    const char* keys[2] = {"x", "y"};
    for (int i = 0; i < 2; ++i) {
        if (std::optional<Result<double>> read = record.length(keys[i], units::Length::Millimeters)) {
            if (!read->ok()) {
                return Error{read->error()};
            }
            position[i] = **read;
        }
    }
    text.position = gp_Pnt2d(position[0], position[1]);
    if (Result<void> applied = applyTextArguments(record, text); !applied.ok()) {
        return Error{applied.error()};
    }
    if (text.path.empty()) {
        if (auto laidOut = geometry::textOutlines(text); !laidOut.ok()) {
            return Error{"add_text: " + laidOut.error()};
        }
    }
    return sketch::Geometry(std::move(text));
}

}  // namespace

Result<std::unique_ptr<Command>> makeAddTextCommand(const CommandRecord& record)
{
    if (Result<void> names = checkTextArgumentNames(record, {"sketch", "x", "y", "construction"}); !names) {
        return Error{names.error()};
    }
    return makeAddEntityCommand(record, "add_text", textGeometry(record));
}

}  // namespace cad
