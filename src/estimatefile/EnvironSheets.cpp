/*
 * Keeps an estimate's two workbooks as whole files in EnvironTable and brings them back through
 * work files in TempFolder. The records are found by position alone, the environment first and the
 * bill second. A store copies an environment work file that is already on disk, but writes the
 * bill workbook out from memory first. When a workbook fails to go in, its option is set to -1,
 * and 0 after a success; the loaders look at that option and refuse a stored workbook whose last
 * store failed. Both loaders return true for "not loaded".
 */
#include "estimatefile/EnvironSheets.h"

#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/TrailingRows.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QCoreApplication>
#include <QFile>

namespace estimatefile {

namespace {

using startup::Text;

const QString kEnvironTable = QStringLiteral("EnvironTable");
const QString kDontLoadEnv = QStringLiteral("Dont_Load_Env");
const QString kDontLoadBord = QStringLiteral("Dont_Load_Bord");

// Writes the workbook to `path`, replacing an older file; false on failure.
bool WriteWorkFile(sheet::Workbook& book, const QString& path)
{
    QFile::remove(path);
    try {
        book.write(path, sheet::FileFormat::Vts);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The detail follows the lead text with no separator and may be empty, as it is when the bill
// workbook could not be written to disk.
QString StoreFailureText(int lead, const QString& detail)
{
    return Text(lead) + detail + QStringLiteral("\n\n") + Text(2563) + QStringLiteral("\n\n") + Text(5371);
}

// Moves the recordset to record `number` (1 or 2) in table order.
bool MoveToRecord(dao::Recordset& records, int number)
{
    // With one record in the table, asking for record 2 returns false here without moving; with
    // two, MoveFirst and one MoveNext reach it.
    if (records.RecordCount() < number)
        return false;
    records.MoveFirst();
    if (number == 2)
        records.MoveNext();
    return !records.EOF_();
}

} // namespace

QString EnvironWorkFile(int slot)
{
    // Slot 7 gives DATS0007.TMP. The file name is joined straight to TempFolder, which must
    // therefore end with a separator.
    return startup::G().TempFolder + QStringLiteral("DATS%1.TMP").arg(slot, 4, 10, QLatin1Char('0'));
}

QString BordereauWorkFile()
{
    return startup::G().TempFolder + QStringLiteral("MASTERSH.TMP");
}

// The first failure ends the store, so the bill is not attempted after a failed environment store.
// RecordEnvironSheet then stays set, and the next full store tries the environment again.
bool StoreSheetsInEnvironTable(const dao::Database& database, const EnvironStoreWindow& window, bool billOnly)
{
    ui::BusyCursor busy;
    const StatusText status(QStringLiteral(" "));
    dao::Recordset records;
    dao::Error error(0, {});
    if (dao::ErrorNumberOf([&] { records = database.OpenRecordset(kEnvironTable, dao::dbOpenTable); }, &error) != 0) {
        ui::MsgBox(StoreFailureText(2531, error.Description()), ui::vbCritical, Text(2492));
        return true;
    }
    const QString environFile = EnvironWorkFile(window.slot);
    // The flag's pointer may be null and is tested before it is read. When this block is skipped,
    // record 1 and "Dont_Load_Env" stay as they were.
    if (!billOnly && window.RecordEnvironSheet && *window.RecordEnvironSheet && QFile::exists(environFile)) {
        ShowStatusPanel(Text(5905));
        QString failure;
        // Failure arrives in two ways: a DAO error ends the lambda and gives a number, while
        // StoreFileInField returns a text. Both end up in `failure`, which is why it is declared
        // outside.
        const int failed = dao::ErrorNumberOf(
            [&] {
                if (records.RecordCount() == 0) {
                    records.AddNew();
                } else {
                    MoveToRecord(records, 1);
                    records.Edit();
                }
                failure = database::StoreFileInField(records(u"DataString"), environFile);
                if (failure.isEmpty()) {
                    records(u"CurrentSheet").setValue(window.CurrentTabVCI);
                    records.Update();
                } else {
                    records.CancelUpdate();
                }
            },
            &error);
        // A text already set is kept, even if the CancelUpdate above raised an error of its own.
        // The CancelUpdate here is guarded because the error may have come before any edit was
        // begun.
        if (failed != 0 && failure.isEmpty()) {
            dao::ErrorNumberOf([&] { records.CancelUpdate(); });
            failure = error.Description();
        }
        if (!failure.isEmpty()) {
            ui::MsgBox(StoreFailureText(2531, failure), ui::vbCritical, Text(2492));
            records.Close();
            WriteEstimateOption(database, kDontLoadEnv, -1);
            return true;
        }
        *window.RecordEnvironSheet = false;
        WriteEstimateOption(database, kDontLoadEnv, 0);
    }

    ShowStatusPanel(Text(5906));
    // Without a bill workbook the store ends here as a success and leaves "Dont_Load_Bord" alone.
    if (!window.bordereau) {
        records.Close();
        return false;
    }
    // The stored workbook carries no empty trailing rows and columns; a failed trim stores it as it is.
    try {
        RemoveBottomLinesRightCols(*window.bordereau, EstimateBookIndex);
    } catch (const std::exception&) {
    }
    QString billFile = BordereauWorkFile();
    if (!WriteWorkFile(*window.bordereau, billFile)) {
        // A second name is tried when the first cannot be written; only when both fail is the
        // store given up. The loader still extracts to the first name, since the name used here is
        // not recorded.
        billFile = startup::G().TempFolder + QStringLiteral("XASTERSH.TMP");
        if (!WriteWorkFile(*window.bordereau, billFile)) {
            records.Close();
            ui::MsgBox(StoreFailureText(992, QString()), ui::vbCritical, Text(2492));
            WriteEstimateOption(database, kDontLoadBord, -1);
            return true;
        }
    }
    QString failure;
    const int failed = dao::ErrorNumberOf(
        [&] {
            // An existing second record is edited in place, so repeated stores do not make the
            // table grow.
            if (MoveToRecord(records, 2)) {
                records.Edit();
            } else {
                records.AddNew();
            }
            failure = database::StoreFileInField(records(u"DataString"), billFile);
            if (!failure.isEmpty()) {
                records.CancelUpdate();
                return;
            }
            // LoadBordereauSheet does not read this field; it selects sheet 1 itself.
            records(u"CurrentSheet").setValue(0);
            records.Update();
        },
        &error);
    if (failed != 0 && failure.isEmpty()) {
        dao::ErrorNumberOf([&] { records.CancelUpdate(); });
        failure = error.Description();
    }
    // Guarded, so that an error on closing cannot skip the report and the option below.
    dao::ErrorNumberOf([&] { records.Close(); });
    if (!failure.isEmpty()) {
        // The record keeps the workbook stored last; the next opening must not trust it.
        ui::MsgBox(failure, ui::vbCritical);
        WriteEstimateOption(database, kDontLoadBord, -1);
        return true;
    }
    WriteEstimateOption(database, kDontLoadBord, 0);
    return false;
}

bool LoadBordereauSheet(const dao::Database& database, sheet::Workbook& bordereau, const EstimateOptions& options)
{
    ui::BusyCursor busy;
    const QString billFile = BordereauWorkFile();
    bool notLoaded = false;
    // The old work file goes first, so that an earlier workbook is not read in place of the stored
    // one. If it cannot be deleted, the table is not opened at all.
    if (QFile::exists(billFile) && !QFile::remove(billFile)) {
        notLoaded = true;
    } else {
        dao::Recordset records;
        bool stored = false;
        // An error while opening or moving leaves `stored` false, and an empty field counts as
        // nothing stored. Both return early with `bordereau` untouched.
        dao::ErrorNumberOf([&] {
            records = database.OpenRecordset(kEnvironTable, dao::dbOpenTable);
            stored = MoveToRecord(records, 2) && records(u"DataString").FieldSize() > 0;
        });
        if (!stored) {
            dao::ErrorNumberOf([&] { records.Close(); });
            return true;
        }
        // Tested after `stored`, so the box appears only when there is a workbook being refused.
        if (ReadEstimateOption(database, kDontLoadBord) != 0) {
            ui::MsgBox(Text(1139) + QStringLiteral("\n\n") + Text(4363), ui::vbInformation, QStringLiteral("\""));
            records.Close();
            return true;
        }
        QString failure;
        {
            // The block limits the status text to the extraction, before any message box.
            const StatusText status(Text(4314));
            failure = database::ExtractFieldToFile(records(u"DataString"), billFile);
            records.Close();
        }
        if (!failure.isEmpty())
            ui::MsgBox(failure, ui::vbCritical);
        try {
            bordereau.read(billFile);
            // The window works on both sheets: a workbook without them cannot serve.
            if (bordereau.sheetCount() < 2)
                throw std::runtime_error("no bordereau sheet");
            ApplyPalette(bordereau, options);
            bordereau.setCurrentSheet(1);
        } catch (const std::exception&) {
            // Damaged, or not in our workbook format: an empty workbook for the rebuild.
            ui::MsgBox(Text(3877), ui::vbCritical);
            bordereau.clear();
            ApplyPalette(bordereau, options);
            notLoaded = true;
        }
    }
    TidyMainBookAfterLoad(bordereau);
    bordereau.setCurrentSheet(1);
    bordereau.sheet(1).setSelection(sheet::Range::cell(3, 2));
    return notLoaded;
}

bool LoadEnvironSheet(const dao::Database& database, int slot, sheet::Workbook& environment, int& currentSheet)
{
    // Unlike the bill loader, this one refuses without a message.
    if (ReadEstimateOption(database, kDontLoadEnv) != 0)
        return true;
    ui::BusyCursor busy;
    const QString file = EnvironWorkFile(slot);
    QString failure;
    bool stored = false;
    dao::Recordset records;
    dao::ErrorNumberOf([&] {
        records = database.OpenRecordset(kEnvironTable, dao::dbOpenTable);
        stored = MoveToRecord(records, 1) && records(u"DataString").FieldSize() > 0;
        if (!stored)
            return;
        // Set only when a workbook is stored, but before it is read: on a later read failure the
        // caller's value has already changed.
        currentSheet = records(u"CurrentSheet").Value().toInt();
        QFile::remove(file);
        failure = database::ExtractFieldToFile(records(u"DataString"), file);
    });
    dao::ErrorNumberOf([&] { records.Close(); });
    if (!stored)
        return true;
    try {
        // Thrown so that a failed extraction and an unreadable file share one handler and one box,
        // which prefers the extraction's own text.
        if (!failure.isEmpty())
            throw std::runtime_error("extraction failed");
        environment.read(file);
        return false;
    } catch (const std::exception&) {
        ui::MsgBox(failure.isEmpty() ? Text(3877) : failure, ui::vbCritical);
        environment.clear();
        return true;
    }
}

void TidyMainBookAfterLoad(sheet::Workbook& bordereau)
{
    const int current = bordereau.currentSheet();
    bordereau.sheet(1).setColHidden(10, sheet::MaxCols, true);
    bordereau.setCurrentSheet(current);
}

} // namespace estimatefile
