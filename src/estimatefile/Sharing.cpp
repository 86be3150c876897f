/*
 * Runs the dialog that shares an estimate among its task owners. Making a copy saves the estimate
 * when needed and writes an archive for the chosen owner beside the user's file. Taking back
 * unpacks such an archive, upgrades it and walks its tasks in step with the estimate's own,
 * replacing the minute lines of that owner's tasks. Whether something is running is not kept in a
 * flag but read from the state of Command3, so hiding or disabling that button also keeps the
 * dialog from being closed.
 */
#include "estimatefile/Sharing.h"

#include "database/EstimateUpgrade.h"
#include "database/Globals.h"
#include "estimatefile/CalculationMarks.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/EstimateSave.h"
#include "platform/dao/DatabaseFiles.h"
#include "platform/dao/Types.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/TextFiles.h"
#include "startup/WindowSlots.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace estimatefile {

namespace {

using startup::Text;

// FirstTaskRow is also the offset from a task's screen position to its sheet row: position 0 is
// row 3.
constexpr int FirstTaskRow = 3, MaxListedOwners = 101;
// Columns of the task sheet whose cells hold row numbers of the bill sheet.
constexpr int BillRowColumn = 12, SecondBillRowColumn = 13;
constexpr int FirstFollowUpColumn = 27, LastFollowUpColumn = 256;
// Whatever follows this mark in an owner field is not part of the name; see TaskOwnerName.
const QString OwnerMark = QStringLiteral("[\\");
const QString ScreenIndex = QStringLiteral("ScreenIndex");

// The follow-up columns of the bill sheet, 0 when absent.
struct SharingFollowUpColumns {
    int takenFrom = 0;
    int takenOn = 0;
};

SharingFollowUpColumns FindSharingFollowUpColumns(const sheet::Sheet& bill)
{
    SharingFollowUpColumns found;
    const int last = std::min(LastFollowUpColumn, bill.lastCol());
    for (int col = FirstFollowUpColumn; col <= last; ++col) {
        // Both heading rows must match for a column to count. If a pair of headings occurs twice,
        // the column further right wins.
        const QString top = bill.text(1, col);
        const QString second = bill.text(2, col);
        if (top == Text(8343) && second == Text(8344))
            found.takenFrom = col;
        else if (top == Text(8345) && second == Text(8346))
            found.takenOn = col;
    }
    return found;
}

QString SharedTaskKey(const dao::Recordset& tasks)
{
    return tasks(u"WPRIndex").Value().toString();
}

// The task's minute lines, header line included, replaced by those of `copy`,
// whole or not at all.
void ReplaceSharedMinute(const dao::Database& estimate, dao::Workspace& workspace, const dao::Database& copy,
                         const QString& key)
{
    workspace.BeginTrans();
    try {
        // The old lines go before the new ones are read, so a task without lines in the copy ends
        // with none here as well.
        estimate.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ?"), {key});
        dao::Recordset source =
            copy.OpenRecordset(QStringLiteral("SELECT * FROM Minute WHERE TaskIndex = ?"), {key}, dao::dbOpenSnapshot);
        dao::Recordset target = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
        const dao::FieldCollection fields = source.Fields();
        for (; !source.EOF_(); source.MoveNext()) {
            target.AddNew();
            // Values are copied by field name, so the field order of the two files may differ. A
            // field the estimate lacks raises an error and the whole task is rolled back.
            for (int i = 0; i < fields.Count(); ++i)
                target(fields[i].Name()).setValue(fields[i].Value());
            target.Update();
        }
        workspace.CommitTrans();
    } catch (const dao::Error&) {
        workspace.Rollback();
        // Passed on so that WalkTasks stops at this task and reports the failure. Tasks replaced
        // earlier have their own committed transactions and stay.
        throw;
    }
}

void ReportSharingFailure(const QString& path, int text, const dao::Error& error)
{
    ui::MsgBox(Text(4121) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(text) + QStringLiteral("\n\n") +
                   startup::ErrorNumberText({error.Number(), error.Description()}),
               ui::vbCritical);
}

} // namespace

QString TaskOwnerName(const QString& owner)
{
    // "Roofing [\x" gives "ROOFING"; a text without the mark is taken whole.
    return owner.section(OwnerMark, 0, 0).trimmed().toUpper();
}

QStringList SheetTaskOwners(const sheet::Sheet& tasks)
{
    QStringList owners;
    for (int row = FirstTaskRow; row <= tasks.lastRow() && owners.size() < MaxListedOwners; ++row) {
        // Upper case because the name picked from this list is later compared with the result of
        // TaskOwnerName. Repeats are dropped after this step, so "Roofing" and "ROOFING" count
        // once.
        const QString owner = tasks.text(row, OwnerColumn).trimmed().toUpper();
        if (!owner.isEmpty() && !owners.contains(owner))
            owners << owner;
    }
    return owners;
}

QString SharedCopyPath(const QString& userFile, const QString& user)
{
    // Only the last extension is dropped: "/jobs/House.v2.dvz" for ROOFING gives "/jobs/House.v2
    // {ROOFING}.dvz".
    const QFileInfo file(userFile.trimmed());
    return file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(" {") + user +
           QStringLiteral("}.dvz");
}

Sharing::Sharing(SharingWindow& window, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      window_(window)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    SSFrame1[3] = new QGroupBox(this);
    List1 = new QListWidget(SSFrame1[3]);
    List1->setSortingEnabled(true);
    (new QVBoxLayout(SSFrame1[3]))->addWidget(List1);
    layout->addWidget(SSFrame1[3]);
    SSFrame1[1] = new QGroupBox(this);
    auto* commands = new QVBoxLayout(SSFrame1[1]);
    // The order of creation is the order on screen, so command 1 (make a copy) stands above
    // command 0 (take back).
    for (int index : {1, 0}) {
        Command2[std::size_t(index)] = new QPushButton(SSFrame1[1]);
        Command2[std::size_t(index)]->setAutoDefault(false);
        commands->addWidget(Command2[std::size_t(index)]);
        connect(Command2[std::size_t(index)], &QPushButton::clicked, this, [this, index] { Command2_Click(index); });
    }
    layout->addWidget(SSFrame1[1]);
    SSFrame2 = new QGroupBox(this);
    SSFrame2->hide();
    layout->addWidget(SSFrame2);
    SSCheck1 = new QCheckBox(this);
    layout->addWidget(SSCheck1);
    Command3 = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command3);
    layout->addLayout(buttons);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    // `clicked` is sent for user clicks only, so setChecked in Form_Load does not mark the
    // estimate as changed.
    connect(SSCheck1, &QCheckBox::clicked, this, [this] { SSCheck1_Click(); });
    Timer1.setSingleShot(true);
    Timer1.setInterval(250);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // Comes last because it uses all the widgets created above and starts the timer.
    Form_Load();
}

void Sharing::Form_Load()
{
    setWindowTitle(Text(5229));
    Label1->setText(Text(3968));
    SSFrame1[3]->setTitle(Text(6617));
    SSFrame1[1]->setTitle(Text(3030));
    Command2[0]->setText(Text(254));
    Command2[1]->setText(Text(262));
    SSCheck1->setText(Text(905));
    Command3->setText(Text(244));
    alreadySaved_ = false;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    // Until the timer has filled the list the dialog counts as running and cannot be closed;
    // Timer1_Timer enables Command3 again.
    SetCommandsEnabled(false);
    SSCheck1->setEnabled(false);
    SSCheck1->setChecked(window_.ShareColumnsShown());
    ready_ = true;
    Timer1.start();
}

void Sharing::Timer1_Timer()
{
    SSCheck1->setEnabled(true);
    Command3->setEnabled(true);
    List1->clear();
    List1->addItems(SheetTaskOwners(window_.EstimateBook().sheet(1)));
    const bool any = List1->count() > 0;
    // Without any owner in the task sheet both commands stay off, and only the share-column box
    // and closing remain.
    for (QPushButton* command : Command2)
        command->setEnabled(any);
    List1->setEnabled(any);
    if (any) {
        // Selecting the first row also triggers List1_Click, which puts the owner's name on the
        // two commands.
        List1->setCurrentRow(0);
        List1->setFocus();
    } else {
        Command3->setFocus();
    }
    ui::SetMousePointer(ui::MousePointer::Default);
}

void Sharing::List1_Click()
{
    // There is no current item when the list has just been cleared; the commands then show their
    // plain texts.
    const QListWidgetItem* item = List1->currentItem();
    const QString user = item ? item->text() : QString();
    Command2[0]->setText(Text(254) + QLatin1Char(' ') + user);
    Command2[1]->setText(Text(262) + QLatin1Char(' ') + user);
}

void Sharing::Command2_Click(int index)
{
    const QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    const QString user = item->text();
    // Both commands let events run while they work, so a second click must find the buttons
    // disabled. The disabled Command3 also makes Running() true.
    SetCommandsEnabled(false);
    if (index == 1)
        MakeCopy(user);
    else
        TakeBack(user);
    SetCommandsEnabled(true);
}

void Sharing::SSCheck1_Click()
{
    if (!ready_)
        return;
    // ShareColumnsShown gives a reference, so this writes the setting into the window, and the
    // calls below then act on the new value.
    window_.ShareColumnsShown() = SSCheck1->isChecked();
    window_.SetNeedToSave();
    window_.ShowScenarioAndShareColumns();
    window_.QuantitiesChanged();
}

void Sharing::reject()
{
    // Escape and Command3 both arrive here, so neither can close the dialog in the middle of a
    // command.
    if (!Running())
        QDialog::reject();
}

void Sharing::closeEvent(QCloseEvent* event)
{
    // Spontaneous events come from the window system, such as its close button. Other closes go to
    // QDialog, which calls reject() while the dialog is visible.
    if (event->spontaneous() && Running())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

bool Sharing::Running() const
{
    // Command3 is hidden by ShowProgress, and disabled both before the list is filled and while
    // Command2_Click runs. Either state means that work is going on.
    return Command3->isHidden() || !Command3->isEnabled();
}

void Sharing::SetCommandsEnabled(bool enabled)
{
    Command3->setEnabled(enabled);
    for (QPushButton* command : Command2)
        command->setEnabled(enabled);
    List1->setEnabled(enabled);
}

void Sharing::ShowProgress(bool running)
{
    SSFrame1[1]->setHidden(running);
    SSFrame1[3]->setHidden(running);
    Command3->setHidden(running);
    SSFrame2->setVisible(running);
    // During a run the label is emptied so that it can carry the progress texts.
    Label1->setText(running ? QString() : Text(3968));
}

QString Sharing::UserFile() const
{
    return window_.SharingFile().SessionFiles().UserFile();
}

bool Sharing::SavedFirst(int question, int buttons)
{
    // One successful save covers later commands of the same dialog, until MakeCopy resets the
    // flag.
    if (!window_.SharingFile().NeedToSaveFlag() || alreadySaved_)
        return true;
    // Any answer but Yes gives up the command, as the copy or the taking back must start from a
    // saved file.
    if (ui::MsgBox(Text(question) + QStringLiteral("\n\n") + Text(2100), buttons | ui::vbQuestion, Text(5907)) !=
        ui::vbYes)
        return false;
    // A failed save has been reported; nothing is copied from a file that lacks the work.
    alreadySaved_ = window_.SaveByFileCommand();
    return alreadySaved_;
}

void Sharing::MakeCopy(const QString& user)
{
    // TakeBack pairs the tasks of both files one by one, so the structure is locked before a copy
    // goes out. Resetting `alreadySaved_` makes SavedFirst ask again, so that the lock is in the
    // file the copy is made from.
    if (!window_.StructureLockFlag()) {
        window_.StructureLockFlag() = true;
        window_.SetNeedToSave();
        window_.AskEnvironmentRefresh();
        alreadySaved_ = false;
    }
    if (!SavedFirst(6750, ui::vbYesNo))
        return;
    ShowProgress(true);
    // The user's file stays held: its full-name record is kept apart from it,
    // so the copy is made from the file as last saved, never from the record.
    const QString userFile = UserFile();
    const QString target = SharedCopyPath(userFile, user);
    if (!QFileInfo::exists(target) || ui::MsgBox(Text(4121) + QLatin1Char(' ') + target + QLatin1Char(' ') +
                                                     Text(2716) + QStringLiteral("\n\n") + Text(2097),
                                                 ui::vbYesNo | ui::vbQuestion, Text(5771)) == ui::vbYes) {
        Label1->setText(Text(1851) + QLatin1Char(' ') + target);
        QCoreApplication::processEvents();
        // An archive is already in the format of the copy, so it is copied as it is.
        if (window_.SharingFile().SessionFiles().IsArchive()) {
            startup::FileFailure failure;
            if (!CopyFileChecked(userFile, target, &failure))
                ui::MsgBox(Text(4121) + QLatin1Char(' ') + target + QLatin1Char(' ') + Text(4925) +
                               QStringLiteral("\n\n") + startup::ErrorNumberText(failure),
                           ui::vbCritical);
        } else {
            // A plain database is packed into the copy; failures are reported there.
            PackOrUnpackEstimate(userFile, target, ZipCurrentFile);
        }
    }
    ShowProgress(false);
}

QString Sharing::ChooseCopy(const QString& user)
{
    const QString copy = SharedCopyPath(UserFile(), user);
    if (QFileInfo::exists(copy))
        return copy;
    // The file with the expected name is used without asking. Only when it is absent may the user
    // look for another one, with No as the default; each way of backing out returns an empty path.
    if (ui::MsgBox(Text(4121) + QLatin1Char(' ') + copy + QLatin1Char(' ') + Text(2600) + QStringLiteral("\n\n") +
                       Text(2096),
                   ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(2846)) != ui::vbYes)
        return {};
    ui::FileDialogRequest request;
    request.title = Text(2966);
    request.filter = Text(2870);
    request.filterIndex = 1;
    request.folder = EstimateDialogFolder();
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty() || !QFileInfo::exists(chosen.first()))
        return {};
    return chosen.first();
}

void Sharing::TakeBack(const QString& user)
{
    if (!SavedFirst(6751, ui::vbYesNoCancel))
        return;
    EstimateFileWindow& file = window_.SharingFile();
    dao::ErrorNumberOf([&] { MarkWorkbooksToBeCalculated(file.EstimateDatabase()); });
    const QString copyPath = ChooseCopy(user);
    if (copyPath.isEmpty())
        return;
    // Taking back from the estimate itself makes no sense, so the chosen file is compared with
    // both the user's file and the working database.
    if (SameFile(copyPath, UserFile()) || SameFile(copyPath, file.SessionFiles().Database())) {
        ui::MsgBox(Text(4162), ui::vbExclamation);
        return;
    }
    if (!PackOrUnpackEstimate({}, copyPath, DezipInCache).isEmpty())
        return;
    const QString unpacked = EstimateFiles::Of(copyPath).CacheCopy();
    // Both settings are meant for this one upgrade and are put back right after it, so that they
    // do not reach later ones. The upgrade works on the unpacked cache copy, not on the owner's
    // archive.
    database::G().ReadingOtherEstimate = true;
    startup::G().DialogReply = QStringLiteral("DoNotCreateReplica");
    const bool refused = database::UpgradeEstimateFile(unpacked);
    database::G().ReadingOtherEstimate = false;
    startup::G().DialogReply.clear();

    bool walked = false;
    if (!refused) {
        // Set before the walk because tasks are committed one at a time: even a walk that breaks
        // off may have changed the estimate.
        window_.SetNeedToSave();
        window_.AskEnvironmentRefresh();
        dao::Database copy;
        dao::Recordset copyTasks;
        dao::Error failure(0, {});
        if (dao::ErrorNumberOf(
                [&] {
                    copy = dao::DBEngine::OpenDatabase(unpacked, true);
                    copyTasks = copy.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
                    // Both record sets must run through the same index, or the comparison of keys
                    // in WalkTasks would stop at once.
                    copyTasks.setIndex(ScreenIndex);
                    copyTasks.MoveFirst();
                },
                &failure) != 0) {
            ReportSharingFailure(copyPath, 4932, failure);
        } else {
            ShowProgress(true);
            Label1->setText(Text(6395));
            walked = WalkTasks(copy, copyTasks, copyPath, user);
            ui::WaitSeconds(1);
        }
        // Closed in two separate calls, so an error on the records does not keep the database
        // open. Both come before the file is deleted.
        dao::ErrorNumberOf([&] { copyTasks.Close(); });
        dao::ErrorNumberOf([&] { copy.Close(); });
    }
    // Reached also after a refused upgrade or a failed opening, so the unpacked copy does not stay
    // behind.
    dao::DeleteWithSidecars(unpacked);
    ShowProgress(false);
    if (walked)
        ui::MsgBox(Text(6382), ui::vbInformation);
}

bool Sharing::WalkTasks(const dao::Database& copy, dao::Recordset& copyTasks, const QString& copyPath,
                        const QString& user)
{
    EstimateFileWindow& file = window_.SharingFile();
    const dao::Database estimate = file.EstimateDatabase();
    dao::Recordset& tasks = window_.SharingTaskRecords();
    sheet::Workbook& book = window_.EstimateBook();
    sheet::Sheet& taskSheet = book.sheet(1);
    // With fewer than two sheets there is no bill; both follow-up columns are then 0 and
    // setFollowUp does nothing.
    sheet::Sheet* bill = book.sheetCount() >= 2 ? &book.sheet(2) : nullptr;
    const SharingFollowUpColumns columns = bill ? FindSharingFollowUpColumns(*bill) : SharingFollowUpColumns{};
    const double now = dao::DateToSerial(QDateTime::currentDateTime());
    // Gives for example "House {ROOFING}.dvz [ROOFING]".
    const QString takenFrom = QFileInfo(copyPath).fileName() + QStringLiteral(" [") + user + QLatin1Char(']');
    const auto billRow = [&](int row, int column) { return int(taskSheet.number(row, column)); };
    const auto setFollowUp = [&](int row, int col, const sheet::Value& value) {
        // Row 0 means that the task sheet names no bill row, and column 0 that the follow-up
        // column is absent.
        if (bill && row > 0 && col > 0)
            bill->setValue(row, col, value);
    };

    QString index;
    QByteArray bookmark;
    // The task records belong to the window, so their index and position are noted here and put
    // back after the walk.
    dao::ErrorNumberOf([&] {
        index = tasks.Index();
        bookmark = tasks.Bookmark();
    });
    bool ended = false;
    dao::Error failure(0, {});
    ui::EventPacer events(ui::EventPacer::ProgressDrawnEveryMs);
    const int error = dao::ErrorNumberOf(
        [&] {
            tasks.setIndex(ScreenIndex);
            tasks.MoveFirst();
            // Stops at the first pair of tasks with different keys. If the seventh pair differs,
            // the first six have been handled and stay so.
            while (!tasks.EOF_() && !copyTasks.EOF_() && SharedTaskKey(tasks) == SharedTaskKey(copyTasks)) {
                const int position = tasks(u"WPRPosOnScreen").Value().toInt();
                const int row = position + FirstTaskRow;
                // A task with children carries no lines taken from a copy, so its follow-up cells
                // are emptied in both of its bill rows.
                if (window_.TaskNodeHasChildren(position)) {
                    for (int col : {columns.takenFrom, columns.takenOn})
                        for (int column : {SecondBillRowColumn, BillRowColumn})
                            setFollowUp(billRow(row, column), col, sheet::Value());
                } else if (TaskOwnerName(tasks(u"TheTaskOwner").Value().toString()) == user) {
                    Label1->setText(Text(6390) + QLatin1Char(' ') + tasks(u"WPRLabel").Value().toString());
                    events.LetEventsRun();
                    ReplaceSharedMinute(estimate, window_.EstimateWorkspace(), copy, SharedTaskKey(tasks));
                    // Written only after the minute lines are committed, so a task that failed is
                    // not marked as taken over.
                    setFollowUp(billRow(row, BillRowColumn), columns.takenFrom, sheet::Value::text(takenFrom));
                    setFollowUp(billRow(row, BillRowColumn), columns.takenOn, sheet::Value::number(now));
                }
                tasks.MoveNext();
                copyTasks.MoveNext();
            }
            // Only the end of the estimate's own tasks counts; further tasks at the end of the
            // copy are ignored.
            ended = tasks.EOF_();
        },
        &failure);
    dao::ErrorNumberOf([&] {
        // The index goes before the bookmark, because changing it can move the current record.
        tasks.setIndex(index);
        if (!bookmark.isEmpty())
            tasks.setBookmark(bookmark);
    });
    if (error != 0)
        ReportSharingFailure(copyPath, 4932, failure);
    else if (!ended)
        ui::MsgBox(Text(3695) + QLatin1Char(' ') + copyPath + QLatin1Char(' ') + Text(4864), ui::vbExclamation,
                   Text(2965));
    // False for an early stop as well as for an error, so TakeBack shows its closing message only
    // after a full walk.
    return error == 0 && ended;
}

} // namespace estimatefile
