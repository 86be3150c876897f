// Find Source: from a minute line back to where it came from. A line of a
// configuration block restarts its configurator on the files kept in the
// block's header; another line shows its article or group in its base's window.
#include "estimatewindow/MinuteToolsPart.h"

#include "articles/ListArtMatrix.h"
#include "attachments/ConfiguratorLaunch.h"
#include "attachments/SupplierConfigurations.h"
#include "database/DirectoryFiles.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/nomenclature/NomenclatureEditing.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "platform/zip/Zip.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"
#include "transfer/DatedBases.h"
#include "transfer/GroupWindowBase.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

// Bounds the configuration keys read, binaryfile1 to binaryfile5.
constexpr int MostKeptFiles = 5;
constexpr int LastBlockColumn = 256;
// Temporary name, inside the exchange folder, for the archive taken from the block header's field.
const QString KeptFilesArchive = QStringLiteral("6.zip");

// Marks of the lines inside a configuration block. The header carries T instead, which is why a
// walk over these marks stops on it.
bool IsBlockLineMark(QChar mark)
{
    return mark == QLatin1Char('S') || mark == QLatin1Char('R');
}

} // namespace

// Rows without a key give a blank mark, so they end the walks up and down a block just as an
// ordinary line does.
QChar MinuteToolsPart::BlockMarkOfRow(int row)
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const QString key = sheet.text(row, minute::TaskKeyColumn);
    if (key.isEmpty())
        return QLatin1Char(' ');
    return EditLockMarkOf(session_.WPRObject, key, int(sheet.number(row, minute::LineNumberSheetColumn)));
}

// Positions the recordset on the current line first, then takes one of two paths: a block header
// restarts its configurator, and everything else goes to ShowSourceOfLine. DialogParam3 to
// DialogParam7 are emptied before any check, so a search given up early leaves no values of a
// previous one behind.
void MinuteToolsPart::FindTheCurrentArticle()
{
    startup::Globals& g = G();
    for (QString* param : {&g.DialogParam3, &g.DialogParam4, &g.DialogParam5, &g.DialogParam6, &g.DialogParam7})
        param->clear();
    const bool nomenclature = session_.Window->TheWhereAmIString == QLatin1String("N");
    // Each view has its own positioning method, and both give false when the search must not go
    // on.
    if (nomenclature ? !PositionOnNomenclatureRow() : !PositionOnMinuteRow())
        return;
    if (!nomenclature) {
        // A line of a configuration block goes up to its header.
        sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
        const int start = sheet.activeCell().row;
        int row = start;
        if (IsBlockLineMark(BlockMarkOfRow(row))) {
            // With the header in row 5 and block lines in rows 6 to 8, a cursor in row 7 climbs to
            // row 5. Row 1 stops the climb in any case.
            while (row > 1 && IsBlockLineMark(BlockMarkOfRow(row)))
                --row;
            // When the row reached has no minute line, the recordset goes back to the line the
            // user was on, because ShowSourceOfLine reads whatever record is current.
            if (!MinuteView().SeekMinuteLineOfRow(row)) {
                row = start;
                MinuteView().SeekMinuteLineOfRow(row);
            }
        }
        if (BlockMarkOfRow(row) == QLatin1Char('T')) {
            // end becomes the first row after the block: for a header in row 5 and lines up to row
            // 8 it is 9, and 8 is passed on as the last row.
            int end = row + 1;
            while (end <= sheet.rowCount() && IsBlockLineMark(BlockMarkOfRow(end)))
                ++end;
            // A block starting in row 1, or one not followed by a row short of the sheet's last,
            // is not restarted; the search then ends without showing a source.
            if (row > 1 && end < sheet.rowCount())
                RestartConfiguratorOfBlock(row, end - 1);
            g.DialogParam9.clear();
            return;
        }
    }
    ShowSourceOfLine(nomenclature);
    // DialogParam9 carries its request for one search only, so it is emptied once the source has
    // been shown, as it is after a block.
    g.DialogParam9.clear();
}

// True only when a single row is selected and the recordset could be placed on it. Line zero is
// refused without a message, a wider selection with one.
bool MinuteToolsPart::PositionOnMinuteRow()
{
    if (selection_.OnLineZero())
        return false;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::Range area = sheet.selection().areas.front();
    // Several cells of one row are accepted; only a second area or a second row makes the line
    // ambiguous.
    if (sheet.selection().areas.size() > 1 || area.row1 != area.row2) {
        ui::MsgBox(Text(5364), ui::vbExclamation, Text(5927));
        window_.GiveFocusTOActiveControl();
        return false;
    }
    return MinuteView().SetTheMinuteRecordset(false);
}

// The grouping option decides which row is read: 0 takes the current row, 1 the row above it, and
// higher values are refused because no single line can be chosen.
bool MinuteToolsPart::PositionOnNomenclatureRow()
{
    const qint16 grouping = session_.Options.NomGroupTheRows;
    if (grouping > 1) {
        ui::MsgBox(Text(1419), ui::vbExclamation, Text(4628));
        window_.GiveFocusTOActiveControl();
        return false;
    }
    // Rows grouped by article: the line shown is the one of the row above.
    if (grouping == 1 && session_.Workbooks[2]->sheet(1).activeCell().row <= 1) {
        ui::Beep();
        window_.GiveFocusTOActiveControl();
        return false;
    }
    // The call asks for these two texts, but only its result matters here; ShowSourceOfLine reads
    // the line again from the recordset.
    QString description, reference;
    return window_.Find<nomview::NomenclatureEditing>()->SetTheNomRecordset(description, reference,
                                                                            grouping == 1 ? -1 : 0);
}

// Runs as a chain in which each failure ends the restart: find the configuration, empty its
// exchange folder, select the block, put the kept files back, then launch. header and last are
// sheet rows, both included.
void MinuteToolsPart::RestartConfiguratorOfBlock(int header, int last)
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    if (!MinuteView().SeekMinuteLineOfRow(header))
        return;
    dao::Recordset& line = session_.Minute.MinuteRecordset;
    // Upper-casing makes the test for the extension independent of how the source was stored.
    const QString source = line("DatabaseSource").Value().toString().trimmed().toUpper();
    if (!source.endsWith(QLatin1String(".CFG")))
        return;
    // The file name starts after five leading characters. DOOR.CFG loses its last three letters,
    // becomes DOOR. and ends as DOOR.INI.
    const QString configName = source.mid(5).chopped(3) + QStringLiteral("INI");
    // The block names its configuration upper-cased: the file is found whatever its letter case.
    const bool plainName = attachments::IsBareFileName(configName) && !configName.contains(QLatin1Char('*')) &&
                           !configName.contains(QLatin1Char('?'));
    // The search takes a pattern, and a wildcard in the stored name could match some other
    // configuration. Such a name leaves found empty and gets the same message as a missing file.
    const QString found = plainName ? startup::GetFirstMatchingFile(G().WindowsFolder + configName) : QString();
    const QString configFile = attachments::ConfigurationFilePath(found);
    if (found.isEmpty() || !QFileInfo(configFile).isFile()) {
        ui::MsgBox(Text(4066) + QLatin1Char(' ') + configName + QLatin1Char(' ') + Text(5586), ui::vbExclamation,
                   Text(1687));
        window_.GiveFocusTOActiveControl();
        return;
    }
    bool failed = false;
    // Must come before RestoreKeptFiles: emptying the folder later would remove the files just put
    // back.
    attachments::EmptyConfigurationExchangeFolder(configFile, failed);
    if (failed) {
        window_.GiveFocusTOActiveControl();
        return;
    }
    const QString folder = attachments::ConfigurationExchangeFolder(configFile);
    // The whole block is selected: the answer takes its place.
    sheet.setActiveCell(header, sheet.activeCell().col);
    sheet.setSelection(sheet::Range{header, 1, last, LastBlockColumn});
    MinuteView().AssignSelLines();
    // The recordset is placed on the header again after the selection work, because
    // RestoreKeptFiles takes the archive from the current record.
    if (!MinuteView().SeekMinuteLineOfRow(header))
        return;
    // A configuration without this switch skips the restore and starts on the emptied folder.
    if (attachments::ConfigurationSwitch(QStringLiteral("EXCHANGE"), QStringLiteral("usebinaryfile"), configFile) &&
        !RestoreKeptFiles(configFile, folder))
        return;
    // The first two characters of the source are the directory number. This and the flag below are
    // set only once every check has passed, so an abandoned restart changes neither.
    G().CurrentDatabaseDirectory = source.left(2).toInt();
    LastCallWasFromASelectedConfig = true;
    attachments::LaunchConfigurationTool(false, false, configFile, false);
}

// Writes the current record's field out as an archive, then extracts its entries under the names
// the configuration gives. On false the user has already seen a message and the caller must not
// launch.
bool MinuteToolsPart::RestoreKeptFiles(const QString& configFile, const QString& folder)
{
    const QString archive = folder + KeptFilesArchive;
    const QString error = database::ExtractFieldToFile(session_.Minute.MinuteRecordset("DataTextString"), archive);
    if (!error.isEmpty()) {
        ui::MsgBox(error, ui::vbCritical, Text(2439));
        window_.GiveFocusTOActiveControl();
        return false;
    }
    // The kept files come back in their order, up to the first one not configured.
    for (int k = 1; k <= MostKeptFiles; ++k) {
        const QString name = attachments::ConfigurationValue(QStringLiteral("EXCHANGE"),
                                                             QStringLiteral("binaryfile%1").arg(k), configFile);
        if (name.isEmpty())
            break;
        zip::ExtractOptions options;
        // Entries are counted from 0 and keys from 1, so binaryfile1 receives item 0 and
        // binaryfile5 item 4.
        options.item = k - 1;
        // A configured name must be a plain file name. One with a folder part, such as sub/a.txt,
        // differs from its fileName and gets the invalid-name code, which keeps every write inside
        // the exchange folder.
        const int code = QFileInfo(name).fileName() == name ? zip::ExtractToFile(archive, folder + name, options)
                                                            : int(zip::UnzipInvalidName);
        // One failing entry ends the whole restore. The archive is removed, while files extracted
        // in earlier rounds stay in the folder.
        if (code != zip::UnzipOk) {
            QFile::remove(archive);
            ui::MsgBox(Text(4121) + QLatin1Char(' ') + folder + name + QStringLiteral(" (%1)").arg(code),
                       ui::vbCritical, Text(2520));
            window_.GiveFocusTOActiveControl();
            return false;
        }
    }
    QFile::remove(archive);
    return true;
}

// Expects MinuteRecordset on the wanted line. It checks the stored source, fills the dialog
// parameters that the base's window searches by, and then uses the window already showing that
// base or opens one.
void MinuteToolsPart::ShowSourceOfLine(bool fromNomenclature)
{
    startup::Globals& g = G();
    dao::Recordset& line = session_.Minute.MinuteRecordset;
    const QString stored = line("DatabaseSource").Value().toString().trimmed();
    bool numbered = false;
    // A source that does not start with a number, or whose number has no directory, does not come
    // from a base at all and gets its own message.
    const int directory = stored.left(2).toInt(&numbered);
    if (!numbered || database::DirectoryPath(directory).isEmpty()) {
        ui::MsgBox(Text(3899), ui::vbInformation, Text(4489));
        window_.GiveFocusTOActiveControl();
        return;
    }
    const QString source = ExistingBaseSource(stored);
    // The nomenclature view never climbs to a block header, so a configurator line arrives here
    // and is told apart from a base that cannot be found.
    if (source.isEmpty() && fromNomenclature && stored.toUpper().endsWith(QLatin1String(".CFG"))) {
        ui::MsgBox(Text(3469), ui::vbExclamation, Text(5235));
        window_.GiveFocusTOActiveControl();
        return;
    }
    if (source.isEmpty()) {
        ui::MsgBox(Text(3748) + QLatin1Char(' ') + database::DirectoryPath(directory) + stored.mid(4).trimmed() +
                       QLatin1Char(' ') + Text(2600),
                   ui::vbExclamation, Text(1224));
        window_.GiveFocusTOActiveControl();
        return;
    }
    const QString file = source.mid(5);
    const QString path = database::DirectoryPath(directory) + file;
    // A closing bracket just before the extension marks a dated base. The test reads the stored
    // text, not the source found for it.
    const bool dated = stored.toUpper().contains(QLatin1String("].TRB"));
    Quietly([&] {
        // Brings the clone to the same line as MinuteRecordset, by task index and line number.
        session_.Minute.MCloneRecordset.Seek("=", {line("TaskIndex").Value(), line("LineNumber").Value()});
    });
    const QString reference = line("Reference").Value().toString().trimmed();
    g.DialogParam4 = reference;
    // For a dated base with a reference, the other parameters stay empty as FindTheCurrentArticle
    // left them, so the search rests on the reference alone. Without a reference the description
    // and the remaining fields are needed.
    if (!dated || reference.isEmpty()) {
        g.DialogParam3 = line("Description").Value().toString().trimmed();
        g.DialogParam5 = line("Familly").Value().toString().trimmed();
        g.DialogParam6 = line("UserDefinedField").Value().toString().trimmed();
        g.DialogParam7 = line("Supplier").Value().toString().trimmed();
    }
    // A retrieval request left from before must not reach the window found or opened below.
    g.DialogParam10.clear();
    g.CurrentDatabaseDirectory = directory;
    const QString extension = QFileInfo(file).suffix().toUpper();
    if (extension != QLatin1String("TRB") && extension != QLatin1String("GRP")) {
        ui::MsgBox(Text(3898), ui::vbInformation, Text(4489));
        window_.GiveFocusTOActiveControl();
        return;
    }
    const bool group = extension == QLatin1String("GRP");
    bool retrieve = false;
    if (group) {
        // The question comes before any window is raised or opened, so Stop leaves the windows as
        // they are.
        const GroupLineSearch search = AskToRetrieveGroup();
        if (search == GroupLineSearch::Stop) {
            window_.GiveFocusTOActiveControl();
            return;
        }
        retrieve = search == GroupLineSearch::Retrieve;
        // The selection works on minute rows, so it is skipped when the sheet shows the
        // nomenclature.
        if (search != GroupLineSearch::FindAlone && !fromNomenclature)
            SelectGroupOfCurrentRow();
    }
    QWidget* open = group ? transfer::GroupWindowShowing(path) : transfer::ArticleWindowShowing(path);
    // A group window handles the request completely. Anything else falls through, and an open
    // window is then at least brought to the front.
    if (group && FindGroupInOpenWindow(open, retrieve))
        return;
    if (open) {
        if (auto* articles = qobject_cast<articles::ListArtMatrix*>(open)) {
            // Has to be set before MatchTheArticle is called; FindTheCurrentArticle empties it
            // once this method returns.
            g.DialogParam9 = QStringLiteral("FORRETRIEVING");
            articles->MatchTheArticle();
        }
        open->raise();
        open->activateWindow();
        return;
    }
    g.DialogParam9 = QStringLiteral("FORRETRIEVING");
    database::G().DataFileKindFilter = group ? QStringLiteral("GRP") : QStringLiteral("TRB");
    // With no window yet to call MatchTheGroup on, the request waits in the global for the window
    // about to open.
    if (retrieve)
        g.DialogParam10 = QLatin1String(transfer::RetrieveTheGroupRequest);
    transfer::OpenDatabaseWindow(source, true, G().MainWindow);
    // The new window takes the request when it opens; without one it lapses.
    if (retrieve && !transfer::GroupWindowShowing(path)) {
        g.DialogParam10.clear();
        QFile::remove(transfer::RetrievedGroupWorkbookFile());
    }
}

} // namespace estimatewindow
