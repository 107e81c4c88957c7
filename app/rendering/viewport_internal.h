// Pieces the viewport's source files share: its logging category, the view cube class and the
// kernel message printer's installation.
#pragma once

#include <functional>

#include <QLoggingCategory>

#include <AIS_ViewCube.hxx>
#include <V3d_TypeOfOrientation.hxx>

namespace cad::rendering::detail {

/// The category "kestravacad.viewport", every level enabled; all of the view's messages go there.
const QLoggingCategory& viewportLog();

/// The view cube: the kernel's cube whose clicks call the view's orientation handler.
class NavigationCube : public AIS_ViewCube {
    DEFINE_STANDARD_RTTI_INLINE(NavigationCube, AIS_ViewCube)

public:
    explicit NavigationCube(std::function<void(V3d_TypeOfOrientation)> handler);

    void HandleClick(const Handle(AIS_ViewCubeOwner) & owner) override;

private:
    std::function<void(V3d_TypeOfOrientation)> handler_;
};

/// Adds the printer that passes kernel messages on to the view's log; once per process.
void installMessagePrinterOnce();

}  // namespace cad::rendering::detail
