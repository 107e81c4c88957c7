// Typing into a cell of a table the way a person does: F2 opens the cell's editor, the old text
// is selected and replaced, Enter commits; then the event loop turns until the view has committed
// the closed editor and the dialog has answered.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace cad::ui::test {

inline void typeIntoCell(QTableWidget* table, int row, int column, const QString& typed)
{
    table->setFocus();
    table->setCurrentCell(row, column);
    QTest::keyClick(table, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* candidate : table->viewport()->findChildren<QLineEdit*>()) {
        if (candidate->isVisible()) editor = candidate;
    }
    ASSERT_NE(editor, nullptr) << "an editor opened on the cell";
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

}  // namespace cad::ui::test
