// The chooser's file operations: New, Delete (one file, or the outdated dated
// copies in the clean-up mode) and the renaming of a row's file.
#include "database/AnyDatafile.h"
#include "database/ArticleDatabase.h"
#include "database/DirectoryFiles.h"
#include "database/GetDataF.h"
#include "database/Globals.h"
#include "database/GroupDatabase.h"
#include "database/RightsFile.h"
#include "platform/dao/Dao.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QToolButton>
#include <QPushButton>
#include <QTreeWidget>

#include <map>

namespace database {

namespace {

using startup::Text;

// Upper limit of the loops over the list's rows; rows past the first 1000 are neither searched,
// marked nor deleted.
constexpr int MostRows = 1000;

// Looks up the right for the current directory; anything other than exactly "RW" counts as
// refused.
bool HasRight(const QString& kind)
{
    return GetDatabaseAccessRight(DirectoryPath(startup::G().CurrentDatabaseDirectory), kind) == u"RW";
}

void Warn(const QString& text, const QString& title = {})
{
    ui::MsgBox(text, ui::vbExclamation, title);
}

// Year times 1000 plus the month of a date text "<month name> <year>", month 0
// when the name is not known.
int DateKey(const QString& dateText)
{
    // Text numbers of the month names, January first, so names are compared in the program's
    // current language. The third name followed by 2024 gives 2024003. The factor 1000 keeps the
    // year dominant: 2023012 sorts before 2024001.
    static constexpr int MonthTexts[12] = {3650, 2835, 4598, 1204, 4552, 3660, 3658, 997, 5954, 5104, 5083, 1973};
    const QString word = dateText.section(u' ', 0, 0).toLower();
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (word == Text(MonthTexts[i]).toLower())
            month = i + 1;
    }
    return dateText.right(4).toInt() * 1000 + month;
}

// Renames a file of the directory unless another holder has it in use.
bool RenameFile(const QString& from, const QString& to, QString& error)
{
    // A file in use is reported with its own text, before the system's less specific rename error
    // could arise.
    if (startup::IsFileLocked(from)) {
        error = Text(3860);
        return false;
    }
    QFile file(from);
    // QFile::rename refuses an existing target, so this cannot overwrite another base.
    if (!file.rename(to)) {
        error = file.errorString();
        return false;
    }
    return true;
}

void ShowRenameError(const QString& oldName, const QString& newName, const QString& error)
{
    ui::MsgBox(Text(3475) + QLatin1Char(' ') + oldName + QLatin1Char(' ') + Text(2347) + QLatin1Char(' ') + newName +
                   QStringLiteral("\n\n") + Text(2445) + QLatin1Char(' ') + error,
               ui::vbCritical, Text(3475));
}

} // namespace

// Stores the file name, trimmed and in upper case, in the first Header record of a base in
// directory 9. It opens the file by that name, so the file must already bear it. Failures only
// beep; the callers are not told and carry on.
void WriteBaseHeaderName(const QString& fileName)
{
    const std::optional<QString> path = PathInDirectory(DirectoryPath(9), fileName);
    if (!path || !QFileInfo::exists(*path)) {
        ui::Beep();
        return;
    }
    dao::Database database;
    const int error = dao::ErrorNumberOf([&] {
        database = startup::G().TheWorkspace.OpenDatabase(*path);
        dao::Recordset header = database.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        header.MoveFirst();
        header.Edit();
        header("DatabaseName").setValue(fileName.trimmed().toUpper());
        header.Update();
        header.Close();
    });
    // Closed under a guard of its own, so the database is released even when a step above threw.
    dao::ErrorNumberOf([&] { database.Close(); });
    if (error != 0)
        ui::Beep();
}

void GetDataF::ButtonNew_Click()
{
    CreateDataFileFromChooser();
}

// The dialog answers through the shared DialogParam fields, which are emptied before it opens and
// again by `finish`. A kind is then checked against the user's rights, given a file name, created
// and selected in the refilled list. Every exit after the dialog goes through `finish`, so that no
// answer lingers for the next dialog.
void GetDataF::CreateDataFileFromChooser()
{
    startup::Globals& s = startup::G();
    Globals& g = G();
    startup::G().DialogParam6.clear();
    startup::G().DialogParam7.clear();
    startup::G().DialogParam8.clear();
    {
        AnyDatafile dialog(this);
        RunModal(dialog);
    }
    const QString chosen = startup::G().DialogParam6;
    const bool withMatchTable = startup::G().DialogParam8 == u"REFER";
    const auto finish = [&] {
        startup::G().DialogParam6.clear();
        startup::G().DialogParam7.clear();
        startup::G().DialogParam8.clear();
        ListView1->setFocus();
    };
    int kind = 0;
    // DialogParam6 holds the displayed text of the chosen kind, so it is translated back to its
    // text number. An empty or unknown answer leaves 0 and ends the command.
    for (const int text : AnyDatafile::KindTexts()) {
        if (!chosen.isEmpty() && chosen == Text(text))
            kind = text;
    }
    if (kind == 0)
        return finish();
    // These two kinds are accepted only in directory 9, get their name from NameAWebBase and have
    // a Header name to fill. They also need the ARTICLES right, through the last test below.
    const bool web = kind == 7251 || kind == 7253;
    if (kind == 1951 && !HasRight(QStringLiteral("GROUPS")))
        return Warn(Text(6885)), finish();
    if (kind == 1894 && !HasRight(QStringLiteral("VIRTUAL")))
        return Warn(Text(6887)), finish();
    if (web && s.CurrentDatabaseDirectory != 9)
        return Warn(Text(7254)), finish();
    if (kind != 1951 && kind != 1894 && !HasRight(QStringLiteral("ARTICLES")))
        return Warn(Text(6883)), finish();

    const QString folder = DirectoryPath(s.CurrentDatabaseDirectory);
    QString fileName;
    QString selectName;
    if (web) {
        if (!g.NameAWebBase)
            return finish();
        // The reply is cleared first, so that leaving the naming without an answer reads as empty
        // and not as an older name.
        s.DialogReply.clear();
        g.NameAWebBase();
        fileName = s.DialogReply.trimmed();
        if (fileName.isEmpty())
            return finish();
        if (QFileInfo::exists(folder + fileName)) {
            Warn(Text(3755) + QLatin1Char(' ') + fileName + QLatin1Char(' ') + Text(2711), Text(1222));
            s.DialogReply.clear();
            startup::G().DialogParam1.clear();
            return finish();
        }
        selectName = fileName.toUpper();
    } else {
        // The other kinds start under a default name. Two texts are used: one for the file
        // created, the other for finding its row in the list afterwards.
        fileName = Text(kind == 1951 ? 5075 : kind == 1894 ? 5079 : 5077);
        selectName = Text(kind == 1951 ? 5074 : kind == 1894 ? 5078 : 5076);
    }
    const std::optional<QString> path = PathInDirectory(folder, fileName);
    if (!path) {
        ui::MsgBox(Text(3430) + QLatin1Char(' ') + fileName, ui::vbCritical);
        return finish();
    }
    if (!web && QFileInfo::exists(*path)) {
        // An existing base of the default name is replaced only when the user says so.
        if (ui::MsgBox(Text(4175) + QStringLiteral("  ") + *path + QLatin1Char(' ') + Text(2716) +
                           QStringLiteral("\n\n") + Text(6957),
                       ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, Text(2133)) != ui::vbYes)
            return finish();
        // DeleteFileIfExists returns true when the file could not be removed; creation then stops
        // instead of writing into the old base.
        if (startup::DeleteFileIfExists(*path, true)) {
            ui::MsgBox(Text(3430) + QLatin1Char(' ') + fileName, ui::vbCritical);
            return finish();
        }
    }

    bool failed = false;
    if (kind == 1951) {
        failed = CreateGroupDatabase(folder, fileName, true, false);
    } else {
        ArticleDatabaseSwitches switches = ArticleKindSwitches(kind);
        // The match-table choice comes from the dialog, not from the kind, so it is set after
        // ArticleKindSwitches.
        switches.withMatchTable = withMatchTable;
        failed = CreateArticleDatabase(folder, fileName, switches);
    }
    if (failed) {
        // A failed creation leaves what it had already made in the file, so the remainder is
        // deleted.
        QFile::remove(*path);
        return finish();
    }
    if (web) {
        WriteBaseHeaderName(fileName);
        s.DialogReply.clear();
    }
    // The list must be refilled before the search, as the new file has no row until then.
    FillDataFileList();
    QTreeWidgetItem* created = nullptr;
    for (int i = 0; i < std::min(ListView1->topLevelItemCount(), MostRows) && !created; ++i) {
        QTreeWidgetItem* row = ListView1->topLevelItem(i);
        if (row->text(ColFile).trimmed().toUpper() == selectName.toUpper()) {
            SelectRow(row);
            ListView1->scrollToItem(row);
            created = row;
        }
    }
    finish();
    // A base of the default name is named at once, through the rename of its row.
    if (created && !web)
        ListView1->editItem(created, ColName);
}

// Groups need one right; the other lists need both ARTICLES and VIRTUAL. In clean-up mode the same
// button deletes the selected rows, otherwise it handles the single selected file. The rights are
// tested before that branch, so they hold for both.
void GetDataF::ButtonDelete_Click()
{
    if (kind_ == u"GRP") {
        if (!HasRight(QStringLiteral("GROUPS"))) {
            Warn(Text(6889));
            ListView1->setFocus();
            return;
        }
    } else if (!HasRight(QStringLiteral("ARTICLES")) || !HasRight(QStringLiteral("VIRTUAL"))) {
        Warn(Text(6888) + QStringLiteral("\n\n") + Text(3167));
        ListView1->setFocus();
        return;
    }
    if (cleanUpMode_) {
        DeleteInCleanUpMode();
        return;
    }
    QFile::remove(shell::WithSeparator(startup::G().TempFolder) + QStringLiteral("TRCLNET.TMP"));
    QTreeWidgetItem* row = SelectedRow();
    const QString fileName = row ? row->text(ColFile).trimmed() : QString();
    if (fileName.isEmpty()) {
        ui::Beep();
        return;
    }
    DeleteDataFiles(DirectoryPath(startup::G().CurrentDatabaseDirectory) + fileName);
    ListView1->setFocus();
}

void GetDataF::DeleteDataFiles(const QString& path)
{
    const int directory = startup::G().CurrentDatabaseDirectory;
    // Where this offer appears, Yes switches to clean-up mode without deleting anything yet, No
    // goes on with the single file, and Cancel leaves.
    if (kind_ == u"ANY" || kind_ == u"TRB" || (kind_ == u"XDB" && directory >= 9)) {
        const int answer = ui::MsgBox(Text(6070) + QStringLiteral("\n\n") + Text(6943),
                                      ui::vbQuestion | ui::vbYesNoCancel | ui::vbDefaultButton2, Text(2155));
        if (answer == ui::vbYes) {
            EnterCleanUpMode();
            return;
        }
        if (answer != ui::vbNo)
            return;
    }
    const QString extension = path.right(4).toUpper();
    const QString folder = DirectoryPath(directory);
    // Deletion is limited to the three base extensions and to names that resolve inside the
    // current directory. The path must also begin with the folder, since the name is obtained by
    // cutting off the folder's length.
    if ((extension != u".TRB" && extension != u".VDB" && extension != u".GRP") ||
        !PathInDirectory(folder, path.mid(folder.size())) || !path.startsWith(folder)) {
        ui::MsgBox(Text(4121) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(4865), ui::vbInformation, Text(2118));
        return;
    }
    if (ui::MsgBox(Text(2644) + QLatin1Char(' ') + path + QStringLiteral(" ?"), ui::vbQuestion | ui::vbYesNo,
                   Text(2139)) != ui::vbYes)
        return;
    if (startup::DeleteFileIfExists(path, true))
        Warn(Text(4157) + QStringLiteral("\n\n") + Text(3860));
    // The list is refreshed after a failed deletion too, so it shows what is on the disk.
    RefreshDataFileList();
}

// Prepares the bulk deletion but deletes nothing: it lets several rows be selected, preselects the
// outdated ones and disables the other commands. The user can change the selection before
// ButtonDelete_Click runs DeleteInCleanUpMode.
void GetDataF::EnterCleanUpMode()
{
    ui::WaitSeconds(0.25F);
    if (ui::MsgBox(Text(2674) + QStringLiteral("\n\n") + Text(1438),
                   ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, Text(1103)) != ui::vbYes)
        return;
    ListView1->setSelectionMode(QAbstractItemView::MultiSelection);
    // In-place editing is switched off so that clicks only change the selection.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->clearSelection();

    // The newest copy of each base is kept; older ones and old backups are selected.
    struct Kept {
        int key;
        QTreeWidgetItem* row;
    };
    // Holds the newest row met so far for each trimmed, upper-cased name. With keys 2024003,
    // 2024005 and 2023012 the first row is selected when the second arrives, the third at once,
    // and the second stays unselected.
    std::map<QString, Kept> newest;
    const QString backupMark = Text(985).toUpper();
    const QString oldMark = Text(581).toUpper() + QLatin1Char(' ');
    bool any = false;
    const auto select = [&any](QTreeWidgetItem* row) {
        row->setSelected(true);
        any = true;
    };
    for (int i = 0; i < std::min(ListView1->topLevelItemCount(), MostRows); ++i) {
        QTreeWidgetItem* row = ListView1->topLevelItem(i);
        const QString date = row->text(ColDate);
        const QString name = row->text(ColName).trimmed().toUpper();
        if (!date.isEmpty()) {
            const int key = DateKey(date);
            auto found = newest.find(name);
            if (found == newest.end()) {
                newest.emplace(name, Kept{key, row});
            } else if (key < found->second.key) {
                select(row);
            } else {
                // Equal keys come here as well: the later row is kept and the earlier one
                // selected.
                select(found->second.row);
                found->second = Kept{key, row};
            }
        }
        // This test also covers rows without a date, and it can select a row the date comparison
        // had kept. The name is padded or cut to 19 characters before it is compared with the
        // backup mark.
        if (name.leftJustified(19, u' ').left(19) == backupMark || name.contains(oldMark))
            select(row);
    }
    // With nothing to clean, the list gets its normal selection and editing back and the mode is
    // not entered.
    if (!any) {
        ui::MsgBox(Text(1165), ui::vbInformation);
        ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
        ListView1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
        return;
    }
    // Set only now that there is something selected; from here the Delete button takes its other
    // path and label edits are refused.
    cleanUpMode_ = true;
    for (QPushButton* b : {ButtonOpen, ButtonDirectories, ButtonNew, ButtonInformation})
        b->setEnabled(false);
    ButtonOpen->setDefault(false);
    SetNavigationEnabled(false);
    ui::MsgBox(Text(4330) + QStringLiteral("\n\n") + Text(5449), ui::vbInformation);
    ui::WaitSeconds(0.5F);
}

void GetDataF::SetNavigationEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{DirectoryIcon, DirectoryLabel, DirectoryKindLabel, ArrowPrevious,
                                                      ArrowNext})
        w->setEnabled(enabled);
}

// Deletes what is selected at this moment, including the user's own changes to the preselection.
// The rows stay in the list during the loop, so the indexes remain valid; LeaveCleanUpMode
// refreshes it at the end.
void GetDataF::DeleteInCleanUpMode()
{
    const QString folder = DirectoryPath(startup::G().CurrentDatabaseDirectory);
    for (int i = 0; i < std::min(ListView1->topLevelItemCount(), MostRows); ++i) {
        QTreeWidgetItem* row = ListView1->topLevelItem(i);
        const QString fileName = row->text(ColFile).trimmed();
        if (!row->isSelected() || fileName.isEmpty())
            continue;
        const std::optional<QString> path = PathInDirectory(folder, fileName);
        // A name that yields no path counts as a failure like a file that cannot be deleted. Any
        // answer but Yes ends the loop; files already deleted stay deleted.
        if (!path || startup::DeleteFileIfExists(*path, true)) {
            if (ui::MsgBox(Text(3436) + folder + fileName + QStringLiteral("\n\n") + Text(1079) +
                               QStringLiteral("\n\n") + Text(6060),
                           ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
                break;
        }
    }
    // Runs after an interrupted loop too, because some bases may already be gone by then.
    for (const char* kind : {"stg", "sts", "tim"})
        RemoveOrphanBaseFiles(QLatin1String(kind));
    LeaveCleanUpMode();
}

void GetDataF::LeaveCleanUpMode()
{
    cleanUpMode_ = false;
    for (QPushButton* b : {ButtonOpen, ButtonDirectories, ButtonInformation})
        b->setEnabled(true);
    // Handled apart from the other buttons: with DialogParam13 at "LOCK" the New button must stay
    // disabled.
    ButtonNew->setEnabled(startup::G().DialogParam13 != u"LOCK");
    ButtonOpen->setDefault(true);
    SetNavigationEnabled(true);
    RefreshDataFileList();
    // Undoes what EnterCleanUpMode changed; both functions have to be kept in step.
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    if (ListView1->topLevelItemCount() > 0)
        SelectRow(ListView1->topLevelItem(0));
}

// Decides whether the name in the current row may be edited in place; setting `cancel` to 1
// prevents it. The old file name and the row are remembered here because ListView1_AfterLabelEdit
// needs them.
void GetDataF::ListView1_BeforeLabelEdit(int& cancel)
{
    QTreeWidgetItem* row = ListView1->currentItem();
    if (!row || cleanUpMode_) {
        cancel = 1;
        return;
    }
    const int icon = RowIcon(row);
    // Rows with these two icons are not edited in place: the edit is cancelled and the rename goes
    // through the naming dialog instead.
    if (icon == IconDated9 || icon == IconDated10) {
        cancel = 1;
        RenameDatedCopy(row);
        return;
    }
    // The file's own name: real names keep their letter case.
    editOldName_ = row->text(ColFile).trimmed();
    editRow_ = row;
    const QString extension = editOldName_.right(3).toUpper();
    bool allowed = true;
    int refusal = 6880;
    if (extension == u"GRP") {
        allowed = HasRight(QStringLiteral("GROUPS"));
        refusal = 6881;
    } else if (extension == u"VDB") {
        allowed = HasRight(QStringLiteral("VIRTUAL"));
        refusal = 6882;
    } else {
        // Article bases need both rights, while a group or virtual base needs only its own.
        allowed = HasRight(QStringLiteral("ARTICLES")) && HasRight(QStringLiteral("VIRTUAL"));
    }
    // A configuration row is refused without a message; a missing right is explained first.
    if (!allowed || icon == IconConfiguration) {
        if (!allowed)
            Warn(Text(refusal));
        ListView1->setFocus();
        cancel = 1;
    }
}

// Turns the typed label into a file rename. The user types no extension: the old one is put back
// in upper case, so "Tiles" typed for a group becomes "Tiles.GRP". Each refusal sets `cancel`,
// which leaves the old label standing.
void GetDataF::ListView1_AfterLabelEdit(int& cancel, QString& newString)
{
    const QString typed = newString.trimmed();
    const QString oldName = editOldName_;
    // The comparison ignores letter case and the old extension, so a change of case alone is
    // treated as no change.
    if (typed.isEmpty() || typed.toUpper() == oldName.left(oldName.size() - 4).toUpper()) {
        cancel = 1;
        return;
    }
    const QString extension = oldName.right(3).toUpper();
    const QString newExtension = extension == u"GRP" ? QStringLiteral(".GRP")
                                 : extension == u"VDB" ? QStringLiteral(".VDB")
                                                       : QStringLiteral(".TRB");
    const int existsText = extension == u"GRP" ? 3763 : extension == u"VDB" ? 3802 : 3755;
    const QString folder = DirectoryPath(startup::G().CurrentDatabaseDirectory);
    const QString newName = typed + newExtension;
    const std::optional<QString> newPath = PathInDirectory(folder, newName);
    const std::optional<QString> oldPath = PathInDirectory(folder, oldName);
    if (!newPath || !oldPath) {
        ShowRenameError(oldName, newName, Text(4865));
        cancel = 1;
        return;
    }
    if (QFileInfo::exists(*newPath)) {
        Warn(Text(existsText) + QLatin1Char(' ') + typed + QLatin1Char(' ') + Text(2711), Text(1222));
        cancel = 1;
        return;
    }
    // A base whose stem equals text 5073 is renamed without a question; for the others anything
    // but Yes cancels.
    if (oldName.left(oldName.size() - 4).trimmed().toUpper() != Text(5073).toUpper()) {
        if (ui::MsgBox(Text(2637) + QLatin1Char(' ') + oldName + QLatin1Char(' ') + Text(2347) + QLatin1Char(' ') +
                           typed + QLatin1Char('.') + oldName.right(3),
                       ui::vbQuestion | ui::vbYesNoCancel | ui::vbDefaultButton2, Text(5783)) != ui::vbYes) {
            cancel = 1;
            return;
        }
    }
    QString error;
    if (!RenameFile(*oldPath, *newPath, error)) {
        ShowRenameError(oldName, newName, error);
        cancel = 1;
        return;
    }
    // Later operations take the file name from this column, so it must follow the rename.
    if (editRow_)
        editRow_->setText(ColFile, newName);
    newString = typed;
}

// Renames a dated copy through NameAWebBase, which takes the old name in DialogReply and returns
// the new one there. The order matters: the file is renamed first, then its Header, then the row,
// and the shared dialog fields are cleared last.
void GetDataF::RenameDatedCopy(QTreeWidgetItem* row)
{
    startup::Globals& s = startup::G();
    Globals& g = G();
    if (!HasRight(QStringLiteral("ARTICLES"))) {
        Warn(Text(6880));
        ListView1->setFocus();
        return;
    }
    const QString folder = DirectoryPath(s.CurrentDatabaseDirectory);
    const QString oldName = row->text(ColFile).trimmed();
    const std::optional<QString> oldPath = PathInDirectory(folder, oldName);
    bool allowed = false;
    // Only a base in directory 9 whose Header type names a discount code may be renamed. It is
    // opened read-only, and any error while reading leaves `allowed` false.
    if (oldPath && s.CurrentDatabaseDirectory == 9) {
        dao::Database database;
        dao::ErrorNumberOf([&] {
            database = s.TheWorkspace.OpenDatabase(*oldPath, false, true);
            dao::Recordset header = database.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
            header.MoveFirst();
            const QString type = header("DatabaseType").Value().toString().toUpper();
            allowed = type.contains(u"CODE REMISE") || type.contains(u"DISCOUNT CODE");
            header.Close();
        });
        // The base must be closed again before its file can be renamed below.
        dao::ErrorNumberOf([&] { database.Close(); });
    }
    const auto clear = [&] {
        s.DialogReply.clear();
        startup::G().DialogParam1.clear();
    };
    if (!allowed) {
        Warn(Text(5366), Text(3475));
        return clear();
    }
    if (!g.NameAWebBase)
        return;
    s.DialogReply = startup::ProperCase(oldName);
    g.NameAWebBase();
    const QString newName = s.DialogReply.trimmed();
    if (newName.isEmpty())
        return clear();
    const std::optional<QString> newPath = PathInDirectory(folder, newName);
    if (!newPath) {
        ShowRenameError(startup::ProperCase(oldName), newName, Text(4865));
        return clear();
    }
    if (newName != oldName.toUpper() && QFileInfo::exists(*newPath)) {
        // A name that differs only in letter case can lead to the very same file; the canonical
        // paths reveal this and the warning is then left out.
        const bool sameFile = QFileInfo(*newPath).canonicalFilePath() == QFileInfo(*oldPath).canonicalFilePath();
        if (!sameFile)
            Warn(Text(3755) + QLatin1Char(' ') + newName + QLatin1Char(' ') + Text(2711), Text(1222));
        return clear();
    }
    if (oldName.left(oldName.size() - 4).trimmed().toUpper() != Text(5073).toUpper()) {
        if (ui::MsgBox(Text(2637) + QLatin1Char(' ') + startup::ProperCase(oldName) + QLatin1Char(' ') + Text(2347) +
                           QLatin1Char(' ') + newName,
                       ui::vbQuestion | ui::vbYesNoCancel | ui::vbDefaultButton2, Text(5783)) != ui::vbYes)
            return clear();
    }
    QString error;
    if (!RenameFile(*oldPath, *newPath, error)) {
        ShowRenameError(startup::ProperCase(oldName), newName, error);
        return clear();
    }
    // Has to follow the rename, since it looks the file up under the new name.
    WriteBaseHeaderName(newName);
    row->setText(ColFile, newName);
    // Shows the part before the first "[": "TILES [ABCD].TRB" gives "Tiles". Without a bracket the
    // index is -1 and left() returns the whole name.
    row->setText(ColName, startup::ProperCase(newName.left(newName.indexOf(u'[')).trimmed()));
    // DialogParam1 must be read before clear() empties it.
    row->setText(ColDate, startup::G().DialogParam1);
    ListView1->viewport()->update();
    clear();
}

} // namespace database
