/*
 * Runs the insertion of one or several groups as a single user action. The typed quantities are
 * checked before anything in the minute changes; then each group goes through ExpandTheGroup with
 * one shared set of open bases. A file-wide flag covers the whole run, because window events are
 * handled between groups and could ask for another insertion. Replacing a line by its matching
 * group only looks up the key and then takes the same path, with nothing marked.
 */
#include "transfer/GroupInsertion.h"

#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "transfer/GroupRunBases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <memory>

namespace transfer {

using startup::Text;

namespace {

// Bounds one sweep of the temporary folder; copies beyond it wait for the next call.
constexpr int WordCopiesLimit = 1000;

// True while a run is going; a second call in that time is refused before it shows or changes
// anything.
bool running = false;

// Every marked quantity as a number; the index of the first that is none, -1 when all are.
int CheckMarkedQuantities(const std::vector<MarkedGroup>& marked, std::vector<double>& quantities)
{
    const QString& separator = startup::G().DecimalSeparator;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        QString typed = marked[i].quantity.trimmed();
        // A separator left at the end is dropped, so with "," as separator "12," reads as 12.
        if (!separator.isEmpty() && typed.endsWith(separator))
            typed.chop(separator.size());
        double value = 0;
        // Blank text is caught here because ParseGroupQuantity would accept it as 0.
        if (typed.trimmed().isEmpty() || !ParseGroupQuantity(typed, value)) {
            ui::MsgBox(Text(6844) + marked[i].quantity.trimmed() + Text(531) + QStringLiteral("\n\n") + marked[i].name,
                       ui::vbCritical);
            return int(i);
        }
        // Quantities stay index for index with the marked groups; the caller relies on this when
        // it walks both backwards.
        quantities.push_back(value);
    }
    return -1;
}

void HandBack(const GroupEstimateContext& context, const GroupExpansionResult& result)
{
    // Other views leave the dialog parameters untouched. Called after each inserted group, so the
    // last one expanded is what remains.
    if (context.viewLetter != QLatin1String("A") && context.viewLetter != QLatin1String("B"))
        return;
    startup::G().DialogParam10 = result.groupName;
    startup::G().DialogParam9 = result.groupReference;
}

} // namespace

void DeleteWordTemplateCopies()
{
    const QDir temp(startup::G().TempFolder);
    const QStringList copies = temp.entryList({QStringLiteral("TRMsWord*.dot")}, QDir::Files);
    // The result of the removal is not looked at, so a copy that cannot be deleted stays without
    // stopping the insertion.
    for (qsizetype i = 0; i < copies.size() && i < WordCopiesLimit; ++i)
        QFile::remove(temp.filePath(copies[i]));
}

GroupInsertOutcome InsertGroupsIntoMinute(const GroupInsertRequest& request, GroupInsertTarget& target)
{
    GroupInsertOutcome outcome;
    if (running) {
        outcome.refused = true;
        return outcome;
    }
    std::vector<double> quantities;
    outcome.badQuantity = CheckMarkedQuantities(request.marked, quantities);
    if (outcome.badQuantity >= 0) {
        outcome.refused = true;
        return outcome;
    }
    running = true;
    // Serves as a scope guard: the deleter frees no memory, it only clears the flag, on whichever
    // return ends the run.
    const std::unique_ptr<bool, void (*)(bool*)> endRun(&running, [](bool* flag) { *flag = false; });
    const GroupEstimateContext context = target.EstimateContext();
    const bool minute = context.viewLetter == QLatin1String("M");
    // The replaced line's labels, when the user keeps them, go to the group taking its place.
    ReplacedLineLabels labels;
    bool keepLabels = false;
    // The question is put only in view M, for a replaced line that has some label or quantity to
    // keep.
    if (request.replaceLine && minute && (context.fourthEnvirWord & KeepReplacedLabelsBit)) {
        labels = target.CurrentLineLabels();
        keepLabels = !labels.empty() && ui::MsgBox(Text(8056), ui::vbYesNo | ui::vbQuestion, Text(8057)) == ui::vbYes;
    }
    if (minute)
        target.BeginMinuteUndo(Text(3248));
    DeleteWordTemplateCopies();

    // Lives until the function returns, so a base used by several marked groups need not be opened
    // again for each.
    GroupRunBases bases;
    GroupExpansionRun run;
    run.bases = &bases;
    run.group = {request.basePath, request.directory, request.currentGroup};
    run.options = request.options;
    run.progress = request.progress;
    run.replaceCurrent = request.replaceLine;
    run.keepLabels = keepLabels ? &labels : nullptr;
    // With nothing marked, the quantity stays at the run's default of 1 and recalculation is not
    // deferred.
    if (request.marked.empty()) {
        const GroupExpansionResult result = ExpandTheGroup(run, &target);
        outcome.failed = result.failed;
        outcome.inserted = result.failed ? 0 : 1;
        HandBack(context, result);
        return outcome;
    }
    // The last group marked goes in first.
    target.DeferMinuteRecalculation(true);
    for (std::size_t pass = 0; pass < request.marked.size(); ++pass) {
        // With three marked groups the passes take indexes 2, 1 and 0.
        const std::size_t i = request.marked.size() - 1 - pass;
        run.group.groupKey = request.marked[i].groupKey;
        run.quantity = quantities[i];
        run.parameters = request.marked[i].parameters;
        run.blankLineBefore = pass == 0 && !request.replaceLine && (context.fourthEnvirWord & FirstBlankLineBit);
        const GroupExpansionResult result = ExpandTheGroup(run, &target);
        // Only the first group expanded may take the current line's place and labels; the later
        // ones would otherwise replace further lines.
        run.replaceCurrent = false;
        run.keepLabels = nullptr;
        // Leaves the loop instead of returning, so that deferral is switched off and the groups
        // already in are recalculated. The outcome can therefore be failed with inserted above 0.
        if (result.failed) {
            outcome.failed = true;
            break;
        }
        ++outcome.inserted;
        HandBack(context, result);
        // Goes between groups and not after the last pass: three groups get two blank lines.
        if (pass + 1 < request.marked.size() && (context.fourthEnvirWord & BlankLineBetweenGroupsBit))
            target.InsertBlankLineAtCursor();
        QCoreApplication::processEvents();
    }
    target.DeferMinuteRecalculation(false);
    if (outcome.inserted > 0)
        target.RecalculateMinute();
    return outcome;
}

std::optional<long> MatchTheGroup(const QString& basePath, const QString& name, const QString& reference)
{
    const QString wantedName = name.trimmed();
    const QString wantedReference = reference.trimmed();
    if (wantedName.isEmpty() && wantedReference.isEmpty())
        return std::nullopt;
    std::optional<long> key;
    // An error, such as a base that cannot be opened, leaves the key empty and reads as no match.
    dao::ErrorNumberOf([&] {
        dao::Database base = startup::G().TheWorkspace.OpenDatabase(basePath, false, true);
        // With a reference: that reference and the name, else the reference alone; else the name.
        const QStringList queries =
            wantedReference.isEmpty()
                ? QStringList{QStringLiteral("SELECT MasterGroupIndex FROM Groups WHERE GroupName = ? "
                                             "ORDER BY GroupReference")}
                : QStringList{QStringLiteral("SELECT MasterGroupIndex FROM Groups WHERE GroupReference = ? "
                                             "AND GroupName = ? ORDER BY GroupName"),
                              QStringLiteral("SELECT MasterGroupIndex FROM Groups WHERE GroupReference = ? "
                                             "ORDER BY GroupName")};
        for (qsizetype i = 0; i < queries.size() && !key; ++i) {
            // The first query needs both values, so a reference without a name goes straight to
            // the second.
            if (i == 0 && !wantedReference.isEmpty() && wantedName.isEmpty())
                continue;
            // The values must follow the placeholders of the chosen query in number and order.
            const QVariantList values = wantedReference.isEmpty() ? QVariantList{wantedName}
                                        : i == 0                  ? QVariantList{wantedReference, wantedName}
                                                                  : QVariantList{wantedReference};
            dao::Recordset found = base.OpenRecordset(queries[i], values, dao::dbOpenSnapshot);
            if (!found.EOF_())
                key = long(found(0).Value().toLongLong());
        }
        base.Close();
    });
    return key;
}

GroupInsertOutcome ReplaceLineByMatchingGroup(const QString& basePath, int directory, const QString& name,
                                              const QString& reference, GroupInsertTarget& target)
{
    const std::optional<long> key = MatchTheGroup(basePath, name, reference);
    if (!key) {
        ui::MsgBox(Text(3487), ui::vbCritical);
        GroupInsertOutcome outcome;
        outcome.failed = true;
        return outcome;
    }
    GroupInsertRequest request;
    request.basePath = basePath;
    request.directory = directory;
    request.currentGroup = *key;
    request.replaceLine = true;
    return InsertGroupsIntoMinute(request, target);
}

} // namespace transfer
