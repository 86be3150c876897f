// Carrying an edit of the nomenclature back to the minute lines: the values of
// the line of the row under the cursor written into the line of every row of
// its article's block, those rows redrawn and their tasks marked for
// recalculation.
#pragma once

#include <QString>
#include <QStringList>

namespace dao {
class Recordset;
}

namespace sheet {
class Sheet;
}

namespace startup {
struct ColumnDefinition;
}

namespace nomview {

// What the carry-back reads and calls of the estimate window.
class CarryBackWindow {
public:
    virtual ~CarryBackWindow() = default;
    virtual sheet::Sheet& NomenclatureSheet() = 0;
    // The minute lines, on their task key and line number.
    virtual dao::Recordset& MinuteLines() = 0;
    // The sheet column of a minute field, below 1 when it is not shown.
    virtual int ColumnOfField(int field) const = 0;
    virtual const startup::ColumnDefinition& ColumnDefinitionOf(int field) const = 0;
    // Writes `line` into `row` as the minute shows a line.
    virtual void ShowLineInRow(int row, const dao::Recordset& line) = 0;
    // The task's results written into its record, the task and the selling prices to recalculate.
    virtual void MarkTaskForRecalculation(const QString& key) = 0;
    // The rates of currencies and labour kinds the totals are priced with.
    virtual double CurrencyRate(int currency) const = 0;
    virtual double HoursRateUnitsPerHour(int kind) const = 0;
    virtual double HoursRateBaseValue(int kind) const = 0;
};

struct CarryBackMode {
    bool grouped = false;   // one visible article total row under each block of hidden line rows
    bool lineMode = false;  // blocks touch, the last row of each bordered below
    bool onlyThisRow = false; // an article replaced in one line: that row only
    // The source line's Word document, its calculation workbook, also go to every line.
    bool document = false;
    bool workbook = false;
};

enum class CarryBackEnd {
    NoLine,        // the row carries no line (in grouped mode: row 1, or the row above has none)
    SourceMissing, // the row's minute line was not found
    AttachmentFailed, // a file of the source line could not be written out; nothing carried
    Carried,
};

struct CarryBackResult {
    CarryBackEnd end = CarryBackEnd::NoLine;
    int rowsCarried = 0;     // rows whose line received the values
    QStringList markedTasks; // tasks marked for recalculation, in the order met
    bool lineMissing = false; // the line of a row of the block was not found
    // The files asked for, cleared when the source line holds no attachment.
    bool document = false;
    bool workbook = false;
};

// Carries the line of the active row's block. Grouped: the active row is the article total
// row and the line is the one of the row above it; the total row then shows that line again
// and the block's sums. Failures of the recordset are thrown (dao::Error) once the cursor and
// the total row are put back.
CarryBackResult CarryValuesBack(CarryBackWindow& window, const CarryBackMode& mode);

} // namespace nomview
