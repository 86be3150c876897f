/*
 * Hands the open estimate to a separate report generator program and follows its answers. HandOff
 * checks the estimate and marks its leaf tasks; StartGenerator then clears old marker files,
 * writes ForReports.INI and two workbooks, and launches the process. Control comes back through
 * the report timer: a tick leads to FollowMarkers, which looks at marker files in the user
 * settings folder and either waits, ends the exchange, or has the estimate recalculated and the
 * generator started again. EnterBusyState disables the estimate windows and Release enables them
 * again, so a path that ends the exchange has to go through Release.
 */
#include "printing/ReportGenerator.h"

#include "estimate/minute/MinuteLineRecalc.h"
#include "estimate/sheet/LevelFonts.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/dao/Dao.h"
#include "platform/printing/Printing.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "printing/PrintingGlobals.h"
#include "printing/ReportWindow.h"
#include "printing/SheetPrinting.h"
#include "printing/WaitPanel.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"
#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"
#include "transfer/TransferFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>

namespace reports {

using startup::Text;

namespace {

// Passed to ArmReportTimer after the first hand-off; ticks and restarts use OwnTimerInterval
// instead.
constexpr int FirstTimerInterval = 4000;
constexpr int OwnTimerInterval = 0;
// MarginToCheck gives up at this many tasks without an unforced price and asks for the check
// anyway.
constexpr int MarginWalkLimit = 33001;
// Row of the root task on the first sheet. Task position p is on row p + 3, so position 0 is row 3
// and position 10 is row 13.
constexpr int RootRow = 3;
constexpr int CostPriceColumn = 6;
constexpr int SellingPriceColumn = 9;
constexpr int FirstUserColumn = 36;
// This bit and RoundedModeBit are both bits of EnvirWord: the first makes MarginAccepted skip its
// question, the second is set by SwitchToRoundedMode.
constexpr qint32 NoMarginCheckBit = 0x800;
constexpr qint16 RoundedModeBit = 0x2000;

const QString ForReportsFile = QStringLiteral("ForReports.INI");
// The generator answers by the mere existence of these files; their content is not read here. The
// options and rounded mode markers are looked at only once the recalculation marker has been
// found.
const QString RecalculationMarker = QStringLiteral("PVCalc.TMP");
const QString OptionsMarker = QStringLiteral("COption.TMP");
const QString RoundedModeMarker = QStringLiteral("ModeChg.TMP");
const QString FinishedMarker = QStringLiteral("Finished.TMP");

using ColumnDefinitions = std::array<startup::ColumnDefinition, startup::MinuteFieldCount>;

QPointer<QProcess>& Generator()
{
    // A QPointer goes back to null by itself when the process object is deleted after its end, so
    // ReportGeneratorRuns never touches a dead object.
    static QPointer<QProcess> process;
    return process;
}

// ---------------------------------------------------------------- ForReports.INI

// The lines of ForReports.INI: numbers as the transfer file writes them, with a blank in
// place of a plus sign and one after, real numbers with the user's decimal separator.
class ReportLines {
public:
    // Written as it stands: a line break in the value would add a line and shift those after it,
    // which is what flat() prevents.
    void text(const QString& value) { lines_ << value; }
    void flat(const QString& value) { lines_ << FlattenReportText(value); }
    // Goes through double, so whole numbers keep their exact value up to 2^53.
    void number(qint64 value) { real(double(value)); }
    void real(double value) { lines_ << transfer::TransferNumberText(value); }
    // True is written as -1 and false as 0, with the blanks of number().
    void flag(bool value) { number(value ? -1 : 0); }
    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

void AddFont(ReportLines& out, const sheet::Font& font)
{
    out.flat(font.name);
    // The sheet keeps font sizes in twentieths of a point: 210 is written as 10.5.
    out.real(font.size / 20.0);
}

// Writes 16 lines: three flags of the simple task font, then name, size, six flags, alignment and
// colour of the subtotal style. Lines carry no names, so their order and number are the format.
void AddLevelStyles(ReportLines& out, const sheetcommands::LevelStyles& styles)
{
    const sheet::Font& simple = styles.SimpleTask.font;
    const sheetcommands::LevelStyle& sub = styles.SubTotal;
    out.flag(simple.bold);
    out.flag(simple.italic);
    out.flag(simple.underline);
    AddFont(out, sub.font);
    for (bool flag : {sub.font.bold, sub.font.italic, sub.font.underline, sub.font.strikeout, sub.font.outline,
                      sub.font.shadow})
        out.flag(flag);
    out.number(int(sub.alignment.horizontal));
    out.flag(sub.alignment.wrap);
    out.number(int(sub.alignment.vertical));
    out.number(sub.alignment.orientation);
    out.number(sub.font.color);
}

// Seven lines per column definition, in index order, hidden columns included, so that the place of
// a line gives its column.
void AddColumnDefinitions(ReportLines& out, const ColumnDefinitions& defs)
{
    for (const startup::ColumnDefinition& d : defs) {
        out.flat(d.ShownFieldName);
        out.number(d.PositionOfField);
        out.number(d.HAlign);
        out.text(d.NumberFormat);
        out.number(d.Width);
        out.number(d.BackColor);
        out.flat(d.ColumnFormula);
    }
}

// Goes column by column, not table by table: for one j come its three settings, then colour, width
// and format for each of the four k, which makes 15 lines per column.
void AddKindColumns(ReportLines& out, const startup::EstimateSlotArrays& e, std::size_t slot)
{
    for (std::size_t j = 0; j < std::size_t(startup::KindColumnCount); ++j) {
        for (std::size_t row = 0; row < 3; ++row)
            out.number(e.KindColumnSettings[slot][row][j]);
        for (std::size_t k = 0; k < 4; ++k) {
            out.number(e.KindColumnColors[slot][k][j]);
            out.number(e.KindColumnWidths[slot][k][j]);
            out.flat(e.KindColumnFormats[slot][k][j]);
        }
    }
}

// Nine lines per kind. The arrays are unrelated lists that share the index i, and they are
// interleaved here, so a new field would move the lines of the kinds after it.
void AddKinds(ReportLines& out, const startup::EstimateSlotArrays& e, std::size_t slot)
{
    for (std::size_t i = 0; i < std::size_t(startup::KindCount); ++i) {
        out.flat(e.EstimateVariableNames[slot][i]);
        out.flat(e.EstimateVariableValues[slot][i]);
        out.real(e.CurrencyRates[slot][i]);
        out.real(e.HoursRateUnitsPerHour[slot][i]);
        out.real(e.HoursRateBaseValues[slot][i]);
        out.flat(e.CurrencyCodes[slot][i]);
        out.flat(e.SupplyKindNames[slot][i]);
        out.flat(e.HoursRateNames[slot][i]);
        out.flat(e.HoursRateUnitNames[slot][i]);
    }
}

// Nine lines for each column from FirstUserColumn on: the list box flag, five numbers, the group
// formula and two fixed zeros.
void AddUserColumns(ReportLines& out, const ColumnDefinitions& defs)
{
    for (int j = FirstUserColumn; j < startup::MinuteFieldCount; ++j) {
        const startup::ColumnDefinition& d = defs[std::size_t(j)];
        out.flag(d.ListBox);
        for (qint16 value : {d.SummarySheet, d.SummaryDataOne, d.SummaryDataTwo, d.AllowEntry, d.SumGroupsKind})
            out.number(value);
        out.text(d.FormulaOnGroups);
        // Written as plain text, so these two zeros come without the blanks that number() puts
        // around a figure.
        out.text(QStringLiteral("0"));
        out.text(QStringLiteral("0"));
    }
}

// The first shown user column captioned as the factor column; 0 when none.
int FactorColumn(const ColumnDefinitions& defs)
{
    // Captions are compared trimmed and in upper case, so neither case nor outer blanks matter.
    const QString factor = Text(7460).trimmed().toUpper();
    for (int j = FirstUserColumn; j < startup::MinuteFieldCount; ++j) {
        const startup::ColumnDefinition& d = defs[std::size_t(j)];
        if (d.PositionOfField > 0 && d.ShownFieldName.trimmed().toUpper() == factor)
            return j;
    }
    // Cannot be mistaken for a column, since the search starts at index 36.
    return 0;
}

// Lines 1 to 43: the estimate's files, currencies, options and row-level fonts.
void AddEstimateSettings(ReportLines& out, ReportWindow& window, const sheetcommands::LevelStyles& styles)
{
    const startup::Globals& g = startup::G();
    const startup::EstimateSlotArrays& e = g.Estimates;
    const int slot = window.PrintBase().QuotationID;
    const std::size_t s = startup::SlotIndex(slot);
    const estimatefile::EstimateOptions& o = window.ReportOptions();
    out.text({});
    out.flat(e.EstimateFileNames[s]);
    out.flag(window.PrintBase().GlobalPVIsWrong);
    out.flat(g.DecimalSeparator);
    out.number(e.ViewExtendedColors[s]);
    out.text(e.ViewFontNames[s]);
    out.number(e.ViewFontSizes[s]);
    for (const QString& name : {o.MasterMoney, o.SingleCur, o.MultipleCur, o.SingleCent, o.MultipleCent})
        out.flat(name);
    for (qint64 value : {qint64(o.SharedRoundedMinute), qint64(o.EnvirWord), qint64(o.FreeBottomLines),
                         qint64(window.ReportValues().MaxiTotalLine)})
        out.number(value);
    AddFont(out, styles.GrandTotal.font);
    AddFont(out, styles.SimpleTask.font);
    out.number(styles.GrandTotal.font.color);
    out.number(0);
    out.flat(o.LanguageOfLetters);
    out.number(o.GenreWord);
    out.flat(startup::GetEstimateFileName(slot));
    out.flag(o.ForcedPriceHasToBeCompensated);
    AddLevelStyles(out, styles);
    out.flag(o.SurlinedPVLines != 0);
}

// Puts the whole file together in memory before anything is written. The calls below are the
// file's layout: moving one moves the lines, and adding a line means changing ForReportsLineCount
// as well.
QStringList ForReportsLines(ReportWindow& window)
{
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    const std::size_t s = startup::SlotIndex(window.PrintBase().QuotationID);
    const estimatefile::EstimateOptions& o = window.ReportOptions();
    const sheet::Workbook& book = window.PrintEstimateBook();
    sheetcommands::LevelStyles styles;
    // ReadLevelFontsFromSheet takes these three widths along with the styles; nothing here uses
    // them afterwards.
    int taskViewWidth = 0, bordereauWidth = 0, minuteWidth = 0;
    sheetcommands::ReadLevelFontsFromSheet(book, styles, {taskViewWidth, bordereauWidth, minuteWidth});
    const auto& defs = e.ViewColumnDefs[s];

    ReportLines out;
    AddEstimateSettings(out, window, styles);
    for (const QString& folder : startup::G().DatabaseDirectories)
        out.flat(folder);
    for (int colour = 1; colour <= 56; ++colour)
        out.number(book.paletteColor(colour));
    AddColumnDefinitions(out, defs);
    AddKindColumns(out, e, s);
    AddKinds(out, e, s);
    out.number(minute::GetNbDecRoundedQtyInMinutes(o.RoundedQtyInMinute));
    AddUserColumns(out, defs);
    // The masked bit becomes a bool before it is written, so a set bit gives -1 and not 16384.
    out.flag(o.ThirdEnvirWord & 0x4000);
    out.flag(o.ThisEstimateIsASituation);
    for (qint16 currency : e.HoursRateCurrencies[s])
        out.number(currency);
    out.number(FactorColumn(defs));
    out.flag(window.ReportValues().SetRowManual);
    out.flag(o.ProhibitsQtyDiffOne);
    // The same bit that printing/Recaps.h names RecapHatBit.
    out.flag(o.FourthEnvirWord & 0x1000);
    // Catches a changed layout in debug builds only; Q_ASSERT does nothing in a release build.
    Q_ASSERT(out.lines().size() == ForReportsLineCount);
    return out.lines();
}

// ---------------------------------------------------------------- wait panel and busy state

QString GeneratorWaitCaption()
{
    return Text(1497) + startup::ParagraphGap + Text(6525);
}

// Counterpart of Release. It keeps no count, so entering twice, as a restart does, still needs a
// single Release.
void EnterBusyState()
{
    startup::EnableEstimateWindows(false);
    startup::G().OperationRunning = true;
}

// Ends the exchange on success and on failure alike. It does not stop the generator process, and
// it does not touch the report timer, which BuildReportAndPrint has already stopped.
void Release(ReportWindow& window)
{
    startup::G().OperationRunning = false;
    startup::EnableEstimateWindows(true);
    RestWaitPanel(window.PrintBase());
    // With the id at zero, ReportGeneratorTick no longer puts up its running notice.
    G().OutsideProgramTaskId = 0;
}

// ---------------------------------------------------------------- checks before the hand-off

void ShowCalculationMessage()
{
    ui::MsgBox(Text(4402) + startup::ParagraphGap + Text(5666), ui::vbInformation, Text(1314));
}

// A priced task whose price is not wholly forced; errors reading it count the same.
bool IsUnforced(dao::Recordset& tasks)
{
    try {
        // A task without a price of its own does not count as unforced.
        if (!tasks(QStringLiteral("WPRIsAMinute")).Value().toBool())
            return false;
        // Without forced mode the three forced fields do not matter. With it, one Null among them
        // is enough: a forced unit price with a Null coefficient still counts as unforced.
        if (!tasks(QStringLiteral("WPRForcedMode")).Value().toBool())
            return true;
        for (const char* field : {"WPRForcedPricePerUnit", "WPRForcedTotalPrice", "WPRForcedCoeff"})
            if (tasks(QLatin1String(field)).Value().isNull())
                return true;
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

// False when every priced task has its prices wholly forced.
bool MarginToCheck(dao::Recordset& tasks)
{
    // Stops at the first unforced task. An error while moving through the records also gives true,
    // so in doubt the margin is checked.
    try {
        tasks.MoveFirst();
        for (int passed = 0; !tasks.EOF_(); tasks.MoveNext())
            if (IsUnforced(tasks) || ++passed >= MarginWalkLimit)
                return true;
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

// False when the user does not confirm a selling price within 1 % of the cost price.
bool MarginAccepted(ReportWindow& window)
{
    // The option bit is tested first, which saves the walk through the task records when the check
    // is switched off.
    if ((window.ReportOptions().EnvirWord & NoMarginCheckBit) || !MarginToCheck(window.ReportTaskRecords()))
        return true;
    return NearlyNilMarginAccepted(window.PrintEstimateBook());
}

// The checks of the hand-off in their order; false, after their message, when it stops.
bool ReadyForReports(ReportWindow& window)
{
    if (printing::InstalledPrinterNames().isEmpty()) {
        ui::MsgBox(Text(1173), ui::vbCritical, {});
        return false;
    }
    // The cost price of the root task stands for the whole estimate: an #N/A there stops the
    // hand-off before anything is written.
    if (window.PrintEstimateBook().sheet(1).text(RootRow, CostPriceColumn) == QLatin1String("#N/A")) {
        ShowCalculationMessage();
        return false;
    }
    // CloseMinuteForReport is called only when the current place is "M"; its refusal stops the
    // hand-off with the same message as an uncalculated total.
    if (window.PrintBase().TheWhereAmIString == QLatin1String("M") && !window.CloseMinuteForReport()) {
        ShowCalculationMessage();
        return false;
    }
    if (!PricesRightForPrinting(window))
        return false;
    // Both results are taken before either is judged, so the margin question is still put when the
    // bordereau does not match the tree. Joining them in one && would change that.
    const bool mismatch =
        window.PrintBase().FindOrDefault<startup::TaskRecordsService>().CheckBordereauMatchesTree(false);
    const bool accepted = MarginAccepted(window);
    return !mismatch && accepted;
}

// LeafTaskMark for every task position; false on a missing tree node or a failed write.
bool WriteLeafTaskMarks(ReportWindow& window)
{
    // The recall flag is raised while the marks are written and put back to its earlier value, not
    // simply to false, as the caller may already have had it set. Exceptions are caught below, so
    // the restoring line is reached after a failure too.
    bool& recall = window.PrintRunningRecall();
    const bool wasRecalling = recall;
    recall = true;
    bool written = true;
    try {
        sheet::Sheet& tasks = window.PrintEstimateBook().sheet(1);
        const int count = window.TaskRecordCount();
        for (int position = 0; written && position < count; ++position) {
            // An empty optional means that the tree has no node for this position. The loop then
            // stops, and marks already written on earlier rows stay.
            const std::optional<bool> children = window.TaskNodeHasChildren(position);
            written = children.has_value();
            if (written)
                tasks.setNumber(position + RootRow, LeafTaskMarkColumn, *children ? 0 : -1);
        }
    } catch (const std::exception&) {
        written = false;
    }
    recall = wasRecalling;
    return written;
}

// ---------------------------------------------------------------- the generator and its markers

bool MarkerExists(const QString& name)
{
    return QFile::exists(ReportExchangeFile(name));
}

// The process belongs to the application object, not to a window, and deletes itself once
// finished. The user settings folder is both its argument and its working directory, the folder
// where the exchange files lie.
bool LaunchGenerator()
{
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(ReportGeneratorProgram());
    process->setArguments({QDir::toNativeSeparators(startup::KnownUserSettingsFolder())});
    process->setWorkingDirectory(startup::KnownUserSettingsFolder());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    if (!process->waitForStarted()) {
        // A process that failed to start does not emit finished, so the connection above would not
        // delete it.
        process->deleteLater();
        return false;
    }
    // Recorded only after a successful start; ReportGeneratorRuns and the running notice depend on
    // these two values.
    Generator() = process;
    G().OutsideProgramTaskId = process->processId();
    return true;
}

void FollowMarkers(ReportWindow& window, int interval);

// Steps from the deletion of the old markers to the generator followed.
void StartGenerator(ReportWindow& window, int interval)
{
    // Old markers must go before the launch, or FollowMarkers would take one left from an earlier
    // run as an answer from the new process.
    for (const QString& marker : {RecalculationMarker, RoundedModeMarker, OptionsMarker})
        QFile::remove(ReportExchangeFile(marker));
    // A finished marker that cannot be deleted would make the new run look ended at once, so the
    // start is given up with a message.
    if (MarkerExists(FinishedMarker) && !QFile::remove(ReportExchangeFile(FinishedMarker))) {
        ui::MsgBox(Text(4191), ui::vbExclamation, {});
        Release(window);
        return;
    }
    // The files have to be complete before the launch, as the generator works from them.
    // WriteReportGeneratorFiles has shown its own message on failure, so none is added here.
    if (!WriteReportGeneratorFiles(window)) {
        Release(window);
        return;
    }
    ShowWaitPanel(window.PrintBase(), GeneratorWaitCaption());
    QCoreApplication::processEvents();
    if (!LaunchGenerator()) {
        ui::MsgBox(ReportGeneratorProgram() + QLatin1Char(' ') + Text(2600), ui::vbCritical, Text(1687));
        Release(window);
        return;
    }
    QCoreApplication::processEvents();
    // Normally finds no marker and a running process, and so arms the timer with the interval
    // given.
    FollowMarkers(window, interval);
}

// The global recalculation the generator asked for; false when the prices are still wrong.
bool RecalculatedForGenerator(ReportWindow& window)
{
    // The flag is up just for the length of the recalculation. Success is read from
    // GlobalPVIsWrong afterwards, not from a returned value.
    G().ReportGeneratorRunning = true;
    window.RecalculateAllPrices();
    G().ReportGeneratorRunning = false;
    return !window.PrintBase().GlobalPVIsWrong;
}

// Rounded mode with no decimals, as the generator asked.
void SwitchToRoundedMode(ReportWindow& window)
{
    // The options are changed first, then the columns are formatted again and the estimate is
    // marked as needing a save, because the switch is a lasting change to it. Prices are not
    // recalculated here; RecalculateOnRequest does that next.
    estimatefile::EstimateOptions& o = window.ReportOptions();
    o.EnvirWord |= RoundedModeBit;
    o.NbDecPrice = 0;
    o.RoundedQtyInMinute = 0;
    o.RoundedQtyInBordereau = 0;
    o.NbDecQty = 0;
    window.FormatColumnsRounded();
    window.PrintBase().SetNeedToSave();
}

// The generator asks for a recalculation: the estimate is brought up to date and the
// generator started again on fresh files.
void RecalculateOnRequest(ReportWindow& window)
{
    if (QLabel* panel = WaitPanel(window.PrintBase()))
        panel->clear();
    window.BringWindowsToFront();
    startup::Globals& g = startup::G();
    // The markers have to be read here, as StartGenerator deletes them further down. The options
    // marker wins: when it exists, the rounded mode marker is not looked at.
    if (MarkerExists(OptionsMarker)) {
        // DialogParam7 carries the request into the options window and its answer back:
        // ROUNDEDONLY goes in, VALIDATED comes out when the user confirms. It is cleared at once
        // so that a later use does not find the old answer.
        g.DialogParam7 = QStringLiteral("ROUNDEDONLY");
        window.PrintBase().OptionMenu();
        const bool validated = g.DialogParam7 == QLatin1String("VALIDATED");
        g.DialogParam7.clear();
        // Options left unconfirmed, or confirmed with prices still right, need no recalculation;
        // the generator is started again all the same.
        if (validated && window.PrintBase().GlobalPVIsWrong && !RecalculatedForGenerator(window)) {
            Release(window);
            return;
        }
    } else {
        if (MarkerExists(RoundedModeMarker))
            SwitchToRoundedMode(window);
        if (!RecalculatedForGenerator(window)) {
            Release(window);
            return;
        }
    }
    EnterBusyState();
    StartGenerator(window, OwnTimerInterval);
}

void FollowMarkers(ReportWindow& window, int interval)
{
    // The recalculation request comes before the finished marker and before the state of the
    // process, so it is served even if the generator has already ended.
    if (!MarkerExists(RecalculationMarker)) {
        const bool finished = MarkerExists(FinishedMarker);
        // With a finished marker, the exchange ends once the file is deleted; if deletion fails,
        // the timer tries again. Without one, waiting goes on only while the process runs, so a
        // generator that stops without a marker also leads to Release and the windows do not stay
        // disabled.
        if (finished ? !QFile::remove(ReportExchangeFile(FinishedMarker)) : ReportGeneratorRuns())
            window.ArmReportTimer(interval);
        else
            Release(window);
        return;
    }
    RecalculateOnRequest(window);
}

// First start, as opposed to a timer tick. The busy state begins before the checks, so each
// refusal below has to release it.
void HandOff(ReportWindow& window)
{
    window.RefreshEstimateVariables();
    ShowWaitPanel(window.PrintBase(), GeneratorWaitCaption());
    EnterBusyState();
    if (!ReadyForReports(window)) {
        Release(window);
        return;
    }
    // The marks go into the estimate's first sheet, which StartGenerator then saves for the
    // generator, so they must be written before it is called.
    if (!WriteLeafTaskMarks(window)) {
        ui::MsgBox(Text(6557) + QLatin1Char('\n') + Text(2798) + startup::ParagraphGap + Text(820), ui::vbCritical,
                   Text(2182));
        Release(window);
        return;
    }
    StartGenerator(window, FirstTimerInterval);
}

} // namespace

QString ReportGeneratorProgram()
{
    // Read from the registry at each call, so a changed path counts from the next start on.
    return startup::ReadRegistryString(startup::HKEY_CURRENT_USER, ReportGeneratorKey, ReportGeneratorValue).trimmed();
}

QString ReportExchangeFile(const QString& name)
{
    return QDir(startup::KnownUserSettingsFolder()).filePath(name);
}

QString FlattenReportText(const QString& text)
{
    QString flat = text;
    // Each character is replaced singly, so the length is kept: a carriage return and line feed
    // pair becomes two blanks.
    for (QChar& c : flat)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return flat;
}

// Only a failure of the text file stops the start. StartGenerator calls this for restarts too, so
// a recalculated estimate is written out afresh.
bool WriteReportGeneratorFiles(ReportWindow& window)
{
    const QString path = ReportExchangeFile(ForReportsFile);
    startup::FileFailure failure;
    if (!startup::WriteTextLines(path, ForReportsLines(window), {}, &failure)) {
        ui::MsgBox(Text(3307) + QLatin1Char(' ') + path + startup::ParagraphGap + failure.description,
                   ui::vbCritical);
        return false;
    }
    const std::pair<const sheet::Workbook*, const char*> books[] = {{&window.PrintEstimateBook(), "SpredRep.VTS"},
                                                                    {&window.PrintEnvironBook(), "SpredShe.VTS"}};
    for (const auto& [book, name] : books) {
        try {
            sheet::WriteVts(*book, ReportExchangeFile(QLatin1String(name)));
        } catch (const std::exception&) {
            // the generator finds the workbook missing or as it was
        }
    }
    return true;
}

void BuildReportAndPrint(ReportWindow& window, bool FromTimer)
{
    // The timer is stopped first, because message boxes and processEvents below let events through
    // and a tick could otherwise enter the exchange a second time. FollowMarkers arms it again
    // when there is more to wait for.
    window.StopReportTimer();
    if (FromTimer)
        FollowMarkers(window, OwnTimerInterval);
    else
        HandOff(window);
}

void ReportGeneratorTick(ReportWindow& window)
{
    // The generator's own window cannot be raised from here: its running is what counts.
    if (G().OutsideProgramTaskId > 0 && ReportGeneratorRuns())
        CoverWithRunningNotice(window.PrintBase(), Text(4192) + startup::ParagraphGap + Text(1560));
    ui::SetMousePointer(ui::MousePointer::Default);
    BuildReportAndPrint(window, true);
}

bool NearlyNilMarginAccepted(const sheet::Workbook& estimate)
{
    const sheet::Sheet& tasks = estimate.sheet(1);
    const double cost = tasks.number(RootRow, CostPriceColumn);
    const double selling = tasks.number(RootRow, SellingPriceColumn);
    // The band is measured on the selling price with both limits excluded: for a selling price of
    // 200, costs above 198 and below 202 bring up the question, while 198 itself passes. When both
    // prices are 0 the band is empty and no question is asked.
    if (!(cost < selling + selling / 100 && cost > selling - selling / 100))
        return true;
    // No is the default button, so pressing Enter without reading refuses the print.
    return ui::MsgBox(Text(7418) + startup::ParagraphGap + Text(7419),
                      ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, Text(7420)) == ui::vbYes;
}

bool ReportGeneratorRuns()
{
    // A process that is still starting counts as running. The null test covers both no launch yet
    // and a finished process already deleted.
    return Generator() && Generator()->state() != QProcess::NotRunning;
}

} // namespace reports
