// STEP export and import: export collection, the XCAF writer and reader, and the walk of the
// file's free shapes.
#include "core/exchange/step_exchange.h"

#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <istream>
#include <streambuf>

#include "core/base/text_utils.h"
#include "core/base/utf8_path.h"
#include "core/document/appearance.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/regular_file.h"
#include "core/exchange/file_helpers.h"
#include "core/exchange/kernel_calls.h"
#include "core/exchange/step_labels.h"
#include "core/exchange/step_numbers.h"

namespace cad {
namespace {

/// A new XCAF document, closed through the application when it goes out of scope.
class XcafDocument {
public:
    XcafDocument()
    {
        prepareKernelTranslators();
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document_);
    }
    ~XcafDocument()
    {
        // Closing only frees the document's data: a failure there is of no consequence.
        geometry::withKernelGuard(
            [&] {
                if (!document_.IsNull()) XCAFApp_Application::GetApplication()->Close(document_);
            },
            [](const std::string&) {});
    }
    XcafDocument(const XcafDocument&) = delete;
    XcafDocument& operator=(const XcafDocument&) = delete;

    Handle(TDocStd_Document)& handle() { return document_; }
    TDF_Label main() const { return document_->Main(); }

private:
    Handle(TDocStd_Document) document_;
};

/// The bytes of a file handed to the kernel's reader a slice at a time, ending early once the
/// deadline has passed: the reader has no poll of its own.
class SlicedBuffer : public std::streambuf {
public:
    SlicedBuffer(std::string& bytes, const geometry::Deadline& deadline) : bytes_(bytes), deadline_(deadline) {}

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (next_ >= bytes_.size() || deadline_.passed()) return traits_type::eof();
        char* begin = bytes_.data() + next_;
        next_ = std::min(bytes_.size(), next_ + kSliceBytes);
        setg(begin, begin, bytes_.data() + next_);
        return traits_type::to_int_type(*gptr());
    }

private:
    static constexpr std::size_t kSliceBytes = std::size_t{1} << 20;
    std::string& bytes_;
    const geometry::Deadline& deadline_;
    std::size_t next_ = 0;
};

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

Result<std::vector<ExchangeBody>> collectExportBodies(const Document& document, const std::vector<std::string>& names)
{
    std::vector<ExchangeBody> bodies;
    if (names.empty()) {
        for (const auto& object : document.objects()) {
            const auto* body = dynamic_cast<const GeometryObject*>(object.get());
            if (body != nullptr && body->visible() && body->component().empty() && !body->shape().shape.IsNull()) {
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
    const std::string notWritten = "The shapes couldn't be written as STEP.";
    const Handle(geometry::Deadline) deadline = new geometry::Deadline(limit);
    XcafDocument document;
    STEPCAFControl_Writer writer;
    Result<bool> transferred = callTranslator<bool>(notWritten, [&]() -> Result<bool> {
        const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document.main());
        const Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(document.main());
        for (const ExchangeBody& body : bodies) {
            if (body.shape.IsNull()) continue;
            const TDF_Label label = shapes->AddShape(body.shape, Standard_False, Standard_True);
            TDataStd_Name::Set(label, TCollection_ExtendedString(text::toValidUtf8(body.name).c_str(), Standard_True));
            if (const std::optional<Quantity_Color> colour = kernelColour(body.colour)) {
                colours->SetColor(label, *colour, XCAFDoc_ColorSurf);
            }
            for (const FaceColour& face : body.faceColours) {
                const std::optional<Quantity_Color> colour = kernelColour(face.colour);
                const TDF_Label faceLabel = colour ? shapes->AddSubShape(label, face.face) : TDF_Label();
                if (!faceLabel.IsNull()) colours->SetColor(faceLabel, *colour, XCAFDoc_ColorSurf);
            }
        }
        writer.SetNameMode(Standard_True);
        writer.SetColorMode(Standard_True);
        const bool done = writer.Transfer(document.handle(), STEPControl_AsIs, nullptr, deadline->Start());
        if (deadline->passed()) return Error{"Writing the STEP file took too long " + limitText(limit) + "."};
        if (!done) return Error{notWritten};
        return true;
    });
    if (!transferred) return transferred;

    Result<void> written = writeThroughTemporaryFile(path, [&](const std::string& temporary) {
        const Result<bool> done = callTranslator<bool>(notWritten, [&]() -> Result<bool> {
            return writer.Write(temporary.c_str()) == IFSelect_RetDone;
        });
        return done.ok() && *done;
    });
    if (!written) return Error{written.error()};
    return true;
}

Result<std::vector<ExchangeBody>> readStepFile(const std::string& path, std::chrono::nanoseconds limit)
{
    const std::string shown = text::excerpt(path);
    if (!isRegularFile(path)) return Error{"No file at " + shown + "."};
    const std::string unreadable = "Couldn't read " + shown + " as STEP.";
    const std::string nothing = shown + ": nothing in it could be turned into shapes.";
    const std::string tooLong = shown + " took too long to read " + limitText(limit) + ".";
    const Handle(geometry::Deadline) deadline = new geometry::Deadline(limit);
    FileRead file = readRegularFile(utf8ToPath(path), kMaxStepFileBytes);
    if (file.status == FileReadStatus::TooLarge) {
        return Error{shown + " is larger than " + std::to_string(kMaxStepFileBytes >> 20) + " MB; a STEP file can be " +
                     std::to_string(kMaxStepFileBytes >> 20) + " MB at most."};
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
    XcafDocument document;

    Result<bool> transferred = callTranslator<bool>(unreadable, [&]() -> Result<bool> {
        STEPCAFControl_Reader reader;
        reader.SetNameMode(Standard_True);
        reader.SetColorMode(Standard_True);
        reader.SetLayerMode(Standard_False);
        SlicedBuffer buffer(file.bytes, *deadline);
        std::istream stream(&buffer);
        const IFSelect_ReturnStatus read = reader.ChangeReader().ReadStream(path.c_str(), stream);
        if (deadline->passed()) return Error{tooLong};
        if (read != IFSelect_RetDone) return Error{unreadable};
        file.bytes = std::string();  // the kernel holds the model now
        Result<bool> done = callTranslator<bool>(nothing, [&]() -> Result<bool> {
            return reader.Transfer(document.handle(), deadline->Start());
        });
        if (deadline->passed()) return Error{tooLong};
        if (!done || !*done) return Error{nothing};
        return true;
    });
    if (!transferred) return Error{transferred.error()};

    LabelWalk walk;
    Result<bool> walked = callTranslator<bool>(unreadable, [&]() -> Result<bool> {
        const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document.main());
        const Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(document.main());
        TDF_LabelSequence free;
        shapes->GetFreeShapes(free);
        for (int i = 1; i <= free.Length(); ++i) {
            Result<void> done = collectLabelBodies(colours, free(i), TopLoc_Location(), labelName(free(i)), {}, walk);
            if (!done) return Error{shown + ": " + done.error()};
        }
        return true;
    });
    if (!walked) return Error{walked.error()};

    const std::string stem = fileStem(path);
    for (ExchangeBody& body : walk.bodies) {
        if (body.name.empty()) body.name = stem;
    }
    if (walk.bodies.empty()) return Error{shown + " has no solids or surfaces."};
    return std::move(walk.bodies);
}

}  // namespace cad
