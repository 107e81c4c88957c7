// The fillet tool: the 3D-view tool with which the user clicks the edges (or, for a shell, the
// faces) of one body. It keeps the picks by their persistent names, draws them highlighted (each
// edge with its tangent chain when asked, red while the owner's preview fails) and names the
// element under the pointer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include <AIS_Shape.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport_tool.h"
#include "core/document/document_object.h"
#include "core/features/blend_edges.h"

namespace cad {
class Document;
}
namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class FilletTool : public QObject, public rendering::ViewportTool {
    Q_OBJECT

public:
    FilletTool(Document* document, rendering::Viewport* viewport, DocumentPresenter* presenter,
               QObject* parent = nullptr);
    ~FilletTool() override;

    /// Picks edges (TopAbs_EDGE) or faces (TopAbs_FACE) from now on: saves the presenter's pick
    /// modes and lets only that kind be picked, shows the empty highlight, forgets the picks and
    /// becomes the view's tool. Nothing while active.
    void start(TopAbs_ShapeEnum kind);
    /// Removes the highlight, gives the pick modes back and leaves the view; the picks are
    /// forgotten. Nothing while inactive.
    void stop();
    /// Picks the element of the body, or unpicks it when picked; an element of another body
    /// replaces the picks. Elements of the wrong kind or without a persistent name are passed over.
    void togglePick(ObjectId object, const TopoDS_Shape& element);
    /// Whether picked edges are highlighted with their tangent chains.
    void setTangentChain(bool on);
    /// Draws the highlight red (the owner's preview failed) or green again.
    void setErrorHighlight(bool on);

    bool isActive() const { return active_; }
    TopAbs_ShapeEnum pickType() const { return pickType_; }
    /// The body whose elements are picked; 0 for none.
    ObjectId body() const { return body_; }
    /// The persistent names of the picked elements, in pick order.
    const std::vector<std::string>& pickedNames() const { return pickedNames_; }
    bool expandChains() const { return expandChains_; }
    bool errorShown() const { return errorShown_; }
    /// The presentation of the picked set while active; null otherwise.
    const Handle(AIS_Shape) & highlight() const { return highlight_; }

    // The view's tool.
    bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void leave() override;

signals:
    /// After `start`, `stop` and every pick that changed the picked names.
    void changed();
    /// The persistent name of the element under the pointer, or empty.
    void hoverTextChanged(const QString& text);

private:
    /// The object and element the kernel detects at `position` (logical pixels); 0 and a null
    /// shape when nothing is there.
    std::pair<ObjectId, TopoDS_Shape> detectAt(const QPointF& position) const;
    void recomputeHighlight();
    /// The tangent chain of the named edge, kept while the body's shape stays the same.
    const std::vector<TopoDS_Shape>& chainOf(const TopoDS_Shape& bodyShape, const std::string& name,
                                             const TopoDS_Shape& edge);

    Document* document_;
    rendering::Viewport* viewport_;
    DocumentPresenter* presenter_;
    bool active_ = false;
    PickModes savedPickModes_;
    TopAbs_ShapeEnum pickType_ = TopAbs_EDGE;
    ObjectId body_ = 0;
    std::vector<std::string> pickedNames_;
    Handle(AIS_Shape) highlight_;
    bool expandChains_ = true;
    bool errorShown_ = false;
    /// Tangent chains by edge name, for the body shape the finder holds.
    std::unique_ptr<geometry::TangentChainFinder> chainFinder_;
    std::map<std::string, std::vector<TopoDS_Shape>> chains_;
};

}  // namespace cad::ui
