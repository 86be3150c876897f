/*
 * Reads groups with their rows from group bases and flattens nested sub-groups into one list.
 * ReadStoredGroup supplies the starting rows; ExpandSubGroups then replaces each sub-group row in
 * place by the rows it stands for, and walks these in turn. Every row carries the identities of
 * the groups it came through, which is how a group inside itself is noticed, and its quantity is
 * multiplied on the way down. Bases are reached through GroupRunBases, so they can be shared
 * between calls. SaveRowCorrections goes the other way and writes corrected texts back in one
 * transaction.
 */
#include "transfer/GroupRows.h"

#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "transfer/Globals.h"
#include "transfer/GroupCalculation.h"
#include "transfer/GroupExpansion.h"
#include "transfer/GroupRunBases.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace transfer {

using startup::Text;

namespace {

// Number of records looked at in each direction around the place a seek lands on.
constexpr int GroupSearchWindow = 26;
// Smaller contents of XtendedCalc do not count as a workbook: 100 bytes make an ordinary group,
// 101 a calculation group.
constexpr int StoredWorkbookLeast = 101;
// One letter, 16 characters of time, the mark "T" and two digits of kind.
constexpr int FlagsLength = 20;

// A field that cannot be read, for example one the table does not have, gives empty text instead
// of ending the whole read.
QString FieldText(const dao::Recordset& records, const char* field)
{
    QString text;
    dao::ErrorNumberOf([&] { text = records.Fields(QLatin1String(field)).Value().toString(); });
    return text;
}

// As with texts, an unreadable field does not stop the read; it counts as 0.
double FieldNumber(const dao::Recordset& records, const char* field)
{
    double value = 0;
    dao::ErrorNumberOf([&] { value = records.Fields(QLatin1String(field)).Value().toDouble(); });
    return value;
}

std::vector<GroupRow> ReadRows(const dao::Database& base, long key)
{
    std::vector<GroupRow> rows;
    dao::Recordset records = base.OpenRecordset(
        QStringLiteral("SELECT * FROM ArticlesInGroup WHERE AuxGroupIndex = ? ORDER BY ArticleOrder"), {qlonglong(key)},
        dao::dbOpenSnapshot);
    for (; !records.EOF_(); records.MoveNext()) {
        GroupRow row;
        row.quantity = FieldNumber(records, "ArticleQuantity");
        row.description = FieldText(records, "ArticleDescription");
        row.reference = FieldText(records, "ArticleReference");
        row.family = FieldText(records, "ArticleFamilly");
        row.supplier = FieldText(records, "ArticleSupplier");
        row.userField = FieldText(records, "ArticleUserField");
        row.directory = int(FieldNumber(records, "ArticlePath"));
        row.file = FieldText(records, "ArticleDatabase");
        // Together with the group's key this is what SaveRowCorrections finds the row by.
        row.storedOrder = int(FieldNumber(records, "ArticleOrder"));
        // Rows naming a sub-group keep the default labour settings; the flags are read for article
        // rows only.
        if (!row.file.contains(QLatin1String(SubGroupFileTag), Qt::CaseInsensitive))
            ReadRowFlags(FieldText(records, "ArticleFutureUse"), row);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The canonical path makes two spellings of one base compare equal, which the check for a group
// inside itself depends on. When the file cannot be resolved the path is used as given. Key 12 of
// base P gives "P#12".
QString IdentityOf(const QString& path, long key)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return (canonical.isEmpty() ? path : canonical) + QLatin1Char('#') + QString::number(key);
}

// Fills only what the group record holds; identity, key and rows are left to the caller.
StoredGroup GroupFromRecord(const dao::Recordset& groups)
{
    StoredGroup group;
    group.name = FieldText(groups, "GroupName");
    group.reference = FieldText(groups, "GroupReference");
    group.unit = FieldText(groups, "GroupUnit");
    group.sellingPrice = FieldNumber(groups, "GroupSellingPrice");
    QByteArray calc;
    dao::ErrorNumberOf([&] { calc = groups.Fields(QStringLiteral("XtendedCalc")).Value().toByteArray(); });
    group.calculation = calc.size() >= StoredWorkbookLeast;
    return group;
}

// A group record matches a name and a reference (the placeholder: an empty one too).
bool GroupMatches(const dao::Recordset& groups, const QString& name, const QString& reference)
{
    if (FieldText(groups, "GroupName").compare(name, Qt::CaseInsensitive) != 0)
        return false;
    const QString stored = FieldText(groups, "GroupReference");
    // Text 5041 stands in for a missing reference, so it also matches a record whose reference is
    // empty.
    return stored.compare(reference, Qt::CaseInsensitive) == 0 || (reference == Text(5041) && stored.isEmpty());
}

// Positions `groups` on the group named `name` with `reference`; false when none.
bool SeekGroup(dao::Recordset& groups, const QString& name, const QString& reference)
{
    const bool byName = !name.trimmed().isEmpty();
    groups.setIndex(QLatin1String(byName ? "IndexOnGroupName" : "IndexOnGroupReference"));
    // The seek lands on the first entry at or after the value, which need not be the wanted group:
    // several groups may share a name and differ by reference.
    groups.Seek(u">=", {byName ? name : reference});
    // A group sought by the placeholder alone may be stored with an empty reference, which sorts
    // elsewhere in the index.
    if (groups.NoMatch() && !byName && reference == Text(5041))
        groups.Seek(u">=", {QString()});
    if (groups.NoMatch())
        return false;
    const QByteArray sought = groups.Bookmark();
    for (bool forwards : {true, false}) {
        // Both walks start from the landing place; without going back, the second would only
        // retrace the first.
        groups.setBookmark(sought);
        for (int n = 0; n < GroupSearchWindow && !groups.EOF_() && !groups.BOF(); ++n) {
            if (GroupMatches(groups, name, reference))
                return true;
            forwards ? groups.MoveNext() : groups.MovePrevious();
        }
    }
    // The last attempt goes by reference alone and so needs a real one; a blank or the placeholder
    // would pick an unrelated group.
    if (reference.trimmed().isEmpty() || reference == Text(5041))
        return false;
    // Looks only at the first 26 records in the order of the index chosen above, and ignores the
    // name.
    groups.MoveFirst();
    for (int n = 0; n < GroupSearchWindow && !groups.EOF_(); ++n, groups.MoveNext())
        if (FieldText(groups, "GroupReference").compare(reference, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Made once per ExpandSubGroups call, so that the two "said" flags span all its sub-groups and
// their messages do not repeat for each row.
class SubGroupExpander {
public:
    SubGroupExpander(const SubGroupOptions& options, GroupRunBases& bases) : options_(options), bases_(bases) {}
    // The rows standing for sub-group row `row`; a failure stops the whole run.
    std::optional<std::vector<GroupRow>> Expand(const GroupRow& row, SubGroupFailure& failure);

private:
    SubGroupFailure Fail(int title, const QString& shown, const QString& returned) const;
    void Evaluate(const GroupRow& row, const QString& path, long key, const StoredGroup& group,
                  std::vector<GroupRow>& rows);
    // Held by reference, like the bases: both must outlive the expander.
    const SubGroupOptions& options_;
    GroupRunBases& bases_;
    bool noHandOverSaid_ = false;
    bool copyFailureSaid_ = false;
};

// A calculation sub-group's rows come from its workbook evaluated for the row;
// without a hand-over column, or when it cannot be pasted, its stored rows
// stand (each said once per run).
void SubGroupExpander::Evaluate(const GroupRow& row, const QString& path, long key, const StoredGroup& group,
                                std::vector<GroupRow>& rows)
{
    // Without a loader the stored rows stand and no message appears.
    const auto& load = G().LoadGroupCalc;
    if (!load)
        return;
    if (row.handOverColumn == 0) {
        if (!noHandOverSaid_)
            ui::MsgBox(Text(7556), ui::vbCritical, Text(2445) + QLatin1Char(' ') + group.name);
        noHandOverSaid_ = true;
        return;
    }
    sheet::Workbook book;
    QString error;
    bool loaded = false;
    dao::ErrorNumberOf([&] { loaded = load(bases_.GroupBase(path), path, key, book, error); });
    // A workbook that cannot be loaded also leaves the stored rows in force, and this is told each
    // time.
    if (!loaded) {
        ui::MsgBox(Text(4134), ui::vbCritical, Text(2475));
        return;
    }
    if (!EvaluateCalcSubGroup(book, row)) {
        if (!copyFailureSaid_)
            ui::MsgBox(Text(7552) + QLatin1Char(' ') + row.handOverCode + QStringLiteral("\n\n") + Text(7553),
                       ui::vbCritical, Text(2445) + QLatin1Char(' ') + group.name);
        copyFailureSaid_ = true;
        return;
    }
    // Collected apart because `rows` is still the input of ReadCalcRows while the loop is set up.
    // Rows evaluated to 0 are dropped unless they are text rows.
    std::vector<GroupRow> counted;
    for (GroupRow& evaluated : ReadCalcRows(book, rows).rows)
        if (evaluated.textRow || evaluated.quantity != 0)
            counted.push_back(std::move(evaluated));
    rows = std::move(counted);
}

SubGroupFailure SubGroupExpander::Fail(int title, const QString& shown, const QString& returned) const
{
    // A test run shows no box; the returned text carries the problem to the caller instead.
    if (!options_.testOnly)
        ui::MsgBox(shown, ui::vbCritical, Text(title));
    return {SubGroupFailure::Other, returned};
}

std::optional<std::vector<GroupRow>> SubGroupExpander::Expand(const GroupRow& row, SubGroupFailure& failure)
{
    const QString name = row.description;
    // From here on a blank reference is the placeholder, in the search as well as in the messages.
    const QString reference = row.reference.trimmed().isEmpty() ? Text(5041) : row.reference;
    const QString named = Text(550) + QLatin1Char(' ') + name + QStringLiteral(" / ") + reference;
    // Checked before the number is used as an index into DatabaseDirectories.
    if (row.directory < 1 || row.directory > 10) {
        failure = Fail(2440, Text(4038) + QStringLiteral("\n\n") + named, Text(4038) + QLatin1Char(' ') + named);
        return std::nullopt;
    }
    const QString file = row.file.trimmed();
    // The two parts are joined as they are, so a directory entry must end with its separator.
    const QString path = startup::G().DatabaseDirectories[std::size_t(row.directory)].trimmed() + file;
    const QString openFailure = Text(3749) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(7143);
    // A base named by a row stays inside its directory.
    if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || !QFileInfo::exists(path)) {
        failure = Fail(2440, openFailure, openFailure);
        return std::nullopt;
    }
    std::optional<std::vector<GroupRow>> rows;
    StoredGroup group;
    long key = 0;
    bool found = false;
    const int error = dao::ErrorNumberOf([&] {
        const dao::Database& base = bases_.GroupBase(path);
        dao::Recordset groups = base.OpenRecordset(QStringLiteral("Groups"), dao::dbOpenTable);
        found = SeekGroup(groups, name, reference);
        // Leaves the lambda without an error, so a missing group is told apart from a base that
        // failed to open and gets its own message.
        if (!found)
            return;
        group = GroupFromRecord(groups);
        key = long(FieldNumber(groups, "MasterGroupIndex"));
        rows = ReadRows(base, key);
    });
    if (error != 0) {
        failure = Fail(2440, openFailure, openFailure);
        return std::nullopt;
    }
    if (!found) {
        const QString text =
            Text(4193) + QLatin1Char(' ') + name + QStringLiteral(" / ") + reference + QLatin1Char(' ') + Text(4934);
        failure = Fail(2440, text, text);
        return std::nullopt;
    }
    const QString identity = IdentityOf(path, key);
    // If A holds B and B holds A, the inner A is found on the path and the run ends, instead of
    // growing until the row limit. The same sub-group used twice side by side is allowed, since
    // the path belongs to the row.
    if (std::find(row.path.begin(), row.path.end(), identity) != row.path.end()) {
        failure = {SubGroupFailure::InsideItself, {}};
        return std::nullopt;
    }
    if (group.calculation)
        Evaluate(row, path, key, group, *rows);
    std::vector<GroupRow> result;
    if (options_.headings) {
        // A copy of the sub-group row, so its quantity, level and path are kept. The heading mark
        // stops ExpandSubGroups from expanding it again.
        GroupRow heading = row;
        heading.heading = true;
        heading.family = Text(4780);
        heading.supplier.clear();
        heading.userField.clear();
        heading.headingUnit = group.unit.trimmed();
        result.push_back(std::move(heading));
    }
    for (GroupRow& component : *rows) {
        const double own = component.quantity;
        // A sub-group of quantity 3 with a component of 2.5 gives 7.5. Deeper levels multiply by
        // this total in turn, so the quantity always counts for the whole group. The per-unit
        // value is 2.5 when the structure is shown, else 7.5.
        component.quantity = own * row.quantity;
        component.perUnit = options_.structureShown ? own : component.quantity;
        component.level = row.level + 1;
        component.path = row.path;
        // The order number belongs to another group's rows; kept, it could be mistaken for a row
        // of the group being run.
        component.storedOrder = 0;
        // Added to each component so that everything nested deeper is checked against this group
        // too.
        component.path.push_back(identity);
        result.push_back(std::move(component));
    }
    return result;
}

} // namespace

void ReadRowFlags(const QString& flags, GroupRow& row)
{
    row.labour = GroupRow::Labour::FromArticle;
    // Empty flags, or flags containing "|", leave the labour to the article.
    if (flags.isEmpty() || flags.contains(QLatin1Char('|')))
        return;
    const QChar letter = flags.at(0).toUpper();
    row.labour = letter == u'N'   ? GroupRow::Labour::None
                 : letter == u'X' ? GroupRow::Labour::Own
                                  : GroupRow::Labour::FromArticle;
    // "X", then "2.5" padded to 16 characters, then "T03" gives labour Own, time 2.5 and kind 3.
    // Shorter flags set the letter's meaning only.
    if (flags.size() >= FlagsLength && flags.at(17).toUpper() == u'T') {
        row.ownKind = flags.mid(18, 2).toInt();
        // Read with the C locale, so the decimal point holds whatever the user's language.
        row.ownTime = QLocale::c().toDouble(flags.mid(1, 16).trimmed());
    }
}

std::optional<StoredGroup> ReadStoredGroup(GroupRunBases& bases, const QString& path, long key)
{
    std::optional<StoredGroup> group;
    dao::ErrorNumberOf([&] {
        const dao::Database& base = bases.GroupBase(path);
        dao::Recordset groups = base.OpenRecordset(QStringLiteral("SELECT * FROM Groups WHERE MasterGroupIndex = ?"),
                                                   {qlonglong(key)}, dao::dbOpenSnapshot);
        if (groups.EOF_())
            return;
        StoredGroup read = GroupFromRecord(groups);
        groups.Close();
        read.identity = IdentityOf(path, key);
        read.key = key;
        read.rows = ReadRows(base, key);
        // Set as the last step, so an error halfway returns nothing rather than a group with part
        // of its rows.
        group = std::move(read);
    });
    return group;
}

SubGroupFailure ExpandSubGroups(std::vector<GroupRow>& rows, const SubGroupOptions& options, GroupRunBases& bases)
{
    SubGroupExpander expander(options, bases);
    // The rows put in are walked in turn: a sub-group first among them is expanded too.
    for (std::size_t i = 0; i < rows.size();) {
        const GroupRow& row = rows[i];
        const bool subGroup =
            !row.heading && row.file.trimmed().endsWith(QLatin1String(SubGroupFileTag), Qt::CaseInsensitive);
        // A sub-group of quantity 0 would add nothing and stays as it is; a test run expands it
        // all the same, so that its contents are checked.
        if (!subGroup || (row.quantity == 0 && !options.testOnly)) {
            ++i;
            continue;
        }
        if (options.progress)
            options.progress->SubGroup(row, int(i) + 1);
        SubGroupFailure failure;
        std::optional<std::vector<GroupRow>> components = expander.Expand(row, failure);
        // The rows expanded so far stay in the list; on a failure the caller holds a partly
        // expanded one.
        if (!components)
            return failure;
        // `row` refers into this vector and must not be used from here on. The index is not
        // advanced, so the first row put in is looked at next.
        rows.erase(rows.begin() + std::ptrdiff_t(i));
        rows.insert(rows.begin() + std::ptrdiff_t(i), components->begin(), components->end());
        // Tested after each replacement; a list of exactly the limit still passes.
        if (rows.size() > std::size_t(GroupWorkRowLimit))
            return {SubGroupFailure::TooManyRows, {}};
    }
    return {};
}

bool SaveRowCorrections(const QString& path, long key, const std::vector<GroupRowCorrection>& corrections,
                        GroupRunBases* bases)
{
    // The transaction must run on the workspace the base was opened in, so an adopted one takes
    // precedence over the global workspace.
    dao::Workspace* adopted = bases ? bases->AdoptedWorkspace(path) : nullptr;
    dao::Workspace& workspace = adopted ? *adopted : startup::G().TheWorkspace;
    bool begun = false;
    const int error = dao::ErrorNumberOf([&] {
        dao::Database base = adopted ? bases->GroupBase(path) : workspace.OpenDatabase(path);
        workspace.BeginTrans();
        // Tells the error path whether a transaction is open; it stays set when the commit itself
        // fails, so that is rolled back too.
        begun = true;
        // One failing update ends the loop and none of the corrections is kept.
        for (const GroupRowCorrection& c : corrections)
            base.Execute(QStringLiteral("UPDATE ArticlesInGroup SET ArticleDescription = ?, ArticleFamilly = ?, "
                                        "ArticleSupplier = ?, ArticleUserField = ? "
                                        "WHERE AuxGroupIndex = ? AND ArticleOrder = ?"),
                         {c.description, c.family, c.supplier, c.userField, qlonglong(key), c.order});
        workspace.CommitTrans();
        begun = false;
        // An adopted base belongs to the run's bases and is left open for them.
        if (!adopted)
            base.Close();
    });
    if (error != 0 && begun)
        dao::ErrorNumberOf([&] { workspace.Rollback(); });
    return error == 0;
}

} // namespace transfer
