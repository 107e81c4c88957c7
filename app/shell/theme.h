// The program's look: the Fusion style with a dark palette, the interface font, the style sheet
// whose selectors name the window's widgets, rounded menus; column fitting of tables comes with it.
#pragma once

#include <QObject>
#include <QString>

#include "app/chrome/table_columns.h"

class QApplication;
class QColor;
class QEvent;
class QWidget;

namespace cad::ui {

/// Applies the Fusion style, the dark palette, the interface font (9.5 pt), the style sheet and,
/// once a process, the rounded-menu filter to the application.
void applyTheme(QApplication& application);
/// The finished style sheet: the template with every colour token replaced (no "@" is left).
QString themeStyleSheet();
/// "rgba(r,g,b,a)": components 0..255, `alpha` between 0 and 1 in its shortest form.
QString rgba(const QColor& color, double alpha);
/// Title bars are drawn by the window manager on this platform: nothing to do.
inline void darkenTitleBar(QWidget&) {}

/// Makes each menu frameless and translucent the first time it is polished, so the style sheet's
/// rounded border shows without a rectangular frame. Passes every event on.
class RoundedMenus : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override;
};

namespace detail {
/// The style sheet with its colour tokens.
extern const char* const kStyleSheetTemplate;
}  // namespace detail

}  // namespace cad::ui
