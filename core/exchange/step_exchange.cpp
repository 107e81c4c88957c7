// STEP export and import: export collection, and the checks before and after the STEP module's
// writer and reader.
#include "core/exchange/step_exchange.h"

#include "core/base/text_utils.h"
#include "core/base/utf8_path.h"
#include "core/document/appearance.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/regular_file.h"
#include "core/exchange/file_helpers.h"
#include "core/exchange/step_module.h"
#include "core/exchange/step_numbers.h"

namespace cad {
namespace {

/// The body with the colour of its look (its own, its component's or its material's) and the
/// colours of the faces whose own look differs.
ExchangeBody exportBody(const Document& document, const GeometryObject& body)
{
    ExchangeBody out{body.label().empty() ? body.name() : body.label(), body.shape().shape, {}, {}};
    if (const std::optional<Appearance> look = document.appearanceOf(body)) {
        out.colour = colorText(look->color, Finish::Matte);
    }
    for (const auto& [name, face] : body.shape().names.ofKind(TopAbs_FACE)) {
        const std::optional<Appearance> look = parseAppearance(body.faceAppearance(name));
        if (!look) continue;
        std::string colour = colorText(look->color, Finish::Matte);
        if (colour != out.colour) out.faceColours.push_back({face, std::move(colour)});
    }
    return out;
}

}  // namespace

Result<std::vector<ExchangeBody>> collectExportBodies(const Document& document,
                                                      const std::vector<std::string>& names)
{
    std::vector<ExchangeBody> bodies;
    if (names.empty()) {
        for (const auto& object : document.objects()) {
            const auto* body = dynamic_cast<const GeometryObject*>(object.get());
            if (body != nullptr && body->visible() && body->component().empty() &&
                !body->shape().shape.IsNull()) {
                bodies.push_back(exportBody(document, *body));
            }
        }
        if (bodies.empty()) return Error{"There are no visible bodies to export."};
        return bodies;
    }
    for (const std::string& name : names) {
        const auto* body = document.findAs<GeometryObject>(name);
        if (body == nullptr) return Error{document.lookupError(text::excerpt(name))};
        if (body->shape().shape.IsNull()) return Error{text::excerpt(name) + " has no shape."};
        bodies.push_back(exportBody(document, *body));
    }
    return bodies;
}

Result<bool> writeStepFile(const std::vector<ExchangeBody>& bodies, const std::string& path,
                           std::chrono::nanoseconds limit)
{
    if (bodies.empty()) return Error{"Nothing to export."};
    const Result<const StepTranslator*>& translator = stepTranslator();
    if (!translator) return Error{translator.error()};
    return (*translator)->write(bodies, path, limit);
}

Result<std::vector<ExchangeBody>> readStepFile(const std::string& path, std::chrono::nanoseconds limit)
{
    const std::string shown = text::excerpt(path);
    if (!isRegularFile(path)) return Error{"No file at " + shown + "."};
    const Handle(geometry::Deadline) deadline = new geometry::Deadline(limit);
    FileRead file = readRegularFile(utf8ToPath(path), kMaxStepFileBytes);
    if (file.status == FileReadStatus::TooLarge) {
        return Error{shown + " is larger than " + std::to_string(kMaxStepFileBytes >> 20) +
                     " MB; a STEP file can be " + std::to_string(kMaxStepFileBytes >> 20) + " MB at most."};
    }
    if (file.status != FileReadStatus::Read) return Error{"No file at " + shown + "."};
    // The kernel's healing loops for ever on a coordinate that is not finite: such a file never
    // reaches it.
    if (const std::optional<NonFiniteStepNumber> number = findNonFiniteStepNumber(file.bytes)) {
        return Error{shown + " has a number that isn't finite (" + number->text + " on line " +
                     std::to_string(number->line) + "), so it can't be imported."};
    }
    // The kernel's reader may search for ever over a file whose instances are not named once each.
    if (const std::optional<std::string> fault = findStepInstanceFault(file.bytes)) {
        return Error{shown + " " + *fault + ", so it can't be imported."};
    }
    const Result<const StepTranslator*>& translator = stepTranslator();
    if (!translator) return Error{translator.error()};
    Result<std::vector<ExchangeBody>> read = (*translator)->read(path, file.bytes, deadline, limit);
    if (!read) return read;

    const std::string stem = fileStem(path);
    for (ExchangeBody& body : *read) {
        if (body.name.empty()) body.name = stem;
    }
    if (read->empty()) return Error{shown + " has no solids or surfaces."};
    return read;
}

}  // namespace cad
