/*
 * Carries the environment workbook of an estimate from the database to a working file, into memory
 * and back to the file. EmulateEnvironForm_Load makes sure of the working file,
 * EnvironForm_Activate reads it and turns to the master workbook when it cannot be used, and
 * EOverUnload writes it out again. The flags in EnvironmentState keep loading and reading from
 * being repeated, while the window's record flag marks a working file that has to be stored.
 */
#include "estimate/environment/Lifecycle.h"

#include "database/FieldFiles.h"
#include "estimate/environment/Conversions.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Master.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace environment {

namespace {

using startup::Text;

const QString kDontLoadEnv = QStringLiteral("Dont_Load_Env");

// The old file is removed first because QFile::copy does not overwrite. Without an installed
// master this leaves no working file at all.
void CopyMasterOver(const QString& work)
{
    QFile::remove(work);
    QFile::copy(MasterPath(), work);
}

// A workbook read into the window's workbook: names, the older layouts to 37 sheets.
void SetUpRead(EnvironmentWindow& window, bool sevenSheetsFromMaster)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    AssignSheetNamesIn(book, window.EnvironOptions(), nullptr);
    book.setShowTabs(false);
    // Only this layout needs the master as a source, so it is read only then. The conversion comes
    // before the eight-sheet one and the adding of sheets.
    if (sevenSheetsFromMaster && book.sheetCount() == 7) {
        sheet::Workbook master;
        ReadMasterWorkbook(master);
        ConvertSevenSheetEnviron(book, master);
    }
    ConvertEightSheetEnviron(book);
    if (AddMissingEnvironSheets(book, window.EnvironOptions()))
        window.Base().SetNeedToSave();
    // The exception reaches EnvironForm_Activate, which then starts again from the master.
    if (book.sheetCount() != SheetCount)
        throw std::runtime_error("not an environment workbook");
    // Named a second time because the steps above may have added sheets.
    AssignSheetNamesIn(book, window.EnvironOptions(), nullptr);
}

// The master read in place of a workbook that could not serve; built by code
// when it is not installed.
void ReadMaster(EnvironmentWindow& window)
{
    // Set before SetUpRead, which passes these options on when it names and adds sheets.
    window.EnvironOptions().PVMode = OneCoefficient;
    ReadMasterWorkbook(window.EnvironWorkbook());
    SetUpRead(window, false);
}

} // namespace

// The slot is padded to four digits: slot 7 gives DATS0007.TMP in the temporary folder.
QString EnvironmentWorkFile(int slot)
{
    return startup::G().TempFolder + QStringLiteral("DATS%1.TMP").arg(slot, 4, 10, QLatin1Char('0'));
}

QString MasterPath()
{
    return startup::G().ProgramFolder + MasterFileName;
}

void ReadMasterWorkbook(sheet::Workbook& book)
{
    if (QFile::exists(MasterPath()))
        book.read(MasterPath());
    else
        BuildMasterWorkbook(book);
}

void ExtractEnvironSheet(EnvironmentWindow& window, EnvironmentState& state)
{
    ui::BusyCursor busy;
    const QString work = EnvironmentWorkFile(window.Base().QuotationID);
    // Removed before anything is read, so that no old file can pass for the stored one. If the
    // table or its data field is empty, no file exists afterwards.
    QFile::remove(work);
    QString failure;
    // A database error only ends the extraction and its number is dropped; a failure to write the
    // file is kept and shown once the records are done with.
    dao::ErrorNumberOf([&] {
        dao::Recordset records =
            window.EstimateDatabase().OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
        if (records.RecordCount() == 0)
            return;
        records.MoveFirst();
        state.CurrentTabVCI = records(u"CurrentSheet").Value().toInt();
        if (records(u"DataString").FieldSize() > 0)
            failure = database::ExtractFieldToFile(records(u"DataString"), work);
        records.Close();
    });
    if (!failure.isEmpty())
        ui::MsgBox(failure, ui::vbCritical);
}

// Does its work once, until EnvironIsLoadedYet is reset. Normally a working file already present
// is kept and only a missing one is extracted. When the option forbids loading, a file that is
// present is replaced by the master, after a message.
void EmulateEnvironForm_Load(EnvironmentWindow& window, EnvironmentState& state)
{
    if (state.EnvironIsLoadedYet)
        return;
    const QString work = EnvironmentWorkFile(window.Base().QuotationID);
    if (estimatefile::ReadEstimateOption(window.EstimateDatabase(), kDontLoadEnv) == 0) {
        if (!QFile::exists(work)) {
            ExtractEnvironSheet(window, state);
            window.RecordEnvironSheetFlag() = false;
        }
    } else if (QFile::exists(work)) {
        ui::MsgBox(Text(1138), ui::vbCritical);
        CopyMasterOver(work);
    }
    // Lets the next EOverUnload write the workbook again.
    window.UnloadIsOverFlag() = false;
    state.EnvironIsLoadedYet = true;
}

void EnvironForm_Activate(EnvironmentWindow& window, EnvironmentState& state)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    ui::BusyCursor busy;
    state.ErrorOnRead = false;
    // The reading happens on the first activation only. Later ones just restore the sheet, the
    // calculation settings and the conditional formulas.
    if (!state.DataSheetIsLoaded) {
        const QString work = EnvironmentWorkFile(window.Base().QuotationID);
        bool fromMaster = false;
        if (!QFile::exists(work) && QFile::exists(MasterPath()))
            CopyMasterOver(work);
        // Still missing here means that no master could be copied, so ReadMaster builds the
        // workbook by code.
        if (!QFile::exists(work)) {
            fromMaster = true;
        } else if (QFileInfo(work).size() == 0) {
            // An empty working file: the store went wrong; the master replaces it and is stored next time.
            ui::MsgBox(Text(3875), ui::vbCritical, Text(6230));
            window.RecordEnvironSheetFlag() = true;
            CopyMasterOver(work);
            state.ErrorOnRead = true;
        }
        try {
            if (fromMaster)
                ReadMaster(window);
            else {
                book.read(work);
                book.setCurrentSheet(SummarySheet);
                SetUpRead(window, true);
            }
        } catch (const std::exception&) {
            state.ErrorOnRead = true;
        }
        if (state.ErrorOnRead) {
            // Never silently: the user learns that the environment starts again from the master.
            if (!state.FromLoadCommand)
                ui::MsgBox(Text(3876) + QStringLiteral("\n\n") + Text(5693), ui::vbCritical);
            try {
                ReadMaster(window);
            } catch (const std::exception&) {
                // Last resort when even the master fails: the built workbook is used as it is,
                // without SetUpRead.
                BuildMasterWorkbook(book);
            }
            window.RecordEnvironSheetFlag() = true;
            // The load command reads again the workbook it set aside.
            state.ErrorOnRead = state.FromLoadCommand;
        }
        state.DataSheetIsLoaded = true;
        RebuildEnvironSheets(window, {});
    }
    // The stored sheet number may not fit this workbook, so it is kept within its sheets; a stored
    // 0 opens sheet 1.
    book.setCurrentSheet(std::clamp(state.CurrentTabVCI, 1, std::max(1, book.sheetCount())));
    EResetIterations(book);
    ReenterConditionalFormulas(book, CurrencySheet);
}

// Replaces "IF(" by itself, which changes no text but makes the workbook take the formulas in
// again. Covers the used area of sheets 1 to `lastSheet`, or fewer if the workbook is shorter, and
// puts the repaint setting back as it was.
void ReenterConditionalFormulas(sheet::Workbook& book, int lastSheet)
{
    // The program writes its formulas with the engine's own function names.
    static const QString conditional = QStringLiteral("IF(");
    const bool repaint = book.repaint();
    book.setRepaint(false);
    for (int n = 1; n <= std::min(lastSheet, book.sheetCount()); ++n) {
        sheet::Sheet& s = book.sheet(n);
        if (s.lastRow() > 0 && s.lastCol() > 0)
            s.replaceInFormulas(conditional, conditional, {1, 1, s.lastRow(), s.lastCol()});
    }
    book.setRepaint(repaint);
}

// Iteration lets formulas that refer to each other in a circle settle. The workbook's own limits
// for it are kept.
void EResetIterations(sheet::Workbook& book)
{
    book.setAutoRecalc(true);
    book.setIteration(true, book.maxIterations(), book.maxChange());
}

// Returns 0 while C7 of the summary holds the default formula, compared without regard to case or
// outer blanks. Any other content counts as typed, and a typed 0 gives the same result.
double TypedSellingPrice(const sheet::Workbook& book)
{
    const sheet::Sheet& summary = book.sheet(SummarySheet);
    if (summary.formula(7, 3).trimmed().compare(DefaultSellingPriceFormula, Qt::CaseInsensitive) == 0)
        return 0;
    return summary.number(7, 3);
}

void EOverUnload(EnvironmentWindow& window, EnvironmentState& state)
{
    if (!state.DataSheetIsLoaded)
        return;
    sheet::Workbook& book = window.EnvironWorkbook();
    // The sheet and the two summary values are noted on each call, before the flag is tested, so
    // they stay current even when the file has already been written.
    state.CurrentTabVCI = book.currentSheet();
    if (book.sheetCount() >= SummarySheet) {
        state.ImageOfEnvirCell = TypedSellingPrice(book);
        state.ImageOfEnvirPR = book.sheet(SummarySheet).number(7, 8);
    }
    // Raised after the first pass, so the file is written once per load; EmulateEnvironForm_Load
    // lowers it again.
    if (window.UnloadIsOverFlag())
        return;
    window.UnloadIsOverFlag() = true;
    ui::BusyCursor busy;
    const QString work = EnvironmentWorkFile(window.Base().QuotationID);
    QFile::remove(work);
    try {
        book.write(work, sheet::FileFormat::Vts);
    } catch (const std::exception& error) {
        ui::MsgBox(Text(2531) + QStringLiteral("\n\n") + QString::fromUtf8(error.what()), ui::vbCritical);
    }
    window.RecordEnvironSheetFlag() = true;
}

} // namespace environment
