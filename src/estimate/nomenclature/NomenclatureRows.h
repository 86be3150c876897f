// The rows of the nomenclature sheet: line rows, article totals, key titles,
// key subtotals, the grand total, the group headings and the hiding marks.
#pragma once

#include "estimate/minute/MinuteRowProtection.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Value.h"

#include "startup/ColumnDefinition.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace minute {
struct ColumnMap;
}

namespace sheet {
class Sheet;
class Workbook;
} // namespace sheet

namespace nomview {

// The values of one minute line by field slot; the fields the build does not read are null.
using LineValues = std::array<QVariant, startup::MinuteFieldCount>;

// Grouping modes of the view.
enum Grouping : int { GroupLines = 0, GroupArticles = 1, GroupKeysOnly = 2 };

// Column 2 marks of rows the end of the build hides.
inline const QString HiddenTotalMark = QStringLiteral("HIDEME");
inline const QString KeyOnlyMark = QStringLiteral("H");

// A list column takes its texts from an environment page: entry v (0..499) is
// the text of its column 2, row v + 4.
inline constexpr int LastListEntry = 499;
bool IsListColumn(const startup::ColumnDefinition& definition);

// The heading text of a key subtotal's description: the trimmed part after its
// first ":" when it has one, without a leading subtotal text, trimmed.
QString HeadingTextOf(const QString& subtotalDescription);

struct RowContext {
    int slot = 0; // the estimate's window slot: its kinds, currencies and column definitions
    const minute::ColumnMap* map = nullptr;
    const sheet::Sheet* lists = nullptr; // the environment's list pages
    bool totals = false;                 // quantities through the tasks, amounts and totals
    int grouping = GroupLines;
    bool nameFirst = false; // coded values as "name [code]"
    qint16 sharedRoundedMinute = 0;
    sheet::Color titleColour = 0; // key titles and subtotals
    sheet::Color totalColour = 0; // article and grand totals
    minute::RowProtectionSettings protection;
};

class RowWriter {
public:
    RowWriter(sheet::Sheet& sheet, const RowContext& context);

    int Column(int field) const;
    int LastColumn() const { return lastColumn_; }

    // The line at row r; `factor` is the task's quantity in the estimate (totals
    // mode), `taskFound` false when its task is missing.
    void LineRow(int r, const LineValues& line, double factor, bool taskFound);
    void ArticleTotal(int r, int first);
    void KeyTitle(int r, const QString& value);
    void KeySubtotal(int r, int first, const QString& value);
    void GrandTotal(int r);
    // The heading of the key group whose value is `value`: at row 1 for the first
    // group, else a separator row at r and the heading at r + 1.
    void Heading(int r, const QString& value, bool first);
    // Clears the row headings and hides the rows the grouping does not show.
    void HideRows(int lastRow);

private:
    void Sums(int r, int first, int last, const QString& tail);
    // The line rows from `first` to `last` share one unit: their quantities add up.
    bool OneUnit(int first, int last) const;
    void UserTotals(int r, int first, int last, const QString& tail);
    void AverageCoefficient(int r);
    void Band(int r, sheet::Color colour, bool bold, sheet::HAlign descriptionAlign);
    void Outline(int first, int last, sheet::LineStyle style);
    QString Letters(int column) const;
    QString CodedText(int code, const QString& name, int digits = 2) const;
    // A text of the line's `field` as its cell value (empty: none); the cells of one text share
    // its value.
    sheet::Value LineText(int field, const QVariant& value);

    sheet::Sheet& sheet_;
    RowContext c_;
    int lastColumn_ = 0;
    QString forcedZero_;
    bool coefficients_ = false;                           // grouping 2 with CoeffOnPrice and TotalSupply shown
    std::vector<std::pair<int, sheet::Value>> rowValues_; // (column, value) of the row being written
    std::map<int, QString> lineUnits_;                    // the unit of each line row
    QHash<std::pair<const QChar*, qsizetype>, sheet::Value> lineTexts_; // the line texts written
    std::array<sheet::Value, startup::MinuteFieldCount> lastTexts_;     // by field, its last text written
};

} // namespace nomview
