// The named icons: rendering a fragment in the theme's colours at three sizes, each colour when
// the icon is first drawn in a mode and state of that colour, and the cache of icons by name and
// variant.
#include "app/chrome/icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include "app/rendering/deferred_icon.h"

namespace cad::ui {
namespace {

struct ModeColour {
    QIcon::Mode mode;
    QIcon::State state;
    QRgb normal;  // the normal variant's colour
    QRgb flat;    // the flat variant's colour
};

constexpr QRgb kIdle = 0xffb8c2cc;
constexpr QRgb kBright = 0xffe6edf3;
constexpr QRgb kAccent = 0xff05aa3d;
constexpr QRgb kDisabled = 0xff4b5563;

// The order in which the pixmaps of one size are added.
constexpr std::array<ModeColour, 8> kModes{{
    {QIcon::Normal, QIcon::Off, kIdle, kIdle},
    {QIcon::Active, QIcon::Off, kBright, kBright},
    {QIcon::Normal, QIcon::On, kAccent, kIdle},
    {QIcon::Active, QIcon::On, kAccent, kBright},
    {QIcon::Selected, QIcon::Off, kAccent, kBright},
    {QIcon::Selected, QIcon::On, kAccent, kBright},
    {QIcon::Disabled, QIcon::Off, kDisabled, kDisabled},
    {QIcon::Disabled, QIcon::On, kDisabled, kDisabled},
}};
constexpr std::array<int, 3> kSizes{16, 18, 20};

/// Rendered icons, one hash per variant, by name: together the cache keyed by the name followed
/// by "|on" (normal variant) or "|flat", without joining the texts at every look-up. GUI thread only.
QHash<QString, QIcon>& iconCache(bool normal)
{
    static QHash<QString, QIcon> normalIcons;
    static QHash<QString, QIcon> flatIcons;
    return normal ? normalIcons : flatIcons;
}

/// How many times named icons have rendered pixmaps in this process.
int& renderedIcons()
{
    static int count = 0;
    return count;
}

double renderRatio()
{
    const double ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    return std::max(ratio, 2.0);
}

}  // namespace

QString iconDocument(const QString& fragment, const QColor& colour)
{
    const QString name = colour.name(QColor::HexRgb);
    QString coloured = fragment;
    coloured.replace(QStringLiteral("currentColor"), name, Qt::CaseSensitive);
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
               "stroke=\"%1\" stroke-width=\"1.75\" stroke-linecap=\"round\" "
               "stroke-linejoin=\"round\">%2</svg>")
        .arg(name, coloured);
}

namespace {

/// A read document drawn as a `size` x `size` logical pixmap at `devicePixelRatio`.
QPixmap drawnPixmap(QSvgRenderer& renderer, int size, double devicePixelRatio)
{
    const int pixels = static_cast<int>(std::lround(size * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace

QPixmap iconSvg(const QString& fragment, const QColor& colour, int size, double devicePixelRatio)
{
    QSvgRenderer renderer(iconDocument(fragment, colour).toUtf8());
    return drawnPixmap(renderer, size, devicePixelRatio);
}

namespace {

QRgb colourOf(const ModeColour& entry, bool normal)
{
    return normal ? entry.normal : entry.flat;
}

/// The pixmaps of `fragment` at every size for the modes and states whose colour in the variant is
/// `only` (for all of them without it), added in the order of the whole icon; modes that share a
/// colour share its pixmap, so each colour is rendered once per size.
QIcon renderedModes(const QString& fragment, bool normal, std::optional<QRgb> only)
{
    const double ratio = renderRatio();
    // Each colour's document is read once and drawn at every size.
    std::map<QRgb, std::unique_ptr<QSvgRenderer>> documents;
    QIcon made;
    for (const int size : kSizes) {
        QHash<QRgb, QPixmap> rendered;
        for (const ModeColour& entry : kModes) {
            const QRgb colour = colourOf(entry, normal);
            if (only && colour != *only) continue;
            auto pixmap = rendered.find(colour);
            if (pixmap == rendered.end()) {
                std::unique_ptr<QSvgRenderer>& document = documents[colour];
                if (!document) {
                    document = std::make_unique<QSvgRenderer>(
                        iconDocument(fragment, QColor::fromRgb(colour)).toUtf8());
                }
                pixmap = rendered.insert(colour, drawnPixmap(*document, size, ratio));
            }
            made.addPixmap(pixmap.value(), entry.mode, entry.state);
        }
    }
    return made;
}

/// The part of a named icon that holds a mode and state: the place in `kModes` of the first entry
/// with the same colour in the variant.
int colourPart(QIcon::Mode mode, QIcon::State state, bool normal)
{
    const auto entry = std::find_if(kModes.begin(), kModes.end(), [&](const ModeColour& each) {
        return each.mode == mode && each.state == state;
    });
    if (entry == kModes.end()) return -1;
    const auto first = std::find_if(kModes.begin(), kModes.end(), [&](const ModeColour& each) {
        return colourOf(each, normal) == colourOf(*entry, normal);
    });
    return static_cast<int>(first - kModes.begin());
}

}  // namespace

QIcon renderedIcon(const QString& fragment, bool normal)
{
    return renderedModes(fragment, normal, std::nullopt);
}

QIcon renderIcon(const QString& name, bool normal)
{
    QHash<QString, QIcon>& cache = iconCache(normal);
    if (const auto found = cache.constFind(name); found != cache.constEnd()) {
        return found.value();
    }
    const auto fragment = iconTable().constFind(name);
    if (fragment == iconTable().constEnd()) {
        return {};
    }
    // Rendered the first time anything draws it, one colour at a time: building the window's
    // actions, menus and hidden panels costs no drawing, and a button shown in one state renders
    // only that state's colour.
    const QIcon made = deferredIcon(
        [normal](QIcon::Mode mode, QIcon::State state) { return colourPart(mode, state, normal); },
        [fragment = fragment.value(), normal](int part) {
            ++renderedIcons();
            if (part < 0) return renderedIcon(fragment, normal);
            return renderedModes(fragment, normal, colourOf(kModes[static_cast<std::size_t>(part)], normal));
        });
    cache.insert(name, made);
    return made;
}

QIcon icon(const QString& name)
{
    return renderIcon(name, true);
}

QIcon flatIcon(const QString& name)
{
    return renderIcon(name, false);
}

int renderedIconCount()
{
    return renderedIcons();
}

qsizetype cachedIconCount()
{
    return iconCache(true).size() + iconCache(false).size();
}

}  // namespace cad::ui
