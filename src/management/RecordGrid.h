// The parts the record lists of quotation management share: their grid and their layout.
#pragma once

#include <QList>

class QDialog;
class QPushButton;
class QTableWidget;
class QWidget;

namespace management {

// A read-only grid of records: one whole row selected at a time, no row headings.
QTableWidget* NewRecordGrid(int columns, QWidget* parent);

// `above` over the grid, then a row of `tools`, a space, and OK (the default button) and
// cancel.
void LayOutRecordList(QDialog& dialog, QWidget* above, QTableWidget* grid, const QList<QPushButton*>& tools,
                      QPushButton* ok, QPushButton* cancel);

} // namespace management
