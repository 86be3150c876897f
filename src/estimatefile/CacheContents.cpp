/*
 * Runs a modal window over the three cache folders. The constructor builds the widgets and ends in
 * Form_Load, which disables the estimate windows and calls Refill. Refill only locks the controls
 * and starts Timer1; the tick then reads the folders from disk, fills the lists and unlocks the
 * controls. A confirmed deletion or a successful copy goes through Refill again, so the lists
 * follow the disk and are not patched item by item. The window leaves through done, where
 * Form_Unload stops the timer and enables the estimate windows again.
 */
#include "estimatefile/CacheContents.h"

#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DatabaseFiles.h"
#include "platform/shell/FileLock.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/ViewState.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace estimatefile {

using startup::Text;

namespace {

// Gives the event loop time to paint the window before the folders are read; Timer1_Timer stops
// the timer first, so each start yields a single fill.
constexpr int FillDelayMs = 250;
// Caps the first tab only. FillFolderList lists its folder in full.
constexpr int MaxCacheEntries = 250;
// One character plus a four-character extension: "a.dev" has 5 and passes, ".dev" has 4 and does
// not. An empty name from a cancelled dialog fails the same test.
constexpr int MinNameLength = 5;

// Indexed by tab number, like the text tables in Timer1_Timer and Command2_Click; a change of
// order here has to be made there too.
constexpr int Folders[3] = {CacheFolderWorking, CacheFolderRecovery, CacheFolderLastSave};

// Keeps the real file name beside the shown text, which may be lower-cased or carry a date; paths
// are built from the stored name. The list owns the item, so the pointer dies with the next
// clear().
QListWidgetItem* NewItem(QListWidget* list, const QString& text, const QString& file)
{
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, file);
    return item;
}

// The target of a copy out, asked in the save dialog; empty on Cancel.
QString AskCopyTarget(const QString& proposal)
{
    ui::FileDialogRequest request;
    request.title = Text(5858);
    request.filter = Text(2866);
    request.folder = EstimateDialogFolder();
    request.fileName = proposal;
    return ui::GetSaveFileName(request).trimmed();
}

// Deletes a file of a cache folder with its sidecars unless an open estimate
// or another holder uses one of them.
void DeleteCacheFile(const QString& path)
{
    if (!IsOpenEstimateFile(path))
        dao::DeleteWithSidecars(path);
}

// The files a folder's list shows: each database once, its sidecars with it;
// the records of open archives are the program's, not copies.
QFileInfoList ListedFiles(const QString& folder, QDir::SortFlags sort)
{
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, sort);
    files.removeIf([](const QFileInfo& file) {
        return dao::IsSidecarOfDatabase(file.absoluteFilePath()) || IsArchiveRecord(file.absoluteFilePath());
    });
    return files;
}

// Copies a cache file to `target`. A database whose log or journal lies
// beside it is copied through the engine, which reads them in, so that the
// copy is one complete file.
bool CopyOutCacheFile(const QString& source, const QString& target, startup::FileFailure* failure)
{
    // Without sidecars the file is complete in itself and a plain copy is enough.
    if (dao::ExistingSidecars(source).isEmpty())
        return CopyFileChecked(source, target, failure);
    dao::Error error(0, {});
    // The engine reports failure by raising an error; it is turned into a FileFailure so that the
    // caller shows both ways of copying alike.
    if (dao::ErrorNumberOf([&] { dao::DBEngine::CompactDatabase(source, target); }, &error) == 0)
        return true;
    *failure = {error.Number(), error.Description()};
    return false;
}

} // namespace

CacheContents::CacheContents(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    for (std::size_t i = 0; i < 3; ++i) {
        auto* page = new QWidget(SSTab1);
        auto* pageLayout = new QVBoxLayout(page);
        Label1[i] = new QLabel(page);
        Label1[i]->setWordWrap(true);
        List1[i] = new QListWidget(page);
        List1[i]->setObjectName(QStringLiteral("List1_%1").arg(i));
        pageLayout->addWidget(Label1[i]);
        pageLayout->addWidget(List1[i]);
        SSTab1->addTab(page, QString());
    }
    layout->addWidget(SSTab1);

    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(this);
    Command2 = new QPushButton(this);
    Command4 = new QPushButton(this);
    Command3 = new QPushButton(this);
    // Copy out (Command4) stands before close (Command3), both in the row and in creation order,
    // which Qt uses as the default tab order.
    for (QPushButton* b : {Command1, Command2, Command4, Command3})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setInterval(FillDelayMs);
    connect(Timer1, &QTimer::timeout, this, &CacheContents::Timer1_Timer);
    connect(Command1, &QPushButton::clicked, this, &CacheContents::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &CacheContents::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &CacheContents::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &CacheContents::Command4_Click);

    // Has to come last, as it sets texts on the widgets made above and starts the timer.
    Form_Load();
}

void CacheContents::Form_Load()
{
    startup::EnableEstimateWindows(false);
    setWindowTitle(Text(5704));
    SSTab1->setTabText(0, Text(2055));
    SSTab1->setTabText(1, Text(2053));
    SSTab1->setTabText(2, Text(2054));
    Label1[0]->setText(Text(1744) + QLatin1Char(' ') + CacheFolderPath(CacheFolderWorking) + QLatin1Char(' ') +
                       Text(490));
    Label1[1]->setText(Text(1745) + QLatin1Char(' ') + CacheFolderPath(CacheFolderRecovery) + QLatin1Char(' ') +
                       Text(491));
    Label1[2]->setText(Text(1745) + QLatin1Char(' ') + CacheFolderPath(CacheFolderLastSave) + QLatin1Char(' ') +
                       Text(491));
    Command1->setText(Text(229));
    Command2->setText(Text(2262));
    Command4->setText(Text(406));
    Command3->setText(Text(143));
    // Qt makes the push buttons of a dialog auto-default, so that Enter can press them; the close
    // button is taken out of that.
    Command3->setAutoDefault(false);
    Refill();
}

// The flag makes a second call do nothing, so the estimate windows are enabled once per closing.
void CacheContents::Form_Unload()
{
    if (Unloaded)
        return;
    Unloaded = true;
    Timer1->stop();
    startup::EnableEstimateWindows(true);
}

// Qt routes accept, reject, Escape and the window's close button through done, so each of these
// ways out also releases the estimate windows.
void CacheContents::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

// Returns before anything is filled. The controls stay disabled until the tick has finished, so no
// button can act on entries that may be gone from disk.
void CacheContents::Refill()
{
    SetControlsEnabled(false);
    Timer1->start();
}

void CacheContents::SetControlsEnabled(bool enabled)
{
    SSTab1->setEnabled(enabled);
    for (QPushButton* b : {Command1, Command2, Command3, Command4})
        b->setEnabled(enabled);
}

int CacheContents::CurrentTab() const
{
    return SSTab1->currentIndex();
}

// Empty when the tab has no current item; Command4_Click takes that as nothing to do.
QString CacheContents::SelectedFile() const
{
    const QListWidgetItem* item = List1[std::size_t(CurrentTab())]->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void CacheContents::Timer1_Timer()
{
    // Stopped first because the message boxes below run their own event loop, in which a repeating
    // timer would tick again and start a second fill.
    Timer1->stop();
    if (Unloaded)
        return;
    SetControlsEnabled(false);
    static const int missingTexts[3] = {1885, 1884, 1883};
    for (int tab = 0; tab < 3; ++tab) {
        // One missing folder closes the window, even if the lists of earlier tabs have been filled
        // by then.
        if (!QFileInfo(CacheFolderPath(Folders[tab])).isDir()) {
            ui::Beep();
            ui::MsgBox(Text(missingTexts[tab]), ui::vbCritical);
            done(QDialog::Rejected);
            return;
        }
        if (tab == 0)
            FillCacheList();
        else
            FillFolderList(tab);
    }

    if (std::all_of(List1.begin(), List1.end(), [](const QListWidget* l) { return l->count() == 0; })) {
        ui::MsgBox(Text(1154), ui::vbInformation);
        done(QDialog::Rejected);
        return;
    }
    // Shows the first tab with entries, so after a refill the window may stand on another tab than
    // the one the user worked in.
    for (int tab = 0; tab < 3; ++tab) {
        if (List1[std::size_t(tab)]->count() > 0) {
            SSTab1->setCurrentIndex(tab);
            break;
        }
    }
    SetControlsEnabled(true);
}

// Fills the first tab, newest first. Unlike the other tabs it leaves out open estimates, lock
// files and very short names, and shows working copies with their date.
bool CacheContents::FillCacheList()
{
    QListWidget* list = List1[0];
    list->clear();
    // Newest first, a database dated by the newest of its files.
    std::vector<std::pair<QFileInfo, QDateTime>> files;
    // The date is read once per file and kept in the pair, so sorting does not go back to the disk
    // for each comparison.
    for (const QFileInfo& file : ListedFiles(CacheFolderPath(CacheFolderWorking), QDir::NoSort))
        files.emplace_back(file, dao::LastModifiedWithSidecars(file.absoluteFilePath()));
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [file, modified] : files) {
        const QString name = file.fileName();
        if (name.size() < MinNameLength || name.endsWith(QLatin1String(".LDB"), Qt::CaseInsensitive) ||
            IsOpenEstimateFile(file.absoluteFilePath()))
            continue;
        QString text = name;
        // A working copy's name alone says little, so date and time are added: 5 March 2024,
        // 14:07:09 appears as 05-03-24 and 14-07-09.
        if (!WorkingCopyBaseName(name).isEmpty()) {
            text += QLatin1Char(' ') + Text(489) + QLatin1Char(' ') + modified.toString(QStringLiteral("dd-MM-yy")) +
                    QLatin1Char(' ') + Text(765) + QLatin1Char(' ') + modified.toString(QStringLiteral("hh-mm-ss")) +
                    QStringLiteral(").DEV");
        }
        NewItem(list, text.toLower(), name);
        // Counts listed entries, not files seen; skipped files take no room, and the oldest ones
        // fall off the end.
        if (list->count() >= MaxCacheEntries)
            break;
    }
    list->setEnabled(list->count() > 0);
    if (list->count() > 0) {
        // Returns to the row remembered by Command1_Click. If the last of five rows (row 4) was
        // deleted, four remain and the clamp gives row 3.
        list->setCurrentRow(std::clamp(cacheSelection_, 0, list->count() - 1));
        list->setFocus();
    }
    return list->count() > 0;
}

// Serves the recovery and last-save tabs, by name regardless of case. Files in use are listed as
// well; DeleteCacheFile refuses them later.
void CacheContents::FillFolderList(int tab)
{
    QListWidget* list = List1[std::size_t(tab)];
    list->clear();
    for (const QFileInfo& file : ListedFiles(CacheFolderPath(Folders[tab]), QDir::Name | QDir::IgnoreCase))
        NewItem(list, file.fileName(), file.fileName());
    list->setEnabled(list->count() > 0);
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void CacheContents::Command1_Click()
{
    const int tab = CurrentTab();
    const QListWidgetItem* item = List1[std::size_t(tab)]->currentItem();
    if (!item)
        return;
    if (ui::MsgBox(Text(2669) + QLatin1Char(' ') + item->text() + QStringLiteral(" ?"),
                   ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes)
        return;
    // Must be read before Refill clears the list; the entry that moves up into this row is then
    // selected.
    if (tab == 0)
        cacheSelection_ = List1[0]->currentRow();
    DeleteCacheFile(CacheFolderPath(Folders[tab]) + item->data(Qt::UserRole).toString());
    Refill();
}

// Empties the folder from a fresh directory listing, not from the list shown. On the first tab
// this also reaches files beyond the 250 entries and those the list leaves out, while
// DeleteCacheFile still spares open estimates.
void CacheContents::Command2_Click()
{
    static const int questions[3] = {2670, 2672, 2671};
    const int tab = CurrentTab();
    if (ui::MsgBox(Text(questions[tab]), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes)
        return;
    for (const QFileInfo& file : ListedFiles(CacheFolderPath(Folders[tab]), QDir::NoSort))
        DeleteCacheFile(file.absoluteFilePath());
    Refill();
}

void CacheContents::Command3_Click()
{
    done(QDialog::Rejected);
}

void CacheContents::Command4_Click()
{
    const QString file = SelectedFile();
    if (file.isEmpty())
        return;
    // From here each way out must enable the controls again: directly on cancel or failure,
    // through Refill on success.
    SetControlsEnabled(false);
    if (CurrentTab() == 0)
        CopyOutFromCache(file);
    else
        CopyOutArchive(file);
}

// Copies a recovery or last-save file unchanged under the chosen name.
void CacheContents::CopyOutArchive(const QString& file)
{
    QString target = AskCopyTarget(file);
    // The contents stay an archive whatever name is typed, so a database extension is replaced:
    // "job.DEV" becomes "job.dvz".
    if (HasExtension(target, QStringLiteral(".DEV")))
        target = target.left(target.size() - 4) + QStringLiteral(".dvz");
    if (target.size() < MinNameLength) {
        SetControlsEnabled(true);
        return;
    }
    startup::FileFailure failure;
    if (!CopyFileChecked(CacheFolderPath(Folders[CurrentTab()]) + file, target, &failure)) {
        ui::MsgBox(Text(3400) + QStringLiteral("\n\n") + startup::ErrorNumberText(failure), ui::vbCritical);
        SetControlsEnabled(true);
        return;
    }
    ui::MsgBox(Text(4121) + QLatin1Char(' ') + target + QLatin1Char(' ') + Text(782), ui::vbInformation);
    Refill();
}

// Copies a database out of the working folder. The cache name is first brought back to a plain
// .DEV name to propose, then the chosen target is checked, and only then is anything copied.
void CacheContents::CopyOutFromCache(const QString& file)
{
    QString proposal = file;
    // Cuts a numbered or dated suffix at the first mark: "Job.DEV (2).DEV" has it at position 3
    // and becomes "Job.DEV". A .DVZ mark also ends in .DEV, since a database is copied.
    for (const QString& mark : {QStringLiteral(".DEV ("), QStringLiteral(".DVZ (")}) {
        const qsizetype at = proposal.indexOf(mark, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            proposal = proposal.left(at) + QStringLiteral(".DEV");
            break;
        }
    }
    if (const QString base = WorkingCopyBaseName(proposal); !base.isEmpty())
        proposal = base + QStringLiteral(".DEV");

    QString target = AskCopyTarget(proposal);
    if (HasExtension(target, QStringLiteral(".DVZ")))
        target.chop(4);
    if (target.isEmpty() || !startup::ValidateFilePath(target, QStringLiteral(".DEV"))) {
        SetControlsEnabled(true);
        return;
    }
    // Neither an archive nor a database of the same name may exist beside the target; the copy is
    // refused before anything is written.
    for (const QString& extension : {QStringLiteral(".DVZ"), QStringLiteral(".DEV")}) {
        const QString existing = SiblingPath(target, extension);
        if (QFileInfo::exists(existing)) {
            ui::MsgBox(Text(6509) + QLatin1Char(' ') + existing + QLatin1Char(' ') + Text(2716) +
                           QStringLiteral("\n\n") + Text(2233),
                       ui::vbExclamation);
            SetControlsEnabled(true);
            return;
        }
    }
    startup::FileFailure failure;
    if (!CopyOutCacheFile(CacheFolderPath(CacheFolderWorking) + file, target, &failure)) {
        ui::MsgBox(Text(3400) + QStringLiteral("\n\n") + startup::ErrorNumberText(failure), ui::vbCritical);
        SetControlsEnabled(true);
        return;
    }
    ui::MsgBox(Text(4121) + QLatin1Char(' ') + target + QLatin1Char(' ') + Text(780), ui::vbInformation);
    Refill();
}

} // namespace estimatefile
