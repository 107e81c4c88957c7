// The plane picker: the 3D-view tool that asks for a plane before a new sketch or a canvas. It
// shows the origin planes as large translucent squares with the axes, highlights the origin
// plane, reference plane or flat body face under the pointer with a hover text, and hands the one
// clicked to its owner; Escape cancels.
#pragma once

#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include <AIS_InteractiveObject.hxx>
#include <TopoDS_Face.hxx>

#include "app/panels/origin_planes.h"
#include "app/rendering/viewport_tool.h"
#include "core/document/document_object.h"

namespace cad {
class Document;
}
namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class DocumentPresenter;

/// What a click chose: exactly one of an origin plane, a reference plane or a flat face.
struct PlaneChoice {
    std::string originPlane;  ///< "XY", "XZ" or "YZ"
    TopoDS_Face face;         ///< the picked face, located and oriented as shown
    ObjectId objectId = 0;    ///< the object that presents the face
    std::string planeName;    ///< the reference plane object's name
};

class PlanePicker : public QObject, public rendering::ViewportTool {
    Q_OBJECT

public:
    using Choice = PlaneChoice;

    PlanePicker(Document& document, rendering::Viewport& view, DocumentPresenter& presenter,
                QObject* parent = nullptr);
    ~PlanePicker() override;

    /// Shows the squares sized to the visible bodies and becomes the view's tool; nothing while
    /// active.
    void start();
    /// Removes what it shows and leaves the view; nothing while inactive.
    void stop();
    bool isActive() const { return active_; }
    /// The squares' side, mm (100 until started).
    double planeSize() const { return planeSize_; }
    /// The XY, XZ and YZ squares while active.
    const std::vector<Handle(AIS_InteractiveObject)>& squares() const { return squares_; }
    /// What a click at `position` (logical pixels) would choose; false for nothing.
    bool pick(const QPointF& position, Choice& choice) const;

    // The view's tool.
    bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void leave() override;
    bool keyPress(QKeyEvent* event) override;

signals:
    void chosen(const cad::ui::PlaneChoice& choice);
    void cancelled();
    void hoverTextChanged(const QString& text);

private:
    void updateHover(const Choice* choice);

    Document& document_;
    rendering::Viewport& view_;
    DocumentPresenter& presenter_;
    bool active_ = false;
    double planeSize_ = 100.0;
    std::vector<Handle(AIS_InteractiveObject)> squares_;
    std::vector<Handle(AIS_InteractiveObject)> helpers_;
    std::string hoverKey_;
    /// The bodies' boxes as the last start took them.
    OriginSizeCache sizes_;
};

}  // namespace cad::ui
