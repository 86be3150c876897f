// The quotations of a management database as the estimates list shows them: one row per
// quotation with its client, number, title, lists and estimate file, filtered and sorted
// in the database; and the list's layout kept between uses.
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <array>
#include <memory>

namespace dao {
class Database;
} // namespace dao

namespace management {

inline constexpr int EstimatesListColumns = 8;
// At most this many quotations are shown.
inline constexpr int EstimatesListLimit = 15000;

struct EstimateRow {
    double virtualNumber = 0;
    QString client; // the number, then the client's details between " (" and ")"
    QString number;
    QString title;
    QString projectKind;
    QString whoManages;
    QString whoQuotes;
    QString filePath;
};

// The list names' filters; an empty text shows every quotation.
struct EstimatesFilters {
    QString projectKind;
    QString whoManages;
    QString whoQuotes;
};

// "ORDER BY [...]" for a column from 1 to 8; the lists sort by the numbers behind their strings.
QString EstimatesOrderClause(int column);

// Whether the base has a Quotation table carrying the office's fields (user values and FilePath).
bool HasSuppliedQuotationFields(const dao::Database& database);

// The list's query: the shown columns, then the client's company, contact and address;
// each filter set is a parameter, in `parameters`.
QString EstimatesListQuery(const EstimatesFilters& filters, int column, bool descending, QVariantList& parameters);

// The rows of the list's query read in turns from one statement, so that the first ones
// show before the others are read. Errors: dao::Error.
class EstimateRowReader {
public:
    EstimateRowReader(const dao::Database& database, const EstimatesFilters& filters, int column, bool descending);
    ~EstimateRowReader();
    EstimateRowReader(const EstimateRowReader&) = delete;
    EstimateRowReader& operator=(const EstimateRowReader&) = delete;

    // Up to `count` further rows; fewer at the end.
    QList<EstimateRow> Next(int count);
    bool AtEnd() const;

private:
    struct Query;
    std::unique_ptr<Query> query_;
};

// The rows in the order of `column` (1 to 8), ascending or not. Errors: dao::Error.
QList<EstimateRow> ReadEstimateRows(const dao::Database& database, const EstimatesFilters& filters, int column,
                                    bool descending);

// The client column: the number, then " (" company - contact - postcode town ")" with the
// parts that are not blank, the details cut so that the whole stays within 250 characters.
QString EstimateClientText(const QString& number, const QString& company, const QString& contact,
                           const QString& address);

// The list's layout, kept in FastOpen.INI in the user settings folder.
struct EstimatesLayout {
    std::array<int, EstimatesListColumns> widths{4200, 8200, 4200, 9000, 7000, 7000, 7000, 20000};
    EstimatesFilters filters; // the texts the filters showed
    int sortColumn = 1;
    bool descending = false;
};

QString EstimatesLayoutPath();
// The layout of the file, or the defaults without it; a value it does not hold well falls
// back as the reader of that file always did.
EstimatesLayout ReadEstimatesLayout(const QString& path);
// False when the file could not be written (the old one then stays).
bool WriteEstimatesLayout(const QString& path, const EstimatesLayout& layout);

} // namespace management
