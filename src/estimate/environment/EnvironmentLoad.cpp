/*
 * Takes the environment workbook stored in another estimate's database and puts it, or one sheet
 * of it, in the window's workbook. LoadEnvironFromEstimate works through files in the temporary
 * folder: a private copy of the estimate is upgraded, its workbook extracted to DATACOPY.TMP, the
 * window's working file set aside, and the new workbook read by activating the window or copied
 * sheet by number. A failure travels in state.ErrorOnRead, which leads to the set-aside file being
 * read again. LoadEnvironWorkbookFrom takes the shorter way from a database already open, writing
 * straight to the working file and activating the window.
 */
#include "estimate/environment/EnvironmentLoad.h"

#include "database/EstimateUpgrade.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Lifecycle.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/SheetMap.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/Globals.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace environment {

namespace {

using startup::Text;

// Its presence after the extraction is what tells LoadEnvironFromEstimate that there is a workbook
// to put in place.
const QString kLoadCopyFile = QStringLiteral("DATACOPY.TMP");
const QString kLoadSetAsideFile = QStringLiteral("DATALOAD.TMP");
constexpr int MappedSheetCount = 36; // references to sheet 37 of the other workbook keep their name

// What is read from the other estimate's database.
struct OtherEstimate {
    int currentSheet = SummarySheet;
    qint16 priceMode = 0;
    qint16 secondWord = 0;
    qint16 thirdWord = 0;
};

// The other estimate could not be read: the reason `detail` below the report.
void ReportOtherEstimateUnread(const QString& detail)
{
    ui::MsgBox(Text(4137) + QLatin1Char('\n') + Text(2344) + QStringLiteral("\n\n") + detail, ui::vbCritical,
               Text(3367));
}

// The other estimate, copied into a private folder of the temporary folder
// (unpacked there from its archive) so that neither the user's file nor the
// cache copy of an open estimate is upgraded or deleted; the folder goes at the end.
class PrivateEstimateCopy {
public:
    // path_ is set only once the database is ready in the folder, so an empty path() stands for
    // every way the copy can fail. QTemporaryDir replaces the XXXXXX with characters that make the
    // folder's name unique.
    explicit PrivateEstimateCopy(const QString& chosen)
        : dir_(startup::G().TempFolder + QStringLiteral("DATAFROM-XXXXXX"))
    {
        if (!dir_.isValid()) {
            ReportOtherEstimateUnread(dir_.errorString());
            return;
        }
        // The user's file name, so that the upgrade's messages name the estimate chosen.
        const QString name = QFileInfo(chosen).fileName();
        const bool archive = name.endsWith(QStringLiteral(".DVZ"), Qt::CaseInsensitive);
        // The unpacked database is expected under the archive's own name: "House.DVZ" loses its
        // last four characters and becomes "House.DEV".
        const QString database = dir_.filePath(archive ? name.chopped(4) + QStringLiteral(".DEV") : name);
        if (!archive) {
            if (QFile::copy(chosen, database))
                path_ = database;
            else
                ReportOtherEstimateUnread(chosen);
            return;
        }
        const QString copied = dir_.filePath(name);
        if (!QFile::copy(chosen, copied))
            ReportOtherEstimateUnread(chosen);
        else if (estimatefile::PackOrUnpackEstimate({}, copied, {}).isEmpty())
            path_ = database;
    }
    // Empty when the copy could not be made (after its message).
    const QString& path() const { return path_; }

private:
    // Deletes the folder with its contents when destroyed, so the object has to outlive every use
    // of path().
    QTemporaryDir dir_;
    QString path_;
};

// The name is appended without a separator, so TempFolder has to end with one.
QString LoadFile(const QString& name)
{
    return startup::G().TempFolder + name;
}

// Gives nothing when the dialog is cancelled, otherwise the first chosen file.
std::optional<QString> ChooseOtherEstimate()
{
    ui::FileDialogRequest request;
    request.title = Text(3246);
    request.filter = Text(2867);
    request.folder = estimatefile::EstimateDialogFolder();
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.front();
}

// The upgrade of the copy to the present version, asking the user; true when refused.
bool UpgradeRefused(const QString& copy)
{
    startup::Globals& g = startup::G();
    // Emptied so that the upgrade does not start with values an earlier use left in these shared
    // parameters.
    for (QString* param : {&g.DialogParam4, &g.DialogParam5, &g.DialogParam6, &g.DialogParam7})
        param->clear();
    // The copy is its own source: a safety copy of the upgrade stays in the private folder.
    database::G().ReadingOtherEstimate = true;
    database::G().SourceEstimateFile = copy;
    const bool refused = database::UpgradeEstimateFile(copy, false);
    // The source file and the reading flag are global, so both are put back before any other code
    // can take them for its own case.
    database::G().SourceEstimateFile.clear();
    database::G().ReadingOtherEstimate = false;
    return refused;
}

// The price mode of the other estimate, named as the warning names it.
QString PriceModeWording(int mode)
{
    switch (mode) {
    case 0: return Text(2434);
    case 1: return Text(2431);
    case 2: return Text(1614);
    // A mode outside 0 to 2 has no wording, and the warning then ends after its fixed text.
    default: return {};
    }
}

// Reads the other estimate and writes its workbook to DATACOPY.TMP; false when
// the command ends here with nothing changed. `whole` tells what is taken.
bool ExtractOtherEnviron(EnvironmentWindow& window, const QString& copy, int sourceSheet, OtherEstimate& other,
                         bool& whole)
{
    // Declared outside the try block so that the connection can still be closed after an
    // exception.
    dao::Database database;
    bool opened = false;
    const auto close = [&] {
        // The exchange lowers the flag as it tests it, so a second call does nothing.
        // ErrorNumberOf catches an error of the closing itself, whose number is ignored.
        if (std::exchange(opened, false))
            dao::ErrorNumberOf([&] { database.Close(); });
    };
    QString failure;
    try {
        // A file left by an earlier load would otherwise be taken for this estimate's workbook if
        // the extraction failed.
        QFile::remove(LoadFile(kLoadCopyFile));
        database = dao::DBEngine::OpenDatabase(copy, true);
        opened = true;
        dao::Recordset records = database.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
        if (records.RecordCount() > 0)
            records.MoveFirst();
        // The field is looked at only when there is a record; with an empty table the first test
        // already decides.
        if (records.RecordCount() == 0 || records(u"DataString").FieldSize() == 0) {
            records.Close();
            close();
            ui::MsgBox(Text(4087), ui::vbExclamation);
            return false;
        }
        other.currentSheet = records(u"CurrentSheet").Value().toInt();
        other.priceMode = qint16(estimatefile::ReadEstimateOption(database, QStringLiteral("Envir_Mode")));
        other.secondWord = qint16(estimatefile::ReadEstimateOption(database, QStringLiteral("SecondEnvir_Word")));
        other.thirdWord = qint16(estimatefile::ReadEstimateOption(database, QStringLiteral("Third_Word")));
        // The two price modes must be equal even when a single sheet is wanted. With mode 1 in the
        // window and mode 2 in the other estimate, the message names mode 2 and the command ends.
        if (window.EnvironOptions().PVMode != other.priceMode) {
            records.Close();
            close();
            ui::MsgBox(Text(4100) + QLatin1Char('\n') + Text(5318) + PriceModeWording(other.priceMode),
                       ui::vbExclamation, Text(4730));
            return false;
        }
        // On the sheets from LabourSheet to LastReservedSheet the whole workbook is taken without
        // a question. Elsewhere Yes takes the current sheet alone and No the whole workbook; No is
        // the default button.
        whole = sourceSheet >= LabourSheet && sourceSheet <= LastReservedSheet;
        if (!whole) {
            const int answer = ui::MsgBox(Text(7933) + QStringLiteral("\n\n") + Text(7934),
                                          ui::vbQuestion | ui::vbYesNoCancel | ui::vbDefaultButton2, Text(7935));
            if (answer == ui::vbCancel) {
                records.Close();
                close();
                return false;
            }
            whole = answer == ui::vbNo;
        }
        failure = database::ExtractFieldToFile(records(u"DataString"), LoadFile(kLoadCopyFile));
        records.Close();
        if (!failure.isEmpty())
            ui::MsgBox(failure, ui::vbCritical);
    } catch (const std::exception& error) {
        ReportOtherEstimateUnread(QString::fromUtf8(error.what()));
    }
    // Reached after a failure as well, and the result is still true. False is kept for the exits
    // above that end the command; after a failure the caller goes by whether DATACOPY.TMP exists.
    close();
    return true;
}

// Brings back the workbook set aside after the new one could not be taken.
void RestoreSetAsideWorkbook(EnvironmentWindow& window, EnvironmentState& state, const QString& failure)
{
    ui::MsgBox(failure.isEmpty() ? Text(3879) : Text(3879) + QStringLiteral("\n\n") + failure, ui::vbCritical);
    const QString work = EnvironmentWorkFile(window.Base().QuotationID);
    // Without a file set aside there is nothing to read again, and the window's workbook stays as
    // the failed attempt left it.
    if (!QFile::exists(LoadFile(kLoadSetAsideFile)))
        return;
    // QFile::rename does not overwrite an existing file, so the working file of the failed attempt
    // has to go first.
    QFile::remove(work);
    QFile::rename(LoadFile(kLoadSetAsideFile), work);
    // Marks the workbook as not loaded, so that the activation reads the working file just put
    // back.
    state.DataSheetIsLoaded = false;
    EnvironForm_Activate(window, state);
}

// Puts DATACOPY.TMP in place; false when it could not be taken and the former workbook came back.
bool PutWorkbookInPlace(EnvironmentWindow& window, EnvironmentState& state, int sourceSheet, const OtherEstimate& other,
                        bool whole)
{
    const QString work = EnvironmentWorkFile(window.Base().QuotationID);
    // Done for a single sheet too: a copy that fails halfway has already changed the workbook in
    // memory, and this file is what brings it back. Moving it also frees the name for the rename
    // below.
    if (QFile::exists(work)) {
        QFile::remove(LoadFile(kLoadSetAsideFile));
        QFile::rename(work, LoadFile(kLoadSetAsideFile));
    }
    QString failure;
    if (whole) {
        QFile::rename(LoadFile(kLoadCopyFile), work);
        state.DataSheetIsLoaded = false;
        // The activation opens on the sheet that was current in the other estimate.
        state.CurrentTabVCI = other.currentSheet;
        state.FromLoadCommand = true;
        EnvironForm_Activate(window, state);
        state.FromLoadCommand = false;
    } else {
        // The single-sheet copy reports through the same flag as the activation, so that one test
        // below serves both ways.
        state.ErrorOnRead = false;
        try {
            sheet::Workbook scratch;
            // Read into a separate workbook because CopyEnvironSheetFrom renames the sheets of its
            // source.
            scratch.read(LoadFile(kLoadCopyFile));
            CopyEnvironSheetFrom(scratch, window.EnvironWorkbook(), sourceSheet);
        } catch (const std::exception& error) {
            state.ErrorOnRead = true;
            failure = QString::fromUtf8(error.what());
        }
    }
    if (!state.ErrorOnRead) {
        // These option words belong to the other workbook as a whole, so a single sheet does not
        // bring them. The price mode needs no copying, as ExtractOtherEnviron has required it to
        // be equal.
        if (whole) {
            window.EnvironOptions().SecondEnvirWord = other.secondWord;
            window.EnvironOptions().ThirdEnvirWord = other.thirdWord;
        }
        return true;
    }
    state.ErrorOnRead = false;
    RestoreSetAsideWorkbook(window, state, failure);
    return false;
}

} // namespace

// Renames the source's sheets like the target's, empties the target sheet and pastes the cells at
// their old positions, then carries over hidden rows, hidden columns and drawing objects. The
// source is changed by the renaming. A missing sheet throws before either workbook is touched.
void CopyEnvironSheetFrom(sheet::Workbook& source, sheet::Workbook& target, int number)
{
    if (source.sheetCount() < number || target.sheetCount() < number)
        throw std::runtime_error("the sheet is missing");
    // Names by number: through unique names first, so that no rename meets a name still in use.
    const int mapped = std::min({MappedSheetCount, source.sheetCount(), target.sheetCount()});
    for (int n = 1; n <= mapped; ++n)
        source.renameSheet(n, QStringLiteral("~%1").arg(n));
    // If the source names sheets 1 and 2 "A" and "B" and the target names them "B" and "A",
    // renaming sheet 1 directly would meet the "B" of sheet 2; by way of "~1" and "~2" neither
    // name is taken.
    for (int n = 1; n <= mapped; ++n)
        source.renameSheet(n, target.sheet(n).name());
    const sheet::Sheet& from = source.sheet(number);
    sheet::Sheet& to = target.sheet(number);
    const bool wasProtected = to.isProtected();
    to.setProtected(false);
    to.clear(sheet::Range::wholeSheet());
    // The former sheet's hidden rows and columns are shown again first, since the loops below only
    // hide and would leave old ones hidden.
    to.setRowHidden(1, sheet::MaxRows, false);
    to.setColHidden(1, sheet::MaxCols, false);
    // A used range starting at row 0 means an empty sheet, with nothing to paste. Otherwise the
    // copy starts at A1 rather than at the used corner, so that each cell keeps its place: a used
    // range C5:F20 is copied as A1:F20.
    if (const sheet::Range used = from.usedRange(); used.row1 != 0) {
        const sheet::Range whole{1, 1, used.row2, used.col2};
        sheet::PasteRange(to, sheet::CopyRange(from, whole), 1, 1);
        // Every formula entered again, so that it is calculated in this workbook.
        std::vector<sheet::CellRef> formulas;
        to.visitCells(whole, [&](int row, const sheet::Cell& cell) {
            if (to.hasFormula(row, cell.col))
                formulas.push_back({row, cell.col});
        });
        // The cells were collected first so that none is changed while the sheet is being visited.
        for (const sheet::CellRef& at : formulas)
            to.setFormula(at.row, at.col, to.formula(at.row, at.col));
    }
    for (const auto& [row, info] : from.rowInfos())
        if (info.hidden)
            to.setRowHidden(row, row, true);
    for (const auto& [col, info] : from.colInfos())
        if (info.hidden)
            to.setColHidden(col, col, true);
    // The ids are collected first because deleting objects changes the list being walked.
    std::vector<int> ids;
    for (const sheet::DrawingObject& object : to.objects())
        ids.push_back(object.id);
    for (int id : ids)
        to.deleteObject(id);
    for (const sheet::DrawingObject& object : from.objects())
        to.addObject(object);
    // The target keeps its own protection; that of the source is not taken over.
    to.setProtected(wasProtected);
}

EnvironLoad LoadEnvironFromEstimate(EnvironmentWindow& window, EnvironmentState& state)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    // Noted before anything is loaded, as the activation may make another sheet current.
    const int sourceSheet = book.currentSheet();
    const std::optional<QString> chosen = ChooseOtherEstimate();
    if (!chosen)
        return EnvironLoad::Cancelled;
    if (estimatefile::SameFile(*chosen, startup::GetEstimateFileName(window.Base().QuotationID))) {
        ui::MsgBox(Text(4098), ui::vbExclamation);
        return EnvironLoad::Refused;
    }
    // Lives until the function returns, so its folder is still there while the database is read
    // and goes after it has been closed.
    const PrivateEstimateCopy copy(*chosen);
    if (copy.path().isEmpty() || UpgradeRefused(copy.path()))
        return EnvironLoad::Refused;
    // Before this call the window's workbook is untouched. After it, both the early exit and the
    // normal end call EResetIterations.
    EOverUnload(window, state);
    window.UnloadIsOverFlag() = false;
    OtherEstimate other;
    bool whole = true;
    {
        // The inner block ends the busy cursor before the workbook is put in place.
        ui::BusyCursor busy;
        if (!ExtractOtherEnviron(window, copy.path(), sourceSheet, other, whole)) {
            EResetIterations(book);
            return EnvironLoad::Refused;
        }
    }
    // Remains the result when the extraction left no file.
    EnvironLoad result = EnvironLoad::Refused;
    if (QFile::exists(LoadFile(kLoadCopyFile)))
        result = PutWorkbookInPlace(window, state, sourceSheet, other, whole)
                     ? (whole ? EnvironLoad::Whole : EnvironLoad::Sheet)
                     : EnvironLoad::Restored;
    window.UnloadIsOverFlag() = false;
    state.DataSheetIsLoaded = true;
    EResetIterations(book);
    RebuildEnvironSheets(window, Text(1012));
    // A refused or restored load brings nothing new, so the estimate is not marked for saving.
    if (result == EnvironLoad::Whole || result == EnvironLoad::Sheet) {
        window.RecordEnvironSheetFlag() = true;
        window.Base().SetNeedToSave();
    }
    book.recalc();
    return result;
}

void LoadEnvironWorkbookFrom(EnvironmentWindow& window, EnvironmentState& state, const dao::Database& source,
                             const StoredEnvironSettings& settings)
{
    // Set before the stored workbook is looked at, so they also hold for the two early returns
    // below, by which time the working file has been removed.
    window.RecordEnvironSheetFlag() = true;
    window.Base().SetNeedToSave();
    const QString work = EnvironmentWorkFile(window.Base().QuotationID);
    QFile::remove(work);
    dao::Recordset records = source.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
    if (records.RecordCount() == 0) {
        records.Close();
        return;
    }
    records.MoveFirst();
    // Taken before the size test, so the sheet number changes even when the stored workbook is
    // empty.
    state.CurrentTabVCI = records(u"CurrentSheet").Value().toInt();
    if (records(u"DataString").FieldSize() == 0) {
        records.Close();
        return;
    }
    // Kept so that the panel shows its former text again after the extraction.
    const QString status = estimatefile::StatusPanelText();
    estimatefile::ShowStatusPanel(Text(4313));
    const QString failure = database::ExtractFieldToFile(records(u"DataString"), work);
    records.Close();
    if (!failure.isEmpty())
        ui::MsgBox(failure, ui::vbCritical);
    estimatefile::EstimateOptions& options = window.EnvironOptions();
    // An empty setting becomes 50 times X and 17 spaces, 67 characters in all.
    options.SharedLockEnvironString = settings.lockString.isEmpty()
                                          ? QString(50, QLatin1Char('X')) + QString(17, QLatin1Char(' '))
                                          : settings.lockString;
    // The window's base holds its own copy of the string, which has to agree with the options.
    window.Base().SharedLockEnvironString = options.SharedLockEnvironString;
    estimatefile::G().EstimateLanguage = settings.workbookLanguage;
    estimatefile::ShowStatusPanel(status);
    state.EnvironIsLoadedYet = true;
    state.DataSheetIsLoaded = false;
    state.FromLoadCommand = true;
    // The mode, the language and the lock string are in place before the activation, so that the
    // workbook is read under its own settings.
    options.PVMode = settings.priceMode;
    EnvironForm_Activate(window, state);
    state.FromLoadCommand = false;
    // The flag is lowered again here so that it does not count against a later load.
    if (state.ErrorOnRead) {
        state.ErrorOnRead = false;
        ui::MsgBox(Text(3874) + QStringLiteral("\n\n") + Text(6585), ui::vbExclamation, Text(1499));
        options.PVMode = 0;
    }
    startup::SetGlobalPVIsWrong(window.Base(), true);
}

} // namespace environment
