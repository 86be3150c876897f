// The recordset of an article window and its 50-row view: the table Articles
// by the sort key's index, or a query while a filter or a description
// language is in force; the rows shown, the incremental search, the moves
// past the view's edges and the scroll by percent. No widget: the window
// draws what this holds.
//
// Invariant: each row of the view keeps the bookmark of its record, so that
// positioning on a row never needs its texts in a query; the key texts are
// kept only to find a row again after a refill. A filter pattern reaches SQL
// only as a bound parameter of JETLIKE.
#pragma once

#include "articles/ArticleBase.h"
#include "articles/SortKeys.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace articles {

struct ViewRow {
    ArticleKeys keys;
    QByteArray bookmark;
};

// Moves past the view's edges (keys Up, Down, Page Up, Page Down).
enum class EdgeMove { Up, Down, PageUp, PageDown };

class ArticleList {
public:
    static constexpr int ViewRows = 50;
    static constexpr int MaxScrollValue = 32767;

    explicit ArticleList(ArticleBase& base) : base_(base) {}

    // What the builder reads; the window sets it before Build.
    int sortKey = KeyDescription;
    QString pattern;      // ThePattern
    int patternField = 0; // PatternField
    int language = 0;     // DescriptionLanguage
    bool editMode = false;

    struct BuildResult {
        bool patternFoundNothing = false; // the warning is due; the pattern was dropped
        QString droppedPattern;
    };
    // Opens the recordset for the state above and positions it on `target`
    // (the first record when moveFirst or when it is not found). The pattern
    // "*" means none; a pattern that finds nothing is dropped.
    BuildResult Build(const ArticleKeys& target, bool moveFirst);
    bool isQuery() const { return query_; }
    dao::Recordset& recordset() { return recordset_; }
    // The SQL of the pattern query in force (its parameter is the pattern).
    const QString& lastQuery() const { return lastQuery_; }

    // FillFivtyRows: up to 50 shown records from the current one (records
    // whose five keys are blank take no row). Reads no more than that.
    void Fill();
    const std::vector<ViewRow>& rows() const { return rows_; }
    // Makes row `row` (from 1) the current record; false when it stands for none.
    bool Position(int row);
    // Reads the keys of row `row` (from 1) again from its record, which keeps its place in the view.
    void RereadRow(int row);
    // The first row (from 1) whose keys equal `keys`; 0 when none.
    int FindRow(const ArticleKeys& keys) const;

    // Incremental search on the sort key: refills the view near the first
    // record whose key begins with `text` (trimmed, case-blind) and returns
    // the row to make current, 0 to leave it.
    int Search(const QString& text);
    // A move past the view's edge from `currentRow`: refills and returns the
    // new current row, or 0 when the view already shows that end (a beep).
    int MovePastEdge(EdgeMove move, int currentRow, int pageSize);

    // SetZeScroll's count: the records of the recordset, at most 32767.
    int ScrollRange();
    // The view around the record at `percent` of the recordset; returns the
    // row of that record (25 unless near the start).
    int ScrollToPercent(double percent);
    // The keys of the record at `percent` of the recordset (the thumb tip);
    // the view is not refilled.
    ArticleKeys KeysAtPercent(double percent);
    // The current record's percent position (0 when unknown).
    double CurrentPercent() const;

    // A field of the current record (invalid when unreadable).
    QVariant Field(const QString& name) const;
    QVariant Field(int index) const;

private:
    bool OpenQuery(const QString& field, const QString& filter);
    void OpenTable();
    void SeekKeys(const ArticleKeys& keys, const char* comparison = ">=");
    bool FindKeys(const ArticleKeys& keys);
    bool HasCurrent() const;
    QString KeyText(int field) const;
    QString KeyFieldName(int key) const;
    QString OrderBy(bool descending = false) const;
    QString FieldList() const;
    // The sort-key value of the query's first or last record, read apart from
    // the recordset (which would otherwise read every record to reach the last).
    QString QueryKeyEnd(bool last) const;
    // Backs up to `count` records (stops at the first).
    void BackUp(int count);

    ArticleBase& base_;
    dao::Recordset recordset_;
    bool query_ = false;
    QString lastQuery_;
    QString queryField_; // the filtered field and the pattern of the query in force
    QString queryFilter_;
    std::vector<ViewRow> rows_;
};

} // namespace articles
