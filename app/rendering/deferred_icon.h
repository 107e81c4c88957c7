// Icons made the first time anything draws them or asks for a pixmap, a size or its sizes.
#pragma once

#include <functional>

#include <QIcon>

namespace cad::ui {

/// An icon whose pixmaps `make` gives the first time anything draws the icon or asks for a pixmap,
/// a size or its sizes: building lists, menus and hidden panels costs no drawing. Every answer is
/// the one the made icon gives. A copy of the icon made before it was drawn makes its own.
QIcon deferredIcon(std::function<QIcon()> make);

/// The same, made in parts: `partOf` names the part (0 or more) that holds the pixmaps of a mode
/// and state, and `make(part)` gives the whole icon's pixmaps of every mode and state of that part,
/// the first time anything draws the icon in one of them or asks for their pixmaps or sizes, so
/// a button drawn only as it is never renders the pixmaps of its other modes. `make(-1)` gives the
/// whole icon, made when a pixmap or file is added. Every answer is the one the whole icon gives,
/// as long as the whole icon holds pixmaps for every mode and state.
QIcon deferredIcon(std::function<int(QIcon::Mode, QIcon::State)> partOf, std::function<QIcon(int)> make);

}  // namespace cad::ui
