// The tables of minute lines under the task headings of the estimate's
// document: description, unit and quantity of the lines the option letters
// list (D every line, G without the lines marked "G"), with P their selling
// prices and the task's total, and with X the Word document attached to a line
// in a merged row of its own.
#pragma once

#include "exchange/word/WordAutomation.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace word {

class ShowPaging;
class WordDocumentWindow;

// A minute line as the tables read it; a Null field stays Null.
struct MinuteLine {
    QVariant description;
    QVariant unit;
    QVariant quantity;
    QString freeField; // 10 characters
    QByteArray attachment;
    QVariant unitPrice; // the selling price of one unit
    QVariant total;     // the line's selling price
};

// The task's own figures under its table, at selling prices.
struct TaskTotal {
    QString unit;
    double quantity = 0;
    double unitPrice = 0;
    double total = 0;
};

// How the minute sheet shows its columns: alignments (0 left, 1 centre,
// 2 right, -1 none) and the quantity's number format.
struct LineColumnFormats {
    int description = -1;
    int unit = 0;
    int quantity = 2;
    QString quantityFormat;
};

// Writes the Word document attached to a line to a file and gives its path; empty on
// failure, which the row then says in red: text 3453, unless the extractor puts another
// text in `failure`.
using AttachmentExtractor = std::function<QString(const MinuteLine& line, QString& failure)>;

// The rows of a task's table from its lines (line 1 on). An attachment row
// that can hold the line's document is merged and holds what `extract` gives.
// With P in the letters the lines show their selling prices, under a row of
// headings, and the last row the task's total. No rows when the task gets no table.
std::vector<TableRow> MinuteLineRows(const std::vector<MinuteLine>& lines, const QString& letters,
                                     const LineColumnFormats& formats, const AttachmentExtractor& extract,
                                     const TaskTotal& total = {});

// The tables pass over the task sheet's tasks (only the task on `targetRow`
// when `currentTaskOnly`); false when the user stopped it.
bool WriteMinuteLineTables(WordDocumentWindow& w, WordAutomation& document, bool currentTaskOnly, int targetRow,
                           ShowPaging& paging);

} // namespace word
