/*
 * Turns the leaf tasks of an estimate into groups of minute lines, directly in the Minute and
 * WordProc tables. TransposeLeafTasks derives the tree from the task keys, checks with reads alone
 * that the receiving chapters can hold their lines, and only then opens the transaction in which
 * Transpose rewrites the tables. The tree is fixed before the first write, so a chapter that takes
 * in its leaves is not itself moved up in the same call. In each group the heading line, marked F,
 * carries the price, and the member lines, marked G, are forced to zero.
 */
#include "estimate/minute/TransposeTasks.h"

#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QSet>

#include <cmath>
#include <map>

namespace minute {

using startup::Text;

// Apart from the other files of the folder, which share one unity build.
namespace transposition {

constexpr int KeyPairs = 8;
constexpr int LineLimitText = 9107;
constexpr int FailureText = 9108;
constexpr double MemberForcedToZero = -1;
constexpr int FlagsLength = 10;
constexpr int GroupMarkPosition = 2; // 0-based: "F" on a heading line, "G" on a member line
constexpr int PriceDecimals = 2;
constexpr int QuantityDecimals = 9;
const QString RootKey = QStringLiteral("0100000000000000");

// Counts the two-digit pairs before the first "00": 0102030000000000 has depth 3 and the root key
// depth 1.
int Depth(const QString& key)
{
    int depth = 0;
    while (depth < KeyPairs && key.mid(depth * 2, 2) != QLatin1String("00"))
        ++depth;
    return depth;
}

// Zeroes the last used pair: 0102030000000000 gives 0102000000000000. A key of depth 0 or 1 has no
// parent and gives a null string.
QString ParentKey(const QString& key)
{
    const int depth = Depth(key);
    return depth <= 1 ? QString() : key.left((depth - 1) * 2).leftJustified(KeyPairs * 2, QLatin1Char('0'));
}

// Pads or cuts to exactly ten characters before setting the mark, so index 2 exists even for an
// empty string.
QString Flags(const QString& flags, QChar mark)
{
    QString padded = flags.leftJustified(FlagsLength, QLatin1Char(' '), true);
    padded[GroupMarkPosition] = mark;
    return padded;
}

// A minute's line numbers 1, 2, ... up to the first one missing, with their quantity and flags.
struct MemberLine {
    int number = 0;
    double quantity = 0;
    QString flags;
};

std::vector<MemberLine> MemberLines(const dao::Database& db, const QString& key)
{
    std::vector<MemberLine> lines;
    dao::Recordset r = db.OpenRecordset(
        QStringLiteral("SELECT LineNumber, Quantity, FreeField FROM Minute WHERE TaskIndex = ? AND LineNumber >= 1 "
                       "ORDER BY LineNumber"),
        {key}, dao::dbOpenSnapshot);
    for (int expected = 1; !r.EOF_() && r(0).Value().toInt() == expected; r.MoveNext(), ++expected)
        lines.push_back({expected, r(1).Value().toDouble(), r(2).Value().toString()});
    return lines;
}

// How the tree stands: which keys have sub-tasks, and which of those have grandchildren.
struct TreeFacts {
    QSet<QString> withChildren;
    QSet<QString> withGrandchildren;

    QSet<QString> keys;

    explicit TreeFacts(const std::vector<TransposedTaskRow>& rows)
    {
        for (const TransposedTaskRow& row : rows) {
            keys.insert(row.key);
            withChildren.insert(ParentKey(row.key));
        }
        // A row 0101020100000000 puts 0101020000000000 into withChildren, and this loop then puts
        // 0101000000000000 into withGrandchildren.
        for (const QString& parent : withChildren)
            withGrandchildren.insert(ParentKey(parent));
    }
    bool isLeaf(const QString& key) const { return !withChildren.contains(key); }
    // A leaf that goes into its parent's minute: the parent is a chapter holding only leaves.
    bool movesUp(const QString& key) const
    {
        // With keys 0101, 010101 and 010102 (trailing zeros left off) both leaves move up. Adding
        // 01010201 keeps 010101 in place, while 01010201 itself moves into 010102.
        const QString parent = ParentKey(key);
        return parent != RootKey && keys.contains(parent) && !withGrandchildren.contains(parent);
    }
    // The leaves that take part: a parent row above them, within the eight levels.
    bool transposed(const QString& key) const
    {
        // The root is left out, and so is a leaf on the eighth level.
        const int depth = Depth(key);
        return isLeaf(key) && depth >= 2 && depth < KeyPairs;
    }
};

// The lines each receiving chapter would hold, checked before anything changes.
bool ChaptersFit(const dao::Database& db, const std::vector<TransposedTaskRow>& rows, const TreeFacts& tree)
{
    std::map<QString, qint64> counts;
    // A leaf with three lines counts as four, its heading included. Leaves that keep their own
    // task are not counted.
    for (const TransposedTaskRow& row : rows)
        if (tree.transposed(row.key) && tree.movesUp(row.key))
            counts[ParentKey(row.key)] += 1 + qint64(MemberLines(db, row.key).size());
    for (const auto& [parent, count] : counts)
        if (count > TransposedLineLimit)
            return false;
    return true;
}

// The heading line of a leaf's group at `line` of minute `key`.
void InsertHeading(const dao::Database& db, const QString& key, int line, const TransposedTaskRow& leaf,
                   const QString& perUnitField)
{
    // The sign goes over to the quantity: a unit price of -12.5 for quantity 4 becomes price 12.5
    // and quantity -4, still -50 in all. A price of -1 would otherwise look like
    // MemberForcedToZero.
    const double price = startup::RoundToDecimals(std::abs(leaf.unitPrice), PriceDecimals);
    const double quantity =
        startup::RoundToDecimals(leaf.unitPrice < 0 ? -leaf.quantity : leaf.quantity, QuantityDecimals);
    QString sql =
        QStringLiteral("INSERT INTO Minute (FreeDouble2, TaskIndex, LineNumber, Description, Unit, Reference, "
                       "FreeField, IndexForWholeMinute, Quantity%1) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?%2)");
    QVariantList values{price,   key, line, leaf.label, leaf.unit, leaf.item, Flags(QString(), QLatin1Char('F')),
                        quantity};
    // A column name cannot be a bound parameter, so the field goes into the text itself. Without
    // one, both placeholders vanish and the eight values still match the eight question marks.
    if (perUnitField.isEmpty()) {
        sql = sql.arg(QString(), QString());
    } else {
        sql = sql.arg(QStringLiteral(", ") + perUnitField, QStringLiteral(", 1"));
    }
    db.Execute(sql, values);
}

// A leaf's line made a member of its group at `line` of minute `key`: its quantity
// times `multiplier`; the per-unit column gets the quantity per task unit.
void MakeMember(const dao::Database& db, const QString& leafKey, const MemberLine& member, const QString& key, int line,
                double multiplier, double divisor, const QString& perUnitField)
{
    // The row is updated in place, so columns not named here move along unchanged. It is found by
    // its old key and number, so the target number must already be free.
    QString sql = QStringLiteral("UPDATE Minute SET Quantity = ?, TaskIndex = ?, LineNumber = ?, FreeDouble2 = ?, "
                                 "FreeField = ?%1 WHERE TaskIndex = ? AND LineNumber = ?");
    QVariantList values{member.quantity * multiplier, key, line, MemberForcedToZero,
                        Flags(member.flags, QLatin1Char('G'))};
    if (perUnitField.isEmpty()) {
        sql = sql.arg(QString());
    } else {
        sql = sql.arg(QStringLiteral(", ") + perUnitField + QStringLiteral(" = ?"));
        // With a task quantity of 4, a per-unit line of 2.5 gets Quantity 10 and 2.5 here; a
        // by-total line of 10 keeps Quantity 10 and gets 10 / 4 = 2.5.
        values << member.quantity / divisor;
    }
    values << leafKey << member.number;
    db.Execute(sql, values);
}

// Must run inside the caller's transaction, as it deletes tasks and minutes step by step. The
// order of `rows` becomes the order of the groups in a chapter's minute.
void Transpose(const dao::Database& db, const std::vector<TransposedTaskRow>& rows, const TreeFacts& tree,
               const QString& perUnitField)
{
    std::map<QString, const TransposedTaskRow*> byKey;
    for (const TransposedTaskRow& row : rows)
        byKey[row.key] = &row;
    std::map<QString, int> chapterLines; // the lines written so far into each receiving chapter
    for (const TransposedTaskRow& leaf : rows) {
        if (!tree.transposed(leaf.key))
            continue;
        // A by-total task keeps its line quantities; a quantity of 0 divides nothing.
        double multiplier = leaf.quantity;
        double divisor = 1;
        dao::Recordset task = db.OpenRecordset(QStringLiteral("SELECT WPRByTotal FROM WordProc WHERE WPRIndex = ?"),
                                               {leaf.key}, dao::dbOpenSnapshot);
        if (!task.EOF_() && task(0).Value().toBool()) {
            multiplier = 1;
            divisor = leaf.quantity != 0 ? leaf.quantity : 1;
            db.Execute(QStringLiteral("UPDATE WordProc SET WPRByTotal = 0 WHERE WPRIndex = ?"), {leaf.key});
        }
        task.Close();
        // Read before any line moves, since MakeMember finds each line by its old number.
        const std::vector<MemberLine> members = MemberLines(db, leaf.key);
        if (!tree.movesUp(leaf.key)) {
            for (auto m = members.rbegin(); m != members.rend(); ++m)
                MakeMember(db, leaf.key, *m, leaf.key, m->number + 1, multiplier, divisor, perUnitField);
            InsertHeading(db, leaf.key, 1, leaf, perUnitField);
            // The task's quantity now stands in the heading line, so the task itself counts once.
            db.Execute(QStringLiteral("UPDATE WordProc SET WPRQuantity = 1 WHERE WPRIndex = ?"), {leaf.key});
            continue;
        }
        const QString parentKey = ParentKey(leaf.key);
        auto [count, first] = chapterLines.try_emplace(parentKey, 0);
        // The chapter's old minute is replaced once, when its first leaf arrives; a second time
        // would delete the groups already written.
        if (first) {
            // The lookup succeeds because movesUp requires the parent to be among the rows.
            const TransposedTaskRow& p = *byKey.at(parentKey);
            db.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ?"), {parentKey});
            db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Reference, "
                                      "IndexForWholeMinute, Quantity) VALUES (?, 0, ?, ?, ?, 0, ?)"),
                       {parentKey, p.label, p.unit, p.item, startup::RoundToDecimals(p.quantity, QuantityDecimals)});
        }
        int& written = count->second;
        InsertHeading(db, parentKey, written + 1, leaf, perUnitField);
        for (const MemberLine& m : members)
            MakeMember(db, leaf.key, m, parentKey, written + 1 + m.number, multiplier, divisor, perUnitField);
        written += 1 + int(members.size());
        // The members carry the chapter's key by now, so this removes only what is still filed
        // under the leaf.
        db.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ?"), {leaf.key});
        db.Execute(QStringLiteral("DELETE FROM WordProc WHERE WPRIndex = ?"), {leaf.key});
    }
    // The positions numbered again in screen order, and no task left forced.
    QStringList keys;
    // All keys are read and the recordset closed before the first position changes; the new
    // positions start at 0.
    dao::Recordset order = db.OpenRecordset(
        QStringLiteral("SELECT WPRIndex FROM WordProc ORDER BY WPRPosOnScreen, WPRIndex"), {}, dao::dbOpenSnapshot);
    for (; !order.EOF_(); order.MoveNext())
        keys << order(0).Value().toString();
    order.Close();
    for (int position = 0; position < keys.size(); ++position)
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRPosOnScreen = ? WHERE WPRIndex = ?"),
                   {position, keys[position]});
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRForcedMode = 0"), {});
}

} // namespace transposition

bool TransposeLeafTasks(const dao::Database& db, dao::Workspace workspace, const std::vector<TransposedTaskRow>& rows,
                        const QString& perUnitField)
{
    using namespace transposition;
    const TreeFacts tree(rows);
    bool fits = true;
    // Only reads happen here, so a failure needs no rollback.
    if (dao::ErrorNumberOf([&] { fits = ChaptersFit(db, rows, tree); }) != 0) {
        ui::MsgBox(Text(FailureText), ui::vbCritical);
        return false;
    }
    if (!fits) {
        ui::MsgBox(Text(LineLimitText), ui::vbCritical, QString());
        return false;
    }
    // Set once BeginTrans has succeeded, so that a failed start is not followed by a rollback of a
    // transaction that was never opened.
    bool begun = false;
    const int error = dao::ErrorNumberOf([&] {
        workspace.BeginTrans();
        begun = true;
        Transpose(db, rows, tree, perUnitField);
        workspace.CommitTrans();
    });
    if (error != 0) {
        // An error of the rollback itself is dropped, so the message still appears and the caller
        // still gets false.
        if (begun)
            dao::ErrorNumberOf([&] { workspace.Rollback(); });
        ui::MsgBox(Text(FailureText), ui::vbCritical);
        return false;
    }
    return true;
}

} // namespace minute
