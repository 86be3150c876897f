// What the estimate window's source files share.
#pragma once

#include "estimate/minute/MinuteSheetState.h"
#include "platform/dao/Error.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QString>

#include <exception>
#include <initializer_list>

namespace dao {
class Database;
}

namespace toolbar {
class ToolBarModel;
}

namespace estimatewindow::detail {

inline const QString CR = QStringLiteral("\r");
inline const QString ViewLetters = QStringLiteral("ATBMNE");
// The views this window serves: tasks, reorganise, bordereau, minute, nomenclature and environment.
inline const QString ServedViewLetters = QStringLiteral("ATBMNE");

// Captions of the return button after a picker's jump to the environment.
constexpr int ReturnToMinuteText = 5876;
constexpr int ReturnToNomenclatureText = 5877;

// The estimate workbook's two sheets and the task sheet's quantity column.
constexpr int EstimateTaskSheet = 1;
constexpr int EstimateBordereauSheet = 2;
constexpr int TaskQuantityColumn = 4;
constexpr qint32 LinksOffBit = 0x800; // of EnvirWord: no links between tasks
// The bordereau's column that gives a task block's row on the task sheet.
constexpr int BordereauTaskRowColumn = 12;

// Cell M1 of the bordereau sheet holds one number, the row of the grand total,
// which the sheet's handlers read in three ways: where the totals block begins
// (the selection's tools), the bill's last line just above it (keyboard paging
// starts its last-page search there), and the first free line under the totals
// block of `totalLines` rows (the user's free area).
inline int TotalsStartRow(const sheet::Workbook& book)
{
    return int(book.sheet(EstimateBordereauSheet).number(1, 13));
}
inline int LastBillLineRow(const sheet::Workbook& book)
{
    return TotalsStartRow(book) - 1;
}
inline int FirstFreeLineRow(const sheet::Workbook& book, int totalLines)
{
    return TotalsStartRow(book) + totalLines + 1;
}

inline void Pump()
{
    QCoreApplication::processEvents();
}

// The system's button-face colour as a sheet colour (red in the low byte).
inline sheet::Color SystemButtonFaceColour()
{
    const QColor c = QApplication::palette().color(QPalette::Button);
    return sheet::Color(c.red()) | (sheet::Color(c.green()) << 8) | (sheet::Color(c.blue()) << 16);
}

// A failure's description: a database error's own, else its text (up to a \x01 mark).
inline QString DescribeFailure(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const dao::Error*>(&error))
        return failure->Description();
    return QString::fromStdString(error.what()).section(QChar(1), 0, 0);
}

// Text 4094 with the failure's number (0 for other than database errors) and description.
inline QString RepairFailureText(const std::exception& error)
{
    const auto* failure = dynamic_cast<const dao::Error*>(&error);
    return startup::Text(4094) + CR + startup::Text(2535) + QLatin1Char(' ') +
           QString::number(failure ? failure->Number() : 0) + QStringLiteral("  ") + DescribeFailure(error);
}

// The block mark (4th flag of FreeField) of line `line` of `key`; a blank when it has none.
inline constexpr int EditLockFlagPosition = 4; // 1-based in FreeField
QChar EditLockMarkOf(const dao::Database& estimate, const QString& key, int line);
// The FreeField of line `line` of `key`; empty when it has none.
QString FlagsOfLine(const dao::Database& estimate, const QString& key, int line);

// Runs a step whose failure the caller ignores.
template <typename Step> void Quietly(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

// Runs a step; false when it failed (the failure itself is not reported).
template <typename Step> bool Completes(Step&& step)
{
    try {
        step();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Of several selected ranges only the first stays selected.
inline void KeepFirstSelectedRange(sheet::Sheet& page)
{
    if (page.selection().areas.size() > 1)
        Quietly([&] { page.setSelection(page.selection().areas.front()); });
}

// Enables or disables each tool of `ids` that the toolbar holds.
void EnableSelectionTools(toolbar::ToolBarModel& bar, std::initializer_list<const char*> ids, bool on);

// The minute sheet row of line `line` of `task`; 0 when the sheet does not show it.
inline int SearchRowOfLine(const sheet::Sheet& sheet, const QString& task, int line)
{
    for (int row = 1; row <= sheet.lastRow(); ++row)
        if (sheet.text(row, minute::TaskKeyColumn) == task &&
            int(sheet.number(row, minute::LineNumberSheetColumn)) == line)
            return row;
    return 0;
}

// The cell of line `line` of `task` in the active column selected; false when the sheet does not show it.
inline bool SelectRowOfLine(sheet::Sheet& sheet, const QString& task, int line)
{
    const int row = SearchRowOfLine(sheet, task, line);
    if (row > 0)
        sheet.setSelection(sheet::Range::cell(row, sheet.activeCell().col));
    return row > 0;
}

} // namespace estimatewindow::detail
