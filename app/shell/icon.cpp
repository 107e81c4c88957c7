// The program's named icons. The icon set is not installed yet: every name answers a null icon.
#include "app/shell/icon.h"

namespace cad::ui {

QIcon icon(const QString&)
{
    return {};
}

}  // namespace cad::ui
