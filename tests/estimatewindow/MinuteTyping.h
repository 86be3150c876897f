// Typing into the minute sheet as a user does, and reading what a line stores.
#pragma once

#include "estimatewindow/Poste.h"
#include "estimatewindow/PosteSupport.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace estimatewindow::test {

// Types `text` into the cell (row, column) of the minute sheet.
inline void Type(Poste& w, int row, int column, const QString& text)
{
    sheet::SheetView& view = *w.F1Book1(2);
    w.MinuteView().MinuteBook().sheet(1).setActiveCell(row, column);
    ASSERT_TRUE(view.beginEdit(true));
    view.cellEditor()->setText(text);
    view.finishEdit();
}

// The value of `field` of a stored minute line.
inline QVariant StoredValue(Poste& w, const QString& task, int line, const char* field)
{
    dao::Recordset r = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT %1 FROM Minute WHERE TaskIndex = ? AND LineNumber = ?").arg(QLatin1String(field)),
        {task, line}, dao::dbOpenSnapshot);
    return r(0).Value();
}

inline double Stored(Poste& w, const QString& task, int line, const char* field)
{
    return StoredValue(w, task, line, field).toDouble();
}

// The minute sheet row showing line `line` of task `task`; 0 when none does.
inline int MinuteRowOf(Poste& w, const QString& task, int line)
{
    return detail::SearchRowOfLine(w.MinuteView().MinuteBook().sheet(1), task, line);
}

} // namespace estimatewindow::test
