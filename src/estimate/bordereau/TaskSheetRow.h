// One task's row of the task sheet: prices, flags, per-depth totals, selling
// prices, owner, alternate quantities and link number from its WordProc record.
#pragma once

#include "platform/dao/Dao.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Formula.h"
#include "platform/sheet/Value.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace sheet {
class Workbook;
class Sheet;
} // namespace sheet

namespace bordereau {

// Window settings the row writer reads.
struct RowWriterSettings {
    qint32 EnvirWord = 0;
    qint32 EHPrintWord = 0;
    double SharedBordereauCoeff = 0;
    sheet::Color ForcedCellsColor = 0xFFFF;
    sheet::Color UnForcedCellsColor = 0xC0FFFF;
    qint16 RoundedQtyInBordereau = 0;
    std::function<void()> FirstTaskRowWritten; // the window's names and variables refresh
};

// The WordProc fields the row writer reads from a recordset: each found by its
// name at its first read, then read by position for the current record.
class TaskFields {
public:
    enum Name {
        Index,
        PosOnScreen,
        Label,
        Unit,
        Quantity,
        IsAnOption,
        ByTotal,
        DataIsWrong,
        TotalPVFromMinute,
        ForcedMode,
        ForcedCoeff,
        ForcedPricePerUnit,
        ForcedTotalPrice,
        ForcedSellingPricePerUnit,
        ForcedSellingTotalPrice,
        SellingPricePerUnit,
        SellingTotalPrice,
        PricePerUnit,
        TotalPrice,
        Coeff,
        PRDataFromMinute,
        PVAfterCoeffs,
        BordText01,
        BordText02,
        BordValue01,
        BordValue02,
        BordValue03,
        BordValue04,
        BordValue05,
        TaskOwner,
        AlternateQty1,
        AlternateQty2,
        AlternateQty3,
        AlternateQty4,
        AlternateQty5,
        Count
    };
    explicit TaskFields(const dao::Recordset& records) : records_(records) {}
    QVariant operator()(Name name) const;

private:
    const dao::Recordset& records_;
    mutable std::array<dao::Field, Count> fields_;
    mutable std::array<bool, Count> found_{};
};

// The format edits of a task row's price cells, each made at its first use.
struct RowFormatEdits {
    std::array<std::optional<sheet::FormatEdit>, 4> styles; // by style, made with `colours`
    std::array<sheet::Color, 2> colours{};                  // forced, not forced
    std::array<std::optional<sheet::FormatEdit>, 2> locks;  // unlocked, locked
};

// What a caller writing many rows from one recordset keeps between them: the
// fields it reads, the formula of the task's total in the column of its depth,
// the room of the row's numbers written together and the format edits.
struct RowWriterState {
    explicit RowWriterState(const dao::Recordset& records) : fields(records) {}
    TaskFields fields;
    sheet::RowFormula depthTotal{QStringLiteral("F")};
    std::vector<std::pair<int, sheet::Value>> numbers;
    RowFormatEdits edits;
};

// Whether the task at a screen position has sub-tasks (its tree node has children).
using HasChildren = std::function<bool(int position)>;

// Writes the task on which `records` stands (positioning: the task of `row`,
// sought on "ScreenIndex") into task-sheet `row` of `book` (sheet 1).
// `fill` also sets the formats and locks of the price cells; `bordereauRow`
// is the task's bordereau row when known, and receives column L in positioning mode.
void X_PullBasicDataInSheet1(sheet::Workbook& book, dao::Recordset& records, const HasChildren& hasChildren, int row,
                             bool fill, int& bordereauRow, bool positioning, const RowWriterSettings& settings);
// The same for the task `key` at screen `position` on which `records` stands
// (both as its caller read them; positioning: the caller sought it), through
// the `state` that caller keeps.
void X_PullBasicDataInSheet1(sheet::Workbook& book, dao::Recordset& records, RowWriterState& state,
                             const HasChildren& hasChildren, const QString& key, int position, int row, bool fill,
                             int& bordereauRow, bool positioning, const RowWriterSettings& settings);

// The forced states the row writer normalises, written in one statement for
// every leaf task before the first end key ("FF"): a task not forced keeps no
// forced values, a task forced with nothing forced has its mode off. What is
// left, the writer does record by record as before. `parentPositions`: the
// screen positions of the tasks with sub-tasks, which keep theirs. Returns the
// records changed.
qint64 NormaliseForcedStates(const dao::Database& db, const std::vector<int>& parentPositions);

// The value shown in the coefficient column for the current record.
float GetCoeffColumnValue(const dao::Recordset& records);

// Quantity decimals of a RoundedQtyInBordereau setting, and whether it is the automatic one.
int GetNbDecRoundedQtyInBordereau(qint16 roundedQtyInBordereau);
bool GetAutoAdjustQuantities(qint16 roundedQtyInBordereau);

// The last used row of the workbook's current sheet.
int GetLastRowInBordereau(const sheet::Workbook& book);

} // namespace bordereau
