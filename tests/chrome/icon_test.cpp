// Tests of the icon set on a real display: its names, the drawings given verbatim, every document
// read by outside readers (xmllint, rsvg-convert) and drawn alike by both, the colours of the
// modes and variants, the fixed colours, the pixel density, the cache, and icons made a part at a
// time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "app/chrome/icon.h"
#include "app/rendering/deferred_icon.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui {
namespace {

/// The set's names in their fixed order.
const QStringList kExpectedNames{"setup",
                                 "facing",
                                 "pocket",
                                 "adaptive",
                                 "contour",
                                 "trace",
                                 "bore",
                                 "thread_mill",
                                 "vcarve",
                                 "stop",
                                 "drilling",
                                 "post",
                                 "tools",
                                 "machine",
                                 "plane",
                                 "revolve",
                                 "sweep",
                                 "loft",
                                 "pattern-rect",
                                 "pattern-circ",
                                 "pattern-path",
                                 "mirror3d",
                                 "project",
                                 "import",
                                 "export",
                                 "component",
                                 "instance",
                                 "connection",
                                 "link",
                                 "move",
                                 "axis",
                                 "save",
                                 "save-modified",
                                 "collapse-left",
                                 "expand-right",
                                 "book",
                                 "tutorial",
                                 "bug",
                                 "undo",
                                 "redo",
                                 "box",
                                 "sketch",
                                 "trash",
                                 "fit",
                                 "face",
                                 "edge",
                                 "vertex",
                                 "menu",
                                 "layers",
                                 "terminal",
                                 "home",
                                 "roll-left",
                                 "roll-right",
                                 "caret-up",
                                 "caret-down",
                                 "caret-left",
                                 "caret-right",
                                 "chevron-down",
                                 "chevron-up",
                                 "body",
                                 "folder",
                                 "line",
                                 "rectangle",
                                 "rectangle-center",
                                 "circle",
                                 "select",
                                 "fillet",
                                 "chamfer",
                                 "eye",
                                 "eye-off",
                                 "search",
                                 "point",
                                 "arc",
                                 "arc-center",
                                 "polygon",
                                 "spline",
                                 "slot",
                                 "dimension",
                                 "fix",
                                 "coincident",
                                 "horizontal",
                                 "vertical",
                                 "parallel",
                                 "perpendicular",
                                 "tangent",
                                 "equal",
                                 "concentric",
                                 "midpoint",
                                 "collinear",
                                 "symmetric",
                                 "construction",
                                 "extrude",
                                 "flip",
                                 "shell",
                                 "text",
                                 "outlines",
                                 "trim",
                                 "extend",
                                 "offset",
                                 "mirror",
                                 "footprint",
                                 "hole",
                                 "thread",
                                 "parameters",
                                 "flat",
                                 "sheet-flange",
                                 "edge-flange",
                                 "flat-pattern",
                                 "sheet-rules",
                                 "hem",
                                 "origin",
                                 "nest",
                                 "appearance",
                                 "material",
                                 "canvas",
                                 "combine",
                                 "split",
                                 "delete-face",
                                 "history",
                                 "section",
                                 "scan",
                                 "scan-import",
                                 "scan-clean",
                                 "fill-holes",
                                 "smooth",
                                 "reduce",
                                 "regions",
                                 "fit-plane",
                                 "fit-cylinder",
                                 "fit-cone",
                                 "fit-sphere",
                                 "align",
                                 "move-scan",
                                 "section-sketch",
                                 "outline-sketch",
                                 "deviation",
                                 "export-scan",
                                 "measure",
                                 "close",
                                 "check",
                                 "document"};

const QColor kIdle(0xb8, 0xc2, 0xcc);
const QColor kBright(0xe6, 0xed, 0xf3);
const QColor kAccent(0x05, 0xaa, 0x3d);
const QColor kDisabled(0x4b, 0x55, 0x63);

/// The fully covered pixels of `image`, by colour.
int opaquePixelsOf(const QImage& image, const QColor& colour)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (qAlpha(pixel) == 255 && QColor(pixel).rgb() == colour.rgb()) {
                ++count;
            }
        }
    }
    return count;
}

int opaquePixels(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            count += qAlpha(argb.pixel(x, y)) == 255 ? 1 : 0;
        }
    }
    return count;
}

QImage pixmapOf(const QIcon& icon, QIcon::Mode mode, QIcon::State state, int size = 16)
{
    return icon.pixmap(QSize(size, size), 2.0, mode, state).toImage();
}

TEST(IconSet, HoldsExactlyItsNamesInOrder)
{
    EXPECT_EQ(iconNames(), kExpectedNames);
    EXPECT_EQ(iconTable().size(), kExpectedNames.size());
    const QRegularExpression lowerHyphenated(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    for (const QString& name : kExpectedNames) {
        EXPECT_TRUE(iconTable().contains(name)) << name.toStdString();
        if (name != QLatin1String("thread_mill")) {
            EXPECT_TRUE(lowerHyphenated.match(name).hasMatch()) << name.toStdString();
        }
    }
}

TEST(IconSet, KeepsTheGivenDrawingsVerbatim)
{
    const std::pair<const char*, const char*> given[] = {
        {"check", R"(<path d="m5 12.5 4.5 4.5L19 7.5"/>)"},
        {"close", R"(<path d="M7 7l10 10M17 7 7 17"/>)"},
        {"history",
         R"(<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3"/><path d="M4.5 4.5v3.5H8"/><path d="M12 8v4l2.8 1.8"/>)"},
        {"body",
         R"(<path d="M12 3.5 19.5 7.75v8.5L12 20.5l-7.5-4.25v-8.5z" fill="currentColor" fill-opacity=".18"/>)"
         R"(<path d="M12 12l7.5-4.25M12 12 4.5 7.75M12 12v8.5"/>)"},
        {"fit",
         R"(<circle cx="12" cy="12" r="7" stroke-dasharray="2 1.6" opacity=".6"/>)"
         R"(<circle cx="12" cy="5" r=".9" fill="currentColor"/><circle cx="18.5" cy="10" r=".9" fill="currentColor"/>)"
         R"(<circle cx="16" cy="17.5" r=".9" fill="currentColor"/><circle cx="7.5" cy="17.5" r=".9" fill="currentColor"/>)"
         R"(<circle cx="5.5" cy="10" r=".9" fill="currentColor"/>)"},
        {"save-modified",
         R"(<path d="M5 4h11l3 3v12a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1z"/><path d="M8 4v4h7V4" opacity=".6"/>)"
         R"(<rect x="8" y="13" width="8" height="5" rx=".5" opacity=".6"/>)"
         R"(<circle cx="19.5" cy="4.5" r="3.2" fill="#05aa3d" stroke="#0d1014" stroke-width="1.5"/>)"},
        {"deviation",
         R"(<path d="M4 14c3-5 5-5 8 0s5 5 8 0" opacity=".5"/><rect x="5" y="17" width="3" height="3" fill="#3b82f6" stroke="none"/>)"
         R"(<rect x="10.5" y="17" width="3" height="3" fill="#22c55e" stroke="none"/>)"
         R"(<rect x="16" y="17" width="3" height="3" fill="#ef4444" stroke="none"/>)"
         R"(<path d="M12 4v6M10 8l2 2 2-2" opacity=".7"/>)"},
    };
    for (const auto& [name, fragment] : given) {
        EXPECT_EQ(iconTable().value(QString::fromLatin1(name)), QString::fromLatin1(fragment)) << name;
    }
}

TEST(IconSet, EveryDocumentReadsAndDrawsAlikeInOutsideReaders)
{
    test::TemporaryFolder folder("kcad-icons");
    const auto path = [&folder](const QString& name) {
        return QString::fromStdString((folder / name.toStdString()).string());
    };
    // Each document on its own for xmllint; all of them as 48 px cells of one page for rsvg, which
    // then starts once.
    constexpr int kCell = 48;
    constexpr int kColumns = 12;
    const int rows = static_cast<int>((kExpectedNames.size() + kColumns - 1) / kColumns);
    QString page = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">")
                       .arg(kColumns * kCell)
                       .arg(rows * kCell);
    QStringList files;
    for (qsizetype i = 0; i < kExpectedNames.size(); ++i) {
        const QString document = iconDocument(iconTable().value(kExpectedNames[i]), kIdle);
        QFile file(path(kExpectedNames[i] + ".svg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document.toUtf8());
        files.append(file.fileName());
        QString cell = document;
        cell.replace(0, 4,
                     QStringLiteral("<svg x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\"")
                         .arg((i % kColumns) * kCell)
                         .arg((i / kColumns) * kCell)
                         .arg(kCell));
        page += cell;
    }
    page += QStringLiteral("</svg>");
    QFile pageFile(path("page.svg"));
    ASSERT_TRUE(pageFile.open(QIODevice::WriteOnly));
    pageFile.write(page.toUtf8());
    pageFile.close();

    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    ASSERT_EQ(QProcess::execute(QStringLiteral("rsvg-convert"),
                                {QStringLiteral("-o"), path("page.png"), pageFile.fileName()}),
              0);
    const QImage drawn = QImage(path("page.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(drawn.size(), QSize(kColumns * kCell, rows * kCell));

    // rsvg's cell against our 24 px pixmap at ratio 2: edges may differ by antialiasing, shapes
    // may not. The coverage agrees within a few per cent, and hardly any pixel is covered by one
    // and empty in the other.
    for (qsizetype i = 0; i < kExpectedNames.size(); ++i) {
        SCOPED_TRACE(kExpectedNames[i].toStdString());
        const QImage outside = drawn.copy(static_cast<int>(i % kColumns) * kCell,
                                          static_cast<int>(i / kColumns) * kCell, kCell, kCell);
        const QImage ours = iconSvg(iconTable().value(kExpectedNames[i]), kIdle, 24, 2.0)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(ours.size(), QSize(kCell, kCell));
        double outsideCoverage = 0.0;
        double ourCoverage = 0.0;
        int disagreeing = 0;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                const int a = qAlpha(outside.pixel(x, y));
                const int b = qAlpha(ours.pixel(x, y));
                outsideCoverage += a;
                ourCoverage += b;
                disagreeing += std::abs(a - b) > 160 ? 1 : 0;
            }
        }
        EXPECT_GT(ourCoverage, 0.0) << "the icon draws something";
        EXPECT_NEAR(ourCoverage / outsideCoverage, 1.0, 0.06);
        EXPECT_LE(disagreeing, 12);
    }
}

TEST(IconSet, VariantsColourTheModesAndStates)
{
    const QString name = QStringLiteral("check");
    const QIcon normal = icon(name);
    const QIcon flat = flatIcon(name);
    struct Case {
        QIcon::Mode mode;
        QIcon::State state;
        QColor normal;
        QColor flat;
    };
    const Case cases[] = {
        {QIcon::Normal, QIcon::Off, kIdle, kIdle},
        {QIcon::Active, QIcon::Off, kBright, kBright},
        {QIcon::Normal, QIcon::On, kAccent, kIdle},
        {QIcon::Active, QIcon::On, kAccent, kBright},
        {QIcon::Selected, QIcon::Off, kAccent, kBright},
        {QIcon::Selected, QIcon::On, kAccent, kBright},
        {QIcon::Disabled, QIcon::Off, kDisabled, kDisabled},
        {QIcon::Disabled, QIcon::On, kDisabled, kDisabled},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << entry.mode << " state " << entry.state);
        const QImage normalImage = pixmapOf(normal, entry.mode, entry.state);
        const QImage flatImage = pixmapOf(flat, entry.mode, entry.state);
        const int strokes = opaquePixels(normalImage);
        ASSERT_GT(strokes, 20);
        EXPECT_EQ(opaquePixelsOf(normalImage, entry.normal), strokes);
        EXPECT_EQ(opaquePixelsOf(flatImage, entry.flat), opaquePixels(flatImage));
    }
}

TEST(IconSet, FixedColoursStayInEveryMode)
{
    // The dot of "save-modified" at (19.5, 4.5) and the three squares of "deviation" centred at
    // y 18.5 and x 6.5, 12 and 17.5, in the 20 px pixmaps at ratio 2 (40 pixels for 24 units).
    const auto at = [](double x, double y) { return QPoint(int(x * 40 / 24), int(y * 40 / 24)); };
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
        const QImage saved = pixmapOf(icon(QStringLiteral("save-modified")), mode, QIcon::Off, 20);
        ASSERT_EQ(saved.size(), QSize(40, 40));
        EXPECT_EQ(QColor(saved.pixel(at(19.5, 4.5))).rgb(), QColor(0x05, 0xaa, 0x3d).rgb()) << mode;
        const QImage deviation = pixmapOf(icon(QStringLiteral("deviation")), mode, QIcon::Off, 20);
        EXPECT_EQ(QColor(deviation.pixel(at(6.5, 18.5))).rgb(), QColor(0x3b, 0x82, 0xf6).rgb()) << mode;
        EXPECT_EQ(QColor(deviation.pixel(at(12, 18.5))).rgb(), QColor(0x22, 0xc5, 0x5e).rgb()) << mode;
        EXPECT_EQ(QColor(deviation.pixel(at(17.5, 18.5))).rgb(), QColor(0xef, 0x44, 0x44).rgb()) << mode;
    }
}

TEST(IconSet, PixmapsHaveAtLeastTwicePixelDensity)
{
    ASSERT_LE(qApp->devicePixelRatio(), 2.0) << "the virtual display has ratio 1";
    const QString fragment = iconTable().value(QStringLiteral("box"));
    const QPixmap twice = iconSvg(fragment, kIdle, 16, 2.0);
    EXPECT_EQ(twice.size(), QSize(32, 32));
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    const QPixmap thrice = iconSvg(fragment, kIdle, 16, 3.0);
    EXPECT_EQ(thrice.size(), QSize(48, 48));
    EXPECT_EQ(thrice.deviceIndependentSize(), QSizeF(16, 16));

    const QIcon box = icon(QStringLiteral("box"));
    for (const int size : {16, 18, 20}) {
        const QPixmap pixmap = box.pixmap(QSize(size, size), 2.0);
        EXPECT_EQ(pixmap.size(), QSize(2 * size, 2 * size)) << size;
    }
}

TEST(IconSet, AnIconIsRenderedWhenFirstDrawnAndOnlyOnce)
{
    // "trash" is left to the cache test below, which needs it not yet made.
    QStringList names = kExpectedNames;
    names.removeAll(QStringLiteral("trash"));
    const int before = renderedIconCount();
    for (const QString& name : names) {
        EXPECT_FALSE(icon(name).isNull());
        EXPECT_FALSE(flatIcon(name).isNull());
    }
    EXPECT_EQ(renderedIconCount(), before) << "making icons draws nothing";

    int afterFirstRound = 0;
    for (int round = 0; round < 2; ++round) {
        for (const QString& name : names) {
            EXPECT_GT(opaquePixels(pixmapOf(icon(name), QIcon::Normal, QIcon::Off)), 0) << name.toStdString();
            EXPECT_GT(opaquePixels(pixmapOf(flatIcon(name), QIcon::Active, QIcon::On, 20)), 0);
        }
        if (round == 0) {
            afterFirstRound = renderedIconCount();
            EXPECT_LE(afterFirstRound - before, 2 * names.size());
        }
    }
    EXPECT_EQ(renderedIconCount(), afterFirstRound) << "a drawn icon is never rendered again";
}

TEST(IconSet, ADeferredIconAnswersAsTheRenderedPixmapsDo)
{
    // Qt's own pixmap icon, holding the same pixmaps, is the oracle for every size, ratio, mode
    // and state a widget can ask for: pixmaps, actual sizes, available sizes and painting.
    // Every mode and state, each colour first asked in a different one.
    const std::pair<QIcon::Mode, QIcon::State> variants[] = {
        {QIcon::Normal, QIcon::Off},   {QIcon::Normal, QIcon::On},    {QIcon::Active, QIcon::Off},
        {QIcon::Selected, QIcon::On},  {QIcon::Disabled, QIcon::Off}, {QIcon::Active, QIcon::On},
        {QIcon::Selected, QIcon::Off}, {QIcon::Disabled, QIcon::On}};
    for (const QString& name : {QStringLiteral("extrude"), QStringLiteral("save-modified")}) {
        for (const bool normal : {true, false}) {
            const QIcon deferred = renderIcon(name, normal);
            const QIcon oracle = renderedIcon(iconTable().value(name), normal);
            for (const auto& [mode, state] : variants) {
                SCOPED_TRACE(testing::Message() << name.toStdString() << " normal " << normal << " mode "
                                                << mode << " state " << state);
                EXPECT_EQ(deferred.availableSizes(mode, state), oracle.availableSizes(mode, state));
                for (const int size : {8, 12, 16, 17, 18, 20, 24, 32, 48}) {
                    const QSize asked(size, size);
                    EXPECT_EQ(deferred.actualSize(asked, mode, state), oracle.actualSize(asked, mode, state))
                        << size;
                    for (const double ratio : {1.0, 1.5, 2.0, 3.0}) {
                        const QPixmap ours = deferred.pixmap(asked, ratio, mode, state);
                        const QPixmap theirs = oracle.pixmap(asked, ratio, mode, state);
                        EXPECT_EQ(ours.size(), theirs.size()) << size << " at " << ratio;
                        EXPECT_EQ(ours.devicePixelRatio(), theirs.devicePixelRatio())
                            << size << " at " << ratio;
                        EXPECT_EQ(ours.toImage(), theirs.toImage()) << size << " at " << ratio;
                    }
                }
                for (const double ratio : {1.0, 2.0}) {
                    const auto painted = [&, iconMode = mode, iconState = state](const QIcon& shown) {
                        QImage image(QSize(60, 44) * ratio, QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(ratio);
                        image.fill(Qt::transparent);
                        QPainter painter(&image);
                        shown.paint(&painter, QRect(3, 2, 50, 30), Qt::AlignCenter, iconMode, iconState);
                        shown.paint(&painter, QRect(0, 34, 9, 9), Qt::AlignLeft, iconMode, iconState);
                        return image;
                    };
                    EXPECT_EQ(painted(deferred), painted(oracle)) << "painted at " << ratio;
                }
            }
        }
    }

    // A pixmap added to a copy joins the rendered ones there, and the cached icon keeps its own.
    QIcon added = icon(QStringLiteral("extrude"));
    QPixmap big(64, 64);
    big.fill(Qt::red);
    added.addPixmap(big, QIcon::Normal, QIcon::Off);
    EXPECT_TRUE(added.availableSizes().contains(QSize(64, 64)));
    EXPECT_EQ(added.pixmap(QSize(64, 64), 1.0).toImage().pixel(32, 32), QColor(Qt::red).rgb());
    EXPECT_FALSE(icon(QStringLiteral("extrude")).availableSizes().contains(QSize(64, 64)));
}

TEST(IconSet, ADeferredIconInPartsMakesOnlyThePartsAskedFor)
{
    // Part 0 holds the normal and active modes, part 1 the disabled and selected ones; each mode
    // and state has its own colour, at two sizes.
    const auto partOf = [](QIcon::Mode mode, QIcon::State) {
        return mode == QIcon::Normal || mode == QIcon::Active ? 0 : 1;
    };
    const auto makePart = [partOf](int part) {
        QIcon made;
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
                if (part >= 0 && partOf(mode, state) != part) continue;
                for (const int size : {16, 20}) {
                    QPixmap pixmap(size, size);
                    pixmap.fill(QColor::fromHsv(40 * mode + 20 * state, 200, 100 + size));
                    made.addPixmap(pixmap, mode, state);
                }
            }
        }
        return made;
    };
    std::vector<int> made;
    const QIcon deferred = deferredIcon(partOf, [&](int part) {
        made.push_back(part);
        return makePart(part);
    });
    const QIcon oracle = makePart(-1);
    const auto answersAlike = [&](QIcon::Mode mode, QIcon::State state) {
        for (const int size : {12, 16, 18, 20, 32}) {
            const QSize asked(size, size);
            EXPECT_EQ(deferred.actualSize(asked, mode, state), oracle.actualSize(asked, mode, state));
            EXPECT_EQ(deferred.pixmap(asked, 1.0, mode, state).toImage(),
                      oracle.pixmap(asked, 1.0, mode, state).toImage());
        }
        EXPECT_EQ(deferred.availableSizes(mode, state), oracle.availableSizes(mode, state));
    };
    EXPECT_TRUE(made.empty()) << "making the icon makes no part";
    answersAlike(QIcon::Normal, QIcon::Off);
    answersAlike(QIcon::Active, QIcon::On);
    EXPECT_EQ(made, std::vector<int>{0});
    answersAlike(QIcon::Disabled, QIcon::Off);
    answersAlike(QIcon::Selected, QIcon::On);
    answersAlike(QIcon::Normal, QIcon::On);
    EXPECT_EQ(made, (std::vector<int>{0, 1}));

    // A pixmap added to a copy makes the whole icon there, which then answers for every mode.
    QIcon added = deferred;
    QPixmap big(64, 64);
    big.fill(Qt::red);
    added.addPixmap(big, QIcon::Active, QIcon::Off);
    EXPECT_EQ(made, (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(added.pixmap(QSize(64, 64), 1.0, QIcon::Active, QIcon::Off).toImage().pixel(32, 32),
              QColor(Qt::red).rgb());
    EXPECT_EQ(added.pixmap(QSize(16, 16), 1.0, QIcon::Selected, QIcon::Off).toImage(),
              oracle.pixmap(QSize(16, 16), 1.0, QIcon::Selected, QIcon::Off).toImage());
    EXPECT_EQ(made, (std::vector<int>{0, 1, -1}));
    EXPECT_FALSE(deferred.availableSizes(QIcon::Active, QIcon::Off).contains(QSize(64, 64)));
}

TEST(IconSet, RendersEachVariantOnceAndCachesNoUnknownName)
{
    const qsizetype before = cachedIconCount();
    const QIcon first = icon(QStringLiteral("trash"));
    const QIcon again = icon(QStringLiteral("trash"));
    EXPECT_EQ(first.cacheKey(), again.cacheKey()) << "served from the cache";
    EXPECT_EQ(cachedIconCount(), before + 1);
    const QIcon flat = flatIcon(QStringLiteral("trash"));
    EXPECT_NE(flat.cacheKey(), first.cacheKey());
    EXPECT_EQ(cachedIconCount(), before + 2);
    EXPECT_EQ(flatIcon(QStringLiteral("trash")).cacheKey(), flat.cacheKey());

    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(icon(QStringLiteral("nope")).isNull());
        EXPECT_TRUE(flatIcon(QStringLiteral("nope")).isNull());
        EXPECT_TRUE(icon(QString()).isNull());
    }
    EXPECT_EQ(cachedIconCount(), before + 2) << "an unknown name caches nothing";
}

}  // namespace
}  // namespace cad::ui
