// Column fitting of the window's tables: every column sized to its bold header, one stretching.
#pragma once

class QTableWidget;

namespace cad::ui {

/// Sizes every column but `stretchColumn` to fit its bold header (at least its size hint plus
/// 12 pixels) and lets `stretchColumn` take the rest.
void fitTableColumns(QTableWidget& table, int stretchColumn);

}  // namespace cad::ui
