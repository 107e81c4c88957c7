// Tests of the theme on a real display: the style sheet's rules and tokens, the looks it gives
// named widgets, the palette, the colour text, rounded menus and table column fitting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVariant>

#include "app/shell/theme.h"

namespace cad::ui {
namespace {

class Theme : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(*qApp); }
};

/// The selectors of a style sheet, in order (the text before each "{").
QStringList selectorsOf(const QString& sheet)
{
    QStringList selectors;
    QString pending;
    int depth = 0;
    for (const QChar c : sheet) {
        if (c == '{') {
            if (depth++ == 0) {
                selectors << pending.simplified();
            }
        } else if (c == '}') {
            if (--depth == 0) {
                pending.clear();
            }
        } else if (depth == 0) {
            pending += c;
        }
    }
    return selectors;
}

TEST_F(Theme, StyleSheetHasEveryRuleInOrderAndNoTokenLeft)
{
    const QStringList expected{"QWidget",
                               "QMainWindow, #centralHost",
                               "#topBar",
                               "#docTitle",
                               "#docSubtitle",
                               "QLabel#groupLabel",
                               "QFrame#topBarDivider",
                               "QToolButton",
                               "QToolButton:hover",
                               "QToolButton:pressed",
                               "QToolButton:checked",
                               "QToolButton:checked:hover",
                               "QToolButton:disabled",
                               "QToolButton#labeledTool",
                               "QToolButton::menu-indicator",
                               "QToolButton#panelLabel",
                               "QToolButton#panelLabel:hover",
                               "QToolButton#designTab",
                               "QToolButton#designTab:hover",
                               "QToolButton#designTab:checked",
                               "QToolButton#toolMenuButton",
                               "QToolButton#toolMenuButton::menu-button",
                               "QToolButton#toolMenuButton::menu-arrow",
                               "#commandPalette",
                               "#commandPalette QLineEdit",
                               "#commandPalette QLineEdit:focus",
                               "#commandPalette QListWidget",
                               "#commandPalette QListWidget::item",
                               "#commandPalette QListWidget::item:selected",
                               "*[segmented=\"true\"]",
                               "*[segmented=\"true\"] QToolButton",
                               "*[segmented=\"true\"] QToolButton:checked",
                               "QLabel#panelTitle",
                               "#overlayPanel QToolButton",
                               "QTreeWidget#browserTree",
                               "QTreeWidget#browserTree::item",
                               "QTreeWidget#browserTree::item:hover",
                               "QTreeWidget#browserTree::item:selected",
                               "QPlainTextEdit#commandLog",
                               "QLabel#fieldLabel",
                               "QHeaderView::section",
                               "QPushButton#formSection",
                               "QPushButton#formSection:hover",
                               "#sidebar",
                               "QPushButton[sidebar=\"true\"]",
                               "QPushButton[sidebar=\"true\"]:hover",
                               "QPushButton[sidebar=\"true\"][highlight=\"true\"]",
                               "QPushButton[sidebar=\"true\"]:checked",
                               "QLabel#panelSubtitle",
                               "QLabel#panelMessage",
                               "QLabel#panelMessage[error=\"true\"]",
                               "QLabel#measurePick",
                               "QLabel#measureName",
                               "QLabel#measureValue",
                               "QLabel#measureValueStrong",
                               "QLabel#measureHint",
                               "QFrame#measureRule",
                               "QDoubleSpinBox",
                               "QDoubleSpinBox:focus",
                               "QPushButton",
                               "QPushButton:hover",
                               "QPushButton:pressed",
                               "QPushButton#primaryButton",
                               "QPushButton#primaryButton:hover",
                               "QPushButton#primaryButton:disabled",
                               "#extrudePanel *[segmented=\"true\"] QToolButton",
                               "#extrudePanel *[segmented=\"true\"] QToolButton:checked",
                               "#filletPanel *[segmented=\"true\"] QToolButton",
                               "#filletPanel *[segmented=\"true\"] QToolButton:checked",
                               "#holePanel *[segmented=\"true\"] QToolButton",
                               "#holePanel *[segmented=\"true\"] QToolButton:checked",
                               "#featureForm *[segmented=\"true\"] QToolButton",
                               "#featureForm *[segmented=\"true\"] QToolButton:checked",
                               "QPushButton#pickField",
                               "QPushButton#pickField:checked",
                               "QToolButton#pickClear",
                               "QToolButton#flagField",
                               "QToolButton#flagField:checked",
                               "#textPanel *[segmented=\"true\"] QToolButton",
                               "#textPanel *[segmented=\"true\"] QToolButton:checked",
                               "QPlainTextEdit#textEntry",
                               "QPlainTextEdit#textEntry:focus",
                               "QListWidget#footprintList",
                               "QListWidget#footprintList::item",
                               "QListWidget#footprintList::item:selected",
                               "#extrudePanel *[segmented=\"true\"] QToolButton:disabled",
                               "QLineEdit#lengthEdit",
                               "QLineEdit#lengthEdit:focus",
                               "QLineEdit#lengthEdit[error=\"true\"]",
                               "QToolButton#unitButton",
                               "QToolButton#unitButton:hover",
                               "#dimensionBar",
                               "QToolButton#finishSketch",
                               "QToolButton#finishSketch:hover",
                               "QToolButton#finishComponentButton",
                               "QToolButton#finishComponentButton:hover",
                               "QLabel#modeBanner",
                               "QLabel#hud",
                               "QLabel#hint",
                               "QLabel#toast",
                               "QMenu",
                               "QMenu::item",
                               "QMenu::item:selected",
                               "QMenu::item:disabled",
                               "QMenu::separator",
                               "QMenu::right-arrow",
                               "QToolTip",
                               "QScrollBar:vertical",
                               "QScrollBar:horizontal",
                               "QScrollBar::handle",
                               "QScrollBar::handle:hover",
                               "QScrollBar::add-line, QScrollBar::sub-line",
                               "QScrollBar::add-page, QScrollBar::sub-page"};
    ASSERT_EQ(expected.size(), 113);
    const QString sheet = themeStyleSheet();
    EXPECT_EQ(selectorsOf(sheet), expected);
    EXPECT_FALSE(sheet.contains('@'));
    EXPECT_EQ(qApp->styleSheet(), sheet);
    // Longer tokens are replaced before their prefixes: no "rgba(...)Glass" or "#161b222".
    EXPECT_TRUE(
        sheet.contains("#dimensionBar { background: rgba(22,27,34,0.92); border: 1px solid "
                       "rgba(5,170,61,0.55); border-radius: 9px; }"));
    EXPECT_TRUE(
        sheet.contains("QTreeWidget#browserTree::item:selected { background: rgba(5,170,61,0.2); color: "
                       "#e6edf3; }"));
    EXPECT_TRUE(sheet.contains("QToolButton:hover { background: #1c232c; }"));
    EXPECT_FALSE(sheet.contains(QRegularExpression("#[0-9a-f]{6}[0-9a-zA-Z]")));
}

TEST_F(Theme, ColourTextIsLocaleFreeAndShortest)
{
    struct Case {
        QColor color;
        double alpha;
        const char* text;
    };
    for (const Case& c : {Case{QColor(0x16, 0x1b, 0x22), 0.92, "rgba(22,27,34,0.92)"},
                          Case{QColor(0x05, 0xaa, 0x3d), 0.2, "rgba(5,170,61,0.2)"},
                          Case{QColor(0x05, 0xaa, 0x3d), 0.55, "rgba(5,170,61,0.55)"},
                          Case{QColor(255, 255, 255), 1.0, "rgba(255,255,255,1)"},
                          Case{QColor(0, 0, 0), 0.0, "rgba(0,0,0,0)"}}) {
        EXPECT_EQ(rgba(c.color, c.alpha), c.text);
    }
}

TEST_F(Theme, PaletteIsDarkWithGreyDisabledText)
{
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), QColor("#0d1014"));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Base), QColor("#161b22"));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight), QColor("#05aa3d"));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), QColor("#e6edf3"));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), QColor("#4b5563"));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Base), QColor("#161b22"));
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), 9.5);
}

/// The colour of one pixel of a widget drawn at `size`.
QColor pixelOf(QWidget& widget, QSize size, QPoint at)
{
    widget.resize(size);
    widget.ensurePolished();
    return widget.grab().toImage().pixelColor(at);
}

TEST_F(Theme, NamedWidgetsGetTheirLook)
{
    struct Case {
        const char* what;
        std::function<QWidget*()> make;
        QPoint at;
        QColor expected;
    };
    const QPoint centre(60, 20);
    const QPoint topEdge(60, 0);
    const std::vector<Case> cases{
        {"toast",
         [] {
             auto* l = new QLabel;
             l->setObjectName("toast");
             return l;
         },
         centre, QColor("#2a1717")},
        {"toast border",
         [] {
             auto* l = new QLabel;
             l->setObjectName("toast");
             return l;
         },
         topEdge, QColor("#5a3a3a")},
        {"primary button",
         [] {
             auto* b = new QPushButton;
             b->setObjectName("primaryButton");
             return b;
         },
         centre, QColor("#05aa3d")},
        {"disabled primary button",
         [] {
             auto* b = new QPushButton;
             b->setObjectName("primaryButton");
             b->setEnabled(false);
             return b;
         },
         centre, QColor("#173322")},
        {"plain button", [] { return new QPushButton; }, centre, QColor("#1c232c")},
        {"length field in error",
         [] {
             auto* e = new QLineEdit;
             e->setObjectName("lengthEdit");
             e->setProperty("error", true);
             return e;
         },
         topEdge, QColor("#d2413a")},
        {"length field",
         [] {
             auto* e = new QLineEdit;
             e->setObjectName("lengthEdit");
             return e;
         },
         topEdge, QColor("#2a323d")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> widget(c.make());
        EXPECT_EQ(pixelOf(*widget, QSize(120, 40), c.at).name(), c.expected.name());
    }
}

TEST_F(Theme, MenusAreRoundedByOneFilter)
{
    applyTheme(*qApp);
    EXPECT_EQ(qApp->findChildren<RoundedMenus*>().size(), 1) << "applying again installs no second filter";
    QMenu menu;
    menu.addAction("Item");
    menu.ensurePolished();
    EXPECT_TRUE(menu.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
}

TEST_F(Theme, TableColumnsFitTheirHeadersAndOneStretches)
{
    QTableWidget table(2, 3);
    table.setHorizontalHeaderLabels({"Diameter", "Description", "Flutes"});
    table.setItem(0, 2, new QTableWidgetItem("a rather long cell text in the last column"));
    table.resize(900, 200);
    fitTableColumns(table, 1);
    QFont bold = table.horizontalHeader()->font();
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(bold);
    QHeaderView* header = table.horizontalHeader();
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Stretch);
    for (const int column : {0, 2}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::Interactive);
        EXPECT_GE(header->sectionSize(column),
                  metrics.horizontalAdvance(table.horizontalHeaderItem(column)->text()) + 30);
    }
    EXPECT_GT(header->sectionSize(2), metrics.horizontalAdvance("Flutes") + 30) << "the long cell widens it";
}

}  // namespace
}  // namespace cad::ui
