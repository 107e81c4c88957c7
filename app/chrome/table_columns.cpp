// Column fitting of the window's tables.
#include "app/chrome/table_columns.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>

namespace cad::ui {

void fitTableColumns(QTableWidget& table, int stretchColumn)
{
    QHeaderView* header = table.horizontalHeader();
    QFont bold = header->font();
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(bold);
    for (int column = 0; column < table.columnCount(); ++column) {
        if (column == stretchColumn) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
            continue;
        }
        const QTableWidgetItem* item = table.horizontalHeaderItem(column);
        const int wanted = item != nullptr ? metrics.horizontalAdvance(item->text()) + 30 : 40;
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(
            column,
            std::max(wanted, static_cast<const QAbstractItemView&>(table).sizeHintForColumn(column) + 12));
    }
}

}  // namespace cad::ui
