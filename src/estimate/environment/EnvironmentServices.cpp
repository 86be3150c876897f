/*
 * Refreshes the environment workbook from the estimate's tasks and tells whether such a refresh is
 * due. GetAllDataForEnvironnement recalculates tasks where needed, has CollectEstimate gather the
 * sums in one walk, and writes the pages from those sums with automatic recalculation off. It runs
 * either as the main pass, which fills all the pages, or as the selling-price pass, which leaves
 * out the kind, currency and column pages. NeedAnEnvironRefresh and the refresh share the base
 * window's NeedEnvirRefresh flag, which a completed run lowers.
 */
#include "estimate/environment/EnvironmentServices.h"

#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/GlobalCollection.h"
#include "estimate/environment/GlobalCollectionPages.h"
#include "estimate/environment/ListColumnPages.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/RefreshEnv.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/minute/KindSheetRows.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>

#include <memory>
#include <optional>

namespace environment {

namespace {

using startup::Text;

// While this is set, a refresh clears the RefreshOptions bit of ThirdEnvirWord.
constexpr qint16 ExcludeOptionColumns = 0x800; // EnvirWord
constexpr qint16 NamingOrder = 0x400;          // ThirdEnvirWord: sheets 5 to 7 not sorted
constexpr qint16 WholeAmounts = 0x1000;        // ThirdEnvirWord
constexpr qint16 WholeHours = 0x2000;          // ThirdEnvirWord
constexpr int MaxReportedLines = 30;
// 1234.56 shows as 1,235 in the whole format and as 1,234.56 in the decimal one.
const QString WholeFormat = QStringLiteral("#,##0");
const QString DecimalFormat = QStringLiteral("#,##0.00");

// In price mode 0 an all-tasks run when the first task's data are wrong; in
// price modes 1 and 2 always.
void PrecalculateTasks(calc::CalcWindow& calcWindow, qint16 priceMode)
{
    if (priceMode >= 1) {
        calc::RecalculateAllTasks(calcWindow, false);
        return;
    }
    bool wrong = false;
    // A database error before the flag is read leaves `wrong` false, so no recalculation is
    // started on its account. The first task is the first in ScreenIndex order, and an empty table
    // counts as correct.
    dao::ErrorNumberOf([&] {
        dao::Recordset tasks =
            calcWindow.RunContext().Estimate.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        tasks.setIndex(QStringLiteral("ScreenIndex"));
        wrong = !tasks.EOF_() && tasks(u"WPRDataIsWrong").Value().toBool();
        tasks.Close();
    });
    if (wrong)
        calc::RecalculateAllTasks(calcWindow, false);
}

CollectionMode CollectionModeOf(const estimatefile::EstimateOptions& options, const startup::EstimateSlotArrays& arrays,
                                std::size_t slot, bool userColumns)
{
    CollectionMode mode;
    // Each option is one bit of its word: an EnvirWord of 5 is 1 + 4, which asks for suppliers and
    // user fields but not families.
    mode.Hat = options.FourthEnvirWord & bits::RefreshHat;
    mode.Suppliers = options.EnvirWord & 0x1;
    mode.Families = options.EnvirWord & 0x2;
    mode.UserFields = options.EnvirWord & 0x4;
    mode.ArrondiWord = options.ArrondiWord;
    mode.UserColumns = userColumns;
    for (int j = 0; j < UserColumnCount; ++j) {
        // A column counts as shown when its position lies in 1 to 256; 0 and 257 both mean hidden.
        const int position = arrays.ViewColumnDefs[slot][std::size_t(FirstUserColumn + j)].PositionOfField;
        mode.ShownColumns[std::size_t(j)] = position >= 1 && position <= 256;
    }
    return mode;
}

CollectionTables CollectionTablesOf(const startup::EstimateSlotArrays& arrays, std::size_t slot)
{
    CollectionTables tables;
    for (std::size_t k = 0; k < std::size_t(startup::KindCount); ++k) {
        tables.SupplyKindCoeffs[k] = arrays.SupplyKindCoeffs[slot][k];
        tables.TimeKindCoeffs[k] = arrays.TimeKindCoeffs[slot][k];
        tables.HoursRateValues[k] = arrays.HoursRateValues[slot][k];
        tables.HoursRateCurrencies[k] = arrays.HoursRateCurrencies[slot][k];
    }
    return tables;
}

// One message per name table that ran out of slots.
void ReportFullNameTables(const CollectionSums& sums)
{
    // Each total is paired with the number of its message, so two full tables give two messages.
    for (const auto& [totals, entry] :
         {std::pair{&sums.Suppliers, 6745}, {&sums.Families, 6746}, {&sums.UserFields, 6744}})
        if (totals->Full)
            ui::MsgBox(Text(entry), ui::vbExclamation);
}

// The error exit: the message, the workbook calculating again, the headings.
void AbortEnvironRefresh(calc::CalcWindow& calcWindow, sheet::Workbook& book, const QString& errorText)
{
    // NeedEnvirRefresh is not touched on this way out, so a refresh that was due remains due.
    ui::MsgBox(Text(6579) + QStringLiteral("\r\r") + Text(2538) + QLatin1Char(' ') + errorText, ui::vbExclamation);
    book.setAutoRecalc(true);
    book.recalc();
    calcWindow.ShowStatus(QStringLiteral(" "));
    WriteEnvironHeadings(book);
}

} // namespace

void ReapplyKindRowViews(sheet::Workbook& book, bool extended)
{
    for (const int number : {LabourSheet, SupplySheet, CurrencySheet}) {
        sheet::Sheet& s = book.sheet(number);
        // The view is kept as a letter in column 1 of the sheet itself. A sheet whose letter
        // stands for no view keeps its rows as they are.
        if (const auto view = minute::KindRowViewOf(s.text(minute::KindRowViewLetterRow, 1)))
            minute::ShowKindRows(s, number, *view, extended);
    }
}

// In view "E" the stored flag is returned and `setMe` ignored. In view "X" nothing is stored. In
// any other view `setMe` is stored, even when false, and the answer is false: a true given there
// is answered by the first call made in view "E".
bool NeedAnEnvironRefresh(EnvironmentWindow& window, bool setMe)
{
    const QString view = startup::GetWhereAmIString();
    if (view == QLatin1String("X"))
        return false;
    startup::EstimateWindowBase& base = window.Base();
    if (view != QLatin1String("E")) {
        base.NeedEnvirRefresh = setMe;
        return false;
    }
    return base.NeedEnvirRefresh;
}

bool GetAllDataForEnvironnement(calc::CalcWindow& calcWindow, EnvironmentWindow& window, bool letSheetHidden,
                                bool toDisplayPVOnly)
{
    Q_UNUSED(letSheetHidden);
    estimatefile::EstimateOptions& options = window.EnvironOptions();
    // The bit is cleared in the options themselves, so the change lasts beyond this refresh. It
    // comes before optionMode is worked out, which depends on it.
    if ((options.ThirdEnvirWord & bits::RefreshOptions) && (options.EnvirWord & ExcludeOptionColumns))
        options.ThirdEnvirWord = qint16(options.ThirdEnvirWord & ~bits::RefreshOptions);
    const bool hat = options.FourthEnvirWord & bits::RefreshHat;
    const bool optionMode = hat || (options.ThirdEnvirWord & bits::RefreshOptions);
    sheet::Workbook& book = window.EnvironWorkbook();
    // Noted together with the recalculation setting and, further down, the current sheet, because
    // the steps below may change them.
    const bool shownAtStart = window.EnvironWorkbookShown();
    const bool autoRecalc = book.autoRecalc();
    const calc::RecalcFlags& flags = calcWindow.Flags();
    auto& g = startup::G();
    ui::BusyCursor hourglass;

    if (!toDisplayPVOnly) {
        AssignLockedNames(book);
        PrecalculateTasks(calcWindow, options.PVMode);
        // An interrupted recalculation leaves every page, list columns included, as it was.
        if ((flags.FromCalculGlobal || flags.FromCalculPR) && g.DialogValue6 == 0) {
            WriteEnvironHeadings(book);
            return false;
        }
    }
    if (flags.FromCalculGlobal)
        calcWindow.ShowStatus(Text(toDisplayPVOnly ? 7179 : 5636));
    // The main pass recalls the quantities once, and a second time with `true` in option mode. The
    // selling-price pass recalls them in option mode only, then both times.
    if (!toDisplayPVOnly || optionMode)
        calcWindow.RecallInternalQuantities(false, false);
    if (optionMode)
        calcWindow.RecallInternalQuantities(false, true);
    // Otherwise the workbook could recalculate after each cell written below.
    book.setAutoRecalc(false);
    const int currentSheet = book.currentSheet();

    const std::size_t slot = window.Slot();
    startup::EstimateSlotArrays& arrays = window.SlotArrays();
    // Declared before the walk, which keeps a pointer to it, and left empty when there are no
    // added columns.
    std::optional<ListColumnPages> listColumns;
    if (flags.ThereAreAddedColsInODBC)
        listColumns.emplace(book, arrays.ViewColumnDefs[slot], calc::CountListBoxUserColumns(int(slot)),
                            toDisplayPVOnly);

    CollectionWalk walk;
    const calc::CalcContext context = calcWindow.RunContext();
    walk.Estimate = window.EstimateDatabase();
    walk.IsChapter = context.IsChapter;
    walk.TaskPath = context.TaskPath;
    // The main pass shows which task it collects; the selling-price pass shows nothing.
    std::unique_ptr<RefreshEnv> progress;
    if (!toDisplayPVOnly) {
        progress = std::make_unique<RefreshEnv>();
        progress->show();
        // Lets the progress window be drawn before the long collection starts.
        QCoreApplication::processEvents();
        walk.Progress = [&](const QString& text) { progress->ShowTask(text); };
    }
    // Null when there are no list columns, either because none were added or because the pages
    // turned out empty.
    walk.ListColumns = listColumns && !listColumns->empty() ? &*listColumns : nullptr;
    walk.Mode = CollectionModeOf(options, arrays, slot, flags.ThereAreAddedColsInODBC);
    walk.Mode.SellingPass = toDisplayPVOnly;
    walk.Mode.OptionMode = optionMode;
    walk.Tables = CollectionTablesOf(arrays, slot);

    CollectionSums sums;
    dao::Error error(0, {});
    // The kind, name and currency pages are written from the finished sums, so an error during the
    // walk ends the refresh before any of them is begun.
    if (dao::ErrorNumberOf([&] { sums = CollectEstimate(walk); }, &error) != 0) {
        progress.reset();
        QCoreApplication::processEvents();
        AbortEnvironRefresh(calcWindow, book, error.Description());
        return false;
    }
    window.Base().SetNeedToSave();
    window.RecordEnvironSheetFlag() = true;
    // Done before the pages are written; the names neutralised here are deleted at the end by
    // DeleteNeutralisedNames.
    NeutraliseBrokenNames(book);
    ReportFullNameTables(sums);

    const qint16 third = options.ThirdEnvirWord;
    const CollectionPages pages{.Book = book,
                                .Sums = sums,
                                .Arrays = arrays,
                                .Slot = slot,
                                .SellingPass = toDisplayPVOnly,
                                .OptionMode = optionMode,
                                .Hat = hat,
                                .Disp = (third & bits::Disp) != 0,
                                .Naming = (third & NamingOrder) != 0,
                                .Suppliers = walk.Mode.Suppliers,
                                .Families = walk.Mode.Families,
                                .UserFields = walk.Mode.UserFields,
                                .UserColumns = flags.ThereAreAddedColsInODBC,
                                .AmountFormat = (third & WholeAmounts) ? WholeFormat : DecimalFormat,
                                .HoursFormat = (third & WholeHours) ? WholeFormat : DecimalFormat,
                                .PriceMode = options.PVMode,
                                .MasterMoney = options.MasterMoney};
    // Stays 0 in the selling-price pass, where WriteKindPages does not run, and is passed on to
    // WriteNamePages as it is.
    double supplyTotal = 0;
    if (!toDisplayPVOnly)
        supplyTotal = WriteKindPages(pages, sums.Families);
    WriteNamePages(pages, sums.UserFields, supplyTotal);
    if (!toDisplayPVOnly) {
        const bool several = WriteCurrencyAndColumnPages(pages);
        // Automatic recalculation is still off, so the workbook is calculated here for the
        // directives and the currency check to find the values of the new pages.
        book.recalc();
        RunCellDirectives(book, options.SecondEnvirWord, options.ThirdEnvirWord, several);
        CheckBaseCurrency(book, options.MasterMoney);
    }
    if (shownAtStart)
        ReapplyKindRowViews(book, optionMode);
    progress.reset();
    QCoreApplication::processEvents();

    book.setCurrentSheet(currentSheet);
    DeleteNeutralisedNames(book);
    // Goes back to the setting found at the start, which may be off; the explicit recalculation
    // that follows brings the values up to date either way.
    book.setAutoRecalc(autoRecalc);
    book.recalc();
    startup::EstimateWindowBase& base = window.Base();
    // Lowered only here, so that an interrupted or failed refresh leaves the request standing.
    base.NeedEnvirRefresh = false;
    WriteEnvironHeadings(book);
    // Skipped entries do not make the refresh fail. With 45 of them the message lists the first
    // 30, and it comes once the workbook is back in its normal state.
    if (!sums.Skipped.isEmpty())
        ui::MsgBox(Text(9880) + QStringLiteral("\r\r") + sums.Skipped.mid(0, MaxReportedLines).join(QLatin1Char('\r')),
                   ui::vbExclamation);
    return true;
}

} // namespace environment
