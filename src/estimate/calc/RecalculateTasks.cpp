/*
 * Recomputes the costs of minutes line by line and stores them in the Minute and WordProc tables.
 * RecalculateTasks wraps one TaskRun, whose Execute chooses between a walk over all tasks, a
 * single minute and a price update. A minute's lines are all read first; each then goes through
 * LineSteps, while MinuteTotals gathers the sums that end in the task record and the header line.
 * GlobalCancel in the context is the stop signal shared by the steps. DialogValue2 to DialogValue6
 * carry a minute's results out, DialogValue6 being -1 when the minute was completed.
 */
#include "estimate/calc/RecalculateTasks.h"

#include "attachments/LineAttachments.h"
#include "database/FieldFiles.h"
#include "estimate/calc/KindColumns.h"
#include "estimate/calc/LineWorkbook.h"
#include "estimate/calc/MinuteTotals.h"
#include "estimate/calc/UpdateParameters.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/SpreadsheetServices.h"
#include "startup/TextFiles.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "transfer/LineUpdate.h"

#include <QDebug>
#include <QFile>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace calc {

namespace {

using startup::G;
using startup::RoundToDecimals;
using startup::Text;

constexpr int kFirstUncountedLine = 10000; // lines numbered from here on are never visited
constexpr int kMaxProgressStep = 23;
// A longer path is cut to its last 42 characters behind "...", which makes 45 again. The update's
// limit of 43 goes with 40 characters in the same way.
constexpr int kPathCaptionLength = 45;
constexpr int kUpdatePathCaptionLength = 43;

QString FourDigits(qint64 number)
{
    // Pads and does not cut: 7 gives "0007", 12345 stays "12345".
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

double NumberOf(const dao::Field& field)
{
    // Null converts to 0 here; code that has to tell the two apart asks IsNullField first.
    return field.Value().toDouble();
}

// A kind or currency number as stored; a value beyond the integers counts as
// out of range (-1), which the line's preparation replaces by 0.
int KindNumberOf(double number)
{
    // The fraction is dropped, so 2.7 gives 2, and 40000 gives -1. MinuteLineQuery::Read compares
    // the result with the stored number to notice both cases.
    return number >= -32768 && number <= 32767 ? int(number) : -1;
}

bool IsNullField(const dao::Field& field)
{
    return field.Value().isNull();
}

// The Minute fields a costing writes back into a line, one bit each.
enum WrittenField : unsigned {
    // The bit number is the index into kWrittenFieldNames, and MinuteLineWriter pairs names and
    // values by it. A field added here needs the same place in that table, a case in StoredValue,
    // a row in DifferingFields and a wider WrittenAll.
    WrittenQuantity = 1u << 0,
    WrittenSupplyKind = 1u << 1,
    WrittenLocalDouble = 1u << 2,
    WrittenTimeKind = 1u << 3,
    WrittenFreeField = 1u << 4,
    WrittenFreeDouble2 = 1u << 5,
    WrittenPriceOff = 1u << 6,
    WrittenTimeUnit = 1u << 7,
    WrittenTotalSupply = 1u << 8,
    WrittenTotalTime = 1u << 9,
    WrittenTotalAmountForTime = 1u << 10,
    WrittenTotalCost = 1u << 11,
    WrittenKSPForSupply = 1u << 12,
    WrittenKSPForTime = 1u << 13,
    WrittenFreeDouble1 = 1u << 14,
    WrittenLineSellingPrice = 1u << 15,
    WrittenAll = (1u << 16) - 1,
};

// The written fields in the order of their bits.
constexpr const char* kWrittenFieldNames[] = {"Quantity",     "SupplyKind",  "LocalDouble",        "TimeKind",
                                              "FreeField",    "FreeDouble2", "PriceOff",           "TimeUnit",
                                              "TotalSupply",  "TotalTime",   "TotalAmountForTime", "TotalCost",
                                              "KSPForSupply", "KSPForTime",  "FreeDouble1",        "LineSellingPrice"};

// The cut is applied both when TimeUnit is written and when it is compared. Comparing the uncut
// text would report a longer unit as changed although the write stores the same ten characters
// again.
constexpr int kTimeUnitSize = 10;

// A written field's value as it is stored; KSPForSupply and KSPForTime are
// single-precision fields.
QVariant StoredValue(const minute::MinuteLine& line, WrittenField field)
{
    switch (field) {
    case WrittenQuantity: return line.Quantity;
    case WrittenSupplyKind: return line.SupplyKind;
    case WrittenLocalDouble: return line.LocalDouble;
    case WrittenTimeKind: return line.TimeKind;
    case WrittenFreeField: return line.FreeField;
    case WrittenFreeDouble2: return line.FreeDouble2;
    case WrittenPriceOff: return line.PriceOff;
    case WrittenTimeUnit: return line.TimeUnit.left(kTimeUnitSize);
    case WrittenTotalSupply: return line.TotalSupply;
    case WrittenTotalTime: return line.TotalTime;
    case WrittenTotalAmountForTime: return line.TotalAmountForTime;
    case WrittenTotalCost: return line.TotalCost;
    // Going through float gives the number that a single-precision field hands back: 0.1 becomes
    // about 0.10000000149.
    case WrittenKSPForSupply: return double(float(line.KSPForSupply));
    case WrittenKSPForTime: return double(float(line.KSPForTime));
    case WrittenFreeDouble1: return line.FreeDouble1;
    case WrittenLineSellingPrice: return line.LineSellingPrice;
    // A mask of all fields and no field of its own; it falls through to the empty value below.
    case WrittenAll: break;
    }
    return {};
}

// The written fields whose value `line` would change from `stored` (as read,
// with the unsure fields), so that a line is written no more than it changed.
unsigned DifferingFields(const minute::MinuteLine& line, const minute::MinuteLine& stored, unsigned unsure)
{
    // The two KSP fields are narrowed to float as in StoredValue before they are compared. Without
    // that, a computed 0.1 would differ from the stored 0.10000000149 and the line would be
    // written again on each costing.
    const std::pair<WrittenField, bool> fields[] = {
        {WrittenQuantity, line.Quantity != stored.Quantity},
        {WrittenSupplyKind, line.SupplyKind != stored.SupplyKind},
        {WrittenLocalDouble, line.LocalDouble != stored.LocalDouble},
        {WrittenTimeKind, line.TimeKind != stored.TimeKind},
        {WrittenFreeField, line.FreeField != stored.FreeField},
        {WrittenFreeDouble2, line.FreeDouble2 != stored.FreeDouble2},
        {WrittenPriceOff, line.PriceOff != stored.PriceOff},
        {WrittenTimeUnit, line.TimeUnit.left(kTimeUnitSize) != stored.TimeUnit},
        {WrittenTotalSupply, line.TotalSupply != stored.TotalSupply},
        {WrittenTotalTime, line.TotalTime != stored.TotalTime},
        {WrittenTotalAmountForTime, line.TotalAmountForTime != stored.TotalAmountForTime},
        {WrittenTotalCost, line.TotalCost != stored.TotalCost},
        {WrittenKSPForSupply, double(float(line.KSPForSupply)) != stored.KSPForSupply},
        {WrittenKSPForTime, double(float(line.KSPForTime)) != stored.KSPForTime},
        {WrittenFreeDouble1, line.FreeDouble1 != stored.FreeDouble1},
        {WrittenLineSellingPrice, line.LineSellingPrice != stored.LineSellingPrice},
    };
    // Starting from the unsure fields makes them part of the write even when the values look
    // equal. A Null quantity is read as 0 and equals a computed 0, so the comparison alone would
    // leave the Null in the table.
    unsigned differing = unsure;
    for (const auto& [field, differs] : fields)
        if (differs)
            differing |= field;
    return differing;
}

// The Minute fields of the seeks and the header lines, taken once per run.
struct MinuteHeaderFields {
    // The fields are bound to the recordset and follow its cursor: after a Seek they give the
    // values of the record found. What is needed from a header line must therefore be read before
    // the same recordset is moved again.
    explicit MinuteHeaderFields(const dao::Recordset& r)
        : TaskIndex(r(u"TaskIndex")), LineNumber(r(u"LineNumber")), Unit(r(u"Unit")), SupplyKind(r(u"SupplyKind")),
          TotalSupply(r(u"TotalSupply")), TotalTime(r(u"TotalTime")), TotalAmountForTime(r(u"TotalAmountForTime")),
          TotalCost(r(u"TotalCost")), LineSellingPrice(r(u"LineSellingPrice")), FreeDouble2(r(u"FreeDouble2"))
    {
    }

    dao::Field TaskIndex, LineNumber, Unit, SupplyKind, TotalSupply, TotalTime, TotalAmountForTime, TotalCost,
        LineSellingPrice, FreeDouble2;
};

// The fields every line's costing reads, by slot.
constexpr int kCostingSlots[] = {
    minute::SlotTaskIndex,          minute::SlotLineNumber,  minute::SlotQuantity,     minute::SlotPricePerUnit,
    minute::SlotLocalDouble,        minute::SlotSupplyKind,  minute::SlotPriceOff,     minute::SlotCoeffOnPrice,
    minute::SlotTimePerUnit,        minute::SlotTimeKind,    minute::SlotCoeffOnTime,  minute::SlotTimeUnit,
    minute::SlotFreeField,          minute::SlotFreeDouble2, minute::SlotTotalSupply,  minute::SlotTotalTime,
    minute::SlotTotalAmountForTime, minute::SlotTotalCost,   minute::SlotKSPForSupply, minute::SlotKSPForTime,
    minute::SlotLineSellingPrice,   minute::SlotFreeDouble1};

// The lines 1 to 9999 of a minute in index order, read in one walk of one
// query that selects only the fields the run reads (the costing's and the
// `extra` slots), with the row id first.
class MinuteLineQuery {
public:
    MinuteLineQuery(const QStringList& names, const std::vector<int>& extra)
    {
        // Maps a field slot to its column in the query, -1 while the slot is not selected. Column
        // 0 is the row id, so the first slot added gets column 1.
        columns_.fill(-1);
        QStringList selected{QStringLiteral("rowid")};
        const auto add = [&](int slot) {
            // Tested before the slot is used as an index into the array. 3265 is DAO's error for
            // an item not found in a collection.
            if (slot < 0 || slot >= startup::MinuteFieldCount)
                dao::Fail(3265);
            // The extra slots may repeat a costing slot or one another, for instance when a
            // formula reads the quantity. The first request fixes the column and later ones share
            // it.
            if (columns_[std::size_t(slot)] >= 0)
                return;
            columns_[std::size_t(slot)] = int(selected.size());
            // The names come from the table's own schema.
            selected << names.at(slot);
        };
        for (int slot : kCostingSlots)
            add(slot);
        for (int slot : extra)
            add(slot);
        // The row id as second sort key gives lines with the same number a fixed order. The task
        // key stays a parameter, so one SQL text serves all minutes of the run.
        sql_ = QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM Minute WHERE TaskIndex = ? AND LineNumber >= 1 AND LineNumber < %1 "
                              "ORDER BY LineNumber, rowid")
                   .arg(kFirstUncountedLine);
    }

    dao::RowReader Lines(const dao::Database& estimate, const QString& key) const
    {
        return estimate.ReadRows(sql_, {key});
    }

    // The column of a field slot, -1 when not selected.
    int Column(int slot) const { return columns_[std::size_t(slot)]; }
    QVariant Value(const dao::RowReader& row, int slot) const { return row.Value(Column(slot)); }
    // A number field's value, 0 for Null.
    double Number(const dao::RowReader& row, int slot) const { return row.Number(Column(slot)).value_or(0); }

    // The current row's line; `unsure` gets the written fields whose stored
    // value the line does not hold as it is (Null, or a kind beyond the integers).
    minute::MinuteLine Read(const dao::RowReader& row, unsigned& unsure) const
    {
        // Reset for each row, as the lambdas below only add bits.
        unsure = 0;
        const auto number = [&](int slot, WrittenField written) {
            const std::optional<double> value = row.Number(Column(slot));
            if (!value)
                unsure |= written;
            return value.value_or(0);
        };
        // A stored 2.5 is read as 2 and a stored 40000 as -1. Both differ from the stored number
        // and are marked unsure, so that the next write of the line puts the corrected kind into
        // the table.
        const auto kind = [&](int slot, WrittenField written) {
            const double stored = number(slot, written);
            const int kind = KindNumberOf(stored);
            if (kind != stored)
                unsure |= written;
            return kind;
        };
        minute::MinuteLine line;
        line.Quantity = number(minute::SlotQuantity, WrittenQuantity);
        line.PricePerUnit = Number(row, minute::SlotPricePerUnit);
        line.LocalDouble = kind(minute::SlotLocalDouble, WrittenLocalDouble);
        line.SupplyKind = kind(minute::SlotSupplyKind, WrittenSupplyKind);
        line.PriceOff = number(minute::SlotPriceOff, WrittenPriceOff);
        line.CoeffOnPrice = Number(row, minute::SlotCoeffOnPrice);
        line.TimePerUnit = Number(row, minute::SlotTimePerUnit);
        line.TimeKind = kind(minute::SlotTimeKind, WrittenTimeKind);
        line.CoeffOnTime = Number(row, minute::SlotCoeffOnTime);
        // A text read is null exactly when the field is.
        line.TimeUnit = row.Text(Column(minute::SlotTimeUnit));
        line.TimeUnitIsNull = line.TimeUnit.isNull();
        line.FreeField = row.Text(Column(minute::SlotFreeField));
        line.FreeDouble2 = number(minute::SlotFreeDouble2, WrittenFreeDouble2);
        // Relies on the call to number() just before, which sets this bit exactly when the field
        // is Null.
        line.FreeDouble2IsNull = unsure & WrittenFreeDouble2;
        line.TotalSupply = number(minute::SlotTotalSupply, WrittenTotalSupply);
        line.TotalTime = number(minute::SlotTotalTime, WrittenTotalTime);
        line.TotalAmountForTime = number(minute::SlotTotalAmountForTime, WrittenTotalAmountForTime);
        line.TotalCost = number(minute::SlotTotalCost, WrittenTotalCost);
        line.KSPForSupply = number(minute::SlotKSPForSupply, WrittenKSPForSupply);
        line.KSPForTime = number(minute::SlotKSPForTime, WrittenKSPForTime);
        line.LineSellingPrice = number(minute::SlotLineSellingPrice, WrittenLineSellingPrice);
        line.FreeDouble1 = number(minute::SlotFreeDouble1, WrittenFreeDouble1);
        // These two texts do not pass through number(), so their Null bits are set here. QString
        // treats a null text as equal to an empty one, and the comparison in DifferingFields would
        // miss the difference.
        if (line.TimeUnitIsNull)
            unsure |= WrittenTimeUnit;
        if (line.FreeField.isNull())
            unsure |= WrittenFreeField;
        return line;
    }

private:
    std::array<int, startup::MinuteFieldCount> columns_{};
    QString sql_;
};

// One line of a minute as read before its costing.
struct ReadLine {
    // MinuteLineWriter and UnitColumnWriter find the line by this id, so their writes do not
    // depend on the line number being unique.
    qint64 RowId = 0;
    int LineNumber = 0;
    minute::MinuteLine Line;
    // The line as stored, and its written fields it does not hold as stored;
    // none known once another write reached the line.
    std::optional<minute::MinuteLine> Stored;
    unsigned Unsure = 0;
    // Filled only when the level columns derive quantities; otherwise both stay 0 and are not
    // looked at.
    double Level = 0, Factor = 0;
    std::array<double, 3> Units{};      // the unit columns, as stored
    std::unique_ptr<LineValues> Values; // every field, when the run evaluates formulas
    QByteArray Memo;                    // the DataTextString of a line whose workbook drives it
};

// The unit columns of the costing: their field slots and the statement that writes them.
struct UnitColumnWriter {
    std::array<int, 3> Slots{-1, -1, -1};
    std::optional<dao::Statement> Update; // none when no unit column is shown

    UnitColumnWriter(const dao::Database& estimate, const QStringList& names, const std::array<int, 3>& fieldNumbers)
    {
        QStringList assignments;
        for (std::size_t i = 0; i < Slots.size(); ++i) {
            // A field number below 1 stands for a unit column that is not shown; its slot stays -1
            // and the other methods pass over it.
            if (fieldNumbers[i] < 1)
                continue;
            if (fieldNumbers[i] >= startup::MinuteFieldCount)
                dao::Fail(3265);
            Slots[i] = fieldNumbers[i];
            // The name comes from the table's own schema.
            assignments << names.at(Slots[i]) + QStringLiteral(" = ?");
        }
        // One statement covers all the columns shown. With the first and third shown it sets two
        // fields, and Write binds their values in the same slot order with the row id last.
        if (!assignments.isEmpty())
            Update = estimate.Prepare(QStringLiteral("UPDATE Minute SET ") + assignments.join(QStringLiteral(", ")) +
                                      QStringLiteral(" WHERE rowid = ?"));
    }

    void Read(ReadLine& read, const MinuteLineQuery& query, const dao::RowReader& row) const
    {
        for (std::size_t i = 0; i < Slots.size(); ++i)
            if (Slots[i] >= 0)
                read.Units[i] = query.Number(row, Slots[i]);
    }

    bool Differ(const ReadLine& read, const std::array<double, 3>& units) const
    {
        // A column that is not shown does not count as a difference, whatever the costing gave for
        // it.
        for (std::size_t i = 0; i < Slots.size(); ++i)
            if (Slots[i] >= 0 && read.Units[i] != units[i])
                return true;
        return false;
    }

    void Write(qint64 rowId, const std::array<double, 3>& units) const
    {
        if (!Update)
            return;
        QVariantList values;
        for (std::size_t i = 0; i < Slots.size(); ++i)
            if (Slots[i] >= 0)
                values << units[i];
        Update->Execute(values << rowId);
    }
};

// Writes the `fields` the run corrects or computes back into a Minute line (by
// its row id) by one statement, so that writing a line costs no cursor a re-seek.
class MinuteLineWriter {
public:
    // `fields` must have at least one bit set, or the statement would have no assignment;
    // LineSteps tests that before it calls. A statement is prepared once per combination: quantity
    // and total cost together are 1 + 2048 = 2049 and give "SET Quantity = ?, TotalCost = ?",
    // reused for the next line with that mask.
    void Write(const dao::Database& estimate, qint64 rowId, const minute::MinuteLine& line, unsigned fields)
    {
        auto update = updates_.find(fields);
        if (update == updates_.end()) {
            QStringList assignments;
            for (std::size_t i = 0; i < std::size(kWrittenFieldNames); ++i)
                if (fields & (1u << i))
                    assignments << QLatin1String(kWrittenFieldNames[i]) + QStringLiteral(" = ?");
            update = updates_.insert(fields, estimate.Prepare(QStringLiteral("UPDATE Minute SET ") +
                                                              assignments.join(QStringLiteral(", ")) +
                                                              QStringLiteral(" WHERE rowid = ?")));
        }
        parameters_.clear(); // keeps its room from line to line
        // The bits are walked in the same rising order as when the statement was built, so that
        // each value meets its own placeholder.
        for (std::size_t i = 0; i < std::size(kWrittenFieldNames); ++i)
            if (fields & (1u << i))
                parameters_ << StoredValue(line, WrittenField(1u << i));
        update->Execute(parameters_ << rowId);
    }

private:
    // The database is not part of the key, so one writer must serve one estimate only, as the one
    // in TaskRun does.
    QHash<unsigned, dao::Statement> updates_; // by the fields they write
    QVariantList parameters_;
};

// Results of one minute, as handed over in DialogValue2 to DialogValue6.
void PublishMinuteResults(const MinuteTotals* totals)
{
    // A null `totals` stands for a minute without usable results: the sums become 0 and
    // DialogValue6 becomes 0. With totals DialogValue6 is -1, and VisitTask tests for that before
    // it takes DialogValue5 as the task's cost.
    auto& g = G();
    g.DialogValue2 = totals ? totals->SupplyTotal() : 0;
    g.DialogValue3 = totals ? totals->Hours() : 0;
    g.DialogValue4 = totals ? totals->LabourTotal() : 0;
    g.DialogValue5 = totals ? totals->CostPrice() : 0;
    g.DialogValue6 = totals ? -1 : 0;
}

// The estimate workbook's automatic recalculation off for the run, so that
// the kind-column writes do not each recalculate it; back on at the end with
// one recalculation when it was on.
class WorkbookCalculationHeld {
public:
    // The old state is taken in the initialiser list, before the body turns the recalculation off.
    // A null book is allowed and makes the object do nothing.
    explicit WorkbookCalculationHeld(sheet::Workbook* book) : book_(book), wasOn_(book && book->autoRecalc())
    {
        if (book_)
            book_->setAutoRecalc(false);
    }
    ~WorkbookCalculationHeld()
    {
        if (!book_)
            return;
        // Runs on each way out of Execute, also when an exception passes through, so the workbook
        // is not left with its recalculation off.
        book_->setAutoRecalc(wasOn_);
        if (wasOn_)
            book_->recalc();
    }
    WorkbookCalculationHeld(const WorkbookCalculationHeld&) = delete;
    WorkbookCalculationHeld& operator=(const WorkbookCalculationHeld&) = delete;

private:
    sheet::Workbook* book_;
    bool wasOn_;
};

// The fields a run reads of each line beyond the costing's: the level
// structure's, the unit columns', and those the formulas read.
std::vector<int> LineReadSlots(const CalcContext& context, bool formulas)
{
    std::vector<int> slots;
    // Level and factor count only as a pair; with one of them missing neither is read.
    if (context.Columns.LevelField >= 0 && context.Columns.FactorField >= 0)
        slots.insert(slots.end(), {context.Columns.LevelField, context.Columns.FactorField});
    // Numbers below 1 are columns not shown, the same rule as in UnitColumnWriter.
    for (int field : context.UnitColumnFields)
        if (field >= 1)
            slots.push_back(field);
    if (formulas) {
        const std::vector<int> read = context.Formulas.ReadSlots();
        slots.insert(slots.end(), read.begin(), read.end());
    }
    return slots;
}

// One run of RecalculateTasks.
class TaskRun {
public:
    // `buffer`: the workbook of the formula passes, none when the estimate has no formula.
    TaskRun(CalcContext& context, bool calledFromMinute, sheet::Workbook* buffer)
        : c_(context), calledFromMinute_(calledFromMinute),
          minutes_(context.Estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable)),
          fieldNames_(MinuteFieldNames(minutes_)), fields_(minutes_),
          units_(context.Estimate, fieldNames_, context.UnitColumnFields),
          lineQuery_(fieldNames_, LineReadSlots(context, buffer != nullptr)),
          tasksByKey_(context.Estimate.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable))
    {
        // The seeks give a task key and a line number, in the order of this index, so it has to be
        // set before the first of them.
        minutes_.setIndex(QStringLiteral("IndexOnTaskAndLine"));
        tasksByKey_.setIndex(QStringLiteral("MasterIndex"));
        // StartChecks may set both slots back to -1 later. The query has selected the columns by
        // then, which does no harm, since they are read only while levelSlot_ is 0 or more.
        if (context.Columns.LevelField >= 0 && context.Columns.FactorField >= 0) {
            levelSlot_ = context.Columns.LevelField;
            factorSlot_ = context.Columns.FactorField;
        }
        if (buffer) {
            // formulas_ exists only when a buffer workbook was given, and the rest of the run uses
            // its presence as the test for formulas.
            formulas_.emplace(context.Formulas, *buffer);
            formulaSlots_ = context.Formulas.ReadSlots();
        }
    }

    void Execute();

private:
    bool StartChecks();
    // Every leaf task in screen order, then the hat minute when the estimate has one.
    void Walk(const std::function<void(dao::Recordset& task, const QString& key, bool hat)>& visit);
    void UpdateFromDatabases();
    void VisitTask(dao::Recordset& task, const QString& key, bool hat);
    void FillTaskKindRow(dao::Recordset& task);
    dao::Recordset& RefoundTask(dao::Recordset& task, const QString& key);
    bool NeedsWork(dao::Recordset* task, const QString& key);
    bool IsLinked(const QString& key);
    void CreateMinute(dao::Recordset& task, const QString& key);
    // `onHeader`: the table is on the minute's header line already.
    void RecalculateMinute(const QString& key, bool hat, bool forcedMinute, bool onHeader);
    int LastLineNumber(const QString& key);
    bool CheckNumbering(const QString& key, bool hat, int position, int lineNumber);
    std::vector<ReadLine> ReadMinuteLines(const QString& key, int& lastLine);
    void ReadMemo(ReadLine& read);
    void LineSteps(MinuteTotals& totals, const QString& key, ReadLine& read);
    bool AskedToCost(minute::MinuteLine& line, unsigned& changed, double& quantity);
    void FormulasBeforeCosting(const QString& key, ReadLine& read, unsigned& changed);
    void FormulasAfterCosting(const QString& key, ReadLine& read, const std::optional<std::array<double, 3>>& units);
    void ReportFormulaErrors(const QString& key, int lineNumber, const std::vector<int>& failed);
    void CheckNegativeResults(const LineValues& values, int lineNumber);
    void EvaluateLineWorkbook(const QString& key, ReadLine& read, unsigned& changed, double& quantity);
    void TakeWorkbookResults(const QString& key, ReadLine& read, const LineWorkbookResults& results, unsigned& changed,
                             double& quantity);
    void CheckDiscount(minute::MinuteLine& line, minute::LineInputs& in, unsigned& changed, int position);
    void WriteTaskRecord(const QString& key, const MinuteTotals& totals);
    void WriteHeaderLine(const QString& key, const MinuteTotals& totals, bool cancelled);
    void ShowLineError(const dao::Error& error, int position, const QString& key, bool hat);
    QString TaskPathOf(const QString& key) const;
    QString PathSuffix(const QString& key, bool hat) const;
    // Whether the run shows its stage and progress, so that texts nobody sees are not made.
    bool ShowsProgress() const { return c_.Display && !calledFromMinute_; }
    void Stage(const QString& text);
    void Progress(const QString& text);

    CalcContext& c_;
    bool calledFromMinute_;
    // The stage and progress are shown at each step, drawn (and Stop taken) at most every 50 ms.
    ui::EventPacer events_{ui::EventPacer::ProgressDrawnEveryMs};
    // Taken once at the start of Execute, so that the run does not depend on DialogParam4 staying
    // as it was.
    QString mode_;
    bool allTasks_ = false;
    // Members are initialised in the order of their declaration: the names, the header fields, the
    // unit columns and the line query are all built from this recordset, directly or through
    // fieldNames_, and must stay below it.
    dao::Recordset minutes_;
    QStringList fieldNames_;
    MinuteHeaderFields fields_;
    UnitColumnWriter units_;
    MinuteLineQuery lineQuery_;
    MinuteLineWriter lineWriter_;
    // A cursor on the task table apart from the one in Walk, so that a seek by key does not move
    // the walk.
    dao::Recordset tasksByKey_;
    // The level and factor columns that derive quantities, -1 when none.
    int levelSlot_ = -1, factorSlot_ = -1;

    // State of one minute.
    minute::LevelStructure levels_;
    // The letter of the line before, after any correction; a blank means that no group is open.
    QChar previousGroupLetter_ = QLatin1Char(' ');

    // Answers and marks of the run.
    bool forcedPriceAsked_ = false;
    // The user's answer for lines with a negative forced price; it is asked for once and then
    // holds for the whole run.
    bool negateForcedQuantities_ = false;
    bool discountQuestionOff_ = false;
    // Set when the user lets a run go on despite a gap in the line numbers. Execute then ends with
    // DialogValue6 at 0, even if the last minute was completed.
    bool numberingAccepted_ = false;
    // After a walk over all tasks this replaces the shared flag; after a single minute it can only
    // raise it, because the other minutes were not looked at.
    bool anyForcedMinute_ = false;
    bool unreadableShown_ = false;
    std::vector<KindColumn> kindColumns_;
    // Present only when the estimate workbook has kind columns, and used as the test for whether
    // kind sums are wanted.
    std::optional<KindSums> kindSums_;
    bool kindRowMessageShown_ = false;

    // Formula columns and line workbooks: the fields of a line the formulas read.
    std::optional<EvaluationRow> formulas_;
    std::vector<int> formulaSlots_;
    bool negativeShown_ = false;
    bool badWorkbookShown_ = false;
    // State of one minute: its header's mark of workbooks evaluated cleanly,
    // whether a workbook line was met, and whether a problem was met.
    bool workbooksMarked_ = false;
    bool minuteHadWorkbook_ = false;
    // Set by a gap in the numbering, a line error, a negative formula result or an unusable
    // workbook. It keeps WriteHeaderLine from marking the minute's workbooks as cleanly evaluated.
    bool minuteProblem_ = false;
};

void TaskRun::Execute()
{
    auto& g = G();
    mode_ = calledFromMinute_ ? kModeRecalc : g.DialogParam4;
    // Only the recalculation and the "DISP-PV" mode can be limited to one minute; any other mode
    // covers all tasks.
    allTasks_ = g.DialogParam5 == kAllTasks || (mode_ != kModeRecalc && mode_ != kModeDisplayPV);
    if ((c_.FourthEnvirWord & kFourthWriteVariables) && mode_ == kModeRecalc && c_.AssignGlobalVariablesFromEnvir) {
        // One variable with this prefix is enough. The call takes no name, so it is made once and
        // the loop ends.
        for (const QString& name : c_.EnvironmentNames)
            if (name.startsWith(QLatin1String("WRITE_"), Qt::CaseInsensitive)) {
                c_.AssignGlobalVariablesFromEnvir();
                break;
            }
    }
    if (!StartChecks()) {
        g.DialogValue6 = 0;
        return;
    }
    // Created after the checks, so that a refused run does not touch the workbook, and kept until
    // Execute returns.
    WorkbookCalculationHeld held(c_.EstimateBook);
    c_.GlobalCancel = false; // before the first events are let run: a Stop they take holds
    if (!calledFromMinute_) {
        const int stage = mode_ == kModeRecalc ? (c_.PVMode != 0 ? 5651 : 5659) : mode_ == kModeDisplayPV ? 2282 : 4698;
        Stage(Text(stage));
    }
    if (!calledFromMinute_)
        Progress(Text(5444));
    // The hat minute is taken from the key only when the call comes from a minute; in a run over
    // all tasks Walk adds it at the end.
    const QString key = g.DialogParam7;
    const bool hat = calledFromMinute_ && key == kHatMinuteKey;
    if (c_.Window)
        c_.Window->SetNeedToSave();
    // Inside a global or cost-price recalculation a 0 found in DialogValue6 on entry ends the run
    // below before any minute is calculated or updated.
    const bool guarded = (c_.FromCalculGlobal || c_.FromCalculPR) && g.DialogValue6 == 0;
    if (!guarded && mode_ == kModeUpdate) {
        UpdateFromDatabases();
        g.DialogParam4.clear();
        return;
    }
    if (guarded || (mode_ != kModeRecalc && mode_ != kModeDisplayPV)) {
        g.DialogValue6 = 0;
        return;
    }
    if (mode_ == kModeRecalc)
        c_.PRWasWrittenWrong = false;
    // These costing settings must be in place before the first minute, because RecalculateMinute
    // hands them to its MinuteTotals.
    c_.Costing.PriceDigits = minute::GetNbDecRoundedPriceInMinutes(c_.SharedRoundedMinute);
    c_.Costing.PriceGroups = (c_.EnvirWord & kEnvirPriceGroups) != 0;

    if (allTasks_) {
        if (c_.CloseOpenMinute)
            c_.CloseOpenMinute();
        // A cancelled walk has seen only part of the minutes, so its finding must not replace the
        // flag. The old value is kept for that case and put back after the walk.
        const bool forcedBefore = c_.SharedFlagForcedMinute;
        c_.SharedFlagForcedMinute = false;
        ui::BusyCursor hourglass;
        // Without a workbook, or without kind columns in it, kindSums_ stays empty and the steps
        // for the kind rows are skipped.
        if (c_.EstimateBook) {
            kindColumns_ = PrepareKindColumns(*c_.EstimateBook, c_.TaskNodeCount, c_.EnvirWord & kEnvirLinksOff);
            if (!kindColumns_.empty())
                kindSums_.emplace(kindColumns_);
        }
        Walk([this](dao::Recordset& task, const QString& key, bool hat) { VisitTask(task, key, hat); });
        c_.SharedFlagForcedMinute = c_.GlobalCancel ? forcedBefore : anyForcedMinute_;
        if (numberingAccepted_)
            g.DialogValue6 = 0;
        if (!calledFromMinute_)
            g.DialogParam4.clear();
    } else {
        // A single minute needs a full task key of 16 characters; anything else ends the run with
        // DialogValue6 at 0 and nothing calculated.
        if (key.size() != 16) {
            g.DialogValue6 = 0;
            return;
        }
        if (!hat && IsLinked(key)) {
            // Its prices come from its source task: nothing of it is recalculated.
            PublishMinuteResults(nullptr);
            return;
        }
        RecalculateMinute(key, hat, false, false);
        if (anyForcedMinute_)
            c_.SharedFlagForcedMinute = true;
        if (numberingAccepted_)
            g.DialogValue6 = 0;
    }
    // Costing lines changes what the selling prices are based on, so they are flagged as wrong,
    // also when the run was stopped after some lines.
    if (c_.LinesWereCosted && c_.Window)
        startup::SetGlobalPVIsWrong(*c_.Window, true);
}

// Returns false only when the run must not start, with GlobalCancel set as well. The other
// findings are shown as warnings and the run goes on.
bool TaskRun::StartChecks()
{
    const SpecialColumns& columns = c_.Columns;
    const bool levels = columns.LevelField >= 0;
    const bool factors = columns.FactorField >= 0;
    if (!c_.ThisEstimateIsASituation || (!columns.Percentage && !columns.SecondTerm)) {
        // The level structure and a quantity formula would both set the quantity of a line, so the
        // two together are refused.
        if (levels && factors && c_.QuantityHasFormula) {
            ui::MsgBox(Text(8186) + QStringLiteral("\r\n\r\n") + Text(8187), ui::vbCritical);
            c_.GlobalCancel = true;
            return false;
        }
    } else {
        // A progress statement's quantities come from its own columns.
        levelSlot_ = factorSlot_ = -1;
    }
    // The chain shows at most one of the warnings, the first that applies.
    if (levels && !factors)
        ui::MsgBox(Text(8210), ui::vbExclamation);
    else if (columns.SecondTerm && columns.Percentage)
        ui::MsgBox(Text(8235), ui::vbExclamation);
    else if (columns.SecondTerm && !columns.FirstTerm)
        ui::MsgBox(Text(8236), ui::vbExclamation);
    return true;
}

void TaskRun::Walk(const std::function<void(dao::Recordset& task, const QString& key, bool hat)>& visit)
{
    dao::Recordset tasks = c_.Estimate.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    tasks.setIndex(QStringLiteral("ScreenIndex"));
    const dao::Field index = tasks(u"WPRIndex");
    const dao::Field position = tasks(u"WPRPosOnScreen");
    dao::Field unit = tasks(u"WPRUnit");
    dao::Field quantity = tasks(u"WPRQuantity");
    for (; !tasks.EOF_(); tasks.MoveNext()) {
        const QString key = index.Value().toString();
        // Temporary copies ("FF...") and the hat minute's key are no tasks of
        // the estimate, wherever their position puts them.
        if (key.startsWith(QLatin1String("FF")) || key == kHatMinuteKey)
            continue;
        // Missing units and quantities are filled in before the chapter test, so chapters get them
        // too. The quantity is read later for the kind rows.
        if (IsNullField(unit) || IsNullField(quantity)) {
            tasks.Edit();
            if (IsNullField(unit))
                unit.setValue(QString(QLatin1String("")));
            if (IsNullField(quantity))
                quantity.setValue(0);
            tasks.Update();
        }
        if (c_.IsChapter && c_.IsChapter(position.Value().toInt()))
            continue;
        visit(tasks, key, false);
        // The flag is tested after each visit, so a visitor needs only to set it to end the walk.
        // In "DISP-PV" mode it is cleared again and the caller does not see the stop as a
        // cancelled run.
        if (c_.GlobalCancel) {
            if (mode_ == kModeDisplayPV)
                c_.GlobalCancel = false;
            break;
        }
    }
    // `tasks` has no record for the hat minute. A visitor must not use its task argument when
    // `hat` is true, and VisitTask tests for that before it touches the record.
    if ((c_.FourthEnvirWord & kFourthHatMinute) && !c_.GlobalCancel)
        visit(tasks, kHatMinuteKey, true);
}

// The price update: each task's lines from their article bases with the choices
// the update dialog left; every problem goes into the log UDTERROR.TMP.
void TaskRun::UpdateFromDatabases()
{
    auto& g = G();
    UpdateParameters parameters;
    const QString logPath = g.TempFolder + QStringLiteral("UDTERROR.TMP");
    // Removed before the parameters are read, so that a run that ends early does not leave the log
    // of a former one.
    QFile::remove(logPath);
    if (!ReadUpdateParameters(parameters))
        return;
    transfer::LineUpdateCall call;
    std::copy(parameters.Choices.begin(), parameters.Choices.end(), call.Choices.begin());
    // Lines that begin with "([" are not names of bases and are left out of the choice.
    for (const QString& line : parameters.Lines)
        if (!line.startsWith(QLatin1String("([")))
            call.ChosenBases << line;
    call.Estimate = c_.UpdateEstimate;
    call.Sources = transfer::MakeLineUpdateSources();
    call.Estimate.ColumnMask = parameters.Ranges;
    // Progress lets events run, so a Stop may arrive during it; the flag is read afterwards and
    // handed back to the update of the lines.
    call.Progress = [this](int line, int last) {
        Progress(FourDigits(line) + QLatin1Char('/') + FourDigits(last));
        return c_.GlobalCancel;
    };
    if (c_.FourthEnvirWord & kFourthAskKeepDescriptions)
        call.KeepDescriptions = ui::MsgBox(Text(8058), ui::vbYesNo | ui::vbQuestion, Text(8057)) == ui::vbYes;
    if (c_.CloseOpenMinute)
        c_.CloseOpenMinute();
    ui::BusyCursor hourglass;
    QStringList log;
    bool logged = false;
    Walk([&](dao::Recordset&, const QString& key, bool hat) {
        QString path = hat ? Text(8141) : TaskPathOf(key);
        if (path.size() > kUpdatePathCaptionLength)
            path = QStringLiteral("...") + path.right(40);
        Stage(Text(4677) + QLatin1Char(' ') + path);
        call.TaskKey = key;
        call.TaskLabel = hat ? Text(8141) : Text(5354) + QLatin1Char(' ') + TaskPathOf(key);
        // A true result means that something was logged for this task; the empty line sets it
        // apart from the next one.
        if (transfer::UpdateLineFromDatabase(c_.Estimate, call, log)) {
            log << QString();
            logged = true;
        }
    });
    // With nothing logged the file still gets one text, so that a finished run leaves a log in
    // either case.
    if (!logged)
        log << QString() << Text(1168);
    // A cancelled run leaves no log.
    if (!c_.GlobalCancel)
        startup::WriteTextLines(logPath, log);
}

// Handles one task of the walk: finds or creates its minute, decides whether it needs work,
// recalculates it and brings the cost state of the task record up to date. A minute that cannot be
// read is reported and passed over instead of ending the walk.
void TaskRun::VisitTask(dao::Recordset& task, const QString& key, bool hat)
{
    auto& g = G();
    bool readable = true;
    bool forcedMinute = false;
    bool onHeader = false;
    try {
        minutes_.Seek(u">=", {key, 0});
        if (minutes_.NoMatch() && !hat) {
            CreateMinute(task, key);
            minutes_.Seek(u">=", {key, 0});
        }
        // The seek for "at or after" may land on a later line or on another task's minute, so key
        // and line number are both compared before the position counts as the header.
        onHeader = !minutes_.NoMatch() && fields_.TaskIndex.Value().toString() == key &&
                   fields_.LineNumber.Value().toInt() == 0;
        // -1 in the header's SupplyKind is the mark that WriteHeaderLine leaves for a minute with
        // a forced line.
        forcedMinute = onHeader && NumberOf(fields_.SupplyKind) == -1;
    } catch (const dao::Error&) {
        readable = false;
    }
    bool needsWork = true;
    if (readable) {
        try {
            needsWork = NeedsWork(hat ? nullptr : &task, key);
        } catch (const dao::Error&) {
            readable = false;
        }
    }
    // One message per run, however many minutes are unreadable; the others are still set to no
    // cost below.
    if (!readable && !unreadableShown_) {
        unreadableShown_ = true;
        const QString path = hat ? QString() : Text(5596) + QLatin1Char(' ') + TaskPathOf(key);
        ui::MsgBox(path + Text(564) + QStringLiteral("\r\r") + Text(5986), ui::vbExclamation);
    }
    if (!needsWork)
        return;
    // Gives the task a cost of 0 and a valid state, the same result NeedsWork stores for a task
    // without header line.
    auto markUnread = [&] {
        Progress(Text(5263));
        task.Edit();
        task(u"WPRDataIsWrong").setValue(false);
        task(u"WPRPRDataFromMinute").setValue(0);
        task.Update();
    };
    if (!readable) {
        if (!hat)
            markUnread();
        return;
    }
    if (!hat && IsLinked(key)) {
        // A linked task takes its prices from its source: its minute and its
        // record's cost state are left as they are, its kind sums are 0.
        if (kindSums_) {
            kindSums_->Clear();
            FillTaskKindRow(task);
        }
        return;
    }
    // A true onHeader still holds here: NeedsWork seeks the same header line at most, and IsLinked
    // moves the other recordset.
    RecalculateMinute(key, hat, forcedMinute, onHeader);
    if (!hat && kindSums_)
        FillTaskKindRow(task);
    if (mode_ == kModeDisplayPV || hat)
        return;
    // A stop may arrive after the minute has published its results. Setting 0 here makes the
    // record below be marked as wrong instead of taking the cost.
    if (c_.GlobalCancel)
        g.DialogValue6 = 0;
    // A task whose cost state is unchanged is left as it is.
    dao::Recordset& record = RefoundTask(task, key);
    record.Edit(true);
    if (g.DialogValue6 != -1) {
        record(u"WPRDataIsWrong").setValue(true);
    } else {
        record(u"WPRDataIsWrong").setValue(false);
        record(u"WPRPRDataFromMinute").setValue(g.DialogValue5);
    }
    record.Update();
}

// The walk's task record found again by its key when the seek reaches that
// very record: after the minute's writes, a fresh seek reads the fields an
// edit compares for less than the walk's fetch of the whole wide record.
dao::Recordset& TaskRun::RefoundTask(dao::Recordset& task, const QString& key)
{
    tasksByKey_.Seek(u"=", {key});
    return !tasksByKey_.NoMatch() && tasksByKey_.Bookmark() == task.Bookmark() ? tasksByKey_ : task;
}

// The task's row of the kind columns; a task without bordereau row stops
// the run, with one message per run.
void TaskRun::FillTaskKindRow(dao::Recordset& task)
{
    const bool linksOff = c_.EnvirWord & kEnvirLinksOff;
    // Needs the workbook, the kind columns and the sums; they are there whenever kindSums_ is set,
    // which is what the callers test.
    const KindRowResult result =
        FillKindRow(*c_.EstimateBook, kindColumns_, *kindSums_, task(u"WPRPosOnScreen").Value().toInt(),
                    task(u"WPRByTotal").Value().toBool(), NumberOf(task(u"WPRQuantity")), linksOff);
    // With the links turned off a missing row is accepted and the run goes on.
    if (result != KindRowResult::NoBordereauRow || linksOff)
        return;
    if (!kindRowMessageShown_) {
        kindRowMessageShown_ = true;
        ui::MsgBox(Text(2540) + QStringLiteral("\r\r") + Text(6686), ui::vbCritical, Text(5492));
    }
    c_.GlobalCancel = true;
}

// True when the minute needs work. A task without header line is marked
// valid with no cost.
bool TaskRun::NeedsWork(dao::Recordset* task, const QString& key)
{
    // Each of these conditions makes the stored cost insufficient as proof that nothing has to be
    // done. The test for a null `task`, as passed for the hat minute, has to stand before the
    // access to its fields.
    const bool forcedWork = c_.Costing.CalcReallyEverything || !kindColumns_.empty() || c_.PVMode != 0 ||
                            c_.Costing.PriceGroups || mode_ != kModeRecalc || !task ||
                            task->Fields(u"WPRDataIsWrong").Value().toBool();
    if (forcedWork)
        return true;
    minutes_.Seek(u"=", {key, 0});
    if (minutes_.NoMatch()) {
        task->Edit();
        task->Fields(u"WPRDataIsWrong").setValue(false);
        task->Fields(u"WPRPRDataFromMinute").setValue(0);
        task->Update();
        Progress(Text(5263));
        return false;
    }
    Progress(QStringLiteral("0/0"));
    // The cost in the task record must equal the one in the header line. A record with 120.5 and a
    // header with 118 are out of step and the minute is recalculated, as it is when a cancelled
    // run left its mark in the unit.
    return NumberOf(task->Fields(u"WPRPRDataFromMinute")) != NumberOf(fields_.TotalCost) ||
           fields_.Unit.Value().toString().trimmed() == kRecalcMark;
}

bool TaskRun::IsLinked(const QString& key)
{
    if (c_.EnvirWord & kEnvirLinksOff)
        return false;
    tasksByKey_.Seek(u"=", {key});
    if (tasksByKey_.NoMatch())
        return false;
    // The recordset stands on the task's own record here. A task that names itself as source, or
    // names none, counts as an ordinary task.
    const QVariant source = tasksByKey_(u"WPRBordText01").Value();
    return tasksByKey_(u"WPRBordText02").Value().toString() == QLatin1String("LINKED") && !source.isNull() &&
           source.toString() != key;
}

void TaskRun::CreateMinute(dao::Recordset& task, const QString& key)
{
    const QString label = task(u"WPRLabel").Value().toString().trimmed();
    // The length asked for shrinks with the label: a label of 10 characters leaves 46 - 10 = 36
    // for the text behind the separator.
    QString caption = label + QStringLiteral(" - ") +
                      startup::ShortenTextAtWord(task(u"WPRThirdLines").Value().toString(), 46 - int(label.size()));
    startup::ReplaceQuotesWithApostrophesInVariant(caption);
    const QString insert = QStringLiteral(
        "INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, Supplier, Reference, Familly, "
        "UserDefinedField, DatabaseSource, FreeField, IndexForWholeMinute) VALUES (?, ?, ?, '', '', '', '', '', '', "
        "'', '', 0)");
    dao::ErrorNumberOf([&] { c_.Estimate.Execute(insert, {key, 0, caption}); });
    dao::ErrorNumberOf([&] { c_.Estimate.Execute(insert, {key, 1, QString(QLatin1String(""))}); });
}

int TaskRun::LastLineNumber(const QString& key)
{
    minutes_.Seek(u"<", {key, kFirstUncountedLine});
    if (minutes_.NoMatch() || fields_.TaskIndex.Value().toString() != key)
        return 0;
    return std::max(fields_.LineNumber.Value().toInt(), 0);
}

// Reads the minute, takes its lines one after the other and closes with the task record, the
// header line and the published results. The closing part also runs after a stop or an error, so
// that the header carries the mark that brings the minute back in the next run.
void TaskRun::RecalculateMinute(const QString& key, bool hat, bool forcedMinute, bool onHeader)
{
    MinuteTotals totals(c_.Costing.PriceGroups, c_.PVMode >= 1, c_.Costing.PriceDigits,
                        c_.Costing.PrecisionAsDisplayed);
    if (!hat && ShowsProgress()) {
        QString path = TaskPathOf(key);
        if (path.size() > kPathCaptionLength)
            path = QStringLiteral("...") + path.right(42);
        const int stage = mode_ == kModeDisplayPV ? 2281 : (c_.PVMode != 0 ? 5650 : 5652);
        Stage(Text(stage) + QLatin1Char(' ') + path);
    }
    bool cancelled = false;
    int position = 0;
    // Reset for each minute, as WriteHeaderLine judges this minute alone by them.
    minuteHadWorkbook_ = minuteProblem_ = false;
    try {
        if (kindSums_)
            kindSums_->Clear();
        if (!onHeader)
            minutes_.Seek(u"=", {key, 0});
        // Must be taken while the table is still on the header line; reading the lines below moves
        // the same recordset to the last line.
        workbooksMarked_ =
            !minutes_.NoMatch() && !IsNullField(fields_.FreeDouble2) && NumberOf(fields_.FreeDouble2) == kForcedToZero;
        int n = 0;
        std::vector<ReadLine> lines = ReadMinuteLines(key, n);
        // Keeps the display to some twenty updates for a minute of medium size. 210 lines give a
        // step of 10, up to 41 lines give 0 or 1 and each line is shown, and 1000 lines would give
        // 47 and are held at 23.
        const int step = std::min(n / 21, kMaxProgressStep);
        levels_ = minute::LevelStructure();
        previousGroupLetter_ = QLatin1Char(' ');
        bool numberingChecked = false;
        for (ReadLine& read : lines) {
            ++position;
            if (!numberingChecked && read.LineNumber != position) {
                numberingChecked = true;
                if (!CheckNumbering(key, hat, position, read.LineNumber)) {
                    cancelled = true;
                    break;
                }
            }
            LineSteps(totals, key, read);
            if (ShowsProgress() && (step <= 1 || position % step == 0))
                Progress(FourDigits(position) + QLatin1Char('/') + FourDigits(n));
            // Tested after the line's steps, which can set the flag themselves. What earlier lines
            // have written stays; the minute as a whole counts as cancelled.
            if (c_.GlobalCancel) {
                cancelled = true;
                break;
            }
            if (kindSums_)
                kindSums_->AddLine(read.Line, c_.Tables, c_.HoursRateCurrencies);
        }
    } catch (const dao::Error& error) {
        // Lines written before the error keep their new values. The header gets the recalculation
        // mark instead of totals.
        ShowLineError(error, position, key, hat);
        cancelled = true;
    }
    // Called on every path, also after a stop, and before any total is read.
    totals.EndOfLines();
    // A minute that was marked as forced before the run still counts here, even when no forced
    // line was met this time.
    if (totals.HasForcedLine() || forcedMinute)
        anyForcedMinute_ = true;
    // The two writes are guarded separately, so that a failure with the task record does not keep
    // the header line from being written.
    if (!hat)
        dao::ErrorNumberOf([&] { WriteTaskRecord(key, totals); });
    dao::ErrorNumberOf([&] { WriteHeaderLine(key, totals, cancelled); });
    PublishMinuteResults(cancelled ? nullptr : &totals);
}

// The lines 1 to n of the minute (n the last line below 10000), in line
// order, read before any is written. A minute without line 1 cannot be read.
std::vector<ReadLine> TaskRun::ReadMinuteLines(const QString& key, int& lastLine)
{
    std::vector<ReadLine> lines;
    const int n = lastLine = LastLineNumber(key);
    if (n <= 0)
        return lines;
    lines.reserve(std::size_t(std::min(n, kFirstUncountedLine)));
    const QByteArray exactKey = key.toUtf8();
    dao::RowReader rows = lineQuery_.Lines(c_.Estimate, key);
    const int keyColumn = lineQuery_.Column(minute::SlotTaskIndex);
    const int numberColumn = lineQuery_.Column(minute::SlotLineNumber);
    while (int(lines.size()) < n) {
        // Line 1 is found by the index's comparison of keys; the lines after it hold the very key.
        const bool first = lines.empty();
        // A first row with a number other than 1 fails with 3021, DAO's error for no current
        // record. Later rows with a different key just end the reading.
        if (!rows.Next() || (first ? rows.Integer(numberColumn) != 1 : rows.Utf8(keyColumn) != exactKey)) {
            if (first)
                dao::Fail(3021);
            break;
        }
        ReadLine read;
        read.RowId = rows.Integer(0);
        read.LineNumber = int(rows.Integer(numberColumn));
        read.Line = lineQuery_.Read(rows, read.Unsure);
        // The copy is taken before anything derives or corrects a value, so that DifferingFields
        // can compare with what the table holds.
        read.Stored = read.Line;
        if (levelSlot_ >= 0) {
            read.Level = lineQuery_.Number(rows, levelSlot_);
            read.Factor = lineQuery_.Number(rows, factorSlot_);
        }
        units_.Read(read, lineQuery_, rows);
        if (formulas_) {
            read.Values = std::make_unique<LineValues>();
            for (int slot : formulaSlots_)
                (*read.Values)[std::size_t(slot)] = lineQuery_.Value(rows, slot);
        }
        const QChar kind = read.Line.FreeField.size() > attachments::AttachmentKindPosition
                               ? read.Line.FreeField.at(attachments::AttachmentKindPosition)
                               : QLatin1Char(' ');
        // The memo is fetched by a query of its own for these two kinds only, which spares the
        // other lines the reading of the field.
        if (kind == QLatin1Char('V') || kind == QLatin1Char('Y'))
            ReadMemo(read);
        lines.push_back(std::move(read));
    }
    return lines;
}

// The DataTextString of a line whose workbook drives it.
void TaskRun::ReadMemo(ReadLine& read)
{
    dao::Recordset memo =
        c_.Estimate.OpenRecordset(QStringLiteral("SELECT DataTextString FROM Minute WHERE rowid = ?"), {read.RowId});
    if (!memo.EOF_())
        database::ReadFieldBytes(memo(0), read.Memo);
}

// Returns true when the run may go on. In a run over all tasks the user decides, with No as the
// default; for a single minute the gap is reported and ends the run. Each refusal sets
// GlobalCancel, which stops the walk as well.
bool TaskRun::CheckNumbering(const QString& key, bool hat, int position, int /*lineNumber*/)
{
    minuteProblem_ = true;
    if (allTasks_) {
        if (c_.FromCalculGlobal || c_.FromCalculPR)
            G().DialogValue6 = 0;
        const QString prompt = Text(6599) + QLatin1Char(' ') + FourDigits(position) + PathSuffix(key, hat) +
                               QStringLiteral(".\r") + Text(2159) + QStringLiteral("\r\r") + Text(6061);
        if (ui::MsgBox(prompt, ui::vbCritical | ui::vbYesNo | ui::vbDefaultButton2) == ui::vbYes) {
            numberingAccepted_ = true;
            return true;
        }
    } else {
        ui::MsgBox(Text(6599) + QLatin1Char(' ') + FourDigits(position) + QStringLiteral(".\r") + Text(2159),
                   ui::vbCritical);
    }
    c_.GlobalCancel = true;
    return false;
}

// Takes one line through its steps in a fixed order: formulas, level quantity, group letter,
// rounding, forced price, workbook, costing, writing, and the formulas again. Each step works on
// the values left by the one before, in `line` and in `quantity`. The lines must come in line
// order, since the level structure and the group letter carry over from line to line.
void TaskRun::LineSteps(MinuteTotals& totals, const QString& key, ReadLine& read)
{
    minute::MinuteLine& line = read.Line;
    // Says whether the line has to be written at all. Which fields are written is decided at the
    // end by comparing with the stored line.
    unsigned changed = 0;
    bool derived = false;
    if (formulas_ && c_.Formulas.HandlesFormulas && c_.Formulas.BeforeExtended)
        FormulasBeforeCosting(key, read, changed);
    double newQuantity = line.Quantity;
    // Called for each line, also for those not costed later, because the structure builds on the
    // lines it has seen. `derived` tells whether the quantity returned replaces the line's own.
    if (levelSlot_ >= 0)
        newQuantity = levels_.Next(read.Level, line.Quantity, read.Factor, derived);
    if (line.FreeDouble2IsNull) {
        line.FreeDouble2 = 0;
        changed |= minute::FieldFreeDouble2;
    }

    bool cost = false;
    std::optional<std::array<double, 3>> writtenUnits;
    QChar letter = minute::GroupLetter(line.FreeField);
    // A "G" on the first line or after a line without a letter has no group to belong to and loses
    // its letter. The correction carries on: in the sequence blank, "G", "G" both letters are
    // removed, since the second then follows a blank too.
    if (previousGroupLetter_ == QLatin1Char(' ') && letter == QLatin1Char('G')) {
        line.FreeField = minute::WithGroupLetter(line.FreeField, QLatin1Char(' '));
        letter = QLatin1Char(' ');
        changed |= minute::FieldFreeField;
        cost = true;
    }
    previousGroupLetter_ = letter;

    const int digits = c_.Costing.QuantityDigits;
    // The costing uses the rounded quantity while the line keeps its own here: with two digits a
    // quantity of 2.3456 is costed as 2.35.
    double quantity = RoundToDecimals(line.Quantity, digits);
    if (derived && newQuantity != quantity) {
        line.Quantity = quantity = newQuantity;
        changed |= minute::FieldQuantity;
    }
    // With price groups the line itself takes the rounded quantity as well, including one just
    // derived from the levels.
    if (c_.Costing.PriceGroups) {
        quantity = RoundToDecimals(quantity, digits);
        if (quantity != line.Quantity) {
            line.Quantity = quantity;
            changed |= minute::FieldQuantity;
        }
    }
    const double oldCost = line.TotalCost;
    if (c_.Costing.PriceGroups && letter != QLatin1Char(' '))
        cost = true;
    // A statement of its own because the call may change the forced price and the sign of the
    // quantity; as part of the condition below it could be skipped.
    if (AskedToCost(line, changed, quantity))
        cost = true;
    // A line with quantity, price and time all 0 is still costed when it had a cost before, so
    // that the old cost is replaced and does not remain in the totals.
    cost = cost || quantity != 0 || line.PricePerUnit != 0 || line.TimePerUnit != 0 ||
           minute::HasCalculationWorkbook(line.FreeField) || oldCost != 0 || c_.Costing.CalcReallyEverything;

    if (!cost) {
        // The totals are split by kind, so a kind outside the range is set to 0 before the line is
        // added under it.
        if (totals.PerKind() && minute::KindInRange(line.TimeKind) != line.TimeKind) {
            line.TimeKind = 0;
            changed |= minute::FieldTimeKind;
        }
        totals.AddPassedLine(line.TotalSupply, line.SupplyKind, line.TotalAmountForTime, line.TimeKind);
    } else {
        // A line marked "R" has its workbook evaluated in each run, others only while the header
        // does not carry the mark of a clean evaluation.
        if (DrivesLineValues(line.FreeField, read.Memo) &&
            (line.FreeField.mid(kWorkbookMarkPosition, 1) == QLatin1String("R") || !workbooksMarked_))
            EvaluateLineWorkbook(key, read, changed, quantity);
        // The evaluation can stop the run; the line's pending changes are then not written, and
        // the caller marks the minute for recalculation.
        if (c_.GlobalCancel)
            return;
        minute::LineInputs in;
        in.Quantity = quantity;
        changed |= minute::PrepareSupplyInputs(line, c_.Costing, in);
        // Stands between the preparation and the costing, so that a discount set to 0 by the
        // user's answer is the one CostLine works with.
        CheckDiscount(line, in, changed, read.LineNumber);
        changed |= minute::PrepareLabourInputs(line, c_.Costing, c_.Tables, in);
        if (line.TimeUnitIsNull) {
            line.TimeUnit = QString(QLatin1String(""));
            changed |= minute::FieldTimeUnit;
        }
        const minute::LineCost result = minute::CostLine(in, line.FreeDouble2, c_.Tables, c_.Costing);
        if (result.ForcedToZero)
            totals.ForcedToZeroLine(letter, quantity);
        // Recalculating everything rewrites every field the costing owns; a
        // line already holding them all is left alone.
        const std::array<double, 3> units{result.Su, result.Hu, result.Mu};
        if (minute::CostChanged(line, result) ||
            (c_.Costing.CalcReallyEverything &&
             (minute::StoreWouldChange(line, result, in) || units_.Differ(read, units)))) {
            units_.Write(read.RowId, units);
            // A write of unit columns has reached the row, so the copy of the stored line is given
            // up and the write below covers all the fields. Without unit columns nothing was
            // written and the comparison still holds.
            if (units_.Update)
                read.Stored.reset();
            writtenUnits = units;
            minute::StoreCost(line, result, in);
            changed |= minute::FieldCosts;
        }
        // The totals take the computed result whether or not the line had to be stored.
        totals.AddCostedLine(result, in.SupplyKind, in.LabourKind);
        c_.LinesWereCosted = true;
    }
    if (changed) {
        // The comparison may find nothing to write even though `changed` is set; then the row is
        // left alone.
        const unsigned fields = read.Stored ? DifferingFields(line, *read.Stored, read.Unsure) : WrittenAll;
        if (fields)
            lineWriter_.Write(c_.Estimate, read.RowId, line, fields);
    }
    // Comes after the line's own write, because that write would put the costed values back over
    // what the formulas store.
    if (formulas_ && c_.Formulas.HandlesFormulas)
        FormulasAfterCosting(key, read, writtenUnits);
}

// The formulas of the standard and user columns before the line is costed:
// their results become the quantity, prices and time the costing uses.
void TaskRun::FormulasBeforeCosting(const QString& key, ReadLine& read, unsigned& changed)
{
    std::vector<int> written, failed;
    LineValues& values = *read.Values;
    // `written` passes through both calls and names the slots that are saved to the table and then
    // taken over into the line.
    formulas_->WriteMinuteLineToBufferRow(values, EvaluationRow::Placing::Recalculation, written);
    formulas_->EvaluateFormulas(values, minute::SlotQuantity, written, &failed);
    WriteLineFields(c_.Estimate, fieldNames_, key, read.LineNumber, values, written);
    // The table now holds formula results that the copy does not know, so it can no longer be
    // compared with.
    read.Stored.reset();
    ReportFormulaErrors(key, read.LineNumber, failed);
    minute::MinuteLine& line = read.Line;
    const auto take = [&](int slot, double& into, unsigned field) {
        if (std::find(written.begin(), written.end(), slot) == written.end())
            return;
        into = values[std::size_t(slot)].toDouble();
        changed |= field;
    };
    // Quantity and forced price belong to the fields the line writer stores, so they mark the line
    // as changed. Price and time per unit do not; they have just been saved by WriteLineFields and
    // pass 0.
    take(minute::SlotQuantity, line.Quantity, minute::FieldQuantity);
    take(minute::SlotPricePerUnit, line.PricePerUnit, 0);
    take(minute::SlotTimePerUnit, line.TimePerUnit, 0);
    take(minute::SlotFreeDouble2, line.FreeDouble2, minute::FieldFreeDouble2);
    // Keeps LineSteps from replacing a forced price that a formula has just given by 0.
    if (!values[minute::SlotFreeDouble2].isNull())
        line.FreeDouble2IsNull = false;
}

// The formulas again once the line is costed, so that they may use its totals.
void TaskRun::FormulasAfterCosting(const QString& key, ReadLine& read,
                                   const std::optional<std::array<double, 3>>& units)
{
    const minute::MinuteLine& line = read.Line;
    LineValues& v = *read.Values;
    const std::pair<int, double> costed[] = {
        {minute::SlotQuantity, line.Quantity},       {minute::SlotPricePerUnit, line.PricePerUnit},
        {minute::SlotLocalDouble, line.LocalDouble}, {minute::SlotSupplyKind, line.SupplyKind},
        {minute::SlotPriceOff, line.PriceOff},       {minute::SlotCoeffOnPrice, line.CoeffOnPrice},
        {minute::SlotTotalSupply, line.TotalSupply}, {minute::SlotTimePerUnit, line.TimePerUnit},
        {minute::SlotTimeKind, line.TimeKind},       {minute::SlotCoeffOnTime, line.CoeffOnTime},
        {minute::SlotTotalTime, line.TotalTime},     {minute::SlotTotalAmountForTime, line.TotalAmountForTime},
        {minute::SlotTotalCost, line.TotalCost},     {minute::SlotKSPForSupply, line.KSPForSupply},
        {minute::SlotKSPForTime, line.KSPForTime},   {minute::SlotLineSellingPrice, line.LineSellingPrice},
        {minute::SlotFreeDouble1, line.FreeDouble1}, {minute::SlotFreeDouble2, line.FreeDouble2},
    };
    // The costed values go into the row first, so that the formulas see this run's totals and not
    // those read from the table.
    for (const auto& [slot, value] : costed)
        v[std::size_t(slot)] = value;
    v[minute::SlotTimeUnit] = line.TimeUnit;
    v[minute::SlotFreeField] = line.FreeField;
    // Present only when the costing stored new unit values; otherwise the ones read with the line
    // stay in the row.
    if (units)
        for (std::size_t i = 0; i < units->size(); ++i)
            if (c_.UnitColumnFields[i] > 0)
                v[std::size_t(c_.UnitColumnFields[i])] = (*units)[i];

    const FormulaSetup& setup = c_.Formulas;
    std::vector<int> written, failed;
    formulas_->WriteMinuteLineToBufferRow(v, EvaluationRow::Placing::Recalculation, written);
    // When formulas also ran before the costing, the evaluation starts at the quantity and
    // includes the standard columns; otherwise only the user columns are evaluated.
    formulas_->EvaluateFormulas(v, setup.BeforeExtended ? minute::SlotQuantity : startup::FirstUserColumnSlot, written,
                                &failed);
    ReportFormulaErrors(key, read.LineNumber, failed);
    CheckNegativeResults(v, read.LineNumber);
    // A forced price computed by a formula makes the line's selling total; an
    // unforced line (0) keeps the one its costing gave.
    const double forced = v[minute::SlotFreeDouble2].toDouble();
    if (setup.BeforeExtended && forced != 0 && !setup.FormulaOf(minute::SlotFreeDouble2).isEmpty()) {
        // With two price digits and precision as displayed, a forced price of 12.346 counts as
        // 12.35 and a quantity of 4 sells for 49.4; without that setting it sells for 49.384. The
        // special value kForcedToZero gives 0.
        const double price = c_.Costing.PrecisionAsDisplayed ? RoundToDecimals(forced, c_.Costing.PriceDigits) : forced;
        const double selling = forced == kForcedToZero ? 0 : v[minute::SlotQuantity].toDouble() * price;
        if (v[minute::SlotLineSellingPrice].toDouble() != selling) {
            v[minute::SlotLineSellingPrice] = selling;
            written.push_back(minute::SlotLineSellingPrice);
        }
    }
    WriteLineFields(c_.Estimate, fieldNames_, key, read.LineNumber, v, written);
}

// A formula that fails stores its error mark; the run says where in the log.
void TaskRun::ReportFormulaErrors(const QString& key, int lineNumber, const std::vector<int>& failed)
{
    for (int slot : failed)
        qWarning().noquote() << Text(9178) + QStringLiteral(" [") +
                                    c_.Formulas.Definitions[std::size_t(slot)].ShownFieldName + QStringLiteral("] ") +
                                    Text(2528) + QLatin1Char(' ') + FourDigits(lineNumber) + QLatin1Char(' ') +
                                    TaskPathOf(key);
}

// Prices, times and forced prices that formulas made negative: said once per run, kept.
void TaskRun::CheckNegativeResults(const LineValues& values, int lineNumber)
{
    if (negativeShown_)
        return;
    // Price, time and forced price are tested in this order and only the first negative one is
    // named. kForcedToZero is a mark and not a negative price, so it is let through.
    int slot = -1;
    if (values[minute::SlotPricePerUnit].toDouble() < 0)
        slot = minute::SlotPricePerUnit;
    else if (values[minute::SlotTimePerUnit].toDouble() < 0)
        slot = minute::SlotTimePerUnit;
    else if (const double forced = values[minute::SlotFreeDouble2].toDouble(); forced < 0 && forced != kForcedToZero)
        slot = minute::SlotFreeDouble2;
    if (slot < 0)
        return;
    negativeShown_ = minuteProblem_ = true;
    ui::MsgBox(Text(7788) + QStringLiteral(" [") + c_.Formulas.Definitions[std::size_t(slot)].ShownFieldName +
                   QStringLiteral("]\r\n\r\n") + Text(7789) + QStringLiteral("\r\n\r\n") + Text(2528) +
                   QLatin1Char(' ') + QString::number(lineNumber),
               ui::vbCritical);
}

// The line's calculation workbook, extracted into the temporary folder and
// read; its results replace the line's values before the costing.
void TaskRun::EvaluateLineWorkbook(const QString& key, ReadLine& read, unsigned& changed, double& quantity)
{
    // Set before anything can fail, so that WriteHeaderLine renews the header's workbook mark in
    // either case.
    minuteHadWorkbook_ = true;
    const QString title = Text(2528) + QLatin1Char(' ') + FourDigits(read.LineNumber);
    const QString path = G().TempFolder + QStringLiteral("Spread4Calc.VTS");
    QFile file(path);
    // The path is the same for each line. A file left over from another line must be gone, or its
    // results could be taken for this line's when nothing is extracted; if it cannot be removed
    // the run stops.
    if (file.exists() && !file.remove()) {
        minuteProblem_ = true;
        ui::MsgBox(Text(3436) + QLatin1Char(' ') + path + QStringLiteral("\r\r") + file.errorString() +
                       QStringLiteral("\r\r") + Text(7414),
                   ui::vbCritical, title);
        c_.GlobalCancel = true;
        return;
    }
    std::optional<LineWorkbookResults> results;
    if (attachments::ExtractLineAttachment(read.Memo, read.Line.FreeField, attachments::AttachedFile::Workbook, path) &&
        QFile::exists(path))
        results = ReadLineWorkbookResults(path, c_.Formulas.Variables);
    // An unreadable or bad workbook leaves the line's values; the minute is
    // then not marked, so that the next run tries it again.
    if (!results || results->Bad)
        minuteProblem_ = true;

    if (results && results->Bad && !badWorkbookShown_) {
        badWorkbookShown_ = true;
        ui::MsgBox(Text(7226), ui::vbExclamation, title);
    }
    // Without usable results the line goes on to the costing with the values it had.
    if (results && !results->Bad)
        TakeWorkbookResults(key, read, *results, changed, quantity);
}

void TaskRun::TakeWorkbookResults(const QString& key, ReadLine& read, const LineWorkbookResults& results,
                                  unsigned& changed, double& quantity)
{
    minute::MinuteLine& line = read.Line;
    const FormulaSetup& setup = c_.Formulas;
    LineValues values;
    std::vector<int> written;
    // Values equal to six decimals count as the same: 12.3400001 against 12.34 causes no write.
    const auto differs = [](double a, double b) { return RoundToDecimals(a, 6) != RoundToDecimals(b, 6); };
    // A result goes to the field set up for it, or to the standard field when none is set up. Only
    // the slots put here are written, so the rest of `values` may stay empty.
    const auto put = [&](int field, int standard, double value) {
        const int slot = field > 0 ? field : standard;
        values[std::size_t(slot)] = value;
        written.push_back(slot);
    };
    if (const auto& price = results.Values[kResultPrice]; price && differs(*price, line.PricePerUnit)) {
        line.PricePerUnit = *price;
        put(setup.PriceField, minute::SlotPricePerUnit, *price);
    }
    // The discount needs no slot here: it is among the fields that the line writer stores once
    // `changed` is set.
    if (const auto& discount = results.Values[kResultDiscount]; discount && differs(*discount, line.PriceOff)) {
        line.PriceOff = *discount;
        changed |= minute::FieldPriceOff;
    }
    if (const auto& time = results.Values[kResultTime]; time && differs(*time, line.TimePerUnit)) {
        line.TimePerUnit = *time;
        put(setup.TimeField, minute::SlotTimePerUnit, *time);
    }
    // The quantity is taken without a comparison and goes both into the line and into `quantity`,
    // which the costing uses. It is additionally stored in its own field when one is set up.
    if (const auto& q = results.Values[kResultQuantity]) {
        line.Quantity = quantity = *q;
        changed |= minute::FieldQuantity;
        if (setup.QuantityField > 0)
            put(setup.QuantityField, minute::SlotQuantity, *q);
    }
    const QString marked = WithEvaluationMark(line.FreeField, results.Found());
    if (marked != line.FreeField) {
        line.FreeField = marked;
        changed |= minute::FieldFreeField;
    }
    WriteLineFields(c_.Estimate, fieldNames_, key, read.LineNumber, values, written);
    read.Stored.reset();
    // Brings the formula row up to date, so that the formulas after the costing see a result that
    // went into a field of its own.
    if (read.Values)
        for (int slot : written)
            (*read.Values)[std::size_t(slot)] = values[std::size_t(slot)];
}

// The forced-price step: true when the line's forced price asks for a costing.
bool TaskRun::AskedToCost(minute::MinuteLine& line, unsigned& changed, double& quantity)
{
    const double forced = line.FreeDouble2;
    // 0 means no forced price. -1 and positive values are taken as they are, and what remains
    // below are the other negative values.
    if (forced == 0)
        return false;
    if (forced == -1 || forced > 0)
        return true;
    if (!forcedPriceAsked_) {
        forcedPriceAsked_ = true;
        const int answer =
            ui::MsgBox(Text(8259) + QStringLiteral("\r\n\r\n") + Text(8465), ui::vbCritical | ui::vbYesNo, Text(8466));
        negateForcedQuantities_ = answer == ui::vbYes;
    }
    // A forced price of -50 becomes 50 with either answer. With Yes a quantity of 3 becomes -3,
    // with No it stays 3.
    line.FreeDouble2 = std::fabs(forced);
    changed |= minute::FieldFreeDouble2;
    if (negateForcedQuantities_) {
        line.Quantity = -line.Quantity;
        changed |= minute::FieldQuantity;
        quantity = RoundToDecimals(line.Quantity, c_.Costing.QuantityDigits);
        // Turns the sign in the level structure too, so that it does not fall out of step with the
        // line just changed.
        levels_.NegateLast();
    }
    return true;
}

// Yes sets the discount to 0 in the line and in the costing's inputs. No keeps it and asks again
// at the next such line. Cancel, the default, keeps it and ends the question for the rest of the
// run.
void TaskRun::CheckDiscount(minute::MinuteLine& line, minute::LineInputs& in, unsigned& changed, int lineNumber)
{
    if (!minute::DiscountOutOfRange(in.Discount) || discountQuestionOff_)
        return;
    const int answer = ui::MsgBox(Text(7694) + QStringLiteral("\r\r") + Text(7695),
                                  ui::vbCritical | ui::vbYesNoCancel | ui::vbDefaultButton3,
                                  Text(2528) + QLatin1Char(' ') + QString::number(lineNumber));
    if (answer == ui::vbYes) {
        line.PriceOff = 0;
        in.Discount = 0;
        changed |= minute::FieldPriceOff;
    } else if (answer == ui::vbCancel) {
        discountQuestionOff_ = true;
    }
}

void TaskRun::WriteTaskRecord(const QString& key, const MinuteTotals& totals)
{
    tasksByKey_.Seek(u">=", {key});
    if (tasksByKey_.NoMatch())
        return;
    tasksByKey_.Edit(true);
    if (totals.PerKind()) {
        for (int kind = 0; kind < startup::KindCount; ++kind) {
            // Two digits complete the field name: kind 3 goes to WPRHoursK03 and WPRSupplyK03.
            const QString number = QStringLiteral("%1").arg(kind, 2, 10, QLatin1Char('0'));
            tasksByKey_(QStringLiteral("WPRHoursK") + number).setValue(totals.LabourByKind()[std::size_t(kind)]);
            tasksByKey_(QStringLiteral("WPRSupplyK") + number).setValue(totals.SupplyByKind()[std::size_t(kind)]);
        }
    }
    const bool minutePrice = totals.HasForcedLine() || totals.PriceGroups();
    const double selling = totals.SellingTotal();
    // 0 in this field says that the minute gives no selling price, which is the case without
    // forced lines and price groups. A minute that does give one but sums up to 0 is therefore
    // stored as kZeroMinutePrice.
    tasksByKey_(u"WPRPVFromMinute").setValue(!minutePrice ? 0.0 : (selling != 0 ? selling : kZeroMinutePrice));
    tasksByKey_(u"WPRTotalPVFromMinute").setValue(minutePrice && totals.HasForcedLine() ? -1.0 : 0.0);
    tasksByKey_.Update();
}

void TaskRun::WriteHeaderLine(const QString& key, const MinuteTotals& totals, bool cancelled)
{
    minutes_.Seek(u"=", {key, 0});
    // The minute may have no header line, so one is created and then filled like an existing one.
    if (minutes_.NoMatch()) {
        minutes_.AddNew();
        fields_.TaskIndex.setValue(key);
        fields_.LineNumber.setValue(0);
    } else {
        minutes_.Edit(true);
    }
    if (cancelled) {
        // The old totals stay in place and only the mark is set; NeedsWork finds it in the next
        // run.
        fields_.Unit.setValue(kRecalcMark);
    } else {
        fields_.Unit.setValue(QString(QLatin1String("")));
        fields_.TotalSupply.setValue(totals.SupplyTotal());
        fields_.TotalTime.setValue(totals.Hours());
        fields_.TotalAmountForTime.setValue(totals.LabourTotal());
        fields_.TotalCost.setValue(totals.CostPrice());
        fields_.LineSellingPrice.setValue(totals.SellingTotal());
        // VisitTask reads this -1 back as the sign of a forced minute.
        fields_.SupplyKind.setValue(totals.HasForcedLine() ? -1 : 0);
    }
    // The next run evaluates again only the workbooks marked "R" after a clean run.
    if (minuteHadWorkbook_)
        fields_.FreeDouble2.setValue(!cancelled && !minuteProblem_ ? kForcedToZero : 0.0);
    minutes_.Update();
}

void TaskRun::ShowLineError(const dao::Error& error, int position, const QString& key, bool hat)
{
    minuteProblem_ = true;
    if (c_.FromCalculGlobal || c_.FromCalculPR)
        G().DialogValue6 = 0;
    const QString prompt = Text(6503) + QLatin1Char(' ') + FourDigits(std::max(position, 1)) + PathSuffix(key, hat) +
                           QStringLiteral(".\r") + Text(6688) + QStringLiteral("\r\r") + Text(2537) + QLatin1Char(' ') +
                           QStringLiteral("%1").arg(error.Number(), 6, 10, QLatin1Char('0')) + QLatin1Char('\r') +
                           error.Description();
    ui::MsgBox(prompt, ui::vbCritical);
    c_.GlobalCancel = true;
}

QString TaskRun::TaskPathOf(const QString& key) const
{
    // Without a path callback the key itself stands in for the path.
    return c_.TaskPath ? c_.TaskPath(key) : key;
}

// " <entry 2255> <path>" for a task, nothing for the hat minute.
QString TaskRun::PathSuffix(const QString& key, bool hat) const
{
    if (hat)
        return {};
    return QLatin1Char(' ') + Text(2255) + QLatin1Char(' ') + TaskPathOf(key);
}

void TaskRun::Stage(const QString& text)
{
    if (ShowsProgress()) {
        c_.Display->ShowStage(text);
        // Events run here and in Progress, so this is where a click on the window's button can set
        // GlobalCancel in the middle of a run.
        events_.LetEventsRun();
    }
}

void TaskRun::Progress(const QString& text)
{
    if (ShowsProgress()) {
        c_.Display->ShowProgress(text);
        events_.LetEventsRun();
    }
}

} // namespace

void RecalculateTasks(CalcContext& context, bool calledFromMinute)
{
    // A failure outside a minute's lines (the task records, the Minute table
    // itself, the estimate workbook) ends the run as failed.
    auto fail = [&](int number, const QString& description) {
        ui::MsgBox(Text(2537) + QLatin1Char(' ') + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')) +
                       QLatin1Char('\r') + description,
                   ui::vbCritical);
        // Callers can recognise the failure by the cancel flag and by DialogValue6 at 0, as after
        // a line error; no exception of the two kinds caught below leaves the function.
        context.GlobalCancel = true;
        G().DialogValue6 = 0;
    };
    try {
        // The buffer workbook is lent for the duration of the callback, so the whole TaskRun is
        // created and ended inside it. The surrounding try also covers its constructor, which
        // opens the tables.
        if (context.Formulas.RunsFormulas())
            startup::WithBufferWorkbook(
                [&](sheet::Workbook& buffer) { TaskRun(context, calledFromMinute, &buffer).Execute(); });
        else
            TaskRun(context, calledFromMinute, nullptr).Execute();
    } catch (const dao::Error& error) {
        fail(error.Number(), error.Description());
    } catch (const std::exception& error) {
        // Other exceptions carry no DAO number, so 0 is shown, as 000000.
        fail(0, QString::fromLocal8Bit(error.what()));
    }
}

} // namespace calc
