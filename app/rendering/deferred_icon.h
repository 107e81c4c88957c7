// Icons made the first time anything draws them or asks for a pixmap, a size or its sizes.
#pragma once

#include <functional>

#include <QIcon>

namespace cad::ui {

/// An icon whose pixmaps `make` gives the first time anything draws the icon or asks for a pixmap,
/// a size or its sizes: building lists, menus and hidden panels costs no drawing. Every answer is
/// the one the made icon gives. A copy of the icon made before it was drawn makes its own.
QIcon deferredIcon(std::function<QIcon()> make);

}  // namespace cad::ui
