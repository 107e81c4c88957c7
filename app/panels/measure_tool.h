// The measure tool of the 3D view: clicks pick faces, edges, vertices or whole bodies (at most
// two), the tool measures between two picks and draws the picks, the dashed distance line with its
// label and the centres of mass of picked bodies over the model. It reads the document only.
#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include <AIS_Shape.hxx>
#include <AIS_TextLabel.hxx>
#include <Quantity_Color.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "app/rendering/viewport_tool.h"
#include "core/base/units.h"
#include "core/document/document_object.h"
#include "core/document/material.h"
#include "core/features/measurement.h"

namespace cad {
class Document;
}
namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class DocumentPresenter;

/// The colour of pick slot 0 (green #05aa3d) or of slot 1 and later (blue #409cff).
const Quantity_Color& pickColor(int index);

/// "x, y, z", each a length in `unit` with its suffix and `decimals` (negative: the unit's own).
QString formatPoint(const gp_Pnt& point, units::Length unit, int decimals);

class MeasureTool : public QObject, public rendering::ViewportTool {
    Q_OBJECT

public:
    /// What a click picks, in the order of the panel's choice.
    enum Mode : int {
        Elements = 0,  ///< the face, edge or vertex under the pointer
        Bodies = 1,    ///< the whole current shape of the body under the pointer
    };

    /// One picked item.
    struct Pick {
        ObjectId objectId = 0;
        /// The face, edge or vertex, or a body's whole current shape.
        TopoDS_Shape shape;
        /// A whole body's mass properties, taken once when it was clicked.
        std::optional<MassProperties> mass;
    };

    MeasureTool(Document& document, rendering::Viewport& view, DocumentPresenter& presenter,
                QObject* parent = nullptr);
    ~MeasureTool() override;

    /// Shows the markers, forgets the picks and becomes the view's tool; nothing while active.
    void start();
    /// Removes what it shows, forgets the picks and leaves the view; nothing while inactive.
    void stop();
    bool isActive() const { return active_; }
    /// Forgets the picks and the measurement; false when there were none.
    bool clearPicks();
    /// Another mode forgets the picks.
    void setMode(Mode mode);
    Mode mode() const { return mode_; }
    /// Decimals of every shown value: -1 the unit's automatic ones, else 0 to 6. The picks stay.
    void setDecimals(int decimals);
    int decimals() const { return decimals_; }

    /// At most two, in the order clicked.
    const std::vector<Pick>& picks() const { return picks_; }
    /// Between the two picks; present only with two picks whose distance could be found.
    const std::optional<geometry::MeasureResult>& measurement() const { return measurement_; }

    /// What it draws while active (null while inactive): the pick markers of slots 0 and 1, the
    /// distance line, its label and the centres of mass.
    const Handle(AIS_Shape) & marker(int slot) const { return markers_[slot == 0 ? 0 : 1]; }
    const Handle(AIS_Shape) & line() const { return line_; }
    const Handle(AIS_TextLabel) & label() const { return label_; }
    const Handle(AIS_Shape) & centres() const { return centres_; }
    /// The distance label's text ("" when none is drawn).
    QString labelText() const { return labelText_; }

    // The view's tool.
    bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    bool mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void leave() override;

signals:
    /// After every change of the picks, measurement, mode, decimals or activity.
    void changed();
    /// The name of what lies under the pointer, or an empty text.
    void hoverTextChanged(const QString& text);

private:
    std::optional<Pick> pickAt(const QPointF& position) const;
    void refresh();
    void forget();

    Document& document_;
    rendering::Viewport& view_;
    DocumentPresenter& presenter_;
    bool active_ = false;
    std::vector<Pick> picks_;
    std::optional<geometry::MeasureResult> measurement_;
    Handle(AIS_Shape) markers_[2];
    Handle(AIS_Shape) line_;
    Handle(AIS_TextLabel) label_;
    Handle(AIS_Shape) centres_;
    QString labelText_;
    Mode mode_ = Elements;
    int decimals_ = -1;
};

/// Whether the pick is a body's whole current shape (same shape and location).
bool isWholeBody(const Document& document, const MeasureTool::Pick& pick);

}  // namespace cad::ui
