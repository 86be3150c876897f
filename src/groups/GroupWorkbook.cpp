/*
 * Moves a group's calculation workbook between the XtendedCalc field, files in the temporary
 * folder and a workbook in memory. The workbook is read from and written to files, so each
 * transfer with the field passes through a temporary one. Loading tries the group's cache first,
 * then the field, and afterwards renews what the base and the active estimate own: sheet names,
 * composition rows and variables. Storing goes through StoreFileInGroup, which holds the
 * transaction. Database failures arrive through dao::ErrorNumberOf and workbook failures as
 * exceptions, which are mostly turned into a text for the caller.
 */
#include "groups/GroupWorkbook.h"

#include "database/FieldFiles.h"
#include "groups/GroupCompositionRows.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cmath>

namespace groups {

using startup::Text;

namespace {

// Limit for one call of DeleteGroupCalcCaches; caches beyond it stay on disk.
constexpr int MaxCachesDeleted = 201;
// Last sheet row that CreateGroupCalc fills with a quantity.
constexpr int MaxMovedRows = 5000;
constexpr int ExtentRowCell = 1;  // IV1: rows shown in browse mode
constexpr int ExtentColCell = 2;  // IV2: columns shown in browse mode
constexpr int ExtentColumn = 256; // IV
// Text numbers of the headings of columns A to H, in the order in which WriteCompositionRows fills
// B to H.
constexpr int RowsHeadings[] = {5558, 4441, 5720, 2768, 2756, 1456, 1521, 1230};
// A stored workbook shorter than this is none.
constexpr qint64 MinStoredCalcBytes = 11;
const QLatin1String ReadTestFile("TempTST.VTS");

// Named after the second of the day: 01:00:05 is second 3605 and gives Ar03605.tmp. Two calls
// within one second give the same name, so callers delete what is there before using it.
QString ScratchFile()
{
    return startup::G().TempFolder +
           QStringLiteral("Ar%1.tmp")
               .arg(QTime::currentTime().msecsSinceStartOfDay() / 1000 % 100000, 5, 10, QLatin1Char('0'));
}

// Counts on a dot and three letters at the end of the base's file name.
QString CachePrefix(const QString& basePath)
{
    const QString file = QFileInfo(basePath).fileName();
    return file.left(file.size() - 4);
}

// A dynaset, because StoreFileInGroup edits the row it finds.
dao::Recordset OpenGroupRecordset(const dao::Database& base, int index)
{
    return base.OpenRecordset(QStringLiteral("SELECT * FROM Groups WHERE MasterGroupIndex = ?"), {index},
                              dao::dbOpenDynaset);
}

// Turns the workbook's exception into false and a text; `error` keeps its former content on
// success.
bool ReadBook(sheet::Workbook& book, const QString& path, QString& error)
{
    try {
        book.read(path);
        return true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}

// Browse mode shows the rows and columns that IV1 and IV2 of sheet 1 give.
void ApplyBrowseExtent(sheet::Workbook& book)
{
    sheet::Sheet& calc = book.sheet(CalcSheet);
    const double rows = calc.number(ExtentRowCell, ExtentColumn);
    // Values outside the limits leave the sheet's size as it was; 12.4 rows are rounded to 12.
    if (rows > 0 && rows < 65536)
        calc.setRowCount(int(std::lround(rows)));
    const double cols = calc.number(ExtentColCell, ExtentColumn);
    if (cols > 0 && cols < 256)
        calc.setColCount(int(std::lround(cols)));
}

} // namespace

// Clears the old texts first, so that rows left from a longer composition do not survive. Column A
// is not touched, since it holds the workbook's own quantities and formulas.
void WriteCompositionRows(const dao::Database& base, int index, sheet::Workbook& book)
{
    sheet::Sheet& rows = book.sheet(RowsSheet);
    // A virtual row's texts are the workbook's own.
    for (int row = FirstCalcRow; row <= rows.lastRow(); ++row)
        if (!IsVirtualRowFile(rows.text(row, BaseFileCol)))
            rows.clear(sheet::Range{row, DescriptionCol, row, BaseFileCol}, sheet::ClearKind::Contents);
    // The error number is dropped: if the query fails, the rows stay cleared or partly filled and
    // the load goes on.
    dao::ErrorNumberOf([&] {
        dao::RowReader reader = base.ReadRows(
            QStringLiteral("SELECT ArticleDescription, ArticleReference, ArticleFamilly, ArticleSupplier, "
                           "ArticleUserField, ArticlePath, ArticleDatabase FROM ArticlesInGroup "
                           "WHERE AuxGroupIndex = ? ORDER BY ArticleOrder"),
            {index});
        // The first article goes to row 3, the second to row 4. ArticleOrder must therefore match
        // the order of the quantities in column A.
        for (int row = FirstCalcRow; reader.Next(); ++row) {
            // Just the marker is written for a virtual row, which leaves its other columns to the
            // workbook.
            if (IsVirtualRowFile(reader.Value(6).toString())) {
                rows.setText(row, BaseFileCol, QLatin1String(VirtualRowFile));
                continue;
            }
            // The five texts go to columns B to F; the directory number and the base file follow
            // in G and H.
            for (int col = 0; col < 5; ++col)
                rows.setText(row, col + 2, reader.Value(col).toString());
            rows.setNumber(row, 7, reader.Value(5).toDouble());
            rows.setText(row, 8, reader.Value(6).toString());
        }
    });
}

QString StoreFileInGroup(const dao::Database& base, int index, const QString& field, const QString& file)
{
    dao::Workspace& workspace = startup::G().TheWorkspace;
    QString failure;
    workspace.BeginTrans();
    dao::Error error(0, QString());
    const int number = dao::ErrorNumberOf(
        [&] {
            dao::Recordset group = OpenGroupRecordset(base, index);
            if (group.EOF_()) {
                failure = Text(3487);
                return;
            }
            // Nothing reaches the row until Update, which is skipped when the file could not be
            // put into the field.
            group.Edit();
            if (file.isEmpty())
                group(field).setValue(QVariant());
            else
                failure = database::StoreFileInField(group(field), file);
            if (failure.isEmpty())
                group.Update();
            group.Close();
        },
        &error);
    // Two kinds of failure are checked: a database error gives a number, a missing group or a
    // failed file transfer a text. Either one leads to the rollback.
    if (number == 0 && failure.isEmpty()) {
        workspace.CommitTrans();
        return {};
    }
    // Wrapped so that an error in the rollback itself does not replace the failure being reported.
    dao::ErrorNumberOf([&] { workspace.Rollback(); });
    return failure.isEmpty() ? error.Description() : failure;
}

QString GroupCalcCacheFile(const QString& basePath, int index)
{
    return startup::G().TempFolder + CachePrefix(basePath) +
           QStringLiteral("%1.gts").arg(index, 7, 10, QLatin1Char('0'));
}

void DeleteGroupCalcCaches(const QString& basePath)
{
    const QDir temp(startup::G().TempFolder);
    const QStringList caches =
        temp.entryList({CachePrefix(basePath) + QStringLiteral("*.gts")}, QDir::Files, QDir::Name);
    for (int i = 0; i < caches.size() && i < MaxCachesDeleted; ++i)
        QFile::remove(temp.filePath(caches.at(i)));
}

// False also when the group does not exist or the query fails.
bool HoldsGroupCalc(const dao::Database& base, int index)
{
    bool holds = false;
    dao::ErrorNumberOf([&] {
        dao::RowReader reader =
            base.ReadRows(QStringLiteral("SELECT XtendedCalc FROM Groups WHERE MasterGroupIndex = ?"), {index});
        holds = reader.Next() && !reader.Value(0).toByteArray().isEmpty();
    });
    return holds;
}

// Judge by the result and not by `error`: a cache that does not read leaves its text there even
// when the field then loads.
bool LoadGroupCalcWorkbook(const dao::Database& base, const QString& basePath, int index, sheet::Workbook& book,
                           QString& error)
{
    bool loaded = false;
    const QString cache = GroupCalcCacheFile(basePath, index);
    if (QFileInfo::exists(cache) && ReadBook(book, cache, error)) {
        // Applied to a cached copy alone; a workbook taken from the field keeps its stored size.
        ApplyBrowseExtent(book);
        loaded = true;
    }
    if (!loaded) {
        const QString scratch = ScratchFile();
        QFile::remove(scratch);
        QString extractError;
        dao::ErrorNumberOf([&] {
            dao::Recordset group = OpenGroupRecordset(base, index);
            if (!group.EOF_())
                extractError = database::ExtractFieldToFile(group(QStringLiteral("XtendedCalc")), scratch);
            group.Close();
        });
        loaded = extractError.isEmpty() && ReadBook(book, scratch, error);
        if (!extractError.isEmpty())
            error = extractError;
        QFile::remove(scratch);
    }
    if (!loaded) {
        error = Text(7888) + QStringLiteral("\n\n") + Text(7887) + QStringLiteral("\n\n") + error;
        // The steps below still run on the emptied book, so even after a failure the caller gets
        // two named sheets with the group's rows.
        book.clear();
    }
    // The order matters: sheet 2 must exist before the rows are written to it, and the variables
    // must be defined before the recalculation, or formulas would be worked out without them.
    EnsureTwoSheetsInGroupCalc(book);
    NameGroupCalcSheets(book);
    WriteCompositionRows(base, index, book);
    LoadENVVarInGroupCalc(book);
    book.recalcAll();
    book.setAutoRecalc(true);
    book.setCurrentSheet(CalcSheet);
    return loaded;
}

bool StoredGroupCalcReads(const dao::Database& base, int index, QString& error)
{
    const QString file = startup::G().TempFolder + ReadTestFile;
    QFile::remove(file);
    bool stored = false;
    QString extractError;
    const int number = dao::ErrorNumberOf([&] {
        dao::Recordset group = OpenGroupRecordset(base, index);
        if (!group.EOF_()) {
            const dao::Field field = group(QStringLiteral("XtendedCalc"));
            // The size is tested before extraction, so a field too short to hold a workbook counts
            // as empty and not as damaged.
            stored = field.FieldSize() >= MinStoredCalcBytes;
            if (stored)
                extractError = database::ExtractFieldToFile(field, file);
        }
        group.Close();
    });
    // A database error is treated like an empty field: neither says that a stored workbook is
    // unreadable.
    if (number != 0 || !stored)
        return true; // no stored workbook to test
    if (!extractError.isEmpty()) {
        error = extractError;
        return false;
    }
    sheet::Workbook book;
    return ReadBook(book, file, error);
}

bool ReadRetrievedGroupCalc(const QString& path, sheet::Workbook& book, QString& error)
{
    // Read into a separate workbook first, so that a failure leaves `book` as it was.
    sheet::Workbook read;
    read.setFormatSettings(book.formatSettings()); // the user's separators, as the book had them
    if (!ReadBook(read, path, error))
        return false;
    book.takeOver(read);
    LoadENVVarInGroupCalc(book);
    // Needed after the call above, which keeps a stored quantity when no estimate is active: a
    // copy saved with 12 goes back to 1 before the recalculation.
    book.defineName(QLatin1String(GroupQuantityName), QStringLiteral("1"));
    book.recalcAll();
    book.setAutoRecalc(true);
    book.setCurrentSheet(CalcSheet);
    return true;
}

void NameGroupCalcSheets(sheet::Workbook& book)
{
    // Renames only when the sheet exists, the text is a valid sheet name and the name really
    // differs.
    const auto name = [&](int number, int text) {
        const QString wanted = Text(text).trimmed();
        if (number <= book.sheetCount() && sheet::Workbook::IsValidSheetName(wanted) &&
            book.sheet(number).name() != wanted)
            book.renameSheet(number, wanted);
    };
    name(CalcSheet, 5574);
    name(RowsSheet, 1054);
    if (book.sheetCount() < RowsSheet)
        return;
    sheet::Sheet& rows = book.sheet(RowsSheet);
    rows.setText(1, 1, Text(4506));
    for (int col = 0; col < int(std::size(RowsHeadings)); ++col)
        rows.setText(2, col + 1, Text(RowsHeadings[col]));
}

// With five sheets, three are deleted starting at the third. RowsSheet serves both as the position
// of the second sheet and as the wanted count.
void EnsureTwoSheetsInGroupCalc(sheet::Workbook& book)
{
    if (book.sheetCount() < RowsSheet)
        book.insertSheet(RowsSheet);
    else if (book.sheetCount() > RowsSheet)
        book.deleteSheets(RowsSheet + 1, book.sheetCount() - RowsSheet);
}

void LoadENVVarInGroupCalc(sheet::Workbook& book)
{
    const startup::Globals& g = startup::G();
    const int slot = g.CurrentQuotationID;
    if (startup::GetWhereAmIString() == QLatin1String("X") || slot < 0 || slot >= g.Estimates.slotCount()) {
        // Formulas may use the group's quantity before any estimate gave one.
        if (book.nameDefinition(QLatin1String(GroupQuantityName)).isEmpty())
            book.defineName(QLatin1String(GroupQuantityName), QStringLiteral("1"));
        return;
    }
    // Automatic recalculation is off while names are removed and defined again, so formulas are
    // not worked out against a half-filled set. The former setting returns at the end.
    const bool automatic = book.autoRecalc();
    book.setAutoRecalc(false);
    const QString prefix = Text(2425).left(4).toUpper();
    // Runs backwards because a deletion shifts the names after it. Only workbook-wide names whose
    // first four letters match the prefix go; names local to a sheet stay.
    for (int i = book.nameCount() - 1; i >= 0; --i) {
        const sheet::DefinedName& name = book.nameAt(i);
        if (name.scope == nullptr && name.name.left(4).toUpper() == prefix)
            book.deleteName(name.name);
    }
    const auto s = std::size_t(slot);
    const QString decimal = g.DecimalSeparator;
    for (std::size_t i = 0; i < std::size_t(startup::EstimateVariableCount); ++i) {
        const QString name = g.Estimates.EstimateVariableNames[s][i].trimmed();
        if (name.isEmpty())
            continue;
        QString value = g.Estimates.EstimateVariableValues[s][i];
        // Definitions need a point: with a comma as the user's separator, "3,5" is defined as 3.5.
        if (decimal != QLatin1String("."))
            value.replace(decimal, QStringLiteral("."));
        try {
            book.defineName(name, value);
        } catch (const std::exception&) {
            // A name the workbook refuses stays undefined.
        }
    }
    // Defined after the loop, so an estimate variable of the same name cannot override it.
    book.defineName(QLatin1String(GroupQuantityName), QStringLiteral("1"));
    book.setAutoRecalc(automatic);
}

// The scratch file is complete before the field is touched, so a failed write leaves the stored
// workbook in place.
QString StoreGroupCalcInBase(const dao::Database& base, int index, sheet::Workbook& book)
{
    const QString scratch = ScratchFile();
    QFile::remove(scratch);
    try {
        book.write(scratch);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    const QString failure = StoreFileInGroup(base, index, QStringLiteral("XtendedCalc"), scratch);
    QFile::remove(scratch);
    return failure;
}

void KeepGroupCalcInCache(const QString& basePath, int index, bool marked, sheet::Workbook& book)
{
    const QString cache = GroupCalcCacheFile(basePath, index);
    // Removed first in each case, so an unmarked group leaves no old copy for
    // LoadGroupCalcWorkbook to prefer over the field.
    QFile::remove(cache);
    if (!marked)
        return;
    try {
        book.write(cache);
    } catch (const std::exception&) {
        // A partly written cache would be tried before the field at the next load.
        QFile::remove(cache);
    }
}

QString CreateGroupCalc(const dao::Database& base, int index)
{
    sheet::Workbook book;
    sheet::Sheet& rows = book.sheet(1);
    dao::ErrorNumberOf([&] {
        dao::RowReader reader = base.ReadRows(QStringLiteral("SELECT ArticleQuantity FROM ArticlesInGroup WHERE "
                                                             "AuxGroupIndex = ? ORDER BY ArticleOrder"),
                                              {index});
        // The limit is tested before Next. Quantities 4 and 2.5 go to A3 and A4, and row 4998 of
        // the group lands in A5000, the last one filled.
        for (int row = 1; row <= MaxMovedRows - 2 && reader.Next(); ++row)
            rows.setNumber(row + 2, 1, reader.Value(0).toDouble());
    });
    // Placeholders for the title and heading rows; NameGroupCalcSheets puts its texts there when
    // the workbook is loaded.
    rows.setNumber(1, 1, 0);
    rows.setNumber(2, 1, 0);
    // Inserting at position 1 pushes the sheet just filled to position 2, where the other
    // functions expect the rows. Columns B to H are filled at the next load.
    book.insertSheet(CalcSheet);
    return StoreGroupCalcInBase(base, index, book);
}

// The empty file name makes StoreFileInGroup set the field to null, after which HoldsGroupCalc
// answers false.
QString KillGroupCalc(const dao::Database& base, int index)
{
    return StoreFileInGroup(base, index, QStringLiteral("XtendedCalc"), QString());
}

} // namespace groups
