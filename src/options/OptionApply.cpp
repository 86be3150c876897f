// OK of the options dialog: every value back where it belongs, then the work
// the changes need, each at most once and in a fixed order.
#include "options/OptionForm.h"

#include "database/EstimateDatabase.h"
#include "estimate/bordereau/LinkTools.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/minute/ColumnLocks.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimate/sheet/RoundedColumns.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "options/OptionsWindow.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/RegistryServices.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "toolbars/EstimateToolState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidget>

namespace options {

using startup::G;
using startup::Text;

namespace {

// Runs a step whose failure must not stop OK.
template <typename Step> void IgnoringErrors(Step&& step)
{
    // Only std::exception and types derived from it are swallowed. Whatever the step did before it
    // threw stays done.
    try {
        step();
    } catch (const std::exception&) {
    }
}

// The full recalculation of the task tree, with its boxes.
void PriceTheTreeForOptions(startup::EstimateWindowBase& base)
{
    bool errorShown = false;
    bordereau::CalcAllAndUpdate(base, errorShown, false);
}

// Number of the two-digit entry chosen in a default list ("07 - ..."); the first entry is 0.
qint16 ChosenNumber(const QComboBox* list)
{
    // With nothing chosen currentIndex() is -1, which gives 0 like the first entry. "07 - ..."
    // gives "07", so 7, and two characters that are not a number also give 0.
    return list->currentIndex() <= 0 ? qint16(0) : qint16(list->currentText().left(2).toInt());
}

} // namespace

// Applies the estimate part only when the form has an estimate window, then the application part
// in either case. The nomenclature refresh waits until both are written.
void OptionForm::Command1_Click()
{
    ApplyingOptions = true;
    bool refreshNomenclature = false;
    if (window_) {
        ui::BusyCursor busy;
        refreshNomenclature = ApplyEstimate();
    }
    ApplyApplication();
    // refreshNomenclature can be true only when window_ is set, so window_ is used here without a
    // second test. The view is read again because ApplyEstimate also returns true when no view
    // could be read.
    if (refreshNomenclature && startup::GetWhereAmIString() == QLatin1String("N")) {
        if (auto* nomenclature = window_->Base().Find<toolbars::NomenclatureRegrouping>())
            nomenclature->RefreshTheNoms();
    }
    ApplyingOptions = false;
    accept();
}

// Moves the boxes into the window's options and gathers what changed in local flags, so that
// costly work such as pricing the tree, filling the tabs or rebuilding the environment is done
// once, after the values it depends on. Returns whether the caller must refresh the nomenclature.
bool OptionForm::ApplyEstimate()
{
    estimatefile::EstimateOptions& o = window_->WindowOptions();
    startup::EstimateWindowBase& base = window_->Base();
    const bool minuteView = startup::GetWhereAmIString() == QLatin1String("M");
    bool recalculated = false;
    // Compared before anything is stored: the lock string is overwritten a few lines below and the
    // two lock switches further down, after which no difference would show.
    bool rebuildEnvironment = o.SharedLockEnvironString != TheLockEnvirString || o.EnvironIsLocked != EnvironLocked ||
                              o.ModeChangeIsLocked != ModeChangeLocked;
    // Copies of the words as they were on entry. A change in the first three refills the tabs; a
    // change in bits 0xC00 of the third or 0x1000 of the fourth also rebuilds the environment.
    const qint16 tabWords[] = {o.EnvirWord, o.SecondEnvirWord, o.ThirdEnvirWord};
    const qint16 generatedWords[] = {qint16(o.ThirdEnvirWord & 0xC00), qint16(o.FourthEnvirWord & 0x1000)};

    o.ColLockOneToForty = minute::FixedColumnLockString(EmOneToForty);
    o.ColLockFortyOneToEighty = minute::FixedColumnLockString(EmFortyOneToEighty);
    o.ColLockEightyOneToEnd = minute::FixedColumnLockString(EmEightyOneToEnd);
    o.SharedLockEnvironString = TheLockEnvirString;
    window_->SetNeedToSave();

    o.ImportWithNoPriceOff = On(QStringLiteral("NetsPrices"));
    // The stored codes do not follow the button indexes: Option1(1) gives 1, Option1(0) gives 2,
    // and neither gives 0.
    o.WriteThePVs = On(QStringLiteral("Option1(1)")) ? 1 : On(QStringLiteral("Option1(0)")) ? 2 : 0;
    o.LockTheStructure = On(QStringLiteral("SSCheck14"));
    if (o.LanguageOfLetters.trimmed().isEmpty())
        o.LanguageOfLetters = QStringLiteral("Français (standard)");
    bool formatsChanged = false;
    // Runs before the highlighter test and the pricing test below, since both read values it sets.
    ApplyRounding(o, formatsChanged);
    if (minuteView && o.SurlinedPVLines > 0)
        toolbars::SetUpHighlighterTool();
    o.MinuteEnterMovesDown = On(QStringLiteral("Check3"));
    // The box states the opposite of the option, so a ticked box stores false.
    o.DoNotCalcAutoMinutes = !On(QStringLiteral("SSCheck6"));
    const estimatefile::EstimateOptions& now = o;
    if (now.ArrondiWord != opening_.ArrondiWord || now.AutoRounding != opening_.AutoRounding) {
        PriceTheTreeForOptions(base);
        // Keeps the format and method step further down from pricing the tree a second time.
        recalculated = true;
    }
    startup::SaveMainSettings();
    if (minuteView)
        window_->Base().Find<calc::CalcRuns>()->CalculPartiel();

    const bool precision = On(QStringLiteral("SSCheck4")) != opening_.precision;
    o.PrecisionAsDisplayed = On(QStringLiteral("SSCheck4"));
    o.ForcedPriceHasToBeCompensated = On(QStringLiteral("SSCheck5"));
    o.MinutePriceHasToBeCompensated = On(QStringLiteral("SSCheck8"));
    if (o.ForcedPriceHasToBeCompensated != opening_.compensateForced ||
        o.MinutePriceHasToBeCompensated != opening_.compensateMinute)
        startup::SetGlobalPVIsWrong(base, true);
    const bool method = On(QStringLiteral("Option4(1)")) != opening_.method;
    if (method)
        startup::SetGlobalPVIsWrong(base, true);

    // The option words from their boxes; bits no box shows are kept.
    const bool display = On(QStringLiteral("DisplayDoubleBorders")) != o.ShowDoubleBorders ||
                         On(QStringLiteral("Option8(1)")) != bool(o.ThirdEnvirWord & 0x4000);
    // display had to be worked out first: it compares the boxes with the old ShowDoubleBorders and
    // the old 0x4000 bit, and both are replaced from here on.
    o.ShowDoubleBorders = On(QStringLiteral("DisplayDoubleBorders"));
    for (auto word :
         {&estimatefile::EstimateOptions::EnvirWord, &estimatefile::EstimateOptions::SecondEnvirWord,
          &estimatefile::EstimateOptions::ThirdEnvirWord, &estimatefile::EstimateOptions::FourthEnvirWord,
          &estimatefile::EstimateOptions::GestionEnvirWord, &estimatefile::EstimateOptions::NewDataOptions}) {
        // Collects the bits to set in this word. An inverted box counts when it is not ticked: On
        // gives false, inverted is true, they differ, and the bit is set.
        quint16 checked = 0;
        for (const OptionBit& b : OptionBits())
            if (b.word == word && On(QLatin1String(b.control)) != b.inverted)
                checked |= b.bit;
        o.*word = RebuiltWord(o.*word, ShownBits(word), checked);
    }
    // Comes after the loop, which could otherwise set bit 1 again from its box. A word of 7
    // becomes 6.
    if (G().ManagementDisabled)
        o.GestionEnvirWord = qint16(o.GestionEnvirWord & ~1);
    // The nomenclature is refreshed at the end, in view N (or when no view can be read).
    bool refreshNomenclature = false;
    if (display) {
        const QString view = startup::GetWhereAmIString();
        if (minuteView)
            IgnoringErrors([&] { minute::MinuteViewOf(window_->Base()).QuicklyRebindTheODBC(); });
        else if (view == QLatin1String("N") || view.isEmpty())
            refreshNomenclature = true;
        IgnoringErrors([&] { window_->Base().FindOrDefault<environment::MinuteKindLists>().CheckForBindCols(); });
    }
    // Must follow the rebuilding of the words, which could put bit 0x800 back, and precede the
    // comparison with generatedWords. If the bit was set on entry, clearing it makes that
    // comparison differ and so asks for an environment rebuild.
    if (On(QStringLiteral("RefreshHat")))
        o.ThirdEnvirWord = qint16(o.ThirdEnvirWord & ~0x800);
    sheet::Workbook& book = window_->EstimateBook();
    if (!On(QStringLiteral("SSCheck12")))
        IgnoringErrors([&] {
            // Only sheet 1 is tested, but both sheets get the two captions, in rows 1 and 2 of
            // column 7.
            if (book.sheet(1).text(1, 7) != Text(3551))
                for (int s : {1, 2}) {
                    book.sheet(s).setText(1, 7, Text(3551));
                    book.sheet(s).setText(2, 7, Text(112));
                }
        });
    bool fillTabs = o.EnvirWord != tabWords[0] || o.SecondEnvirWord != tabWords[1] || o.ThirdEnvirWord != tabWords[2];
    if (qint16(o.ThirdEnvirWord & 0xC00) != generatedWords[0] ||
        qint16(o.FourthEnvirWord & 0x1000) != generatedWords[1])
        rebuildEnvironment = true;
    o.ManagementRecordMode = qint16(std::max(0, Chosen(QStringLiteral("Optx"), 3)));
    o.TheEstimateManageDatabase = manageDatabase_;

    // VAT.
    const VatSwitches vat{On(QStringLiteral("SSCheck2")), On(QStringLiteral("SSCheck3")),
                          Text3->text().trimmed().toInt()};
    // The new string is made from the stored one and compared before replacing it. A difference
    // sets MustReindexEstimate, which leads to one reindexing near the end of this method. The
    // string must also be stored before FormatTheColsRounded, which reads its first character.
    const QString tvaEuro = MakeVatString(vat, o.TVAEuroString);
    if (tvaEuro != o.TVAEuroString) {
        MustReindexEstimate = true;
        window_->SetNeedToSave();
    }
    o.TVAEuroString = tvaEuro;
    if (formatsChanged || method) {
        if (o.EnvirWord & 0x2000)
            startup::SetGlobalPVIsWrong(base, true);
        // A rounding change may already have priced the tree above. The columns are formatted
        // either way, after the prices are up to date.
        if (!recalculated)
            PriceTheTreeForOptions(base);
        recalculated = true;
        FormatTheColsRounded(book, o);
    }

    o.TheDefaultCurrency = ChosenNumber(CUList);
    o.TheDefaultMaterialKind = ChosenNumber(MTList);
    o.TheDefaultWorkForceKind = ChosenNumber(WFList);
    // The stored colours are signed, so they are compared as quint32: a stored -1 matches
    // 0xFFFFFFFF. ApplyPalette reads the colours from o, so all three are stored before it is
    // called.
    if (quint32(o.GenHeaderColor) != Colors[0] || quint32(o.ForcedCellsColor) != Colors[1] ||
        quint32(o.UnForcedCellsColor) != Colors[2]) {
        o.GenHeaderColor = qint32(Colors[0]);
        o.ForcedCellsColor = qint32(Colors[1]);
        o.UnForcedCellsColor = qint32(Colors[2]);
        estimatefile::ApplyPalette(book, o);
        window_->RepaintSheets();
    }
    const QString language = Combo1->currentText().trimmed();
    o.TheDatabaseLanguage = language == Text(7796) ? QString() : language;
    sheet::Workbook* environmentBook = window_->Base().Find<bordereau::PricingWindow>()->EnvironmentBook();
    if (environmentBook) {
        // An empty entry means the sheet keeps its name, and entries beyond the last sheet are
        // skipped. Each rename has its own guard, so one refused name does not stop the others.
        for (int i = 1; i <= 37; ++i)
            if (!NewSheetNames[std::size_t(i)].isEmpty() && i <= environmentBook->sheetCount()) {
                IgnoringErrors([&] { environmentBook->renameSheet(i, NewSheetNames[std::size_t(i)]); });
                fillTabs = true;
            }
        environment::RemoveCharsInTabs(*environmentBook);
    }

    o.EHPrintWord = qint16(On(QStringLiteral("Option6(0)")) ? (o.EHPrintWord | 512) : (o.EHPrintWord & ~512));
    o.PathOneDataBase = qint16(startup::ParseLocalNumber(BasePathText->text().left(2)));
    o.NameOneDataBase = BaseNameText->text().trimmed();
    const bool contract = On(QStringLiteral("SSCheck12"));
    // Information is read again and the prices marked wrong when either choice moved, in whichever
    // direction.
    if (On(QStringLiteral("Option5(1)")) != opening_.option5 || contract != opening_.contract) {
        base.FindOrDefault<OptionsTaskRecords>().ReadInformation(0);
        startup::SetGlobalPVIsWrong(base, true);
    }
    // Only a newly ticked box clears the task records; unticking it has no reverse step that
    // brings the cleared values back.
    if (contract && !opening_.contract)
        ApplyContractSwitch();

    o.TVADouble =
        database::VatRateOrDefault(startup::RoundToDecimals(startup::ParseLocalNumber(TVA->text().trimmed()), 2));
    IgnoringErrors([&] { book.sheet(2).setNumber(2, 11, o.TVADouble); });
    o.Arbore = qint16(std::max(0, Chosen(QStringLiteral("SSOption1"), 4)));
    // Blank text falls back to a default, but other text is stored untrimmed, so spaces typed
    // around a label are kept.
    o.TextForNewTask = Text6->text().trimmed().isEmpty() ? QStringLiteral("A") : Text6->text();
    o.TextForNewSTask = Text7->text().trimmed().isEmpty() ? QStringLiteral(".1") : Text7->text();

    // Read before the new value is stored two lines below; the rebinding of the minute view near
    // the end depends on it.
    const bool groupLockChanged = o.GroupChangeIsLocked != GroupChangeLocked;
    o.EnvironIsLocked = EnvironLocked;
    o.ModeChangeIsLocked = ModeChangeLocked;
    o.GroupChangeIsLocked = GroupChangeLocked;
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        bordereau::SetLinkTools(*tools, o.EnvirWord);
    if (method || precision) {
        calc::MarkAllTasksForRecalc(base, window_->TaskRecordsOfWindow().WPRObject);
        startup::SetGlobalPVIsWrong(base, true);
    }
    o.TransferGestionMAB = qint16(std::max(0, Chosen(QStringLiteral("Option9"), 5)));
    // Turning the prohibition on marks the prices wrong; turning it off only stores the new value.
    if (On(QStringLiteral("SSCheck1")) != opening_.prohibitsQty) {
        o.ProhibitsQtyDiffOne = On(QStringLiteral("SSCheck1"));
        if (o.ProhibitsQtyDiffOne)
            startup::SetGlobalPVIsWrong(base, true);
    }
    if (On(QStringLiteral("SSCheck18")) != opening_.prohibitsZero)
        o.ProhibitsZeroInTasks = On(QStringLiteral("SSCheck18"));
    if (Text5->text().trimmed() != o.CustomerByDefault)
        o.CustomerByDefault = Text5->text().trimmed();
    // Boxes 3 and 4 hold the estimate's own folders. Boxes 0 to 2 of the same array are
    // application settings and are handled in ApplyApplication.
    const QString ownEstimates = Text2[4]->text().trimmed(), ownLetters = Text2[3]->text().trimmed();
    if (ownEstimates != o.ESLocalEstimateDirectory || ownLetters != o.ESLocalLetterDirectory ||
        On(QStringLiteral("Check4(4)")) != o.ExtendEstimToUser ||
        On(QStringLiteral("Check4(3)")) != o.ExtendLettertoUser) {
        o.ESLocalEstimateDirectory = ownEstimates;
        o.ESLocalLetterDirectory = ownLetters;
        o.ExtendEstimToUser = On(QStringLiteral("Check4(4)"));
        o.ExtendLettertoUser = On(QStringLiteral("Check4(3)"));
    }
    // Read after the last SetGlobalPVIsWrong call of this method, so the options take the flag as
    // all the steps above left it. A step added later that marks the prices wrong belongs above
    // this line.
    o.GlobalPVIsWrong = base.GlobalPVIsWrong;
    window_->TakeWindowValuesFromOptions();
    QTabBar* environTabs = base.FindOrDefault<environment::EnvironmentControls>().EnvironTabs();
    // fillTabs is true when one of the first three words changed or a sheet was given a new name.
    // The bar is filled after the renaming so that it is built from the new names.
    if (environmentBook && fillTabs && environTabs)
        environment::FillTheSheetBar(*environmentBook, o, *environTabs);
    if (auto* environ = base.Find<environment::EnvironmentWindow>(); environmentBook && rebuildEnvironment && environ)
        IgnoringErrors([&] { environment::RebuildEnvironSheets(*environ, Text(878)); });
    if (groupLockChanged && minuteView)
        IgnoringErrors([&] { minute::MinuteViewOf(window_->Base()).QuicklyRebindTheODBC(); });

    // A member, not a local: the VAT step above sets it, and it may already be true on entry.
    if (MustReindexEstimate) {
        base.FindOrDefault<OptionsTaskRecords>().ReindexCurrentFile(-1, 0, -1);
        // Pending events are handled here while ApplyingOptions is still true, so handlers can
        // tell that OK is still running.
        QCoreApplication::processEvents();
    }
    if (MustResetTaskFormulas)
        IgnoringErrors([&] {
            sheet::Sheet& tasks = book.sheet(1);
            // Starts at row 3 because rows 1 and 2 of this column hold captions. Every task row
            // gets the same NA() formula in place of its own.
            for (int row = 3; row <= tasks.lastRow(); ++row)
                tasks.setFormula(row, 7, QStringLiteral("NA()"));
        });
    if (roundedOnly_)
        G().DialogParam7 = QStringLiteral("VALIDATED");
    if (minuteView)
        minute::MinuteViewOf(window_->Base()).SetMinuteWrong();
    toolbars::UpdateMenusForCurrentView(0);
    return refreshNomenclature;
}

// Reads the rounding, decimals and alignment controls into o. formatsChanged reports only the
// quantity roundings, the decimals and the alignments; the caller tests ArrondiWord and
// AutoRounding itself because they call for a new pricing.
void OptionForm::ApplyRounding(estimatefile::EstimateOptions& o, bool& formatsChanged)
{
    const bool notRounded = On(QStringLiteral("Check5"));
    const int bordereau = Chosen(QStringLiteral("QteBord"), QuantityOptionCount);
    // Check5 overrides the chosen button. Otherwise choices 0 to 5 take their own entry of the
    // code table, and anything else, including no choice (-1), takes entry 6.
    o.RoundedQtyInBordereau =
        notRounded ? BordereauNotRounded : BordereauQuantityCodes[bordereau >= 0 && bordereau < 6 ? bordereau : 6];
    const int minute = Chosen(QStringLiteral("QteMin"), QuantityOptionCount);
    o.RoundedQtyInMinute = notRounded ? MinuteNotRounded : qint16(minute >= 0 && minute < 6 ? minute : 6);
    // Turns the shown number of decimals into its stored code, one higher: "0" gives 1, "2" gives
    // 3, "5" gives 6. Text that is not a number from 0 to 5 gives 7.
    auto count = [](const QComboBox* list) {
        bool ok = false;
        const int n = list->currentText().toInt(&ok);
        return qint16(ok && n >= 0 && n <= 5 ? n + 1 : 7);
    };
    o.NbDecQty = count(ShowDecQty);
    o.NbDecPrice = count(ShowDecPrice);
    const int rounded = Chosen(QStringLiteral("Rounded"), BordereauPriceOptionCount);
    // Item 0 and no choice both become 1. The automatic rounding counts only for its own item,
    // where a list without a selection (-1) is clamped to 0.
    o.ArrondiWord = qint16(rounded < 1 ? 1 : rounded);
    o.AutoRounding = o.ArrondiWord == AutoRoundingItem ? qint16(std::clamp(AutoRounding->currentIndex(), 0, 17)) : 0;
    const int marks = Chosen(QStringLiteral("Option7"), 7);
    if (marks >= 0)
        o.SurlinedPVLines = qint16(marks);
    if (On(QStringLiteral("Option4(1)")))
        o.ArrondiWord = 1;
    // The stored value still names the old button here, so this must stay above the assignment.
    // With 2 stored, it looks at RoundedMinute(2); if that is no longer ticked the choice has
    // moved and the prices are marked wrong.
    if (!On(QStringLiteral("RoundedMinute(%1)").arg(o.SharedRoundedMinute)))
        startup::SetGlobalPVIsWrong(window_->Base(), true);
    const int minutePrice = Chosen(QStringLiteral("RoundedMinute"), MinutePriceOptionCount);
    if (minutePrice >= 0)
        o.SharedRoundedMinute = qint16(minutePrice);
    // Applied last so that it overrides whatever minute rounding was chosen above.
    if (On(QStringLiteral("Option4(0)")))
        o.SharedRoundedMinute = 0;
    // The alignments are stored from 1: images 0, 1 and 2 give 1, 2 and 3, and no choice gives 1.
    o.AlignTheQuantity = qint16(std::max(0, Chosen(QStringLiteral("Image1"), 3)) + 1);
    o.AlignThePrices = qint16(std::max(0, Chosen(QStringLiteral("Image2"), 3)) + 1);
    formatsChanged = o.RoundedQtyInBordereau != opening_.RoundedQtyInBordereau ||
                     o.RoundedQtyInMinute != opening_.RoundedQtyInMinute || o.NbDecQty != opening_.NbDecQty ||
                     o.NbDecPrice != opening_.NbDecPrice || o.AlignTheQuantity != opening_.AlignTheQuantity ||
                     o.AlignThePrices != opening_.AlignThePrices;
}

// Empties the bordereau texts, the listed values and the forced mode of every task record, then
// marks all records for recalculation. The marking and the new reading come after the loop, so
// they work on the cleared records.
void OptionForm::ApplyContractSwitch()
{
    window_->SetNeedToSave();
    dao::Recordset& records = window_->TaskRecordsOfWindow().WPRCloneRecordset;
    // One guard covers the whole walk: an exception ends it at that record, leaves the earlier
    // ones cleared, and the steps after it still run.
    IgnoringErrors([&] {
        tasks::KeepingPlace(records, [&] {
            records.setIndex(QStringLiteral("ScreenIndex"));
            for (records.MoveFirst(); !records.EOF_(); records.MoveNext()) {
                // Each record needs its own Edit and Update pair; field changes are dropped if the
                // recordset moves on before Update.
                records.Edit();
                records("WPRBordText01").setValue(QString());
                records("WPRBordText02").setValue(QString());
                for (const char* value : {"WPRBordValue01", "WPRBordValue02", "WPRBordValue05"})
                    records(value).setValue(0);
                records("WPRForcedMode").setValue(0);
                records.Update();
            }
        });
    });
    auto& taskRecords = window_->Base().FindOrDefault<OptionsTaskRecords>();
    taskRecords.WriteRecalcInAllWPRRecords();
    startup::SetGlobalPVIsWrong(window_->Base(), true);
    taskRecords.ReadInformation(0);
}

// Handles the settings that belong to the program and not to an estimate, so it uses no estimate
// window. Each group is compared first and written out only when something in it changed.
void OptionForm::ApplyApplication()
{
    startup::Globals& g = G();
    // Check2 is read inverted: a ticked box means that estimates are not locked by default.
    const bool editable = On(QStringLiteral("Check1")), locked = !On(QStringLiteral("Check2")),
               pageSetup = On(QStringLiteral("Check6"));
    g.MasterEstimatesEditable = editable;
    g.DefaultEstimatesLocked = locked;
    g.ApplyEstimatePageSetup = pageSetup;
    if (editable != opening_.MasterEstimatesEditable || locked != opening_.DefaultEstimatesLocked ||
        pageSetup != opening_.ApplyEstimatePageSetup)
        startup::SaveMainSettings();
    if (MayChangeUpdateFlags()) {
        const int display = std::max(0, Chosen(QStringLiteral("Option2"), 3));
        const bool allow = On(QStringLiteral("Option3(1)"));
        // Compared with the current globals, not with opening_, so the registry is left alone when
        // neither flag moved.
        if (display != g.LockingDisplay || allow != g.LockingAllow) {
            g.LockingDisplay = display;
            g.LockingAllow = allow;
            const QString key = QStringLiteral("admintr\\locking");
            // Both roots receive the same key and the same two values, so a change to one must be
            // made to the other.
            for (startup::Hkey root : {startup::HKEY_CURRENT_USER, startup::HKEY_CLASSES_ROOT}) {
                startup::CreateRegistryKey(root, key);
                startup::WriteRegistryDword(root, key, QStringLiteral("DISPLAY"), display);
                startup::WriteRegistryDword(root, key, QStringLiteral("ALLOW"), allow ? 1 : 0);
            }
        }
    }
    const QString estimates = Text2[0]->text().trimmed(), letters = Text2[1]->text().trimmed(),
                  management = Text2[2]->text().trimmed();
    const bool estimatesPerUser = On(QStringLiteral("Check4(0)")), lettersPerUser = On(QStringLiteral("Check4(1)"));
    if (estimates != g.LocalEstimatesFolder || letters != g.LocalLettersFolder ||
        management != g.ManagementFilesFolder || estimatesPerUser != g.LocalEstimatesPerUser ||
        lettersPerUser != g.LocalLettersPerUser) {
        g.LocalEstimatesFolder = estimates;
        g.LocalLettersFolder = letters;
        g.ManagementFilesFolder = management;
        g.LocalEstimatesPerUser = estimatesPerUser;
        g.LocalLettersPerUser = lettersPerUser;
        startup::SaveMainSettings();
    }
}

// Passes the decimal and alignment codes on as stored, so decimals arrive as 1 to 7 and not as
// plain counts. The last argument is false only when the VAT string starts with '0'.
void FormatTheColsRounded(sheet::Workbook& book, const estimatefile::EstimateOptions& o)
{
    sheetcommands::FormatTheColsRounded(book, {o.NbDecQty, o.NbDecPrice, o.AlignTheQuantity, o.AlignThePrices,
                                               !o.TVAEuroString.startsWith(QLatin1Char('0'))});
}

} // namespace options
