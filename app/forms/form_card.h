// The form card over the 3D view and the session of the form it shows: the callbacks that turn
// the form into a command record, a preview and a drag handle, the shared reference picker's
// clicks routed into the form, and OK, which runs one record through the window's command stack.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <AIS_Shape.hxx>
#include <Quantity_Color.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "app/chrome/overlay_panel.h"
#include "app/forms/feature_form.h"
#include "app/forms/preview_worker.h"
#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command_record.h"

namespace cad {
class Document;
}

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class DocumentPresenter;
class DragHandle;
class ReferencePicker;

/// What an open form does: every callback may be unset.
struct FormSession {
    /// Where the drag handle shows and which field it writes.
    struct Handle {
        /// The Length or Angle field the drag writes.
        QString key;
        /// A rotation handle; else a linear arrow.
        bool angular = false;
        /// Linear: the arrow's base; angular: the point carried round the axis.
        gp_Pnt origin;
        /// Linear: the arrow's direction.
        gp_Dir direction{1.0, 0.0, 0.0};
        /// Angular: the axis of rotation.
        gp_Ax1 axis{gp_Pnt(0.0, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0)};
        /// mm along `direction`, or degrees about `axis`.
        double value = 0.0;
    };

    /// The record OK runs, or the text of what is missing or wrong.
    std::function<Result<CommandRecord>(const FeatureForm&)> command;
    /// The shape shown as preview; a null shape shows none.
    std::function<TopoDS_Shape(const FeatureForm&)> preview;
    /// In place of `preview`, a preview in two parts: this callback reads the form and the
    /// document at once and answers the rest of the work, which runs on a worker thread while the
    /// window goes on; the preview shown before stays until the outcome arrives. An empty work shows
    /// no preview, with the note the callback left.
    std::function<PreviewWork(const FeatureForm&)> previewWork;
    /// Runs first in every refresh and may change the form.
    std::function<void(FeatureForm&)> onChange;
    std::function<std::optional<Handle>(const FeatureForm&)> handle;
    /// Replaces the default OK; true closes the form.
    std::function<bool(const FeatureForm&)> onAccept;
    /// Runs when the card closes, whichever way.
    std::function<void()> onClose;
    /// Empty: green #05AA3D.
    std::optional<Quantity_Color> previewColor;
    /// 0 opaque, 1 invisible.
    double previewTransparency = 0.55;
    bool previewOnTop = false;
    /// The preview is built on the next turn of the event loop, once for a burst of changes; the
    /// record, message and OK state still follow every change at once.
    bool previewNextTurn = false;
    /// `command` runs even while a required pick is missing, so its text says which one; OK stays
    /// disabled until every required pick is made.
    bool commandNamesMissingPicks = false;
};

/// A definition's evaluation kept for the rest of one refresh of the card: the record, the drag
/// handle and the preview of a form then evaluate it once.
template <class Value>
class RefreshMemo {
public:
    template <class Evaluate>
    const Value& get(std::uint64_t refresh, const Json& definition, Evaluate&& evaluate)
    {
        if (!value_ || refresh != refresh_ || definition != definition_) {
            value_.emplace(evaluate());
            refresh_ = refresh;
            definition_ = definition;
        }
        return *value_;
    }

private:
    std::optional<Value> value_;
    std::uint64_t refresh_ = 0;
    Json definition_;
};

class FormCard : public QObject {
    Q_OBJECT

public:
    /// What the card asks of the window around it; every function may be unset.
    struct Host {
        /// Runs a record through the window's command stack; whether it succeeded.
        std::function<bool(const CommandRecord&)> runCommand;
        /// Runs work of the kernel with the window painting and under the command's time limit.
        std::function<void(const std::function<void()>&)> runResponsive;
        /// Closes the window's other tool cards and ends measuring before a form opens.
        std::function<void()> closeOtherCards;
        /// The sketch being edited; empty when none.
        std::function<QString()> sketchName;
        /// Switches the sketch session to its Select tool.
        std::function<void()> selectSketchTool;
        /// Gives the view back to the sketch session after a form closes.
        std::function<void()> resumeSketch;
        /// Places the overlays again.
        std::function<void()> layoutOverlays;
        /// The hover tooltip over the view; empty hides it.
        std::function<void(const QString&)> showHoverText;
        /// The extrude card, which shares the picker while no form is open.
        std::function<bool()> extrudeCardVisible;
        std::function<bool()> extrudeCardEditing;
        std::function<void(const std::string&)> pickProfiles;
        std::function<void()> closeExtrude;
    };

    /// The card (hidden, a child of `viewport`), its form and the shared picker. The document,
    /// view, presenter and drag handle must outlive it.
    FormCard(Document& document, rendering::Viewport* viewport, DocumentPresenter* presenter,
             DragHandle* dragHandle, Host host, QObject* parent = nullptr);
    /// Closes the form (running its `onClose`) and deletes the card, the form and the picker.
    ~FormCard() override;
    FormCard(const FormCard&) = delete;
    FormCard& operator=(const FormCard&) = delete;

    /// Opens the card for a new form, closing the one open before; `init` loads its values.
    void show(const FeatureForm::Spec& spec, FormSession session,
              const std::function<void(FeatureForm&)>& init = {});
    /// Runs the open form's callbacks again: highlight, preview, drag handle, message, OK.
    void refresh();
    /// What OK does: the form's own OK, else its record run after the card has closed.
    void accept();
    /// Closes the card and forgets the session; nothing while it is closed.
    void close();
    bool isOpen() const;
    /// A value dragged on the window's drag handle: true when the open form took it.
    bool takeDraggedValue(double value);

    Document& document() const { return document_; }
    DocumentPresenter* presenter() const { return presenter_; }
    FeatureForm& form() const { return *form_; }
    OverlayPanel* card() const { return card_; }
    ReferencePicker& picker() const { return *picker_; }
    Host& host() { return host_; }
    /// The field the drag handle writes; empty when it drives no field of the form.
    const QString& dragHandleKey() const { return dragHandleKey_; }
    /// Counts the refreshes; callbacks that share work within one refresh compare it.
    std::uint64_t refreshCount() const { return refreshCount_; }
    /// Counts the runs of the open forms' `preview` callbacks.
    std::uint64_t previewRuns() const { return previewRuns_; }
    /// Whether a preview's work computes on the worker thread, its outcome still to come.
    bool previewComputing() const { return previewWorker_ != nullptr && previewWorker_->busy(); }
    /// Counts the outcomes of previews' work on the worker thread taken into the card.
    std::uint64_t previewOutcomes() const { return previewOutcomes_; }
    /// The preview presentation; null before the first preview of a form.
    const opencascade::handle<AIS_Shape>& previewPresentation() const { return preview_; }

    /// A note a `preview` callback may leave for the refresh (why no preview was built), and
    /// whether it is an error that keeps OK disabled. Cleared just before `preview` runs.
    QString formPreviewMessage;
    bool formPreviewError = false;

private:
    void routePick(const std::string& reference);
    void routeChain(const std::vector<std::string>& references);
    void routeEscape();
    /// A click on nothing: the active pick field keeps taking clicks, and what it takes shows as
    /// the form's message, unless an error shows there.
    void routeMiss();
    void showPreview(const TopoDS_Shape& shape);
    void removePreview();
    /// Builds the preview put off by a refresh of a form that builds it on the next turn.
    void runPendingPreview();
    /// Shows the outcome of the preview's work that the last refresh started.
    void takePreviewOutcome(PreviewOutcome outcome);
    /// The note shown while a preview's work takes longer than a moment.
    void showPreviewBusy();
    /// Runs `work` under the command's time limit with the window painting, turning the kernel's
    /// failures into `onFailure`'s value.
    template <class Work, class OnFailure>
    auto guarded(Work&& work, OnFailure&& onFailure);

    Document& document_;
    rendering::Viewport* viewport_ = nullptr;
    DocumentPresenter* presenter_ = nullptr;
    DragHandle* dragHandle_ = nullptr;
    Host host_;
    QPointer<OverlayPanel> card_;
    FeatureForm* form_ = nullptr;
    std::unique_ptr<ReferencePicker> picker_;
    FormSession session_;
    opencascade::handle<AIS_Shape> preview_;
    QString dragHandleKey_;
    bool inOnChange_ = false;
    std::uint64_t refreshCount_ = 0;
    /// A preview waits for the next turn of the event loop (the refresh that asked for it).
    bool previewPending_ = false;
    std::uint64_t previewRuns_ = 0;
    std::uint64_t pendingRefresh_ = 0;
    std::unique_ptr<PreviewWorker> previewWorker_;
    QTimer* previewBusy_ = nullptr;
    std::uint64_t previewOutcomes_ = 0;
};

}  // namespace cad::ui
