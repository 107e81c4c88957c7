// The program's look: palette, font, the style sheet's colour tokens and rounded menus.
#include "app/shell/theme.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QStyleFactory>

namespace cad::ui {
namespace {

const QColor kBackground(0x0d, 0x10, 0x14);
const QColor kPanel(0x16, 0x1b, 0x22);
const QColor kPanel2(0x1c, 0x23, 0x2c);
const QColor kBorder(0x2a, 0x32, 0x3d);
const QColor kDark(0x0b, 0x0e, 0x12);
const QColor kText(0xe6, 0xed, 0xf3);
const QColor kMuted(0x8b, 0x97, 0xa5);
const QColor kAccent(0x05, 0xaa, 0x3d);
const QColor kDisabled(0x4b, 0x55, 0x63);

QString interfaceFamily()
{
    const QStringList installed = QFontDatabase::families();
    for (const char* family : {"Segoe UI Variable Text", "Segoe UI", "Liberation Sans", "DejaVu Sans"}) {
        if (installed.contains(QString::fromLatin1(family))) {
            return QString::fromLatin1(family);
        }
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QPalette darkPalette()
{
    QPalette palette;
    const std::array<std::pair<QPalette::ColorRole, QColor>, 15> roles{{
        {QPalette::Window, kBackground},
        {QPalette::WindowText, kText},
        {QPalette::Base, kPanel},
        {QPalette::AlternateBase, kPanel2},
        {QPalette::Button, kPanel2},
        {QPalette::ButtonText, kText},
        {QPalette::Text, kText},
        {QPalette::BrightText, Qt::white},
        {QPalette::Highlight, kAccent},
        {QPalette::HighlightedText, Qt::white},
        {QPalette::ToolTipBase, kPanel2},
        {QPalette::ToolTipText, kText},
        {QPalette::PlaceholderText, kMuted},
        {QPalette::Mid, kBorder},
        {QPalette::Dark, kDark},
    }};
    for (const auto& [role, color] : roles) {
        palette.setBrush(QPalette::All, role, QBrush(color, Qt::SolidPattern));
    }
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}) {
        palette.setBrush(QPalette::Disabled, role, QBrush(kDisabled, Qt::SolidPattern));
    }
    return palette;
}

/// The one filter of the process; a second applyTheme installs no other.
QPointer<RoundedMenus>& roundedMenus()
{
    static QPointer<RoundedMenus> filter;
    return filter;
}

}  // namespace

QString rgba(const QColor& color, double alpha)
{
    std::array<char, 32> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), alpha, std::chars_format::general);
    const QString shortest =
        error == std::errc() ? QString::fromLatin1(text.data(), end - text.data()) : QString("1");
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(shortest);
}

QString themeStyleSheet()
{
    // A longer token goes before every token that is its prefix ("@panelGlass", "@panel2", "@panel").
    const std::array<std::pair<const char*, QString>, 10> tokens{{
        {"@panelGlass", rgba(kPanel, 0.92)},
        {"@accentDim", rgba(kAccent, 0.2)},
        {"@accentBorder", rgba(kAccent, 0.55)},
        {"@accent", kAccent.name()},
        {"@panel2", kPanel2.name()},
        {"@panel", kPanel.name()},
        {"@border", kBorder.name()},
        {"@muted", kMuted.name()},
        {"@text", kText.name()},
        {"@bg", kBackground.name()},
    }};
    QString sheet = QString::fromUtf8(detail::kStyleSheetTemplate);
    for (const auto& [token, value] : tokens) {
        sheet.replace(QLatin1String(token), value, Qt::CaseSensitive);
    }
    return sheet;
}

void applyTheme(QApplication& application)
{
    application.setStyle(QStyleFactory::create("Fusion"));
    application.setPalette(darkPalette());
    QFont font(interfaceFamily());
    font.setPointSizeF(9.5);
    application.setFont(font);
    application.setStyleSheet(themeStyleSheet());
    if (roundedMenus().isNull()) {
        roundedMenus() = new RoundedMenus(&application);
        application.installEventFilter(roundedMenus());
    }
}

bool RoundedMenus::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        auto* menu = qobject_cast<QMenu*>(object);
        if (menu != nullptr && !menu->testAttribute(Qt::WA_TranslucentBackground)) {
            menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
            menu->setAttribute(Qt::WA_TranslucentBackground);
        }
    }
    return QObject::eventFilter(object, event);
}

}  // namespace cad::ui
