// The STEP module: the kernel's STEP translator set-up, the XCAF writer and reader, the walk of a
// read file's free shapes, and the module's entry point.
#include "core/exchange/step_translation.h"

#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Controller.hxx>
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

#include <algorithm>
#include <istream>
#include <mutex>
#include <streambuf>

#include "core/base/text_utils.h"
#include "core/exchange/file_helpers.h"
#include "core/exchange/kernel_calls.h"
#include "core/exchange/step_labels.h"
#include "core/exchange/step_module.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#include <BRepPrimAPI_MakeBox.hxx>
#include <STEPControl_Writer.hxx>
#endif

namespace cad {
namespace {

void setUpStepTranslator()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler kernelKeepsThese;
#endif
    STEPCAFControl_Controller::Init();
    XCAFApp_Application::GetApplication();
#if defined(__SANITIZE_ADDRESS__)
    // The STEP writer makes its default placement on its first transfer.
    STEPControl_Writer writer;
    writer.Transfer(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape(), STEPControl_AsIs);
#endif
}

/// A new XCAF document, closed through the application when it goes out of scope.
class XcafDocument {
public:
    XcafDocument()
    {
        prepareStepTranslators();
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

    Handle(TDocStd_Document) & handle() { return document_; }
    TDF_Label main() const { return document_->Main(); }

private:
    Handle(TDocStd_Document) document_;
};

/// The bytes of a file handed to the kernel's reader a slice at a time, ending early once the
/// deadline has passed: the reader has no poll of its own.
class SlicedBuffer : public std::streambuf {
public:
    SlicedBuffer(std::string& bytes, const geometry::Deadline& deadline) : bytes_(bytes), deadline_(deadline)
    {
    }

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

}  // namespace

void prepareStepTranslators()
{
    static std::once_flag once;
    std::call_once(once, [] {
        prepareKernelTranslators();
        setUpStepTranslator();
    });
}

Result<bool> writeStepBodies(const std::vector<ExchangeBody>& bodies, const std::string& path,
                             std::chrono::nanoseconds limit)
{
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
            TDataStd_Name::Set(
                label, TCollection_ExtendedString(text::toValidUtf8(body.name).c_str(), Standard_True));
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

Result<std::vector<ExchangeBody>> readStepBodies(const std::string& path, std::string& bytes,
                                                 const Handle(geometry::Deadline) & deadline,
                                                 std::chrono::nanoseconds limit)
{
    const std::string shown = text::excerpt(path);
    const std::string unreadable = "Couldn't read " + shown + " as STEP.";
    const std::string nothing = shown + ": nothing in it could be turned into shapes.";
    const std::string tooLong = shown + " took too long to read " + limitText(limit) + ".";
    XcafDocument document;

    Result<bool> transferred = callTranslator<bool>(unreadable, [&]() -> Result<bool> {
        STEPCAFControl_Reader reader;
        reader.SetNameMode(Standard_True);
        reader.SetColorMode(Standard_True);
        reader.SetLayerMode(Standard_False);
        SlicedBuffer buffer(bytes, *deadline);
        std::istream stream(&buffer);
        const IFSelect_ReturnStatus read = reader.ChangeReader().ReadStream(path.c_str(), stream);
        if (deadline->passed()) return Error{tooLong};
        if (read != IFSelect_RetDone) return Error{unreadable};
        bytes = std::string();  // the kernel holds the model now
        Result<bool> done = callTranslator<bool>(
            nothing, [&]() -> Result<bool> { return reader.Transfer(document.handle(), deadline->Start()); });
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
            Result<void> done =
                collectLabelBodies(colours, free(i), TopLoc_Location(), labelName(free(i)), {}, walk);
            if (!done) return Error{shown + ": " + done.error()};
        }
        return true;
    });
    if (!walked) return Error{walked.error()};
    return std::move(walk.bodies);
}

}  // namespace cad

/// The module's entry point, found by name when the module is loaded.
extern "C" __attribute__((visibility("default"))) const cad::StepTranslator* kcad_step_translator()
{
    static const cad::StepTranslator table{cad::kStepTranslatorVersion, &cad::writeStepBodies,
                                           &cad::readStepBodies};
    return &table;
}
