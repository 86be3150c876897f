/*
 * Links leaf tasks into groups that share one minute. A group is a positive number, held in column
 * AU of the task sheet and in WPRBordValue01 of the records; its topmost row is the master, which
 * keeps the minute lines, while the other members have a blank minute and the master's key.
 * LinkThisTask sets the source row, then each LinkClickedRow adds a task to its group until one
 * fails. RemoveLink takes one task out and RemoveAllLinks dissolves every group. Sheet and records
 * are changed side by side, and the task records must be moved to a task before its fields are
 * read or written.
 */
#include "estimate/bordereau/TaskLinks.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/LinkTools.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/TaskSheetRow.h"
#include "estimate/bordereau/TypedPrices.h"
#include "estimate/minute/MinuteBuffer.h"
#include "estimate/minute/MinuteLineNumbering.h"

#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"

#include <QCursor>

#include <algorithm>
#include <utility>

namespace bordereau {

namespace {

using startup::Text;
using namespace columns;

constexpr int LinkRefusalTitle = 7147;
constexpr int TaskKeyLength = 16;

// The link number, master key and mark live in the WPRBord fields, so linking and unlinking stop
// when the options give those fields to coefficients.
bool LinksAreOff(PricingWindow& w)
{
    return BordFieldsHoldCoefficients(w.PricingOptions().EnvirWord);
}

bool HoldsTaskKey(const sheet::Sheet& page, int row)
{
    return page.text(row, ColJ).size() == TaskKeyLength;
}

// The last task row of the task sheet: the keys run from row 3 without a gap.
int LastLinkableRow(const sheet::Sheet& tasks)
{
    int row = FirstTaskSheetRow;
    while (!tasks.text(row, ColJ).isEmpty())
        ++row;
    return row - 1;
}

// The first task row holding link number `link`; 0 when none.
int FirstRowOfGroup(const sheet::Sheet& tasks, double link)
{
    // Rows are tried from the top, so the result is the master's row; UnlinkTask relies on this to
    // tell a master from a member.
    for (int row = FirstTaskSheetRow; row <= LastLinkableRow(tasks); ++row)
        if (tasks.number(row, ColAU) == link)
            return row;
    return 0;
}

QString KeyOfRow(PricingWindow& w, int row)
{
    return w.PricingBook().sheet(TaskSheetNumber).text(row, ColJ);
}

void DeleteLinesAboveHeader(const dao::Database& db, const QString& key)
{
    db.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 0"), {key});
}

// The lines of `from` (above the header) become those of `to`, whose own go.
void MoveMinuteLines(const dao::Database& db, const QString& from, const QString& to)
{
    // The target is emptied first, so that two sets of lines with the same numbers don't mix under
    // one key. `from` is left with its header alone, and the callers then give it a blank line.
    DeleteLinesAboveHeader(db, to);
    db.Execute(QStringLiteral("UPDATE Minute SET TaskIndex = ? WHERE TaskIndex = ? AND LineNumber > 0"), {to, from});
}

// `to` receives a copy of the lines of `from`: above the header, or all of them `withHeader`.
void CopyMinuteLines(const dao::Database& db, const QString& from, const QString& to, bool withHeader)
{
    // One condition serves both the delete and the copy, so the lines removed from `to` are of the
    // same kind as those it receives. The two keys must differ, or the lines would be gone before
    // they are read.
    const QString lines =
        withHeader ? QStringLiteral("TaskIndex = ?") : QStringLiteral("TaskIndex = ? AND LineNumber > 0");
    db.Execute(QStringLiteral("DELETE FROM Minute WHERE ") + lines, {to});
    minute::CopyRows(db, db, QStringLiteral("Minute"), lines, {from}, {{QStringLiteral("TaskIndex"), to}},
                     minute::DirectWrites());
}

// Every task of group `link` points at `masterKey`.
void PointGroupAt(const dao::Database& db, double link, const QString& masterKey)
{
    // Members are found by the number in their records, so this has to run while they still carry
    // `link`.
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText01 = ? WHERE WPRBordValue01 = ?"), {masterKey, link});
}

// The task under the task records leaves its group; `tookMinute`: it received the
// group's minute, so its forced values go and it is recalculated.
void ClearLinkFields(dao::Recordset& r, bool tookMinute)
{
    r.Edit();
    r(QStringLiteral("WPRBordValue01")).setValue(0);
    r(QStringLiteral("WPRBordText01")).setValue(QString(QLatin1String("")));
    r(QStringLiteral("WPRBordText02")).setValue(QString(QLatin1String("")));
    if (tookMinute) {
        r(QStringLiteral("WPRForcedMode")).setValue(0);
        r(QStringLiteral("WPRDataIsWrong")).setValue(true);
    }
    r(QStringLiteral("WPRByTotal")).setValue(false);
    r.Update();
}

bool PricedByTotal(PricingWindow& w)
{
    return w.TaskRecords()(QStringLiteral("WPRByTotal")).Value().toBool();
}

QCursor LinkCursor()
{
    return QCursor(Qt::PointingHandCursor);
}

// The task-sheet row of the task clicked at `row` of the sheet shown: in the bordereau the
// first keyed leaf at or above it. 0 when there is none.
int ClickedTaskRow(PricingWindow& w, int row)
{
    sheet::Workbook& book = w.PricingBook();
    if (row < FirstTaskSheetRow)
        return 0;
    if (book.currentSheet() == TaskSheetNumber)
        return row;
    if (book.currentSheet() != BordereauSheetNumber)
        return 0;
    const sheet::Sheet& bill = book.sheet(BordereauSheetNumber);
    // Column L of the bordereau gives the task-sheet row. The search goes up past rows without a
    // key and past parents, so a click on a text line below a leaf finds that leaf, and a click on
    // a parent's closing row finds the nearest leaf above it.
    for (; row >= FirstTaskSheetRow; --row) {
        const int taskRow = int(bill.number(row, ColL));
        if (HoldsTaskKey(bill, row) && taskRow >= FirstTaskSheetRow && !w.HasSubTasks(taskRow - FirstTaskSheetRow))
            return taskRow;
    }
    return 0;
}

// The clicked task when it may join the source's group; else 0 after the refusal's message.
int AcceptedTarget(PricingWindow& w, int target, int source)
{
    // The seek also puts the task records on the target, which PricedByTotal reads just below. A
    // click that hits no task is turned down without a message.
    if (target < FirstTaskSheetRow || !SeekTaskOfRow(w, target))
        return 0;
    int refusal = 0;
    if (PricedByTotal(w))
        refusal = 7153;
    else if (target == source)
        refusal = 7148;
    else if (w.HasSubTasks(target - FirstTaskSheetRow))
        refusal = 7146;
    if (refusal == 0)
        return target;
    ui::MsgBox(Text(refusal), ui::vbExclamation, Text(LinkRefusalTitle));
    return 0;
}

// Group `oldLink` joins group `link` under the master `masterKey`: its rows take the
// new number and all but its first row keep a blank minute.
void MergeGroup(PricingWindow& w, double oldLink, double link, const QString& masterKey)
{
    const dao::Database db = w.EstimateDatabase();
    // The new master key goes in before the renumbering: once the rows carry `link`, `oldLink`
    // would find none of them.
    PointGroupAt(db, oldLink, masterKey);
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRBordValue01 = ? WHERE WPRBordValue01 = ?"), {link, oldLink});
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    bool first = true;
    for (int row = FirstTaskSheetRow; row <= LastLinkableRow(tasks); ++row) {
        if (tasks.number(row, ColAU) != oldLink)
            continue;
        tasks.setNumber(row, ColAU, link);
        // The first row met keeps its lines. When JoinLinkedTask calls, that row is the source,
        // whose minute it fills or empties itself.
        if (!std::exchange(first, false))
            EmptyLinkedMinute(db, tasks.text(row, ColJ));
    }
}

// The source (its group's first row) joins the group `link` of the clicked task `target`.
bool JoinLinkedTask(PricingWindow& w, int& source, int target, double link, double oldLink)
{
    const dao::Database db = w.EstimateDatabase();
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    // The source heads the group when it lies above every member.
    int head = 0;
    // With a group on rows 8 and 12, a source on row 5 has no member above it, so `head` becomes 8
    // and the source takes over as master. A source on row 10 has row 8 above it, so `head` stays
    // 0 and it joins as a plain member.
    if (source < target) {
        bool above = false;
        for (int row = FirstTaskSheetRow; row < source && !above; ++row)
            above = tasks.number(row, ColAU) == link;
        if (!above)
            head = FirstRowOfGroup(tasks, link);
    }
    QString masterKey;
    if (head > 0) {
        masterKey = KeyOfRow(w, source);
        if (masterKey.size() == TaskKeyLength) {
            PointGroupAt(db, link, masterKey);
            // `head` equals the source when the clicked task is already in the source's group.
            // Moving the lines would then delete them, as source and destination are the same
            // minute.
            if (head != source) {
                MoveMinuteLines(db, KeyOfRow(w, head), masterKey);
                minute::AddEmptyMinuteLine(db, KeyOfRow(w, head), 1);
            }
        }
    } else if (SeekTaskOfRow(w, target)) {
        // The group keeps its master, whose key is read from the clicked member's own record.
        masterKey = w.TaskRecords()(QStringLiteral("WPRBordText01")).Value().toString();
    }
    if (oldLink > 0)
        MergeGroup(w, oldLink, link, masterKey);
    if (masterKey.size() != TaskKeyLength) {
        ui::Beep();
        return false;
    }
    // The records stand on the clicked task until here; without this seek the link fields would be
    // written to the wrong task.
    if (!SeekTaskOfRow(w, source))
        return false;
    tasks.setNumber(source, ColAU, link);
    WriteLinkFields(w.TaskRecords(), link, masterKey);
    // The master above holds the group's lines, so the source gives up its own.
    if (head == 0)
        EmptyLinkedMinute(db, KeyOfRow(w, source));
    RewriteTaskRow(w, source);
    RewriteTaskRow(w, target);
    w.ShowLinkMarksLater(target, link);
    // The next click of the run starts from the group's master, which may be another row than the
    // one linked here. LastLinkValue lets an unlinked task clicked next join this same group.
    source = FirstRowOfGroup(tasks, link);
    w.Base().LastLinkValue = qint32(link);
    return true;
}

// The source and the clicked task `target`, not linked yet, form a group (or the
// target joins the group this run already made).
bool LinkNewTask(PricingWindow& w, int source, int target, double oldLink)
{
    const dao::Database db = w.EstimateDatabase();
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    startup::EstimateWindowBase& window = w.Base();
    const bool firstLink = window.LastLinkValue < 1;
    double link = window.LastLinkValue;
    // A new group takes the highest number in use plus one: with groups 1, 2 and 4 it becomes 5,
    // and the gap at 3 is not filled. The sheet is read for this, so column AU must be up to date.
    if (firstLink) {
        link = 0;
        for (int row = FirstTaskSheetRow; row <= LastLinkableRow(tasks); ++row)
            link = std::max(link, tasks.number(row, ColAU));
        ++link;
    }
    window.LastLinkValue = qint32(link);
    const QString sourceKey = KeyOfRow(w, source);
    const QString targetKey = KeyOfRow(w, target);
    if (SeekTaskOfRow(w, source)) {
        // The clicked task's minute is the one the group keeps. If the source lies above, it
        // becomes master and receives those lines, and the target is left blank; if it lies below,
        // the target is already master and only the source is emptied.
        if (source < target) {
            MoveMinuteLines(db, targetKey, sourceKey);
            minute::AddEmptyMinuteLine(db, targetKey, 1);
        } else {
            EmptyLinkedMinute(db, sourceKey);
        }
        tasks.setNumber(source, ColAU, link);
        WriteLinkFields(w.TaskRecords(), link, target < source ? targetKey : sourceKey);
        if (oldLink > 0)
            MergeGroup(w, oldLink, link, sourceKey);
    }
    if (!SeekTaskOfRow(w, target))
        return false;
    tasks.setNumber(target, ColAU, link);
    WriteLinkFields(w.TaskRecords(), link, target < source ? targetKey : sourceKey);
    if (firstLink)
        RewriteTaskRow(w, source);
    RewriteTaskRow(w, target);
    w.ShowLinkMarksLater(target, link);
    return true;
}

// Settles the source and target rows, asks before a filled minute is replaced, then joins or forms
// a group inside one transaction. A false result makes LinkClickedRow end the linking run.
bool LinkWithSource(PricingWindow& w, int clicked)
{
    if (LinksAreOff(w))
        return false;
    w.Pricing().InternalQTIsOk = false;
    w.Base().FindOrDefault<startup::TaskRecordsService>().ForgetNomenclatureBranch();
    // A reference, so that moving the source here or in JoinLinkedTask carries over to the next
    // click.
    int& source = w.Linking().LinkSourceRow;
    if (source < FirstTaskSheetRow)
        return false;
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    const double oldLink = std::max(0.0, tasks.number(source, ColAU));
    // A source that is already linked stands for its whole group and is replaced by the group's
    // first row, where the lines are.
    if (oldLink > 0)
        source = std::min(source, FirstRowOfGroup(tasks, oldLink));
    const int target = AcceptedTarget(w, ClickedTaskRow(w, clicked), source);
    if (target == 0)
        return false;
    // Linking can replace the source's lines by those of the group or by a blank one, hence the
    // question. It comes before the transaction, so none is open while the user decides.
    const QString sourceKey = KeyOfRow(w, source);
    if (minute::IsTaskMinuteFilled(w.EstimateDatabase(), sourceKey)) {
        const QString question = Text(7149) + tasks.text(source, ColA) + Text(7150) + tasks.text(target, ColA) +
                                 QStringLiteral("].\n\n") + Text(7152);
        if (ui::MsgBox(question, ui::vbOKCancel | ui::vbQuestion, Text(7151)) != ui::vbOK)
            return false;
    }
    minute::Transaction transaction(w.EstimateWorkspace());
    const double link = tasks.number(target, ColAU);
    // The number on the clicked row decides: a linked target brings the source into its group, an
    // unlinked one forms a group with it.
    const bool linked =
        link > 0 ? JoinLinkedTask(w, source, target, link, oldLink) : LinkNewTask(w, source, target, oldLink);
    transaction.Commit();
    return linked;
}

// Unlinks the task of task-sheet row `row`; false when it is not linked.
bool UnlinkTask(PricingWindow& w, int row)
{
    dao::Recordset& r = w.TaskRecords();
    if (!SeekTaskOfRow(w, row)) {
        ui::Beep();
        return false;
    }
    // The record must hold a full master key, the link mark and a positive number; a task with
    // only some of them counts as not linked.
    if (r(QStringLiteral("WPRBordText01")).Value().toString().size() != TaskKeyLength ||
        r(QStringLiteral("WPRBordText02")).Value().toString() != LinkedMark ||
        r(QStringLiteral("WPRBordValue01")).Value().toDouble() <= 0)
        return false;
    const dao::Database db = w.EstimateDatabase();
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    const double link = tasks.number(row, ColAU);
    // This has to be known before the row's number is cleared. The search after the clearing then
    // gives the next member down if the master leaves, or the unchanged master if another member
    // does.
    const bool wasMaster = FirstRowOfGroup(tasks, link) == row;
    tasks.setNumber(row, ColAU, 0);
    const int nextMaster = FirstRowOfGroup(tasks, link);
    // Counting stops at 2, since only none, one or several remaining members make a difference.
    int remaining = 0;
    for (int other = nextMaster; other > 0 && other <= LastLinkableRow(tasks) && remaining < 2; ++other)
        remaining += tasks.number(other, ColAU) == link ? 1 : 0;

    minute::Transaction transaction(w.EstimateWorkspace());
    const QString key = KeyOfRow(w, row);
    if (remaining > 0) {
        const QString masterKey = KeyOfRow(w, nextMaster);
        // The group's minute stays with the group; the task leaving it keeps a copy.
        const QString recalculated = wasMaster ? masterKey : key;
        // With a group on rows 5, 8 and 12, unlinking row 5 copies its lines to row 8, the new
        // master, and marks row 8 for recalculation. Unlinking row 8 instead copies the lines of
        // row 5 to row 8, which is then the one marked.
        CopyMinuteLines(db, wasMaster ? key : masterKey, recalculated, false);
        PointGroupAt(db, link, masterKey);
        db.Execute(QStringLiteral("UPDATE Minute SET Unit = 'RECALC!' WHERE TaskIndex = ? AND LineNumber = 0"),
                   {recalculated});
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRDataIsWrong = -1 WHERE WPRIndex = ?"), {recalculated});
    }
    // The SQL above finds members by number and so still touches the leaving task; its link fields
    // are cleared only afterwards, which removes the key just written.
    if (SeekTaskOfRow(w, row))
        ClearLinkFields(r, !wasMaster);
    transaction.Commit();
    RewriteTaskRow(w, row);
    // A single remaining member is redrawn below, once its own link is gone.
    if (wasMaster && remaining >= 2)
        RewriteTaskRow(w, nextMaster);
    // One task alone is no group, so its link goes too. It has received the minute only if the
    // master left; otherwise it was the master and keeps its forced values.
    if (remaining == 1) {
        tasks.setNumber(nextMaster, ColAU, 0);
        if (SeekTaskOfRow(w, nextMaster))
            ClearLinkFields(r, wasMaster);
        RewriteTaskRow(w, nextMaster);
        DeleteLinkedLines(w.PricingBook(), w.PricingOptions().EnvirWord, true);
    }
    return true;
}

// Each member of every group receives a copy of its master's whole minute.
void CopyMastersToMembers(PricingWindow& w)
{
    const QString caption = QStringLiteral("Copie des postes parents vers les postes enfants");
    const dao::Database db = w.EstimateDatabase();
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    minute::Transaction transaction(w.EstimateWorkspace());
    ui::EventPacer events(ui::EventPacer::ProgressDrawnEveryMs);
    // The first row met with a number is the group's master, and the members are searched below it
    // only.
    for (int row = FirstTaskSheetRow; row <= LastLinkableRow(tasks); ++row) {
        const double link = tasks.number(row, ColAU);
        if (HoldsTaskKey(tasks, row) && link > 0) {
            for (int member = row + 1; member <= LastLinkableRow(tasks); ++member)
                if (HoldsTaskKey(tasks, member) && tasks.number(member, ColAU) == link) {
                    CopyMinuteLines(db, tasks.text(row, ColJ), tasks.text(member, ColJ), true);
                    // With its number cleared, the member is not taken for a master when the outer
                    // loop reaches it. The records keep their link fields here; RemoveAllLinks
                    // clears those afterwards.
                    tasks.setNumber(member, ColAU, 0);
                }
            tasks.setNumber(row, ColAU, 0);
        }
        estimatefile::ShowStatusPanel(caption + QLatin1Char('\n') + tasks.text(row, ColA) + QLatin1Char(' ') +
                                      tasks.text(row, ColB));
        events.LetEventsRun();
    }
    transaction.Commit();
    estimatefile::ShowStatusPanel(QString());
}

} // namespace

// Keeps the header line and leaves one blank line, numbered 1, in place of the others.
void EmptyLinkedMinute(const dao::Database& db, const QString& key)
{
    DeleteLinesAboveHeader(db, key);
    minute::AddEmptyMinuteLine(db, key, 1);
}

// Writes to the task the records stand on, so a successful SeekTaskOfRow must come first. The task
// is marked wrong because its price now depends on the master's minute.
void WriteLinkFields(dao::Recordset& r, double link, const QString& masterKey)
{
    r.Edit();
    r(QStringLiteral("WPRBordValue01")).setValue(link);
    r(QStringLiteral("WPRBordText01")).setValue(masterKey);
    r(QStringLiteral("WPRBordText02")).setValue(LinkedMark);
    r(QStringLiteral("WPRDataIsWrong")).setValue(true);
    r.Update();
}

void RewriteTaskRow(PricingWindow& w, int row)
{
    // Only there to fill a reference parameter; its value is not used afterwards.
    int bordereauRow = 0;
    X_PullBasicDataInSheet1(
        w.PricingBook(), w.TaskRecords(), [&w](int position) { return w.HasSubTasks(position); }, row, false,
        bordereauRow, true, w.RowSettings());
}

// Gives 0 for a row without a task and for a parent, since only leaves have a minute to share.
// Positions count from 0 at the first task row, hence the subtraction.
int LinkTaskOfCursor(PricingWindow& w)
{
    sheet::Workbook& book = w.PricingBook();
    const int active = book.current().activeCell().row;
    if (book.currentSheet() == TaskSheetNumber && !HoldsTaskKey(book.current(), active))
        return 0;
    const int row = ClickedTaskRow(w, active);
    return row >= FirstTaskSheetRow && !w.HasSubTasks(row - FirstTaskSheetRow) ? row : 0;
}

void LinkThisTask(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    if (LinksAreOff(w)) {
        ui::MsgBox(Text(8032), ui::vbExclamation);
        return;
    }
    w.Pricing().InternalQTIsOk = false;
    w.Base().FindOrDefault<startup::TaskRecordsService>().ForgetNomenclatureBranch();
    window.SetNeedToSave();
    if (window.TheWhereAmIString != QLatin1String("A") && window.TheWhereAmIString != QLatin1String("B")) {
        ui::Beep();
        return;
    }
    // The seek puts the records on the task, so that PricedByTotal tests the right one.
    const int row = LinkTaskOfCursor(w);
    if (row == 0 || !SeekTaskOfRow(w, row))
        return;
    sheet::SheetView* sheetView = window.F1Book1(0);
    if (PricedByTotal(w)) {
        if (sheetView)
            sheetView->setMousePointer(0);
        ui::MsgBox(Text(7153), ui::vbExclamation, Text(LinkRefusalTitle));
        w.Linking().LinkSourceRow = 0;
        window.GiveFocusTOActiveControl();
        return;
    }
    if (sheetView) {
        sheetView->setMouseIcon(LinkCursor());
        sheetView->setMousePointer(sheet::SheetView::CustomPointer);
    }
    window.CurrentlyLinking = true;
    // Both start at the cursor's task. LinkSourceRow may later move to the group's first row,
    // while LastLinkedRow is left as it is by the linking of further tasks.
    w.Linking() = {row, row};
}

void LinkClickedRow(startup::EstimateWindowBase& window, int clickedRow)
{
    PricingWindow& w = PricingOf(window);
    // After a success the run goes on, and the next click adds another task. Any failure ends it,
    // including a refused target or a cancelled question.
    if (LinkWithSource(w, clickedRow)) {
        if (sheet::SheetView* sheetView = window.F1Book1(0))
            sheetView->setMouseIcon(LinkCursor());
    } else {
        startup::AbandonTaskLink(window);
    }
    w.Base().FindOrDefault<startup::TaskRecordsService>().RefreshSheetSelection();
}

void RemoveLink(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    if (LinksAreOff(w))
        return;
    window.SetNeedToSave();
    w.Base().FindOrDefault<startup::TaskRecordsService>().ForgetNomenclatureBranch();
    w.Pricing().InternalQTIsOk = false;
    const bool inView =
        window.TheWhereAmIString == QLatin1String("A") || window.TheWhereAmIString == QLatin1String("B");
    const int row = inView ? LinkTaskOfCursor(w) : 0;
    // In view B a cursor on no linkable task is passed over in silence; elsewhere it beeps.
    if (row == 0 && window.TheWhereAmIString != QLatin1String("B"))
        ui::Beep();
    if (row > 0)
        UnlinkTask(w, row);
    // The selling prices are marked wrong even if nothing was unlinked.
    startup::SetGlobalPVIsWrong(window, true);
    w.Base().FindOrDefault<startup::TaskRecordsService>().RefreshSheetSelection();
}

void RemoveAllLinks(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    if (LinksAreOff(w)) {
        ui::Beep();
        return;
    }
    sheet::Sheet& tasks = w.PricingBook().sheet(TaskSheetNumber);
    bool anyLink = false;
    for (int row = FirstTaskSheetRow; row <= LastLinkableRow(tasks) && !anyLink; ++row)
        anyLink = tasks.number(row, ColAU) > 0;
    // Without any linked row the confirmation is skipped, but the rest still runs and clears the
    // fields of every record.
    if (anyLink && ui::MsgBox(Text(7185) + QStringLiteral("\n\n") + Text(7186),
                              ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(7187)) != ui::vbYes) {
        window.GiveFocusTOActiveControl();
        return;
    }
    window.SetNeedToSave();
    startup::SetGlobalPVIsWrong(window, true);
    // Either answer goes on with the removal. With No, the former members keep the minutes they
    // have, which linking had left blank.
    const bool copyMinutes = ui::MsgBox(Text(8033), ui::vbYesNo | ui::vbQuestion, Text(8034)) == ui::vbYes;
    // The copy lets events run while it works, so the windows are disabled to keep the user from
    // editing meanwhile.
    startup::EnableEstimateWindows(false);
    auto& records = window.FindOrDefault<startup::TaskRecordsService>();
    if (copyMinutes) {
        records.ReindexCurrentFile(0, 0, 0);
        // Has to come before column AU is cleared, as the groups are read from it.
        CopyMastersToMembers(w);
    }
    const dao::Database db = w.EstimateDatabase();
    // There is no condition, so link fields are also reset on tasks whose sheet row shows no
    // number.
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText01 = '', WPRBordText02 = '', WPRBordValue01 = 0"));
    sheet::Sheet& shown = w.PricingBook().sheet(TaskSheetNumber);
    shown.clear(sheet::Range{1, ColAU, LastLinkableRow(shown) + 1, ColAU}, sheet::ClearKind::Contents);
    DeleteLinkedLines(w.PricingBook(), w.PricingOptions().EnvirWord, false);
    records.ReindexCurrentFile(0, 0, 0);
    startup::EnableEstimateWindows(true);
    window.GiveFocusTOActiveControl();
}

} // namespace bordereau
