// The looks tool of the 3D view: it turns the face, body or component under the pointer into the
// reference text a material or an appearance is painted on, highlights it, and asks the window to
// paint it on a click. It reads the document only.
#pragma once

#include <string>

#include <QObject>
#include <QString>

#include <AIS_Shape.hxx>
#include <TopoDS_Shape.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport_tool.h"

namespace cad {
class Document;
}
namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class LooksTool : public QObject, public rendering::ViewportTool {
    Q_OBJECT

public:
    /// What a point would paint.
    struct Target {
        /// "Body", "Body/face name" or "Component"; empty when nothing paintable is there.
        std::string text;
        /// What to highlight, where it is shown.
        TopoDS_Shape shape;
    };

    LooksTool(Document& document, rendering::Viewport& view, DocumentPresenter& presenter,
              QObject* parent = nullptr);
    ~LooksTool() override;

    /// Becomes the view's tool in `mode` (1 materials, else appearances) with faces alone
    /// pickable; a run under way is taken down first.
    void start(int mode);
    /// Restores the pick modes and leaves the view; nothing while inactive.
    void stop();
    /// 0 face, 1 body, 2 component; in material mode a face counts as its body.
    void setScope(int scope);
    bool isActive() const { return active_; }
    int mode() const { return mode_; }
    int scope() const { return scope_; }
    /// What a click at `position` (logical pixels) would paint.
    Target targetAt(const QPointF& position) const;
    /// The highlight while active, else null.
    const Handle(AIS_Shape) & highlight() const { return highlight_; }

    // The view's tool.
    bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    bool mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void leave() override;

signals:
    /// A click on something paintable: the reference text to paint.
    void paint(const std::string& target);
    void hoverTextChanged(const QString& text);

private:
    void showTarget(const Target& target);

    Document& document_;
    rendering::Viewport& view_;
    DocumentPresenter& presenter_;
    bool active_ = false;
    int mode_ = 0;
    int scope_ = 0;
    PickModes savedPickModes_;
    Handle(AIS_Shape) highlight_;
};

}  // namespace cad::ui
