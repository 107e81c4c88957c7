// Typing into a cell of a table the way a person does: F2 opens the cell's editor, the old text
// is selected and replaced, Enter commits; then the event loop turns until the view has committed
// the closed editor and the dialog has answered.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include "tests/support/state_wait.h"

namespace cad::ui::test {

inline void typeIntoCell(QTableWidget* table, int row, int column, const QString& typed)
{
    // A closed editor lives on until its deletion is handled: only an editor that was not there
    // before F2 is the one F2 opened.
    const QList<QLineEdit*> before = table->viewport()->findChildren<QLineEdit*>();
    table->setFocus();
    table->setCurrentCell(row, column);
    QTest::keyClick(table, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QLineEdit* candidate : table->viewport()->findChildren<QLineEdit*>()) {
                if (candidate->isVisible() && !before.contains(candidate)) editor = candidate;
            }
            return editor != nullptr;
        },
        cad::test::kStateWaitMs);
    ASSERT_NE(editor, nullptr) << "an editor opened on the cell";
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // Until the view has closed (and maybe deleted) the editor and the dialog has answered the
    // committed text.
    const QPointer<QLineEdit> closing = editor;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closing || !closing->isVisible(); }, cad::test::kStateWaitMs))
        << "the cell's editor did not close";
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

}  // namespace cad::ui::test
