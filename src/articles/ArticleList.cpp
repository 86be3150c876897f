/*
 * Moves one record cursor over the articles and copies up to 50 rows at a time from it. Build
 * picks the source, the indexed table or a JETLIKE query, and places the cursor near the target.
 * Search, MovePastEdge and ScrollToPercent then move the cursor, and Fill copies rows from
 * wherever it stands. query_ tells which source is open and so how keys are sought: by index in
 * the table, by reading forward in a query. As the methods share this cursor, a caller must use
 * Position again before reading the fields of a particular row.
 */
#include "articles/ArticleList.h"

#include "platform/dao/Collation.h"

namespace articles {

namespace {

// Search's scan loop includes both ends, so 23 means up to 24 records read in each direction, the
// starting one among them.
constexpr int SearchRefineSpan = 23;
// With 24 records before it, the wanted record lands on row 25, the middle of a 50-row view.
constexpr int ScrollRowsBefore = 24;
constexpr int EdgeRowsBefore = 25;

// A field name as an SQL identifier; the names come from the base's schema.
QString QuotedArticleField(const QString& name)
{
    // An identifier cannot be a bound parameter, so embedded quotes are doubled instead: a"b
    // becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool ArticleKeyBegins(const QString& value, const QString& prefix)
{
    return dao::SameText(QStringView(value).left(prefix.size()), prefix);
}

} // namespace

ArticleList::BuildResult ArticleList::Build(const ArticleKeys& target, bool moveFirst)
{
    BuildResult result;
    QString wanted = pattern.trimmed();
    // Another description language needs a query, since only FieldList can swap the Description
    // column; "*" stands for no filter there. In language 0 the same "*" is cleared, so that the
    // table and its index are used.
    if (language > 0 && !editMode && wanted.isEmpty())
        wanted = QStringLiteral("*");
    else if (language == 0 && wanted == QLatin1String("*"))
        wanted.clear();
    pattern = wanted;

    QString filter = wanted;
    if (patternField == PatternOnSupplyKind && filter.endsWith(QLatin1Char('*')))
        filter.chop(1);
    bool found = false;
    if (!wanted.isEmpty()) {
        found = OpenQuery(PatternFieldName(patternField, language), filter);
        // Second try for a user field pattern when the discounts are external: the first three
        // characters are cut off and the rest is looked up in Familly, so "ABC12" searches for
        // "12".
        if (!found && patternField == KeyUserField && base_.codeRemiseIsExternal)
            found = OpenQuery(QStringLiteral("Familly"), filter.mid(3).trimmed());
        // The dropped pattern goes back to the caller for its warning. With a language set, the
        // query is opened again on "*"; otherwise the pattern is emptied and the table branch
        // below takes over.
        if (!found) {
            result.patternFoundNothing = true;
            result.droppedPattern = wanted;
            if (language > 0) {
                pattern = QStringLiteral("*");
                OpenQuery(PatternFieldName(patternField, language), pattern);
            } else {
                pattern.clear();
            }
        }
    }
    if (query_ && (found || language > 0)) {
        // In a query the full keys are tried first. If they fail while sorting by reference, these
        // kinds of base accept a record that agrees in the reference alone, because FindKeys
        // ignores blank keys.
        if (!FindKeys(target) && sortKey == KeyReference &&
            (base_.codeRemiseIsExternal || base_.itsAWebDatabase || base_.articlesByReference)) {
            ArticleKeys byReference;
            byReference[KeyReference] = target[KeyReference];
            FindKeys(byReference);
        }
    } else {
        OpenTable();
        SeekKeys(target);
    }
    // A failed FindKeys has read to the end and leaves no current record, so the cursor is brought
    // back to the first one.
    if (moveFirst || !HasCurrent())
        dao::ErrorNumberOf([&] { recordset_.MoveFirst(); });
    return result;
}

QString ArticleList::KeyFieldName(int key) const
{
    return key == KeyDescription ? DescriptionFieldName(language) : QString::fromLatin1(SortKeyOf(key).field);
}

// Sorts by the same fields, in the same order, as SeekKeys passes to the index. Descending puts
// DESC on each field, which reverses the whole order; QueryKeyEnd relies on this to get the last
// record as the first row.
QString ArticleList::OrderBy(bool descending) const
{
    QStringList fields;
    for (const int key : SortKeyOf(sortKey).seekOrder)
        fields << QuotedArticleField(KeyFieldName(key)) + (descending ? QStringLiteral(" DESC") : QString());
    return QStringLiteral(" ORDER BY ") + fields.join(QStringLiteral(", "));
}

QString ArticleList::FieldList() const
{
    if (language == 0)
        return QStringLiteral("*");
    // The names are listed in the table's own order, with the language's column in the place of
    // Description. Positions therefore stay the same, and code that reads fields by number works
    // on the table and on a query alike.
    QStringList names;
    const dao::FieldCollection fields = base_.articles.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        const QString name = fields[i].Name();
        names << QuotedArticleField(name.compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0
                                        ? DescriptionFieldName(language)
                                        : name);
    }
    return names.join(QStringLiteral(", "));
}

// Returns true only when the query opened and holds a record. An empty result still replaces
// recordset_ and sets query_, so Build must open something else afterwards; if opening itself
// fails, the previous recordset stays.
bool ArticleList::OpenQuery(const QString& field, const QString& filter)
{
    const QString sql = QStringLiteral("SELECT ") + FieldList() + QStringLiteral(" FROM Articles WHERE JETLIKE(") +
                        QuotedArticleField(field) + QStringLiteral(", ?)") + OrderBy();
    bool found = false;
    const int error = dao::ErrorNumberOf([&] {
        recordset_ = base_.database.OpenRecordset(sql, {filter}, dao::dbOpenDynaset);
        query_ = true;
        found = !recordset_.EOF_();
    });
    if (error != 0)
        return false;
    // Kept for QueryKeyEnd and ScrollRange, which run their own statements with the same field and
    // filter.
    lastQuery_ = sql;
    queryField_ = field;
    queryFilter_ = filter;
    return found;
}

void ArticleList::OpenTable()
{
    recordset_ = base_.articles;
    query_ = false;
    dao::ErrorNumberOf([&] {
        if (recordset_.Index() != QLatin1String(SortKeyOf(sortKey).index))
            recordset_.setIndex(QString::fromLatin1(SortKeyOf(sortKey).index));
    });
}

// The values must follow the index's field order, not the numbering of the keys, hence the walk
// through seekOrder.
void ArticleList::SeekKeys(const ArticleKeys& keys, const char* comparison)
{
    QVariantList values;
    for (const int field : SortKeyOf(sortKey).seekOrder)
        values << keys[std::size_t(field)];
    dao::ErrorNumberOf([&] { recordset_.Seek(QLatin1String(comparison), values); });
}

// Reads from the first record until one agrees in each non-blank key, and stays on it. Blank keys
// match anything, so wholly blank keys are refused at once; otherwise the first record would be
// taken.
bool ArticleList::FindKeys(const ArticleKeys& keys)
{
    if (IsBlankKeys(keys))
        return false;
    bool found = false;
    dao::ErrorNumberOf([&] {
        for (recordset_.MoveFirst(); !recordset_.EOF_(); recordset_.MoveNext()) {
            bool same = true;
            for (int k = 0; k < SortKeyCount && same; ++k)
                same = keys[std::size_t(k)].isEmpty() || dao::SameText(KeyText(k), keys[std::size_t(k)]);
            if (same) {
                found = true;
                return;
            }
        }
    });
    return found;
}

bool ArticleList::HasCurrent() const
{
    bool current = false;
    dao::ErrorNumberOf([&] {
        current = !recordset_.EOF_() && !recordset_.BOF();
        if (current)
            recordset_.Fields(0).Value();
    });
    return current;
}

// Key numbers double as field positions: key k is field k of the recordset. An unreadable field
// gives an empty text.
QString ArticleList::KeyText(int field) const
{
    return Field(field).toString();
}

QVariant ArticleList::Field(const QString& name) const
{
    QVariant value;
    dao::ErrorNumberOf([&] { value = recordset_.Fields(name).Value(); });
    return value;
}

QVariant ArticleList::Field(int index) const
{
    QVariant value;
    dao::ErrorNumberOf([&] { value = recordset_.Fields(index).Value(); });
    return value;
}

// Starts at the current record and skips those with blank keys. When the view is full it returns
// before MoveNext, so the cursor stays on the last row shown; with fewer records it ends past the
// last one. After an error the rows read so far remain.
void ArticleList::Fill()
{
    rows_.clear();
    dao::ErrorNumberOf([&] {
        while (!recordset_.EOF_() && !recordset_.BOF()) {
            ViewRow row;
            for (int k = 0; k < SortKeyCount; ++k)
                row.keys[std::size_t(k)] = recordset_.Fields(k).Value().toString();
            if (!IsBlankKeys(row.keys)) {
                row.bookmark = recordset_.Bookmark();
                rows_.push_back(std::move(row));
                if (int(rows_.size()) == ViewRows)
                    return;
            }
            recordset_.MoveNext();
        }
    });
}

void ArticleList::RereadRow(int row)
{
    if (!Position(row))
        return;
    dao::ErrorNumberOf([&] {
        for (int k = 0; k < SortKeyCount; ++k)
            rows_[std::size_t(row - 1)].keys[std::size_t(k)] = recordset_.Fields(k).Value().toString();
    });
}

bool ArticleList::Position(int row)
{
    if (row < 1 || row > int(rows_.size()))
        return false;
    const ViewRow& shown = rows_[std::size_t(row - 1)];
    // The bookmark is the direct way. Only when it is refused are the row's keys used, by a
    // forward scan in a query or by an index seek in the table.
    if (dao::ErrorNumberOf([&] { recordset_.setBookmark(shown.bookmark); }) == 0)
        return true;
    if (query_)
        return FindKeys(shown.keys);
    SeekKeys(shown.keys);
    return HasCurrent();
}

// Compares the texts exactly, unlike FindKeys, and the first of several rows with equal keys wins.
int ArticleList::FindRow(const ArticleKeys& keys) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].keys == keys)
            return int(i) + 1;
    }
    return 0;
}

QString ArticleList::QueryKeyEnd(bool last) const
{
    const QString field = KeyFieldName(sortKey);
    QString value;
    dao::ErrorNumberOf([&] {
        dao::Recordset end = base_.database.OpenRecordset(
            QStringLiteral("SELECT ") + QuotedArticleField(field) + QStringLiteral(" FROM Articles WHERE JETLIKE(") +
                QuotedArticleField(queryField_) + QStringLiteral(", ?)") + OrderBy(last) + QStringLiteral(" LIMIT 1"),
            {queryFilter_}, dao::dbOpenSnapshot);
        if (!end.EOF_())
            value = end.Fields(0).Value().toString();
    });
    return value;
}

void ArticleList::BackUp(int count)
{
    dao::ErrorNumberOf([&] {
        for (int i = 0; i < count; ++i) {
            recordset_.MovePrevious();
            // Stepping before the first record leaves none current, so the cursor returns to it.
            // From the 10th record, a count of 24 ends on the 1st.
            if (recordset_.BOF()) {
                recordset_.MoveFirst();
                return;
            }
        }
    });
}

// Compares the text with the first and last keys, then looks for the first key not below it, then
// for a nearby key that begins with it. Each outcome refills the view, and a search that cannot be
// carried out shows the list from its start.
int ArticleList::Search(const QString& text)
{
    const QString s = text.trimmed();
    const int k = sortKey;
    const auto fillFromFirst = [&] {
        dao::ErrorNumberOf([&] { recordset_.MoveFirst(); });
        Fill();
        return 1;
    };
    if (s.isEmpty())
        return fillFromFirst();
    QString first, last;
    // Reading the end keys of the table moves the cursor, so its place is noted here and restored
    // before the comparisons.
    const QByteArray mark = [&] {
        QByteArray b;
        dao::ErrorNumberOf([&] { b = recordset_.Bookmark(); });
        return b;
    }();
    bool read = true;
    if (query_) {
        first = QueryKeyEnd(false);
        last = QueryKeyEnd(true);
    } else {
        read = dao::ErrorNumberOf([&] {
                   recordset_.MoveFirst();
                   first = KeyText(k);
                   recordset_.MoveLast();
                   last = KeyText(k);
               }) == 0;
    }
    if (!read)
        return fillFromFirst();
    dao::ErrorNumberOf([&] { recordset_.setBookmark(mark); });
    // Only as many characters as were typed are compared: "AC" is not before "ACME", while "AB"
    // is, and shows the list from its start.
    if (dao::CompareText(s, QStringView(first).left(s.size())) < 0)
        return fillFromFirst();
    // Past the last key, the view is filled from 24 records before the end. Of 1000 records it
    // starts at the 976th, and the 25th row, the last one, becomes current.
    if (dao::CompareText(s, QStringView(last).left(s.size())) > 0) {
        dao::ErrorNumberOf([&] { recordset_.MoveLast(); });
        BackUp(ScrollRowsBefore);
        Fill();
        return int(rows_.size());
    }
    bool found = false;
    // A query has no index to seek in, so it is read from its first record up to the first key not
    // below the text.
    if (query_) {
        dao::ErrorNumberOf([&] {
            for (recordset_.MoveFirst(); !recordset_.EOF_(); recordset_.MoveNext()) {
                if (dao::CompareText(KeyText(k), s) >= 0) {
                    found = true;
                    return;
                }
            }
        });
    } else {
        ArticleKeys keys;
        keys[std::size_t(k)] = s;
        SeekKeys(keys, ">=");
        if (!HasCurrent())
            SeekKeys(keys, "<=");
        found = HasCurrent();
    }
    if (!found)
        return fillFromFirst();

    // The nearest record whose key begins with the text, backwards then forwards.
    QByteArray foundMark;
    dao::ErrorNumberOf([&] { foundMark = recordset_.Bookmark(); });
    // Tests the current record before moving, so a found record that already begins with the text
    // ends the backward scan at once. If neither direction matches, the cursor returns to the
    // found record.
    const auto scan = [&](bool backwards) {
        bool match = false;
        dao::ErrorNumberOf([&] {
            for (int i = 0; i <= SearchRefineSpan; ++i) {
                if (recordset_.EOF_() || recordset_.BOF())
                    return;
                if (ArticleKeyBegins(KeyText(k), s)) {
                    match = true;
                    return;
                }
                backwards ? recordset_.MovePrevious() : recordset_.MoveNext();
            }
        });
        return match;
    };
    if (!scan(true)) {
        dao::ErrorNumberOf([&] { recordset_.setBookmark(foundMark); });
        if (!scan(false))
            dao::ErrorNumberOf([&] { recordset_.setBookmark(foundMark); });
    }
    Fill();
    if (rows_.empty())
        return fillFromFirst();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (ArticleKeyBegins(rows_[i].keys[std::size_t(k)].trimmed(), s))
            return int(i) + 1;
    }
    return 0;
}

// Refills the view around the current row when moving down, around the first row when moving up.
// For Down on record 150, the last of a view of 101 to 150, it backs up 25 to 125 and shows 125 to
// 174; record 150 is then row 26 and the result is row 27, record 151.
int ArticleList::MovePastEdge(EdgeMove move, int currentRow, int pageSize)
{
    if (rows_.empty())
        return 0;
    const bool down = move == EdgeMove::Down || move == EdgeMove::PageDown;
    QByteArray firstMark = rows_.front().bookmark;
    int reference = std::clamp(currentRow, 1, int(rows_.size()));
    if (!Position(down ? reference : 1))
        dao::ErrorNumberOf([&] { down ? recordset_.MoveLast() : recordset_.MoveFirst(); });
    // Taken before Fill replaces the rows; these texts are how the old current row is found again.
    const ArticleKeys texts = rows_[std::size_t(reference - 1)].keys;
    BackUp(EdgeRowsBefore);
    QByteArray start;
    if (dao::ErrorNumberOf([&] { start = recordset_.Bookmark(); }) != 0)
        return 0;
    // Tries 50 steps ahead to learn whether enough records follow to fill the view.
    bool atEnd = false;
    dao::ErrorNumberOf([&] {
        for (int i = 0; i < ViewRows && !atEnd; ++i) {
            recordset_.MoveNext();
            atEnd = recordset_.EOF_();
        }
    });
    if (atEnd) {
        dao::ErrorNumberOf([&] { recordset_.MoveLast(); });
        // Near the end the view is anchored on the last record instead. Of 200 records, Down
        // starts at 151 and shows up to 200, PageDown starts at 155 with 46 rows, and the upward
        // moves start at 150.
        BackUp(move == EdgeMove::Down ? ViewRows - 1 : move == EdgeMove::PageDown ? 45 : ViewRows);
    } else {
        dao::ErrorNumberOf([&] { recordset_.setBookmark(start); });
    }
    QByteArray newFirst;
    dao::ErrorNumberOf([&] { newFirst = recordset_.Bookmark(); });
    // The same first record means that the view would not change. The rows are kept, but the
    // cursor now stands on the first of them, not on the row that was current.
    if (newFirst == firstMark)
        return 0;
    Fill();
    const int r = FindRow(texts);
    const int last = int(rows_.size());
    int row = 1;
    switch (move) {
    case EdgeMove::Down: row = r + 1; break;
    case EdgeMove::PageDown: row = r + pageSize; break;
    case EdgeMove::Up: row = r <= 1 ? 1 : r - 1; break;
    case EdgeMove::PageUp: row = r <= pageSize ? 1 : r - pageSize; break;
    }
    // The old row may be missing from the new view (r is 0) or a page may reach past its end, so
    // the result is held within the rows.
    return std::clamp(row, 1, std::max(1, last));
}

int ArticleList::ScrollRange()
{
    qint64 count = 0;
    QByteArray mark;
    dao::ErrorNumberOf([&] { mark = recordset_.Bookmark(); });
    dao::ErrorNumberOf([&] {
        if (!query_) {
            count = recordset_.RecordCount();
            return;
        }
        // Counted by the engine rather than by reading every record into the recordset.
        dao::Recordset counted =
            base_.database.OpenRecordset(QStringLiteral("SELECT count(*) FROM Articles WHERE JETLIKE(") +
                                             QuotedArticleField(queryField_) + QStringLiteral(", ?)"),
                                         {queryFilter_}, dao::dbOpenSnapshot);
        count = counted.Fields(0).Value().toLongLong();
    });
    dao::ErrorNumberOf([&] { recordset_.setBookmark(mark); });
    // A count of 40000 is returned as 32767.
    return int(std::min<qint64>(count, MaxScrollValue));
}

int ArticleList::ScrollToPercent(double percent)
{
    dao::ErrorNumberOf([&] { recordset_.setPercentPosition(std::clamp(percent, 0.0, 100.0)); });
    QByteArray target;
    dao::ErrorNumberOf([&] { target = recordset_.Bookmark(); });
    BackUp(ScrollRowsBefore);
    Fill();
    // Found by bookmark, as keys may repeat. Record 10 ends up on row 10, a later one normally on
    // row 25, which is also the fallback when the record took no row.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].bookmark == target)
            return int(i) + 1;
    }
    return std::min(int(rows_.size()), ScrollRowsBefore + 1);
}

// Leaves the cursor on the record at this percent; the caller has to position again before using
// the current row.
ArticleKeys ArticleList::KeysAtPercent(double percent)
{
    ArticleKeys keys;
    dao::ErrorNumberOf([&] {
        recordset_.setPercentPosition(std::clamp(percent, 0.0, 100.0));
        for (int k = 0; k < SortKeyCount; ++k)
            keys[std::size_t(k)] = KeyText(k);
    });
    return keys;
}

double ArticleList::CurrentPercent() const
{
    double percent = 0;
    dao::ErrorNumberOf([&] { percent = recordset_.PercentPosition(); });
    return percent;
}

} // namespace articles
