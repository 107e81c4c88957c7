// Test equipment for the history panel's list: its rows as names, and one row found by name.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QString>
#include <QStringList>

#include "app/chrome/history_panel.h"

namespace cad::test {

/// The rows top to bottom: step names, "|" for the roll-back marker.
inline QStringList historyRows(const QListWidget& list)
{
    QStringList names;
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem* item = list.item(row);
        names.append(item->data(ui::HistoryPanel::MarkerRole).toBool()
                         ? QStringLiteral("|")
                         : item->data(ui::HistoryPanel::NameRole).toString());
    }
    return names;
}

/// The step row named `name`; a test failure and null when there is none.
inline QListWidgetItem* historyRow(const QListWidget& list, const QString& name)
{
    for (int index = 0; index < list.count(); ++index) {
        QListWidgetItem* item = list.item(index);
        if (!item->data(ui::HistoryPanel::MarkerRole).toBool() &&
            item->data(ui::HistoryPanel::NameRole).toString() == name) {
            return item;
        }
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    return nullptr;
}

}  // namespace cad::test
