/*
 * Runs the settings and update windows as modal dialogs that exchange their choices through the
 * program-wide DialogReply and DialogParam1 to 3. OfferConfigurationUpgrade opens the chooser,
 * reads its reply and either goes straight to the update window for the web or first lets
 * PrepareLocalUpdate check the chosen file. Those checks compare the file's date with the last
 * update, and an unknown date lets the update go on unless a workbook had to supply it. The
 * exchange fields are emptied at the end whatever the outcome.
 */
#include "mainwindow/InternetCommands.h"

#include "attachments/ConfiguratorLaunch.h"
#include "attachments/SupplierConfigurations.h"
#include "attachments/SupplierUpdate.h"
#include "database/DirectoryFiles.h"
#include "mainwindow/GetInternetAddress.h"
#include "mainwindow/MDITR.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/TextFiles.h"
#include "transfer/PriceFiles.h"

#include <QFileInfo>

#include <optional>

namespace mainwindow {

using startup::Text;

namespace {

// This reply means the web; any other non-empty reply of the chooser is taken as the path of a
// local file.
const QString InternetReply = QStringLiteral("INTERNET");
const QString LocalFileReply = QStringLiteral("UPGFROMLOCAL");
const QString WorkbookSuffix = QStringLiteral(".XLS");
// The serial dates a workbook's cell B8 may hold.
constexpr double EarliestWorkbookDate = 30000;
constexpr double LatestWorkbookDate = 60000;
// Lines of the last-update file: the last update from a price file, from a file of the configuration's format.
constexpr int PriceFileUpdateLine = 2;
// Lines are counted from 1; LastUpdateSerial subtracts one for the list index.
constexpr int OwnFormatUpdateLine = 4;

// A box of the update command, with the default pointers back first.
int UpgradeBox(MDITR& frame, const QString& prompt, int style, const QString& title)
{
    ui::SetMousePointer(ui::MousePointer::Default);
    frame.unsetCursor();
    return ui::MsgBox(prompt, style, title);
}

// Line `line` of the last-update file as a serial date; 0 when it cannot be read.
double LastUpdateSerial(const QString& ludFile, int line)
{
    const std::optional<QStringList> lines = startup::ReadTextLines(ludFile);
    if (!lines || lines->size() < line)
        return 0;
    bool number = false;
    const double serial = lines->at(line - 1).trimmed().toDouble(&number);
    return number ? serial : 0;
}

QString DayText(double serial)
{
    return sheet::SerialToDate(serial).toString(QStringLiteral("dd/MM/yyyy"));
}

// The date of an own-format workbook: the serial date in cell B8 of its first
// sheet, read in the main window's buffer workbook. Nothing after its message
// when the base is missing, the workbook cannot be read or B8 is out of range.
std::optional<double> WorkbookFileDate(MDITR& frame, const QString& file, const QString& baseFile)
{
    if (baseFile.isEmpty() || !QFileInfo::exists(baseFile)) {
        UpgradeBox(frame,
                   Text(3508) + QLatin1Char(' ') + startup::GetFolderPart(baseFile) +
                       QFileInfo(baseFile).completeBaseName() + QStringLiteral("\n\n") + Text(7830),
                   ui::vbCritical, Text(2846));
        return std::nullopt;
    }
    QString loadError;
    std::optional<double> date;
    // The lambda only notes an error or a date; the messages wait until the buffer workbook has
    // been given back.
    startup::WithBufferWorkbook([&](sheet::Workbook& workbook) {
        try {
            workbook.read(file);
        } catch (const sheet::Error& error) {
            loadError = error.what();
            return;
        }
        // Row 8, column 2 is B8; sheets count from 1.
        const sheet::Value value = workbook.sheet(1).value(8, 2);
        if (value.isNumber() && value.asNumber() >= EarliestWorkbookDate && value.asNumber() <= LatestWorkbookDate)
            date = value.asNumber();
    });
    // Tested for null and not for empty, so an error without a text still counts as one.
    if (!loadError.isNull()) {
        UpgradeBox(frame, Text(3449) + QLatin1Char(' ') + file + QStringLiteral("\n\n") + loadError, ui::vbCritical,
                   Text(4318));
        return std::nullopt;
    }
    if (!date)
        UpgradeBox(frame, Text(7820), ui::vbCritical, Text(4318));
    return date;
}

// Compares a dated local file with the base's last update; true when the update goes on.
bool AcceptsFileDate(MDITR& frame, double fileDate, double lastUpdate, bool ownFormat, bool baseExists)
{
    // A price file with no base yet has nothing to be older than.
    if (!ownFormat && !baseExists)
        return true;
    const QString dates = QStringLiteral("\n\n") + DayText(fileDate) + QStringLiteral(" - ") + DayText(lastUpdate) +
                          QStringLiteral("\n\n");
    // "No" is the default button, so a hasty Enter does not start the update.
    const auto ask = [&] {
        return UpgradeBox(frame, Text(540) + dates + Text(544), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                          Text(583)) == ui::vbYes;
    };
    // Own-format files may go back in time after a question. With a last update of 45000, a file
    // of 45010 passes at once, while 45000 and 44990 ask.
    if (ownFormat)
        return lastUpdate < fileDate || ask();
    // A price file older than the base is refused without a choice; the same date asks, a later
    // one passes. With 45000 in the base, 44990 is refused.
    if (fileDate < lastUpdate) {
        UpgradeBox(frame, Text(540) + dates + Text(3905), ui::vbExclamation, Text(3905));
        return false;
    }
    return fileDate > lastUpdate || ask();
}

// Checks the local file the user chose and sets the update window's hand-over;
// true when the update window opens.
bool PrepareLocalUpdate(MDITR& frame, const QString& configName, const QString& file)
{
    startup::Globals& g = startup::G();
    const QString config = attachments::ConfigurationFilePath(configName);
    const QString section = QStringLiteral("UPGRADE");
    const QString suffix = startup::ReadIniValue(section, QStringLiteral("localfilesuffix"), config).trimmed();
    // Compares the last four characters, so a configured suffix matches only when it has three
    // letters: "abc" fits "prices.abc". With none configured, only workbooks count as own format.
    const QString ending = file.right(4).toUpper();
    const bool workbook = ending == WorkbookSuffix;
    const bool ownFormat = workbook || ending == QLatin1Char('.') + suffix.toUpper();
    if (!ownFormat) {
        // Only price files are checked for their language, and before any hand-over field is set.
        const QString language = transfer::ReadPriceFileLanguage(file);
        if (language != Text(7078).trimmed()) {
            UpgradeBox(frame,
                       Text(7859) + QStringLiteral(" (") + language + QLatin1Char('/') + Text(7078) +
                           QStringLiteral(")\n\n") + Text(7858),
                       ui::vbExclamation, Text(4690));
            return false;
        }
    }
    // Set before the date checks; when one of them refuses, the caller skips the window and
    // empties the fields.
    g.DialogParam2 = startup::GetFolderPart(file);
    g.DialogParam3 = startup::GetFileNamePart(file);
    g.DialogReply = LocalFileReply;
    const QString ludFile = attachments::ConfigurationBaseFile(config, QStringLiteral(".LUD"));
    // Without a last-update file there is no date to compare, so the update goes on.
    if (ludFile.isEmpty() || !QFileInfo::exists(ludFile))
        return true;
    const double lastUpdate = LastUpdateSerial(ludFile, ownFormat ? OwnFormatUpdateLine : PriceFileUpdateLine);
    if (lastUpdate <= 0)
        return true;
    const QString baseFile = attachments::ConfigurationBaseFile(config, QStringLiteral(".TRB"));
    double fileDate = 0;
    // A workbook must yield a date or the update stops. Other files are dated by their name, and a
    // name without a date leaves 0, which skips the comparison.
    if (workbook) {
        const std::optional<double> date = WorkbookFileDate(frame, file, baseFile);
        if (!date)
            return false;
        fileDate = *date;
    } else if (const QDate date = BracketDateOfFileName(startup::GetFileNamePart(file)); date.isValid()) {
        fileDate = sheet::DateToSerial(date);
    }
    if (fileDate <= 0)
        return true;
    const bool baseExists = !baseFile.isEmpty() && QFileInfo::exists(baseFile);
    return AcceptsFileDate(frame, fileDate, lastUpdate, ownFormat, baseExists);
}

void ShowUpdateWindow(MDITR& frame)
{
    attachments::ConfigUpgrade update(&frame);
    database::RunModal(update);
}

} // namespace

void ShowInternetSettings(MDITR& frame)
{
    GetInternetAddress settings(&frame);
    database::RunModal(settings);
}

void ConfigurationUpgradeCommand(MDITR& frame, const QString& id)
{
    // The tool's tip carries the configuration's file name, so changing the tip changes which
    // configuration is updated. An unknown tool gives an empty name and no dialog opens.
    const toolbar::Tool* tool = frame.SSToolBarsMDITR->tool(id);
    OfferConfigurationUpgrade(frame, tool ? tool->toolTip().trimmed() : QString());
}

void OfferConfigurationUpgrade(MDITR& frame, const QString& configName)
{
    startup::Globals& g = startup::G();
    if (!configName.isEmpty()) {
        // The field works both ways: it brings the name to the chooser and brings the answer back.
        g.DialogReply = configName;
        attachments::UpgradeConfig chooser(&frame);
        database::RunModal(chooser);
        // A copy is needed, as PrepareLocalUpdate overwrites DialogReply while it still reads the
        // file's path.
        const QString reply = g.DialogReply;
        if (reply == InternetReply) {
            g.DialogParam1 = configName;
            // Empty folder and file name go with a web update, which has no local file.
            g.DialogParam2.clear();
            g.DialogParam3.clear();
            ShowUpdateWindow(frame);
        } else if (!reply.isEmpty()) {
            g.DialogParam1 = configName;
            if (PrepareLocalUpdate(frame, configName, reply))
                ShowUpdateWindow(frame);
        }
    }
    g.DialogReply.clear();
    g.DialogParam1.clear();
    g.DialogParam2.clear();
    g.DialogParam3.clear();
}

} // namespace mainwindow
