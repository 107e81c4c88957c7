// The form card: opening a form, refreshing it after every change (record, drag handle, preview,
// message and OK), OK, closing, and the shared picker's clicks, chains and Escape.
#include "app/forms/form_card.h"

#include <utility>

#include <QTimer>

#include <AIS_InteractiveContext.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_LineAspect.hxx>

#include "app/chrome/drag_handle.h"
#include "app/chrome/overlay_panel.h"
#include "app/forms/reference_picker.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/looks.h"
#include "app/rendering/view_mesh.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/features/deadline.h"

namespace cad::ui {
namespace {

constexpr double kPreviewEdgeWidth = 1.5;
constexpr double kPreviewWireWidth = 2.5;
constexpr int kShadedMode = 1;
/// A preview's chordal deviation against a shown body's of the same size.
constexpr double kPreviewCoarsening = 4.0;
/// A preview's work computing longer than this says so in the card's message line.
constexpr int kPreviewBusyNoteMs = 300;

/// The presentation draws the mesh its shape has; a shape left unmeshed is meshed by the view.
void meshPreviewAt(const opencascade::handle<AIS_Shape>& preview, double deviation)
{
    preview->Attributes()->SetAutoTriangulation(deviation > 0.0 ? Standard_False : Standard_True);
    if (deviation > 0.0) {
        setMeshDeviation(preview, deviation);
    }
}

Quantity_Color defaultPreviewColor()
{
    return srgbColor({5.0 / 255.0, 170.0 / 255.0, 61.0 / 255.0});
}

}  // namespace

FormCard::FormCard(Document& document, rendering::Viewport* viewport, DocumentPresenter* presenter,
                   DragHandle* dragHandle, Host host, QObject* parent)
    : QObject(parent),
      document_(document),
      viewport_(viewport),
      presenter_(presenter),
      dragHandle_(dragHandle),
      host_(std::move(host))
{
    form_ = new FeatureForm();
    form_->describer = [this](const std::string& reference) {
        return describeReference(document_, reference);
    };
    form_->refreshPickButtons();
    card_ = new OverlayPanel(tr("Plane"), QStringLiteral("plane"), form_, viewport_);
    card_->setObjectName(QStringLiteral("formCard"));
    card_->hide();
    picker_ = std::make_unique<ReferencePicker>(&document_, viewport_, presenter_);
    previewWorker_ = std::make_unique<PreviewWorker>(
        [this](std::uint64_t, PreviewOutcome outcome) { takePreviewOutcome(std::move(outcome)); });
    previewBusy_ = new QTimer(this);
    previewBusy_->setSingleShot(true);
    previewBusy_->setInterval(kPreviewBusyNoteMs);
    connect(previewBusy_, &QTimer::timeout, this, &FormCard::showPreviewBusy);

    connect(form_, &FeatureForm::changed, this, &FormCard::refresh);
    connect(form_, &FeatureForm::accepted, this, &FormCard::accept);
    connect(form_, &FeatureForm::cancelled, this, &FormCard::close);
    connect(form_, &FeatureForm::activePickChanged, this, [this] {
        if (picker_->isActive()) {
            picker_->setFilter(form_->activePickFilter());
        }
        if (host_.layoutOverlays) {
            host_.layoutOverlays();
        }
    });
    connect(picker_.get(), &ReferencePicker::picked, this, &FormCard::routePick);
    connect(picker_.get(), &ReferencePicker::pickedChain, this, &FormCard::routeChain);
    connect(picker_.get(), &ReferencePicker::escapePressed, this, &FormCard::routeEscape);
    connect(picker_.get(), &ReferencePicker::pickedNothing, this, &FormCard::routeMiss);
    connect(picker_.get(), &ReferencePicker::hoverTextChanged, this, [this](const QString& text) {
        if (host_.showHoverText) {
            host_.showHoverText(text);
        }
    });
}

FormCard::~FormCard()
{
    // A preview's work still computing holds only its copies: it is stopped and waited for.
    previewWorker_->stop();
    close();
    // The picker leaves the view and the presenter as it found them before they go.
    picker_.reset();
    delete card_.data();
}

bool FormCard::isOpen() const
{
    return card_ != nullptr && card_->isVisible();
}

void FormCard::show(const FeatureForm::Spec& spec, FormSession session,
                    const std::function<void(FeatureForm&)>& init)
{
    close();
    if (host_.closeOtherCards) {
        host_.closeOtherCards();
    }
    session_ = std::move(session);
    form_->build(spec);
    if (init) {
        init(*form_);
    }
    card_->setTitle(spec.title, spec.icon);
    card_->setCollapsed(false);
    card_->show();
    card_->raise();
    picker_->activate(form_->activePickFilter());
    picker_->showPicked(form_->allPicks());
    refresh();
    if (host_.layoutOverlays) {
        host_.layoutOverlays();
    }
}

// One guard around every callback: a form's own fault is its message, never an escape.
template <class Work, class OnFailure>
auto FormCard::guarded(Work&& work, OnFailure&& onFailure)
{
    using Value = decltype(work());
    std::optional<Value> value;
    const auto run = [&] {
        const geometry::CommandDeadline limit(geometry::kCommandKernelLimit);
        value.emplace(geometry::withKernelGuard(work, onFailure));
    };
    if (host_.runResponsive) {
        host_.runResponsive(run);
    } else {
        run();
    }
    return value ? std::move(*value) : onFailure(std::string("The form's work was abandoned."));
}

void FormCard::refresh()
{
    if (!isOpen()) {
        return;
    }
    ++refreshCount_;
    // The preview's work of an earlier refresh computed what the form no longer holds.
    previewWorker_->abandon();
    previewBusy_->stop();

    QString message;
    bool error = false;
    bool failed = false;
    const auto fail = [&](const std::string& text) {
        if (message.isEmpty()) {
            message = QString::fromStdString(text);
            error = true;
        }
        failed = true;
    };

    if (session_.onChange && !inOnChange_) {
        inOnChange_ = true;
        guarded(
            [&] {
                session_.onChange(*form_);
                return true;
            },
            [&](const std::string& text) {
                fail(text);
                return false;
            });
        inOnChange_ = false;
    }
    picker_->showPicked(form_->allPicks());

    bool ready = form_->picksComplete();
    if (const QString numbers = form_->numberError(); !numbers.isEmpty()) {
        message = numbers;
        error = true;
        ready = false;
    }
    const bool picksMissing = !form_->picksComplete();
    if (session_.command &&
        (ready || (picksMissing && message.isEmpty() && session_.commandNamesMissingPicks))) {
        const Result<CommandRecord> record =
            guarded([&] { return session_.command(*form_); },
                    [](const std::string& text) -> Result<CommandRecord> { return Error{text}; });
        if (!record.ok()) {
            message = QString::fromStdString(record.error());
            error = true;
            ready = false;
        }
    }

    std::optional<FormSession::Handle> place;
    if (session_.handle && !failed) {
        place = guarded([&] { return session_.handle(*form_); },
                        [&](const std::string& text) -> std::optional<FormSession::Handle> {
                            fail(text);
                            return std::nullopt;
                        });
    }
    if (place && !failed) {
        dragHandleKey_ = place->key;
        if (place->angular) {
            dragHandle_->showAngular(place->axis, place->origin, place->value);
        } else {
            dragHandle_->showLinear(place->origin, gp_Vec(place->direction), place->value, 1.0);
        }
    } else {
        dragHandleKey_.clear();
        dragHandle_->dismiss();
    }

    formPreviewMessage.clear();
    formPreviewError = false;
    TopoDS_Shape shape;
    if (ready && !failed && session_.preview && session_.previewNextTurn) {
        // The shown preview stays until the one of this refresh is built.
        pendingRefresh_ = refreshCount_;
        if (!previewPending_) {
            previewPending_ = true;
            QTimer::singleShot(0, this, &FormCard::runPendingPreview);
        }
        form_->setMessage(message, error);
        form_->setAcceptEnabled(ready);
        viewport_->requestRedraw();
        return;
    }
    previewPending_ = false;
    if (ready && !failed && session_.previewWork) {
        ++previewRuns_;
        PreviewWork work = guarded([&] { return session_.previewWork(*form_); },
                                   [&](const std::string& text) {
                                       fail(text);
                                       return PreviewWork();
                                   });
        if (work && !failed) {
            // The shown preview and its note stay until the work's outcome replaces them; an error
            // of the form before goes at once.
            previewWorker_->start(std::move(work));
            previewBusy_->start();
            if (form_->messageIsError()) {
                form_->setMessage(QString(), false);
            }
            form_->setAcceptEnabled(ready);
            viewport_->requestRedraw();
            return;
        }
    } else if (ready && !failed && session_.preview) {
        ++previewRuns_;
        shape = guarded([&] { return session_.preview(*form_); },
                        [&](const std::string& text) {
                            fail(text);
                            return TopoDS_Shape();
                        });
    }
    if (failed) {
        // A form that threw shows its text and nothing of what it was building.
        ready = false;
        shape.Nullify();
        dragHandleKey_.clear();
        dragHandle_->dismiss();
    }
    showPreview(shape);

    if (message.isEmpty() && !formPreviewMessage.isEmpty()) {
        message = formPreviewMessage;
        error = formPreviewError;
        if (formPreviewError) {
            ready = false;
        }
    }
    form_->setMessage(message, error);
    form_->setAcceptEnabled(ready);
    viewport_->requestRedraw();
}

void FormCard::runPendingPreview()
{
    if (!previewPending_) {
        return;
    }
    previewPending_ = false;
    if (!isOpen() || !session_.preview) {
        return;
    }
    // The form as the last refresh left it: that refresh found it ready.
    const std::uint64_t asked = pendingRefresh_;
    formPreviewMessage.clear();
    formPreviewError = false;
    QString failure;
    ++previewRuns_;
    TopoDS_Shape shape = guarded([&] { return session_.preview(*form_); },
                                 [&](const std::string& text) {
                                     failure = QString::fromStdString(text);
                                     return TopoDS_Shape();
                                 });
    if (!isOpen() || previewPending_ || asked != pendingRefresh_) {
        // The form closed or changed while the preview was built: a newer turn shows its own.
        return;
    }
    if (!failure.isEmpty()) {
        shape.Nullify();
        dragHandleKey_.clear();
        dragHandle_->dismiss();
        form_->setMessage(failure, true);
        form_->setAcceptEnabled(false);
    } else if (form_->message().isEmpty() && !formPreviewMessage.isEmpty()) {
        form_->setMessage(formPreviewMessage, formPreviewError);
        if (formPreviewError) {
            form_->setAcceptEnabled(false);
        }
    }
    showPreview(shape);
    viewport_->requestRedraw();
}

void FormCard::takePreviewOutcome(PreviewOutcome outcome)
{
    previewBusy_->stop();
    if (!isOpen()) {
        return;
    }
    ++previewOutcomes_;
    if (outcome.error) {
        outcome.shape.Nullify();
        form_->setAcceptEnabled(false);
    }
    showPreview(outcome.shape);
    form_->setMessage(outcome.note, outcome.error);
    viewport_->requestRedraw();
}

void FormCard::showPreviewBusy()
{
    if (isOpen() && previewComputing() && !form_->messageIsError()) {
        form_->setMessage(tr("Working out the preview…"), false);
    }
}

void FormCard::showPreview(const TopoDS_Shape& shape)
{
    const opencascade::handle<AIS_InteractiveContext>& context = viewport_->context();
    if (shape.IsNull()) {
        if (!preview_.IsNull() && context->IsDisplayed(preview_)) {
            context->Erase(preview_, Standard_False);
        }
        return;
    }
    if (!preview_.IsNull() && preview_->Shape().IsEqual(shape) && context->IsDisplayed(preview_)) {
        // The very shape shown already (a form that kept it): nothing to mesh or draw again.
        return;
    }
    // Meshed here, under the limits the view's meshing keeps, rather than unbounded in the next
    // paint; coarser than a body's: faces the preview shares with a shown body keep their mesh.
    const double deviation = meshForView(shape, kPreviewCoarsening * meshDeviation(shape)).deviation;
    if (!preview_.IsNull()) {
        preview_->SetShape(shape);
        meshPreviewAt(preview_, deviation);
        context->Display(preview_, kShadedMode, -1, Standard_False);
        context->Redisplay(preview_, Standard_False);
        return;
    }
    preview_ = new AIS_Shape(shape);
    meshPreviewAt(preview_, deviation);
    const Quantity_Color color = session_.previewColor.value_or(defaultPreviewColor());
    preview_->SetColor(color);
    preview_->SetTransparency(session_.previewTransparency);
    const opencascade::handle<Prs3d_Drawer>& drawer = preview_->Attributes();
    drawer->SetFaceBoundaryDraw(Standard_True);
    drawer->SetFaceBoundaryAspect(new Prs3d_LineAspect(color, Aspect_TOL_SOLID, kPreviewEdgeWidth));
    drawer->SetWireAspect(new Prs3d_LineAspect(color, Aspect_TOL_SOLID, kPreviewWireWidth));
    if (session_.previewOnTop) {
        preview_->SetZLayer(Graphic3d_ZLayerId_Topmost);
    }
    context->Display(preview_, kShadedMode, -1, Standard_False);
}

void FormCard::removePreview()
{
    if (preview_.IsNull()) {
        return;
    }
    viewport_->context()->Remove(preview_, Standard_False);
    preview_.Nullify();
}

void FormCard::accept()
{
    if (!isOpen()) {
        return;
    }
    if (session_.onAccept) {
        bool closing = false;
        geometry::withKernelGuard(
            [&] { closing = session_.onAccept(*form_); },
            [&](const std::string& text) { form_->setMessage(QString::fromStdString(text), true); });
        if (closing) {
            close();
        }
        return;
    }
    if (!session_.command) {
        return;
    }
    // The record is built afresh, not from what the last refresh evaluated.
    ++refreshCount_;
    // OK with a number that does not read refuses as the refresh does.
    if (const QString numbers = form_->numberError(); !numbers.isEmpty()) {
        form_->setMessage(numbers, true);
        form_->setAcceptEnabled(false);
        return;
    }
    const Result<CommandRecord> record = geometry::withKernelGuard(
        [&] { return session_.command(*form_); },
        [](const std::string& text) -> Result<CommandRecord> { return Error{text}; });
    if (!record.ok()) {
        form_->setMessage(QString::fromStdString(record.error()), true);
        return;
    }
    const CommandRecord copy = record.value();
    close();
    if (host_.runCommand) {
        host_.runCommand(copy);
    }
}

void FormCard::close()
{
    if (!isOpen()) {
        return;
    }
    picker_->deactivate();
    previewPending_ = false;
    previewWorker_->abandon();
    previewBusy_->stop();
    dragHandle_->dismiss();
    dragHandleKey_.clear();
    removePreview();
    card_->hide();
    // The session goes before its onClose runs, so a close from inside it finds the card closed.
    FormSession closing = std::exchange(session_, FormSession{});
    if (closing.onClose) {
        geometry::withKernelGuard([&] { closing.onClose(); }, [](const std::string&) {});
    }
    picker_->excludeSketch.clear();
    picker_->onlySketch.clear();
    if (host_.sketchName && !host_.sketchName().isEmpty() && host_.resumeSketch) {
        host_.resumeSketch();
    }
    if (host_.showHoverText) {
        host_.showHoverText(QString());
    }
    viewport_->requestRedraw();
    viewport_->setFocus(Qt::OtherFocusReason);
    if (host_.layoutOverlays) {
        host_.layoutOverlays();
    }
}

bool FormCard::takeDraggedValue(double value)
{
    if (!isOpen() || dragHandleKey_.isEmpty()) {
        return false;
    }
    form_->setLength(dragHandleKey_, value);
    refresh();
    return true;
}

void FormCard::routePick(const std::string& reference)
{
    if (!isOpen() && host_.extrudeCardVisible && host_.extrudeCardVisible()) {
        const bool editing = host_.extrudeCardEditing && host_.extrudeCardEditing();
        if (!editing && host_.pickProfiles) {
            host_.pickProfiles(reference);
        }
        return;
    }
    if (!form_->activePick().isEmpty()) {
        form_->addPick(reference);
        picker_->showPicked(form_->allPicks());
    }
}

void FormCard::routeChain(const std::vector<std::string>& references)
{
    if (!form_->activePick().isEmpty()) {
        form_->addPicks(references);
        picker_->showPicked(form_->allPicks());
    }
}

void FormCard::routeMiss()
{
    // An error stays: it says what keeps OK disabled.
    if (!isOpen() || form_->activePick().isEmpty() || form_->messageIsError()) {
        return;
    }
    for (const FeatureForm::Field& field : form_->spec().fields) {
        if (field.key == form_->activePick()) {
            if (!field.tooltip.isEmpty()) {
                form_->setMessage(field.tooltip, false);
            }
            return;
        }
    }
}

void FormCard::routeEscape()
{
    if (!isOpen() && host_.extrudeCardVisible && host_.extrudeCardVisible()) {
        if (host_.closeExtrude) {
            host_.closeExtrude();
        }
        return;
    }
    close();
}

}  // namespace cad::ui
