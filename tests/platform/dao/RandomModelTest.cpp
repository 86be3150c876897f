// Random operations on a table-type recordset, checked at every step against a
// plain in-memory model of the same table and cursor.
#include "DaoTestSupport.h"

#include "platform/dao/Collation.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace daotest;

namespace {

// Runs 2500 random operations per seed on a table-type recordset and repeats each one on a map of
// rows with a cursor of its own. At each step the model predicts the error number, the recordset
// must return the same one, and check then compares the flags, the count and the current record.
// The model remembers the index values its record had when it was reached, so moves go on from
// there even after the record was changed or deleted. The seeds are fixed, so a failing run can be
// repeated.
bool IsNull(const QVariant& value)
{
    return !value.isValid();
}

// Returns -1, 0 or 1. Null comes before any value and equals another null. The type of the first
// value decides how both are compared, so they must come from the same column.
int CompareValues(const QVariant& a, const QVariant& b)
{
    if (IsNull(a) || IsNull(b))
        return IsNull(a) == IsNull(b) ? 0 : (IsNull(a) ? -1 : 1);
    if (a.typeId() == QMetaType::QString) {
        const int c = dao::CompareText(a.toString(), b.toString());
        return (c > 0) - (c < 0);
    }
    const double x = a.toDouble();
    const double y = b.toDouble();
    return (x > y) - (x < y);
}

struct Row {
    QVariant k1; // text or null
    QVariant k2; // int or null
    QVariant v;  // double or null
};

// The table and one cursor, as the engine is expected to behave.
class Model {
public:
    // Keyed by row id, which is also the order of the table when no index is set.
    std::map<qint64, Row> rows;
    QString index;      // "", "Both" (K1, K2), "ByK2" (K2), "UniqueV" (V, unique)
    bool onRow = false; // a current record (possibly deleted)
    bool bof = true, eof = true;
    bool deleted = false; // deleted through the cursor
    qint64 current = 0;
    // It is not refreshed when another writer changes the record. It is read only while onRow is
    // set, and land fills it under the index then in use, so its length fits that index.
    std::vector<QVariant> key; // the current record's index values when it was reached
    bool noMatch = false;

    // Without an index the list is empty, and Compare then decides by row id alone.
    std::vector<QVariant> keyOf(const Row& row) const
    {
        if (index == "Both")
            return {row.k1, row.k2};
        if (index == "ByK2")
            return {row.k2};
        if (index == "UniqueV")
            return {row.v};
        return {};
    }

    // Order of (index values, row id) pairs.
    static int Compare(const std::vector<QVariant>& a, qint64 ra, const std::vector<QVariant>& b, qint64 rb)
    {
        for (size_t i = 0; i < a.size(); ++i) {
            if (const int c = CompareValues(a[i], b[i]))
                return c;
        }
        // Equal index values are ordered by row id: records 4 and 7, both with K2 = 1, come as 4,
        // then 7. This makes the order total, so each position in it is unique.
        return (ra > rb) - (ra < rb);
    }

    std::vector<qint64> ordered() const
    {
        std::vector<qint64> ids;
        for (const auto& [id, row] : rows)
            ids.push_back(id);
        std::sort(ids.begin(), ids.end(),
                  [&](qint64 a, qint64 b) { return Compare(keyOf(rows.at(a)), a, keyOf(rows.at(b)), b) < 0; });
        return ids;
    }

    // The id must be in rows, otherwise at() throws.
    void land(qint64 id)
    {
        onRow = true;
        bof = eof = deleted = false;
        current = id;
        key = keyOf(rows.at(id));
    }

    void end(bool forward)
    {
        onRow = false;
        deleted = false;
        eof = forward;
        bof = !forward;
    }

    // Used after a change of index, where an empty table is no error. moveFirst does the same
    // placing but reports 3021.
    void first()
    {
        const auto ids = ordered();
        if (ids.empty()) {
            onRow = false;
            bof = eof = true;
        } else {
            land(ids.front());
        }
    }

    int moveFirst(bool last)
    {
        const auto ids = ordered();
        if (ids.empty()) {
            onRow = false;
            bof = eof = true;
            return 3021;
        }
        land(last ? ids.back() : ids.front());
        return 0;
    }

    // Stepping off the last record succeeds and sets eof; only a further step the same way gives
    // 3021. If the only record was deleted, a move sets just the flag of its direction, unlike
    // first, which sets both on an empty table.
    int move(bool forward)
    {
        if (forward ? eof : bof)
            return 3021;
        if (!(forward ? bof : eof) && !onRow)
            return 3021;
        if ((forward ? bof : eof) && (bof && eof))
            return 3021;
        const auto ids = ordered();
        std::optional<qint64> found;
        if (forward) {
            for (qint64 id : ids) {
                // The next record is found by position, not by looking up the current one, which
                // may be gone. Suppose ByK2 is set and a record reached with K2 = 1 is changed
                // elsewhere to 3: the walk goes on from 1 and can meet the same record again at 3.
                if (bof || Compare(keyOf(rows.at(id)), id, key, current) > 0) {
                    found = id;
                    break;
                }
            }
        } else {
            for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
                if (eof || Compare(keyOf(rows.at(*it)), *it, key, current) < 0) {
                    found = *it;
                    break;
                }
            }
        }
        if (found)
            land(*found);
        else
            end(forward);
        return 0;
    }

    int seek(const QString& comparison, const std::vector<QVariant>& keys)
    {
        if (index.isEmpty())
            return 3019;
        const auto ids = ordered();
        // Compares only as many columns as there are keys. With one key under Both, the records
        // sharing that K1 all give 0, whatever their K2.
        const auto prefix = [&](qint64 id) {
            const std::vector<QVariant> full = keyOf(rows.at(id));
            for (size_t i = 0; i < keys.size(); ++i) {
                if (const int c = CompareValues(full[i], keys[i]))
                    return c;
            }
            return 0;
        };
        std::optional<qint64> found;
        // The first three comparisons search from the front and the other two from the back, so
        // the nearest record wins. With K2 values 1, 2, 2, 3, seeking "<=" 2 finds the second of
        // the twos.
        const bool forward = comparison == "=" || comparison == ">=" || comparison == ">";
        if (forward) {
            for (qint64 id : ids) {
                const int c = prefix(id);
                if ((comparison == "=" && c == 0) || (comparison == ">=" && c >= 0) || (comparison == ">" && c > 0)) {
                    found = id;
                    break;
                }
                if (comparison == "=" && c > 0)
                    break;
            }
        } else {
            for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
                const int c = prefix(*it);
                if ((comparison == "<=" && c <= 0) || (comparison == "<" && c < 0)) {
                    found = *it;
                    break;
                }
            }
        }
        // A seek that finds nothing is no error: it returns 0, sets noMatch and leaves the cursor
        // at the end it was searching towards, eof for "=" and bof for "<".
        noMatch = !found;
        if (found)
            land(*found);
        else
            end(forward);
        return 0;
    }

    // Nulls never clash, so the unique index may hold many of them. The record being edited is
    // left out, as it may keep its own value.
    bool duplicateV(const QVariant& v, qint64 except) const
    {
        if (IsNull(v))
            return false;
        for (const auto& [id, row] : rows) {
            if (id != except && CompareValues(row.v, v) == 0)
                return true;
        }
        return false;
    }

    // If the record with the highest id is deleted, the next one added gets that id again. A
    // bookmark kept from the old record then leads to the new one, in the model as in the table.
    qint64 nextRowid() const { return rows.empty() ? 1 : rows.rbegin()->first + 1; }

    // 3021 without a current record, 3167 when it was deleted through the cursor.
    int currentError() const { return !onRow ? 3021 : (deleted ? 3167 : 0); }
};

class RandomModel : public testing::TestWithParam<int> {};

} // namespace

TEST_P(RandomModel, TableRecordsetAgreesWithAModel)
{
    std::mt19937 random(GetParam());
    const auto pick = [&random](int n) { return int(random() % n); };
    const QVariant null;
    // Several texts differ only in case or accent and tie in the index, so row ids decide their
    // order. The empty text is there to be kept apart from null.
    const QVariant k1s[] = {null,          QString(""),  QString("ab"), QString("AB"),
                            QString("Àb"), QString("b"), QString("B"),  QString("c")};
    const QVariant k2s[] = {null, 1, 2, 3};
    const auto randomK1 = [&] { return k1s[pick(8)]; };
    const auto randomK2 = [&] { return k2s[pick(4)]; };
    // One value in six is null, and the rest are whole numbers from 0 to 29. As the table fills,
    // the unique index on V refuses more and more writes.
    const auto randomV = [&]() -> QVariant { return pick(6) == 0 ? QVariant() : QVariant(double(pick(30))); };

    dao::Database db = NewDatabase(QString("model%1.dev").arg(GetParam()));
    MakeTable(db, "R", {{"K1", dao::dbText, 10}, {"K2", dao::dbLong}, {"V", dao::dbDouble}},
              {{"Both", {"K1", "K2"}}, {"ByK2", {"K2"}}, {"UniqueV", {"V"}, true}});
    dao::Recordset rs = db.OpenRecordset("R");
    Model model;
    std::vector<std::pair<QByteArray, qint64>> marks;

    const auto check = [&](const std::string& step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(rs.BOF(), model.bof);
        ASSERT_EQ(rs.EOF_(), model.eof);
        ASSERT_EQ(rs.RecordCount(), qint64(model.rows.size()));
        // A record deleted by another writer does not set the model's deleted flag, so its absence
        // from rows is checked as well. For an unreadable record any error will do here.
        if (model.currentError() != 0 || !model.rows.count(model.current)) {
            ASSERT_NE(Number([&] { rs("V").Value(); }), 0);
            return;
        }
        const Row& row = model.rows.at(model.current);
        ASSERT_EQ(rs("K1").Value(), row.k1);
        ASSERT_EQ(rs("K2").Value(), row.k2);
        ASSERT_EQ(rs("V").Value(), row.v);
    };
    const auto write = [&](bool adding) {
        // An edit of a record deleted elsewhere has no old values to start from, so it begins with
        // nulls. Its Update is expected to fail anyway.
        Row row = adding ? Row{} : model.rows.count(model.current) ? model.rows.at(model.current) : Row{};
        // Three bits choose the fields an edit changes: 5 is 1 + 4, so K1 and V get new values and
        // K2 stays. A new record gets all three.
        const int fields = pick(8);
        if (adding || fields & 1)
            row.k1 = randomK1();
        if (adding || fields & 2)
            row.k2 = randomK2();
        if (adding || fields & 4)
            row.v = randomV();
        if (adding) {
            rs.AddNew();
        } else {
            // A record deleted elsewhere gives 0 here, so Edit must succeed. The loss shows only
            // at Update, as 3167, even if the new V is also a duplicate.
            const int expected = model.currentError();
            ASSERT_EQ(Number([&] { rs.Edit(); }), expected);
            if (expected)
                return;
        }
        rs("K1").setValue(row.k1);
        rs("K2").setValue(row.k2);
        rs("V").setValue(row.v);
        int expected = model.duplicateV(row.v, adding ? -1 : model.current) ? 3022 : 0;
        if (!adding && !model.rows.count(model.current))
            expected = 3167; // deleted by someone else meanwhile
        ASSERT_EQ(Number([&] { rs.Update(); }), expected);
        if (expected) {
            rs.CancelUpdate();
            return;
        }
        // Adding does not move the cursor, so only the map changes. An edit can shift the current
        // record in the index, so its key is taken again and later moves start from the new place.
        if (adding) {
            model.rows[model.nextRowid()] = row;
        } else {
            model.rows[model.current] = row;
            model.key = model.keyOf(row);
        }
    };

    for (int step = 0; step < 2500; ++step) {
        // The thresholds are cumulative percentages: 18 in 100 steps add, 10 edit, 6 delete. While
        // there are no marks, 87 to 90 fall through to the position check, and with an empty table
        // 94 and above do nothing.
        const int op = pick(100);
        std::string name;
        if (op < 18) {
            name = "add";
            write(true);
        } else if (op < 28) {
            name = "edit";
            write(false);
        } else if (op < 34) {
            name = "delete";
            const int expected =
                model.currentError() ? model.currentError() : (model.rows.count(model.current) ? 0 : 3167);
            ASSERT_EQ(Number([&] { rs.Delete(); }), expected);
            if (!expected) {
                model.rows.erase(model.current);
                // The cursor stays on the deleted record: reading gives 3167, but a move still
                // finds the neighbours from the kept key.
                model.deleted = true;
            }
        } else if (op < 52) {
            name = "next";
            ASSERT_EQ(Number([&] { rs.MoveNext(); }), model.move(true));
        } else if (op < 62) {
            name = "previous";
            ASSERT_EQ(Number([&] { rs.MovePrevious(); }), model.move(false));
        } else if (op < 66) {
            const bool last = pick(2);
            name = last ? "last" : "first";
            ASSERT_EQ(Number([&] { last ? rs.MoveLast() : rs.MoveFirst(); }), model.moveFirst(last));
        } else if (op < 78) {
            static const char* const comparisons[] = {"=", ">=", ">", "<=", "<"};
            const QString comparison = comparisons[pick(5)];
            const int width = model.index == "Both" ? 1 + pick(2) : 1;
            std::vector<QVariant> keys;
            if (model.index == "Both") {
                // The text "aa" is never stored, so one seek in five here looks for a gap between
                // stored texts.
                keys.push_back(pick(5) ? randomK1() : QVariant(QString("aa")));
                if (width == 2)
                    keys.push_back(randomK2());
            } else if (model.index == "ByK2") {
                // The numbers 0 and 4 lie just outside the stored 1 to 3, which tests seeks beyond
                // either end.
                keys.push_back(pick(5) ? randomK2() : QVariant(pick(2) ? 0 : 4));
            } else {
                keys.push_back(randomV());
            }
            name = "seek " + comparison.toStdString();
            const int expected = model.seek(comparison, keys);
            ASSERT_EQ(Number([&] { rs.Seek(comparison, QVariantList(keys.begin(), keys.end())); }), expected);
            if (!expected) {
                ASSERT_EQ(rs.NoMatch(), model.noMatch);
            }
        } else if (op < 82) {
            static const char* const indexes[] = {"", "Both", "ByK2", "UniqueV"};
            model.index = indexes[pick(4)];
            name = "index " + model.index.toStdString();
            rs.setIndex(model.index);
            model.first();
        } else if (op < 87) {
            name = "mark";
            const int expected = model.currentError();
            QByteArray mark;
            ASSERT_EQ(Number([&] { mark = rs.Bookmark(); }), expected);
            // Marks are never dropped, so one may be used after its record was deleted or the
            // index changed. The model therefore keeps the row id and works out the key again when
            // it lands.
            if (!expected)
                marks.emplace_back(mark, model.current);
        } else if (op < 91 && !marks.empty()) {
            name = "back to mark";
            const auto& [mark, id] = marks[pick(int(marks.size()))];
            const int expected = model.rows.count(id) ? 0 : 3167;
            ASSERT_EQ(Number([&] { rs.setBookmark(mark); }), expected);
            if (!expected)
                model.land(id);
        } else if (op < 94) {
            name = "position";
            if (model.currentError() == 3167) {
                ASSERT_EQ(Number([&] { rs.AbsolutePosition(); }), 3167);
            } else if (!model.onRow) {
                ASSERT_EQ(rs.AbsolutePosition(), -1);
            } else {
                // The position is the number of records before the place where the current one was
                // reached, so it is defined even if another writer has since moved or deleted that
                // record.
                qint64 before = 0;
                for (const auto& [id, row] : model.rows)
                    before += Model::Compare(model.keyOf(row), id, model.key, model.current) < 0;
                ASSERT_EQ(rs.AbsolutePosition(), before);
            }
        } else if (!model.rows.empty()) {
            // Another writer changes or deletes a record.
            auto it = model.rows.begin();
            std::advance(it, pick(int(model.rows.size())));
            const qint64 id = it->first;
            if (pick(3) == 0) {
                name = "delete elsewhere";
                db.Execute("DELETE FROM R WHERE _rowid_ = ?", {id});
                model.rows.erase(id);
            } else {
                name = "change elsewhere";
                const QVariant k2 = randomK2();
                // Only K2 is changed, as its index is not unique and the update cannot be refused.
                // The cursor's key is left alone even when this is the current record.
                ASSERT_EQ(db.Execute("UPDATE R SET K2 = ? WHERE _rowid_ = ?", {k2, id}), 1);
                it->second.k2 = k2;
            }
        }
        check(std::to_string(step) + " " + name);
        // A failed assertion inside check or write returns only from that lambda. Without this
        // test the loop would go on with the model and the table out of step.
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomModel, testing::Values(1, 2, 3, 44));
