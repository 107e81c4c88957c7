// Tests of the command palette on a real display: which actions it offers and how it ranks them,
// its place in the parent, its keys, clicks and losing the focus, and actions that go away.
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include "app/chrome/command_palette.h"
#include "app/shell/theme.h"
#include "tests/support/state_wait.h"

namespace cad::ui {
namespace {

class CommandPaletteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(*qApp); }

    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(1000, 600);
        other_ = new QLineEdit(window_.get());
        other_->move(10, 500);
        palette_ = new CommandPalette(window_.get());
        for (const char* text : {"Rectangle", "Center Rectangle", "Circle", "Save", "Save &As\u2026",
                                 "Correct", "Sketch", "Trim"}) {
            actions_.append(new QAction(QString::fromUtf8(text), window_.get()));
        }
        action("Save As")->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), cad::test::kStateWaitMs));
    }

    QAction* action(const QString& title)
    {
        for (QAction* candidate : actions_) {
            if (candidate->text().remove('&').remove(QChar(0x2026)) == title) {
                return candidate;
            }
        }
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }
    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < palette_->list()->count(); ++i) {
            texts.append(palette_->list()->item(i)->text());
        }
        return texts;
    }
    void type(const QString& text)
    {
        palette_->searchField()->clear();
        QTest::keyClicks(palette_->searchField(), text);
    }

    std::unique_ptr<QWidget> window_;
    QLineEdit* other_ = nullptr;
    CommandPalette* palette_ = nullptr;
    QList<QAction*> actions_;
};

TEST_F(CommandPaletteTest, OpensOverTheEnabledTitledActionsInAlphabeticalOrder)
{
    EXPECT_EQ(palette_->objectName(), "commandPalette");
    EXPECT_FALSE(palette_->isVisible());
    action("Trim")->setEnabled(false);
    QAction separator(window_.get());
    separator.setSeparator(true);
    QAction blank(QStringLiteral("  "), window_.get());
    palette_->popup(actions_ + QList<QAction*>{&separator, &blank, nullptr});
    ASSERT_TRUE(palette_->isVisible());
    EXPECT_EQ(palette_->geometry(), QRect(270, 64, 460, 320));
    EXPECT_TRUE(palette_->searchField()->hasFocus());
    EXPECT_EQ(palette_->searchField()->placeholderText(), "Search tools and commands");
    EXPECT_EQ(palette_->searchField()->accessibleName(), "Search commands");
    EXPECT_EQ(palette_->list()->objectName(), "commandList");
    EXPECT_EQ(palette_->searchField()->objectName(), "commandSearch");
    const QString saveAs = QStringLiteral("Save As   ") +
                           QKeySequence(QStringLiteral("Ctrl+Shift+S")).toString(QKeySequence::NativeText);
    EXPECT_EQ(rows(),
              (QStringList{"Center Rectangle", "Circle", "Correct", "Rectangle", "Save", saveAs, "Sketch"}));
    EXPECT_EQ(palette_->list()->currentRow(), 0);
    EXPECT_EQ(palette_->list()->item(3)->data(CommandPalette::ActionIndexRole).toInt(), 3);
}

TEST_F(CommandPaletteTest, RanksWordsAtTheStartAboveLaterWordsAboveInsideWords)
{
    palette_->popup(actions_);
    type(QStringLiteral("REC"));
    // Rectangle starts with it (0), Center Rectangle has a later word starting with it (1),
    // Correct holds it inside a word (2); the others lack it.
    EXPECT_EQ(rows(), (QStringList{"Rectangle", "Center Rectangle", "Correct"}));
    type(QStringLiteral("ce re"));
    EXPECT_EQ(rows(), (QStringList{"Center Rectangle"}));
    type(QStringLiteral("s a"));
    ASSERT_GE(rows().size(), 2);
    EXPECT_TRUE(rows()[0].startsWith("Save As   "));
    EXPECT_EQ(rows()[1], "Save");
    type(QStringLiteral("c"));
    EXPECT_EQ(rows(), (QStringList{"Center Rectangle", "Circle", "Correct", "Rectangle", "Sketch"}))
        << "equal scores stay in alphabetical order";
    type(QStringLiteral("zz"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(palette_->list()->currentRow(), -1);
}

TEST_F(CommandPaletteTest, KeysMoveWithinTheListReturnTriggersEscapeHides)
{
    QSignalSpy circle(action("Circle"), &QAction::triggered);
    palette_->popup(actions_);
    QLineEdit* search = palette_->searchField();
    QTest::keyClick(search, Qt::Key_Up);
    EXPECT_EQ(palette_->list()->currentRow(), 0);
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(search, Qt::Key_Down);
    }
    EXPECT_EQ(palette_->list()->currentRow(), palette_->list()->count() - 1);
    type(QStringLiteral("c"));
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_FALSE(palette_->isVisible());
    EXPECT_EQ(circle.count(), 1);

    palette_->popup(actions_);
    QTest::keyClick(palette_->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(palette_->isVisible());
    EXPECT_EQ(circle.count(), 1);
}

TEST_F(CommandPaletteTest, AClickTriggersTheRowAndFocusElsewhereCloses)
{
    QSignalSpy sketch(action("Sketch"), &QAction::triggered);
    palette_->popup(actions_);
    type(QStringLiteral("sk"));
    ASSERT_EQ(rows(), QStringList{"Sketch"});
    QListWidget* list = palette_->list();
    const QRect row = list->visualItemRect(list->item(0));
    QTest::mouseMove(list->viewport(), row.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(sketch.count(), 1);
    EXPECT_FALSE(palette_->isVisible());

    palette_->popup(actions_);
    QTest::mouseMove(other_);
    other_->setFocus(Qt::MouseFocusReason);
    // The display passes the focus on in its own time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !palette_->isVisible(); }, cad::test::kStateWaitMs));
}

TEST_F(CommandPaletteTest, ANarrowParentGivesAPaletteFortyPixelsNarrowerCentred)
{
    window_->resize(480, 400);
    QApplication::processEvents();
    palette_->popup(actions_);
    EXPECT_EQ(palette_->geometry(), QRect(20, 64, 440, 320));
}

TEST_F(CommandPaletteTest, AnActionDeletedWhileOpenOnlyClosesThePalette)
{
    auto* passing = new QAction(QStringLiteral("Passing"), window_.get());
    palette_->popup({passing});
    delete passing;
    QTest::keyClick(palette_->searchField(), Qt::Key_Return);
    EXPECT_FALSE(palette_->isVisible());
}

}  // namespace
}  // namespace cad::ui
