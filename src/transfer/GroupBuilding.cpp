/*
 * Turns one task of an estimate at a time into a stored group. The free functions read the task
 * list, number it and pick out the tasks without children; a GroupBuilder holds that list and
 * Build is called for one such task after another. Build checks the boxes, does the one-time
 * preparation, opens the bases, settles name and reference, has the branch article written if
 * asked, then filters the minute lines into rows for WriteGroup. The options, the frozen state and
 * the user's earlier answers live in the builder and carry over between calls.
 */
#include "transfer/GroupBuilding.h"

#include "database/DatabaseCreation.h"
#include "database/FieldFiles.h"
#include "database/GroupDatabase.h"
#include "platform/shell/FileLock.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <set>

namespace transfer {

using startup::Text;

namespace {

constexpr int BuiltNameSize = 250;
// Exclusive bound: a suffixed candidate name may have at most 253 characters.
constexpr int BuiltNameLimit = 254;
constexpr int NodeReferenceSize = 15;
constexpr int HighestSuffix = 500;
// Exclusive as well: ReadLines takes line numbers 1 to 9999.
constexpr int LastLineNumber = 10000;
// In bytes: a shorter DataTextString does not count as an attachment.
constexpr int AttachmentLeast = 100;
constexpr char SubGroupEnd[] = ".GRP";

// A box's text as the builder takes it: double quotes made apostrophes, trimmed.
QString BoxText(const QString& text)
{
    return startup::ReplaceQuotesWithApostrophes(text).trimmed();
}

// The key without its trailing "00" pairs: the task and its ancestors' pairs.
QString KeyStem(const QString& key)
{
    // Only whole trailing pairs fall: "01020000" gives "0102", while "011000" gives "0110" and
    // keeps the zero that belongs to its last pair.
    QString stem = key.trimmed();
    while (stem.size() >= 2 && stem.endsWith(QLatin1String("00")))
        stem.chop(2);
    return stem;
}

QString ErrorLines(int text, const QString& path, const QString& description)
{
    return Text(text) + QStringLiteral("\r\n\r\n") + path + QStringLiteral("\r\n\r\n") + description;
}

double NumberOf(const dao::Recordset& record, const char* field)
{
    return record.Fields(QLatin1String(field)).Value().toDouble();
}

QString TextOf(const dao::Recordset& record, const char* field)
{
    return record.Fields(QLatin1String(field)).Value().toString();
}

// The price box read as a number ("." or ","); blank or unreadable reads 0.
double PriceOf(const QString& text)
{
    // Read in the C locale, so the user's regional settings play no part. "12,5" reads 12.5, but
    // "1.234,50" turns into "1.234.50", which is no number and reads 0.
    QString number = text.trimmed();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    return QLocale::c().toDouble(number);
}

bool NameTaken(const dao::Database& base, const QString& name)
{
    // The name is bound as a parameter, so the apostrophes that BoxText puts in need no escaping
    // in the SQL.
    dao::RowReader found = base.ReadRows(QStringLiteral("SELECT 1 FROM Groups WHERE GroupName = ?"), {name});
    return found.Next();
}

} // namespace

// A minute line of the branch as the builder reads it.
struct GroupBuilder::Line {
    int number = 0;
    QString description, reference, family, supplier, userField, unit;
    double quantity = 0;
    QVariant totalCost, freeDouble2;
    QString source; // DatabaseSource
    int currency = 0;
    int supplyKind = 0;
    int timeKind = 0;
    double timePerUnit = 0, coeffOnTime = 1, pricePerUnit = 0, coeffOnPrice = 1, priceOff = 0;
    // Set for every line, even when the bytes are dropped, because Build decides on the size
    // alone.
    qsizetype attachmentSize = 0;
    QByteArray attachment; // DataTextString, kept when it holds an attachment
    QString freeField;

    bool anyText() const
    {
        // Quantity, unit and prices do not count: a line holding only numbers has no text an
        // article could be found by, and Build refuses it once it is chosen.
        return !(description.trimmed().isEmpty() && reference.trimmed().isEmpty() && family.trimmed().isEmpty() &&
                 supplier.trimmed().isEmpty() && userField.trimmed().isEmpty());
    }
};

std::vector<BuildTask> ReadBuildTasks(const dao::Database& estimate)
{
    std::vector<BuildTask> tasks;
    // The screen order matters beyond display: the root is recognised as the first row, and
    // OutlineCodesOf numbers the tasks in the order they come here.
    dao::RowReader rows = estimate.ReadRows(
        QStringLiteral("SELECT WPRIndex, WPRPosOnScreen, WPRLabel, WPRQuantity, WPRByTotal, WPRIsAMinute, "
                       "WPRForcedSellingPricePerUnit, WPRUnit FROM WordProc ORDER BY WPRPosOnScreen, WPRIndex"));
    bool root = true;
    while (rows.Next()) {
        BuildTask task;
        task.key = rows.Value(0).toString();
        if (root) {
            root = false;
            continue;
        }
        if (task.key.startsWith(QLatin1String("FF")) || task.key.startsWith(QLatin1String("ZZ")))
            continue;
        // Columns are read by position, so these indexes must follow the SELECT list above.
        task.position = rows.Value(1).toInt();
        task.label = rows.Value(2).toString();
        task.quantity = rows.Value(3).toDouble();
        task.byTotal = rows.Value(4).toInt() != 0;
        task.isMinute = rows.Value(5).toInt() != 0;
        task.forcedSellingPrice = rows.Value(6).toDouble();
        task.unit = rows.Value(7).toString();
        tasks.push_back(std::move(task));
    }
    return tasks;
}

std::map<QString, QString> OutlineCodesOf(const std::vector<BuildTask>& tasks)
{
    std::map<QString, QString> codes;
    std::map<QString, QString> codeOfStem;
    std::map<QString, int> childrenOfStem;
    // A parent must come before its children, since its code is looked up to prefix theirs. Keys
    // "010000", "010100", "010200", "020000" have the stems "01", "0101", "0102", "02" and get the
    // codes "01", "0101", "0102", "02". Gaps in the keys close up: if the second child were
    // "010700", it would still be "0102". A tenth child ends in "0A".
    for (const BuildTask& task : tasks) {
        const QString stem = KeyStem(task.key);
        const QString parent = stem.left(stem.size() - 2);
        const int number = ++childrenOfStem[parent];
        const QString own = QString::number(number, 16).toUpper().rightJustified(2, u'0');
        const auto parentCode = codeOfStem.find(parent);
        const QString code = (parentCode == codeOfStem.end() ? QString() : parentCode->second) + own;
        codeOfStem[stem] = code;
        codes[task.key] = code;
    }
    return codes;
}

std::vector<std::size_t> BranchesOf(const std::vector<BuildTask>& tasks)
{
    std::set<QString> parents;
    // Each task marks the stem one pair shorter than its own as a parent; a task whose stem was
    // never marked is a branch. With "010000", "010100" and "020000", the stem "01" is marked, so
    // the indexes returned are 1 and 2.
    for (const BuildTask& task : tasks) {
        const QString stem = KeyStem(task.key);
        parents.insert(stem.left(stem.size() - 2));
    }
    std::vector<std::size_t> branches;
    for (std::size_t i = 0; i < tasks.size(); ++i)
        if (!parents.count(KeyStem(tasks[i].key)))
            branches.push_back(i);
    return branches;
}

// The outline is computed from the member tasks_, not from the parameter, which has been moved
// from by then. This relies on tasks_ being declared before outline_ in the class, as members are
// initialised in declaration order.
GroupBuilder::GroupBuilder(dao::Database estimate, std::vector<BuildTask> tasks, BuildEstimateFacts facts)
    : estimate_(std::move(estimate)), tasks_(std::move(tasks)), outline_(OutlineCodesOf(tasks_)),
      facts_(std::move(facts))
{
}

QString GroupBuilder::OutlineCode(const QString& key) const
{
    // A key that is not in the list gives an empty code, not an error.
    const auto found = outline_.find(key);
    return found == outline_.end() ? QString() : found->second;
}

// An existing target article base is kept: it is renamed to a free backup
// name beside it, unless another holder has it open.
bool GroupBuilder::BackUpTargetArticleBase()
{
    const QString path = targetArticleBase.path;
    QString backup = path + QStringLiteral(".bak");
    // Tries path.bak, then path.1.bak, path.2.bak and so on until a name is free, so earlier
    // backups are not overwritten.
    for (int n = 1; QFileInfo::exists(backup); ++n)
        backup = path + QStringLiteral(".%1.bak").arg(n);
    QString reason;
    // The lock is tested before the rename, and a held file is reported with the description of
    // error 3050. An empty reason after both tests means the file was moved, which leaves the path
    // free for WriteBranchArticle to create a new base there.
    if (shell::FileLock::IsLockedByOther(path))
        reason = dao::Error::Make(3050, {path}).Description();
    else if (!QFile::rename(path, backup))
        reason = QFile(path).errorString();
    if (reason.isEmpty())
        return true;
    ui::MsgBox(Text(9152) + QLatin1Char(' ') + path + QStringLiteral("\r\r") + reason, ui::vbCritical);
    return false;
}

void GroupBuilder::CreateFamilyNodes()
{
    // The outer call swallows the error when the base cannot be opened; family nodes then stay out
    // and the build goes on without them.
    dao::ErrorNumberOf([&] {
        dao::Database base = startup::G().TheWorkspace.OpenDatabase(targetGroupBase);
        // An existing table is kept as it is.
        dao::ErrorNumberOf([&] { database::AppendTable(base, database::TreeGroupsTableSpec()); });
        for (const BuildTask& task : tasks_) {
            if (task.isMinute)
                continue;
            const QString labelKey = BoxText(task.label).toUpper();
            // The node is keyed by the outline code or by the label in capitals, matching the
            // choice made for the group references, and is cut to 15 characters on insertion.
            const QString key = options.referenceFromOutline ? OutlineCode(task.key) : labelKey;
            QString name = startup::RemoveCarriageReturns(startup::ReplaceQuotesWithApostrophes(task.text));
            if (options.referenceFromOutline && options.nameWithLabel)
                name = (labelKey + QStringLiteral(" - ") + name).left(BuiltNameSize).trimmed();
            // Each insertion has its own error trap, so one refused node does not keep the
            // remaining chapters out.
            dao::ErrorNumberOf([&] {
                base.Execute(QStringLiteral("INSERT INTO TreeGroupsTable (GroupName, MasterGroupIndex, GroupReference, "
                                            "GroupUnit, GroupSellingPrice) VALUES (?, -1, ?, '', 0)"),
                             {name.left(BuiltNameSize), key.left(NodeReferenceSize)});
            });
        }
        base.Close();
    });
}

std::vector<GroupBuilder::Line> GroupBuilder::ReadLines(const QString& taskKey) const
{
    std::vector<Line> lines;
    dao::Recordset records =
        estimate_.OpenRecordset(QStringLiteral("SELECT * FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 AND "
                                               "LineNumber < ? ORDER BY LineNumber"),
                                {taskKey, LastLineNumber}, dao::dbOpenSnapshot);
    for (; !records.EOF_(); records.MoveNext()) {
        Line line;
        line.number = int(NumberOf(records, "LineNumber"));
        line.description = TextOf(records, "Description");
        line.reference = TextOf(records, "Reference");
        line.family = TextOf(records, "Familly");
        line.supplier = TextOf(records, "Supplier");
        line.userField = TextOf(records, "UserDefinedField");
        line.unit = TextOf(records, "Unit");
        line.quantity = NumberOf(records, "Quantity");
        line.totalCost = records.Fields(u"TotalCost").Value();
        line.freeDouble2 = records.Fields(u"FreeDouble2").Value();
        line.source = TextOf(records, "DatabaseSource");
        line.currency = int(NumberOf(records, "LocalDouble"));
        line.supplyKind = int(NumberOf(records, "SupplyKind"));
        line.timeKind = int(NumberOf(records, "TimeKind"));
        line.timePerUnit = NumberOf(records, "TimePerUnit");
        line.coeffOnTime = NumberOf(records, "CoeffOnTime");
        line.pricePerUnit = NumberOf(records, "PricePerUnit");
        line.coeffOnPrice = NumberOf(records, "CoeffOnPrice");
        line.priceOff = NumberOf(records, "PriceOff");
        QByteArray attachment;
        // Read into a local first: only an attachment of 100 bytes or more is kept with its
        // FreeField, so small contents leave line.attachment empty and FindOrCreateRowArticle
        // skips the file copying.
        database::ReadFieldBytes(records.Fields(u"DataTextString"), attachment);
        line.attachmentSize = attachment.size();
        if (line.attachmentSize >= AttachmentLeast) {
            line.attachment = std::move(attachment);
            line.freeField = TextOf(records, "FreeField");
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

BranchBuildResult GroupBuilder::Build(const BuildTask& branch, BranchProposal& proposal)
{
    BranchBuildResult result;
    // Returns a copy of the result as it stands, so what was already recorded in it goes along
    // with the failure.
    const auto fail = [&result](BranchBuildResult::Focus focus = BranchBuildResult::Focus::None) {
        result.failed = true;
        result.focus = focus;
        return result;
    };
    // Used where a base itself cannot be used: reset tells the dialog to unfreeze the options so
    // that another base can be chosen.
    const auto failAndReset = [&result, &fail] {
        result.reset = true;
        return fail();
    };
    const QString name = BoxText(proposal.name);
    const QString reference = BoxText(proposal.reference);
    const QString unit = BoxText(proposal.unit);
    // Both boxes are checked before anything is frozen or written, and the focus tells the dialog
    // which one to return to.
    if (name.isEmpty()) {
        ui::MsgBox(Text(1097), ui::vbCritical);
        return fail(BranchBuildResult::Focus::Name);
    }
    if (reference.isEmpty()) {
        ui::MsgBox(Text(1098), ui::vbCritical);
        return fail(BranchBuildResult::Focus::Reference);
    }
    // Runs on the first build and again only after Unfreeze(). Without this guard, the second
    // branch would rename away the target article base that the first one had just filled, and the
    // family nodes would be inserted again.
    if (!frozen_) {
        if (options.branchArticles && targetArticleBase.chosen() && QFileInfo::exists(targetArticleBase.path) &&
            !BackUpTargetArticleBase()) {
            result.reset = true;
            return result;
        }
        if (options.familyNodes && !targetGroupBase.trimmed().isEmpty())
            CreateFamilyNodes();
        frozen_ = true;
    }

    dao::Workspace& workspace = startup::G().TheWorkspace;
    dao::Database groupBase;
    dao::Database rowBase;
    // Everything opened is closed on every path.
    const auto closeAll = qScopeGuard([&] {
        // Each close has its own error trap, so a failure on the first base does not keep the
        // second from being closed. The guard also runs when neither base was opened, as with
        // onlyBranchArticles.
        dao::ErrorNumberOf([&] { groupBase.Close(); });
        dao::ErrorNumberOf([&] { rowBase.Close(); });
    });
    bool suffixed = false;
    QString groupName = name;
    if (!options.onlyBranchArticles) {
        dao::Error error(0, {});
        if (dao::ErrorNumberOf([&] { groupBase = workspace.OpenDatabase(targetGroupBase, true); }, &error) != 0) {
            ui::MsgBox(ErrorLines(3765, targetGroupBase, error.Description()), ui::vbCritical);
            return failAndReset();
        }
        if (dao::ErrorNumberOf([&] { rowBase = workspace.OpenDatabase(rowArticleBase.path, true); }, &error) != 0) {
            ui::MsgBox(ErrorLines(3757, rowArticleBase.path, error.Description()), ui::vbCritical);
            return failAndReset();
        }
        bool usable = false;
        // The base is accepted only if Groups opens as a table, has the index on the reference and
        // has at least five fields; an error in any of these steps leaves usable false.
        dao::ErrorNumberOf([&] {
            dao::Recordset groups = groupBase.OpenRecordset(QStringLiteral("Groups"), dao::dbOpenTable);
            groups.setIndex(QStringLiteral("IndexOnGroupReference"));
            usable = groups.Fields().Count() >= 5;
        });
        if (!usable) {
            ui::MsgBox(Text(3766), ui::vbExclamation);
            return failAndReset();
        }
        bool clash = NameTaken(groupBase, name);
        // Tries "Wall (1)", "Wall (2)" and so on to "Wall (500)", stopping early when a candidate
        // reaches 254 characters. The free name also goes into proposal.name, and suffixed lets
        // WriteBranchArticle take the number off again for the article's description.
        for (int k = 1; clash && k <= HighestSuffix; ++k) {
            const QString candidate = name + QStringLiteral(" (%1)").arg(k);
            if (candidate.size() >= BuiltNameLimit)
                break;
            if (!NameTaken(groupBase, candidate)) {
                groupName = proposal.name = candidate;
                suffixed = true;
                clash = false;
            }
        }
        if (groupBase.ReadRows(QStringLiteral("SELECT 1 FROM Groups WHERE GroupReference = ?"), {reference}).Next()) {
            ui::MsgBox(Text(6514) + QLatin1Char('\r') + Text(2237), ui::vbExclamation);
            return fail();
        }
        // Still set only when no suffixed name was free. "No" is the default button and fails the
        // branch; "Yes" passes over it without writing a group and is remembered for later
        // branches, which are then passed over without asking.
        if (clash) {
            if (!skipNameClashes_ &&
                ui::MsgBox(Text(6515) + QLatin1Char('\r') + Text(2236) + QStringLiteral("\r\r") + Text(6095),
                           ui::vbYesNo | ui::vbInformation | ui::vbDefaultButton2) != ui::vbYes)
                return fail();
            skipNameClashes_ = true;
            return result;
        }
    }

    std::optional<BranchArticle> article;
    if (options.branchArticles) {
        // Comes before the rows because the article's texts may form the first of them. An empty
        // result has already been explained to the user.
        article = WriteBranchArticle(branch, proposal, suffixed);
        if (!article)
            return fail();
        if (options.onlyBranchArticles)
            return result;
    }

    const std::vector<Line> lines = ReadLines(branch.key);
    if (lines.empty()) {
        ui::MsgBox(Text(4195), ui::vbCritical);
        return fail();
    }
    std::vector<database::NewGroupRow> rows;
    if (article && options.branchArticleFirstRow && !options.sellingPrice) {
        // The article stores the forced selling price without its sign, so the sign goes into the
        // quantity: a price of -120 is stored as 120 and used here with quantity -1.
        database::NewGroupRow first{
            article->description,        article->reference,     article->family,
            article->supplier,           article->userField,     branch.forcedSellingPrice < 0 ? -1.0 : 1.0,
            targetArticleBase.directory, targetArticleBase.name, {}};
        rows.push_back(std::move(first));
    }
    std::vector<int> pointedLines;
    for (const Line& line : lines) {
        const double cost = line.totalCost.toDouble();
        const double free2 = line.freeDouble2.toDouble();
        // The tests apply in this order: a cost or a nonzero FreeDouble2 chooses the line, text
        // alone does so only when onlyCostedLines is off, and the variant switch then takes some
        // away. A line with FreeDouble2 = 3 is chosen first and dropped again under
        // leaveOutVariants; one with -1 stays.
        bool chosen = cost != 0 || free2 != 0;
        if (!options.onlyCostedLines && !chosen)
            chosen = line.anyText();
        if (options.leaveOutVariants && chosen && free2 != 0 && free2 != -1)
            chosen = false;
        bool marked = false;
        // Comes last so that it overrides the tests above: a line from a ".GRP" source or with an
        // attachment is taken even without a cost or as a variant. The mark also sends it to the
        // row article base below, whatever rowsKeepOwnBase says.
        if (options.groupAndAttachedLines &&
            (line.source.trimmed().endsWith(QLatin1String(SubGroupEnd), Qt::CaseInsensitive) ||
             line.attachmentSize >= AttachmentLeast))
            chosen = marked = true;
        if (!chosen)
            continue;
        if (!line.anyText()) {
            ui::MsgBox(Text(4194), ui::vbExclamation);
            return fail();
        }
        database::NewGroupRow row;
        row.description =
            startup::RemoveCarriageReturns(startup::ReplaceQuotesWithApostrophes(line.description.trimmed()));
        row.reference = line.reference.trimmed();
        row.family = line.family.trimmed();
        row.supplier = line.supplier.trimmed();
        row.userField = line.userField.trimmed();
        // For a task whose minute is given in totals, the row needs the quantity per unit: 30 in
        // the line for a task quantity of 12 gives 2.5. A task quantity of 0 gives 0 instead of a
        // division by zero.
        row.quantity = !branch.byTotal ? line.quantity : branch.quantity == 0 ? 0 : line.quantity / branch.quantity;
        const QString source = line.source.trimmed();
        if (!source.isEmpty() && !marked && options.rowsKeepOwnBase) {
            // A source such as "07 - Prices" gives directory 7 and file "Prices": the number is in
            // the first two characters, and the blank left after the dash is trimmed.
            row.directory = source.left(2).trimmed().toInt();
            row.file = source.mid(4, 40).trimmed();
        } else {
            row.directory = rowArticleBase.directory;
            row.file = rowArticleBase.name;
            dao::Error error(0, {});
            QString substitute;
            if (dao::ErrorNumberOf([&] { substitute = FindOrCreateRowArticle(rowBase, line); }, &error) != 0) {
                ui::MsgBox(Text(1750) + QStringLiteral("\r\n\r\n") + error.Description(), ui::vbCritical);
                return failAndReset();
            }
            // The article was stored under this generated ID in its UserDefinedField, so the row
            // must carry the same value to match it.
            if (!substitute.isEmpty())
                row.userField = substitute;
            // Only noted here; the estimate is not touched until the group has been written.
            if (options.writeBackSource)
                pointedLines.push_back(line.number);
        }
        rows.push_back(std::move(row));
    }
    // The branch article's row counts too, so a group made of that row alone is accepted.
    if (rows.empty()) {
        ui::MsgBox(Text(4196), ui::vbExclamation);
        return fail();
    }

    database::NewGroupRecord record;
    record.name = options.referenceFromOutline && options.nameWithLabel
                      ? BoxText(branch.label) + QStringLiteral(" - ") + groupName
                      : groupName;
    // Cut after the label has been put in front, so a long label shortens the end of the name.
    record.name = record.name.left(BuiltNameSize);
    record.reference = options.referenceFromOutline ? BoxText(OutlineCode(branch.key)) : reference;
    record.unit = unit;
    record.sellingPrice = options.sellingPrice ? startup::RoundToDecimals(PriceOf(proposal.price), 2) : 0;
    record.locked = options.lockGroups;
    result.groupKey = database::WriteGroup(groupBase, record, rows);
    // An empty key means no group was written, and returning here keeps the minute lines at their
    // old source.
    if (!result.groupKey) {
        ui::MsgBox(Text(9151) + QLatin1Char(' ') + targetGroupBase, ui::vbCritical);
        return fail();
    }
    // The lines are pointed at the row article base once their group is written.
    const QString source =
        QStringLiteral("%1 - %2").arg(rowArticleBase.directory, 2, 10, QLatin1Char('0')).arg(rowArticleBase.name);
    for (const int number : pointedLines)
        dao::ErrorNumberOf([&] {
            estimate_.Execute(
                QStringLiteral("UPDATE Minute SET DatabaseSource = ? WHERE TaskIndex = ? AND LineNumber = ?"),
                {source.left(40), branch.key, number});
            result.estimateChanged = true;
        });
    return result;
}

} // namespace transfer
