// Writing an article base from its window: which sheet columns a user's right
// may change, the limits a row's values meet before they are stored, the
// row's record rewritten, new and deleted articles, the marker tables and the
// supplier code. Each write runs in one savepoint of the base's connection:
// it is stored whole or not at all.
#pragma once

#include "articles/ArticleBase.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <map>
#include <vector>

namespace articles {

// A savepoint on a base's connection, rolled back unless committed.
class BaseWrite {
public:
    explicit BaseWrite(const dao::Database& database);
    ~BaseWrite();
    BaseWrite(const BaseWrite&) = delete;
    BaseWrite& operator=(const BaseWrite&) = delete;
    void Commit();

private:
    dao::Database database_;
    bool open_ = true;
};

// The sheet column of the families tree's field `treeField` (0 when the base has no tree).
int TreeColumnOf(const ArticleBase& base, int treeField);

// Why a column may not be changed by the user's right: the texts of the
// warning (text, a second text after two carriage returns, title); text 0
// when it may. `deleteKey`: the Delete key, which never empties the tree
// column of a virtual base.
struct ColumnRefusal {
    int text = 0;
    int second = 0;
    int title = 0;
    bool refused() const { return text != 0; }
};
ColumnRefusal EditRefusal(const ArticleBase& base, int column, int treeColumn, bool deleteKey);

// A row's cells by sheet column: texts for text columns, numbers otherwise.
using RowValues = std::map<int, QVariant>;
// The value a cell of `column` is stored as, limited for the base's kind.
QVariant LimitedCellValue(const ArticleBase& base, int column, const QVariant& value);
// The columns a row save writes (the five keys, then those of the base's kind).
std::vector<int> StoredColumnsOf(const ArticleBase& base);

// Rewrites the record at `bookmark` of `recordset` from the row's cells
// (limited), with the change date and the user's name (cut to 25, upper
// case). Throws dao::Error; nothing is stored then.
void StoreArticleRow(const ArticleBase& base, dao::Recordset& recordset, const QByteArray& bookmark,
                     const RowValues& row, const QString& user, const QDateTime& now);

// Adds an article whose five keys are `defaultKey`, with the defaults of its
// kind of base. Throws dao::Error.
void AddDefaultArticle(const ArticleBase& base, const QString& defaultKey, const QDateTime& now);

// Deletes the records of the bookmarks in one savepoint; a bookmark that leads
// to no record is skipped. Returns the records deleted. Throws dao::Error (nothing deleted).
int DeleteArticles(const ArticleBase& base, dao::Recordset& recordset, const std::vector<QByteArray>& bookmarks);

// Deletes the articles equal to an earlier one (by record order) in their
// five keys and their price; returns how many. Articles differing in price
// are kept, whatever their price. Throws dao::Error.
int RemoveDuplicateArticles(const dao::Database& database);

// Makes the presence of the marker table `table` (one text field) follow `present`; errors ignored.
void SetMarkerTable(const dao::Database& database, const QString& table, bool present);

// "ID_Code": two letters typed become the code "XY@"; empty when the answer is not two characters.
QString SupplierCodeOfAnswer(const QString& answer);
// Writes the code into SupplierCode of the first Header record; false when it cannot.
bool WriteSupplierCode(const dao::Database& database, const QString& code);

} // namespace articles
