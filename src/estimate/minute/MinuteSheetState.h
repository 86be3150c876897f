// What the minute sheet build leaves for the other minute operations: the
// column map of the last full build, its flags and the window's minute
// recordsets. Held in memory by the estimate window, never stored.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <vector>

namespace minute {

// Sheet columns the map covers (the columns of the minute sheet, 1..255).
constexpr int MapColumnCount = 256;
// Columns 1..3 hold IndexForWholeMinute, TaskIndex and LineNumber of each line row.
constexpr int WholeIndexColumn = 1;
constexpr int TaskKeyColumn = 2;
constexpr int TaskKeyLength = 16; // the task keys column 2 holds
constexpr int LineNumberSheetColumn = 3;
constexpr int FirstFieldColumn = 4;
// Line numbers of a task stay below this bound; seeks for a task's last line use it.
constexpr int LineNumberBound = 10000;
// Content codes of a sheet column: a slot 0..95, or KindContentBase + a kind code.
constexpr qint16 NoContent = -1;
constexpr qint16 KindContentBase = 1000;
// Kind codes: 1..99 supply kinds, HourKindCodeBase + rate number for labour kinds.
constexpr qint16 HourKindCodeBase = 100;
// Locations of a kind column: before the first column; after position p is p + 2;
// AppendedLocationBase + j at the end.
constexpr qint16 LocationBeforeFirst = 2;
constexpr qint16 AppendedLocationBase = 97;
// The task key of the estimate's own minute.
inline const QString OwnMinuteKey = QString(16, QLatin1Char('Z'));

struct ColumnMap {
    std::vector<QString> ColumnFieldNames = std::vector<QString>(MapColumnCount);
    std::vector<QString> ColumnCaptions = std::vector<QString>(MapColumnCount);
    std::vector<qint16> ColumnContentCodes = std::vector<qint16>(MapColumnCount, NoContent);
    std::vector<qint16> FieldColumns = std::vector<qint16>(MapColumnCount, -1); // by slot
    // [0]: supply kinds with a kind column group, [1]: hour-rate numbers, in sheet order.
    std::array<std::array<qint16, 10>, 2> KindsShownInColumns{};
    std::array<qint16, 100> SupplyKindFirstColumn{};
    std::array<qint16, 100> HourKindFirstColumn{};
    qint16 CompanionColumn = 0;
    // Shown user columns found by their names: the group level column (text 8178) and
    // the unit supply, labour and time columns (texts 8087, 8088, 8089); 0 when not shown.
    qint16 SHAREDColGroupStructure = 0;
    qint16 SHAREDFieldGroupStructure = 0;
    qint16 SHAREDColCostFOUnitaire = 0;
    qint16 SHAREDColCostMOUnitaire = 0;
    qint16 SHAREDColTimeUnitaire = 0;
    qint16 LineNumberColumn = 0;
    qint16 LastBuiltColumn = 0;
    int ThePositionOfDescro = 0;      // sheet column of Description, 0 when not shown
    int TheIndexForGroupedStatus = 0; // the column after the last laid-out one
    int TaskNumberColumn = 0;         // sheet column of the task numbers, below 4 when none
    bool ThereAreAddedColsInODBC = false;
    bool TheMinuteHandlesFormulas = false;
    bool ThereAreFormulasBeforeExtended = false;
    bool ThereAreRowInColsShown = false;
    bool TheRowsAreShownGrouped = false;

    // The sheet column of a slot's field, -1 when the field has no column.
    int GetTheColFromField(int slot) const
    {
        return slot >= 0 && slot < MapColumnCount ? FieldColumns[std::size_t(slot)] : -1;
    }
};

// AllowEntry of a column definition whose column refuses typing.
constexpr int LockedEntry = 2;

// Whether a column whose definition has AllowEntry `allowEntry` refuses typing in the
// sheet laid out as `map`: none does while kind columns are shown, whatever the
// definitions say (they are kept for the display without kind columns).
inline bool EntryLocked(int allowEntry, const ColumnMap& map)
{
    return allowEntry == LockedEntry && !map.ThereAreRowInColsShown;
}

// The open task's record as the minute's activation read it.
struct OpenTaskFacts {
    int SharedRelativeBoxPosition = 0; // its tree position
    bool ForcedMode = false;
    double PROldAmountOfMinute = 0; // its cost from its minute
    bool PROldWPRWrongData = false; // its figures needed a recalculation
};

// The minute state of one estimate window.
struct MinuteSheetState {
    ColumnMap Map;
    bool ODBCIsBinded = false;       // the columns are laid out: a build rewrites the rows only
    bool MinuteSheetRebuilt = false; // a build wrote the sheet (a mapping of its columns alone does not)
    bool KindColumnDebugMode = false;
    QString TaskCurrentlyOpen; // key of the task whose line was last positioned
    // Task key of the minute row the selection last followed.
    QString LastFollowedTaskKey;
    OpenTaskFacts OpenTask;
    QString LastTaskOpen; // the task open when the window unloaded its minute
    // An opening is under way: a nested one (from events it lets run) does nothing.
    bool OpeningMinute = false;
    int ColumnAtClose = 0; // the sheet's current column when the last minute closed
    // Screen position of the last task, read at each opening of a task's minute.
    qint32 MasterLastTask = 0;
    // The current row and column of the minute sheet kept across a save.
    int SavedMinuteRow = 1;
    int SavedMinuteColumn = FirstFieldColumn;
    qint32 LastLineInMinute = 0;
    qint32 FirstSelLine = 0;
    qint32 LastSelLine = 0;
    // Selected rows neither hidden nor of zero height, while rows are shown in columns.
    int VisibleSelectedRows = 0;
    bool MinuteInErrorCalc = false;
    // Articles go into the minute of MinuteTaskKeys, which is not open (a drop on a task row).
    bool InsertingFromBOQ = false;
    double PxTotalFo = 0;
    double NbHrsTotal = 0;
    double PxTotalMo = 0;
    double PRtotal = 0;
    // Display switches of the window that have no stored option.
    bool DisplayFullBord = false;
    bool HideNonQtyRows = false;
    qint16 FreezedCol = 0;
    // The picker lists of supply kinds, currencies and labour rates.
    QStringList SupplyList;
    QStringList CurrencyList;
    QStringList HoursList;
    // Table Minute: by (task, line) for the build and the commands, and a clone to walk.
    dao::Recordset MinuteRecordset;
    dao::Recordset MCloneRecordset;
    dao::Recordset TableRecordset;
};

} // namespace minute
