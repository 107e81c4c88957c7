// The round swatches that stand for looks in lists: a shaded ball in the look's colour and
// finish, and the dashed "no look" swatch.
#pragma once

#include <QIcon>

#include "core/document/appearance.h"

namespace cad::ui {

/// The look's swatch, `size` logical pixels square, drawn at a device pixel ratio of 2: a ball
/// lit from the upper left by the finish's highlight; a glass look is drawn at opacity 0.65.
QIcon swatchIcon(const Appearance& look, int size);

/// The swatch of "no look", `size` logical pixels square at ratio 2: a dashed grey circle crossed
/// by one diagonal line, not filled.
QIcon noneSwatchIcon(int size);

}  // namespace cad::ui
