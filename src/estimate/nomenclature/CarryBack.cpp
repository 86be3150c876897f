/*
 * Copies the values of one nomenclature row's minute line to the minute lines of the rows in its
 * block. The run picks the source row, gathers its values and attachment files, then writes,
 * redraws and marks the rows one after the other. The steps share one recordset and work on
 * whatever line its cursor is on, so the latest seek decides what the following calls read and
 * write. Each line is saved by its own update, and the tasks concerned are marked for
 * recalculation.
 */
#include "estimate/nomenclature/CarryBack.h"

#include "attachments/LineAttachments.h"
#include "database/FieldFiles.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/ColumnDefinition.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"

#include <QVariant>

#include <array>
#include <utility>
#include <vector>

namespace nomview {

namespace {


// Slots read as text; those of CarriedNumbers are read as double, so a null number reaches the
// other lines as 0.
constexpr std::array<int, 10> CarriedTexts{2, 3, 12, 18, 19, 20, 21, 24, 32, 34};
constexpr std::array<int, 12> CarriedNumbers{6, 7, 9, 13, 14, 22, 23, 26, 27, 30, 31, 33};
// Kept by a line whose attachment drives its values.
constexpr std::array<int, 3> CarriedPrices{minute::SlotPricePerUnit, minute::SlotPriceOff, minute::SlotTimePerUnit};
const QString RecalcMark = QStringLiteral("RECALC!");

// A flag string too short to reach the position counts as having no kind, given as a space.
QChar AttachmentKind(const dao::Recordset& line)
{
    const QString flags = line(minute::SlotFreeField).Value().toString();
    return flags.size() > attachments::AttachmentKindPosition ? flags.at(attachments::AttachmentKindPosition)
                                                              : QLatin1Char(' ');
}

bool KeepsOwnPrices(const dao::Recordset& line)
{
    const QChar kind = AttachmentKind(line);
    return kind == QLatin1Char('V') || kind == QLatin1Char('Y');
}

// The work files the source line's attachments travel through.
QString CarriedDocument()
{
    return startup::G().TempFolder + QLatin1String("Report.doc");
}

QString CarriedWorkbook()
{
    return startup::G().TempFolder + QLatin1String("Report.vts");
}

// Serves a single call: run appends to values_ and prices_, so a second run on the same object
// would collect twice. The sheet and the recordset are references obtained from the window, which
// must outlive the object.
class CarryBack {
public:
    CarryBack(CarryBackWindow& window, const CarryBackMode& mode)
        : w_(window), mode_(mode), sheet_(window.NomenclatureSheet()), lines_(window.MinuteLines())
    {
    }

    CarryBackResult run()
    {
        // These start as what was asked for; extract clears a flag when the source line has no
        // attachment, and store then skips that file.
        result_.document = mode_.document;
        result_.workbook = mode_.workbook;
        const sheet::CellRef active = sheet_.activeCell();
        int row = active.row;
        // In grouped mode the active cell stands on the total row and the source is the row above
        // it, which row 1 does not have.
        if (mode_.grouped) {
            if (row <= 1)
                return result_;
            --row;
        }
        if (!LineOfRow(sheet_, row).valid()) {
            sheet_.setActiveCell(row, active.col);
            return result_;
        }
        source_ = row;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow.
        column_ = std::clamp(active.col, FirstFieldColumn, std::max(FirstFieldColumn, sheet_.lastCol()));
        if (!seek(source_)) {
            result_.end = CarryBackEnd::SourceMissing;
            cleanUp();
            return result_;
        }
        try {
            // Saved before collect reads the line, so that the computed values are carried too.
            storeShownFormulaValues();
            collect();
            // Both files are extracted before the first row is carried, so a failure here leaves
            // the other lines of the block untouched.
            if (!extract(result_.document, attachments::AttachedFile::Document, CarriedDocument()) ||
                !extract(result_.workbook, attachments::AttachedFile::Workbook, CarriedWorkbook())) {
                result_.end = CarryBackEnd::AttachmentFailed;
                cleanUp();
                return result_;
            }
            result_.end = CarryBackEnd::Carried;
            // The source row is among them: it is rewritten with its own values, redrawn and
            // counted like the rest.
            for (const int r : blockRows())
                carry(r);
        } catch (...) {
            // Lines saved so far stay saved; the rows get their cursor and sums back.
            cleanUp();
            throw;
        }
        cleanUp();
        return result_;
    }

private:
    // Moves the shared cursor. The recordset's current index must run over task key, then line
    // number. After a false result no line is current, so the fields must not be read.
    bool seek(int row)
    {
        const RowLine line = LineOfRow(sheet_, row);
        lines_.Seek("=", {line.taskKey, line.lineNumber});
        return !lines_.NoMatch();
    }

    bool formulaColumn(int field) const { return !w_.ColumnDefinitionOf(field).ColumnFormula.isEmpty(); }

    // A user column whose caption starts with "[" stays each line's own.
    bool ownUserColumn(int field) const
    {
        // Below 1 the field has no column in the sheet; such a field is carried whatever its
        // caption.
        return w_.ColumnOfField(field) >= 1 &&
               w_.ColumnDefinitionOf(field).ShownFieldName.startsWith(QLatin1Char('['));
    }

    // Computed user values shown in the row reach the source line.
    void storeShownFormulaValues()
    {
        std::vector<std::pair<int, double>> shown;
        // Takes only fields that have both a column and a formula; a formula field without a
        // column keeps its stored value.
        for (int field = 2; field < startup::MinuteFieldCount; ++field)
            if (const int col = w_.ColumnOfField(field); col >= 1 && formulaColumn(field))
                shown.emplace_back(field, sheet_.number(source_, col));
        if (shown.empty())
            return;
        lines_.Edit();
        for (const auto& [field, value] : shown)
            lines_(field).setValue(value);
        lines_.Update();
    }

    void collect()
    {
        for (const int field : CarriedTexts)
            values_.emplace_back(field, lines_(field).Value().toString());
        for (const int field : CarriedNumbers)
            values_.emplace_back(field, lines_(field).Value().toDouble());
        for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field)
            if (!ownUserColumn(field))
                values_.emplace_back(field, lines_(field).Value().toDouble());
        // Held apart from values_ because carry decides line by line whether to write them.
        for (const int field : CarriedPrices)
            prices_.emplace_back(field, lines_(field).Value().toDouble());
    }

    // The source line's file of kind `file` written to `target`; `asked` is cleared when the
    // line holds no attachment. False when the file could not be written (a failed deletion
    // has told why).
    bool extract(bool& asked, attachments::AttachedFile file, const QString& target)
    {
        if (!asked)
            return true;
        QByteArray memo;
        // The read answers with a message that is empty on success.
        if (!database::ReadFieldBytes(lines_(startup::DataTextStringSlot), memo).isEmpty())
            return false;
        if (!attachments::HoldsAttachment(memo)) {
            asked = false;
            return true;
        }
        // A file left at the target by an earlier run goes first, so store cannot pick it up.
        // DeleteFileIfExists answers true when the deletion failed.
        return !startup::DeleteFileIfExists(target, false) &&
               attachments::ExtractLineAttachment(memo, lines_(minute::SlotFreeField).Value().toString(), file,
                                                   target);
    }

    // Each file is stored and saved on its own. One that cannot be stored in a line is told;
    // the other lines still receive it.
    void store(bool asked, const QString& path)
    {
        if (!asked)
            return;
        // A separate edit after the one in carry, so an attachment that is refused leaves the
        // carried values saved.
        lines_.Edit();
        const QString failure = attachments::StoreLineAttachment(lines_(startup::DataTextStringSlot),
                                                                 lines_(minute::SlotFreeField), path,
                                                                 KeepsOwnPrices(lines_));
        if (!failure.isEmpty()) {
            lines_.CancelUpdate();
            ui::MsgBox(failure, ui::vbCritical);
            return;
        }
        lines_.Update();
    }

    // In line mode a bottom border in the first field column closes a block.
    bool bordered(int row) const
    {
        return sheet_.format(row, FirstFieldColumn).borders.bottom.style != sheet::LineStyle::None;
    }

    // Gives the source first, then the rows above it going up, then those below. In line mode,
    // with borders under rows 4 and 8 and source row 6, the result is 6, 5, 7, 8: row 4 closes the
    // block before, row 8 closes this one. Outside line mode only a row without a valid line, or
    // the edge of the sheet, ends the block.
    std::vector<int> blockRows() const
    {
        if (mode_.onlyThisRow)
            return {source_};
        std::vector<int> rows;
        for (int r = source_; r >= 1; --r) {
            if (!LineOfRow(sheet_, r).valid() || (mode_.lineMode && r < source_ && bordered(r)))
                break;
            rows.push_back(r);
        }
        // The source closes its block itself, so nothing below belongs to it.
        if (mode_.lineMode && bordered(source_))
            return rows;
        const int last = sheet_.lastRow();
        for (int r = source_ + 1; r <= last; ++r) {
            if (!LineOfRow(sheet_, r).valid())
                break;
            rows.push_back(r);
            if (mode_.lineMode && bordered(r))
                break;
        }
        return rows;
    }

    void carry(int row)
    {
        sheet_.setActiveCell(row, column_);
        if (seek(row)) {
            lines_.Edit();
            for (const auto& [field, value] : values_)
                lines_(field).setValue(value);
            if (!KeepsOwnPrices(lines_))
                for (const auto& [field, value] : prices_)
                    lines_(field).setValue(value);
            lines_.Update();
            store(result_.document, CarriedDocument());
            store(result_.workbook, CarriedWorkbook());
            ++result_.rowsCarried;
            redraw(row);
        } else {
            result_.lineMissing = true;
        }
        markTask(LineOfRow(sheet_, row).taskKey);
    }

    // The row shows its line again, with its own quantity; in totals mode priced with it.
    void redraw(int row)
    {
        const int quantityCol = w_.ColumnOfField(minute::SlotQuantity);
        // Read before ShowLineInRow refills the row, so that it can be put back afterwards.
        const double quantity = quantityCol >= 1 ? sheet_.number(row, quantityCol) : 0;
        w_.ShowLineInRow(row, lines_);
        if (quantityCol >= 1)
            sheet_.setNumber(row, quantityCol, quantity);
        if (!mode_.lineMode)
            writeTotals(row, quantity);
    }

    // Needs the cursor on the row's line. The order of the totals matters: the amount for time and
    // the cost are built from cells read back from the sheet, so the cells they use must be
    // written first.
    void writeTotals(int row, double quantity)
    {
        const auto number = [this](int field) { return lines_(field).Value().toDouble(); };
        // A coefficient of 0 is taken as none and multiplies by 1, instead of wiping out the
        // total.
        const auto coefficient = [&](int field) {
            const double c = number(field);
            return c == 0 || c == 1 ? 1.0 : c;
        };
        const auto put = [&](int field, double value) {
            if (const int col = w_.ColumnOfField(field); col >= 1)
                sheet_.setNumber(row, col, value);
        };
        const auto shown = [&](int field) {
            const int col = w_.ColumnOfField(field);
            return col >= 1 ? sheet_.number(row, col) : 0.0;
        };
        const int kind = int(number(minute::SlotTimeKind));
        // At rate 1, price 10, quantity 3, 20 percent off and coefficient 0, this gives 10 * 3 *
        // 0.8 * 1 = 24.
        put(minute::SlotTotalSupply,
            w_.CurrencyRate(int(number(minute::SlotLocalDouble))) * number(minute::SlotPricePerUnit) * quantity *
                (1 - number(minute::SlotPriceOff) / 100) * coefficient(minute::SlotCoeffOnPrice));
        put(minute::SlotTotalTime, w_.HoursRateUnitsPerHour(kind) * number(minute::SlotTimePerUnit) * quantity *
                                       coefficient(minute::SlotCoeffOnTime));
        put(minute::SlotTotalAmountForTime, shown(minute::SlotTotalTime) * w_.HoursRateBaseValue(kind));
        put(minute::SlotTotalCost, shown(minute::SlotTotalAmountForTime) + shown(minute::SlotTotalSupply));
        const QVariant forced = lines_(minute::SlotFreeDouble2).Value();
        const double forcedPrice = forced.toDouble();
        // With quantity 3 and FreeDouble1 at 20, a forced price of 15 gives 45, null or 0 gives
        // 60, and -1 gives 0.
        const double selling = forced.isNull() || forcedPrice == 0 ? quantity * number(minute::SlotFreeDouble1)
                               : forcedPrice == -1                 ? 0.0
                                                                   : quantity * forcedPrice;
        put(minute::SlotLineSellingPrice, selling);
    }

    void markTask(const QString& key)
    {
        // Rows of one block can share a task, which then needs marking only once.
        if (result_.markedTasks.contains(key))
            return;
        lines_.Seek("=", {key, 0});
        if (lines_.NoMatch())
            return;
        // A mark already in place is not written again, but the task is still listed and the
        // window still told.
        if (lines_("Unit").Value().toString() != RecalcMark) {
            lines_.Edit();
            lines_("Unit").setValue(RecalcMark);
            lines_.Update();
        }
        result_.markedTasks << key;
        w_.MarkTaskForRecalculation(key);
    }

    // The article total row shows the source row again and sums its block.
    void cleanUp()
    {
        // Without grouping there is no total row to rebuild, only the active cell to put back.
        if (!mode_.grouped) {
            sheet_.setActiveCell(source_, column_);
            return;
        }
        const int total = source_ + 1;
        sheet_.setActiveCell(total, column_);
        const auto letters = [](int col) { return startup::ColumnNumberToLetters(col); };
        // Each cell first mirrors the one above: with source row 5, column C of row 6 gets C5. The
        // steps below replace some of these formulas, so they must follow.
        for (int col = FirstFieldColumn; col <= sheet_.lastCol(); ++col)
            sheet_.setFormula(total, col, letters(col) + QString::number(source_));
        // Walks up to the start of the unbroken run of lines; with lines in rows 3 to 5 and source
        // row 5, a summed column D gets SUM(D3:D5).
        int first = source_;
        while (first > 1 && LineOfRow(sheet_, first - 1).valid())
            --first;
        if (const int col = w_.ColumnOfField(1); col >= 1)
            sheet_.setText(total, col, QString());
        for (const int field : SummedFields)
            if (const int col = w_.ColumnOfField(field); col >= 1)
                sheet_.setFormula(total, col,
                                  QStringLiteral("SUM(%1%2:%1%3)").arg(letters(col)).arg(first).arg(source_));
        sheet_.workbook().setAutoRecalc(true);
    }

    CarryBackWindow& w_;
    const CarryBackMode mode_;
    sheet::Sheet& sheet_;
    dao::Recordset& lines_;
    // Stays 0 until run has found a row with a valid line; cleanUp relies on it, so the returns
    // before that point do not call it.
    int source_ = 0;
    int column_ = FirstFieldColumn;
    std::vector<std::pair<int, QVariant>> values_;
    std::vector<std::pair<int, QVariant>> prices_;
    CarryBackResult result_;
};

} // namespace

CarryBackResult CarryValuesBack(CarryBackWindow& window, const CarryBackMode& mode)
{
    return CarryBack(window, mode).run();
}

} // namespace nomview
