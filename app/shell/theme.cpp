// The program's look: palette, font and the style sheet of the window's widgets.
#include "app/shell/theme.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>

namespace cad::ui {
namespace {

QString interfaceFamily()
{
    const QStringList installed = QFontDatabase::families();
    for (const char* family : {"Segoe UI", "Liberation Sans", "DejaVu Sans"}) {
        if (installed.contains(QString::fromLatin1(family))) {
            return QString::fromLatin1(family);
        }
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

}  // namespace

void applyTheme(QApplication& application)
{
    application.setStyle(QStyleFactory::create("Fusion"));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1c, 0x21, 0x29));
    palette.setColor(QPalette::WindowText, QColor(0xe6, 0xe9, 0xee));
    palette.setColor(QPalette::Base, QColor(0x14, 0x18, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x22, 0x28, 0x31));
    palette.setColor(QPalette::Text, QColor(0xe6, 0xe9, 0xee));
    palette.setColor(QPalette::Button, QColor(0x26, 0x2d, 0x37));
    palette.setColor(QPalette::ButtonText, QColor(0xe6, 0xe9, 0xee));
    palette.setColor(QPalette::Highlight, QColor(0x3a, 0x7b, 0xd5));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x22, 0x28, 0x31));
    palette.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe9, 0xee));
    application.setPalette(palette);
    QFont font(interfaceFamily());
    font.setPointSizeF(9.5);
    application.setFont(font);
}

}  // namespace cad::ui
