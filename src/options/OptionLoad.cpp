// The options dialog's opening: the values copied into the controls, the pages
// offered in each mode and the corrections opening writes into the estimate.
#include "options/OptionForm.h"

#include "estimate/bordereau/PricingWindow.h"
#include "options/OptionsWindow.h"
#include "platform/sheet/Workbook.h"
#include "startup/CodePages.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace options {

using startup::G;
using startup::Text;

namespace {

// The page each of the characters 57..67 of the lock string hides.
constexpr int PageOfLockCharacter[11] = {7, 8, 9, 10, 11, 0, 1, 3, 4, 5, 6};

// Pads to two digits with a zero, so 3 gives "03"; a longer number is written whole, not cut.
QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// Application-wide values are loaded in both modes. With an estimate window, LoadEstimate fills
// the remaining pages; without one, the controls that need an estimate are switched off and three
// pages stay enabled. The order matters at the end: the folder lock, the management handler and
// the page hiding work on controls that are already filled.
void OptionForm::Form_Load()
{
    // Both flags are down while the controls are being filled. ManagementPageReady rises just
    // before SSCheck17_Click is run below; OptionsLoaded rises at the end of LoadRounding, so it
    // remains false when there is no estimate window.
    ManagementPageReady = false;
    OptionsLoaded = false;
    roundedOnly_ = window_ && G().DialogParam7 == QLatin1String("ROUNDEDONLY");
    AutoRounding->clear();
    // Texts 8119 to 8136 give 18 entries with indexes 0 to 17, which lets LoadRounding use a
    // stored code of 1 to 17 directly as the list index.
    for (int n = 8119; n <= 8136; ++n)
        AutoRounding->addItem(Text(n));
    // LoadEstimate and HideLockedPages can hide pages, so all are shown again first; otherwise a
    // page hidden by an earlier load of the same form would stay hidden.
    for (int p = 0; p < PageCount; ++p)
        SSTab1->setTabVisible(p, true);
    LoadApplication();
    if (window_)
        LoadEstimate();
    else {
        for (int p = 0; p < PageCount; ++p)
            SSTab1->setTabEnabled(p, p == SecurityPage || p == UpdatePage || p == FoldersPage);
        for (int i : {0, 1, 2, 3, 4, 5, 6, 8, 9, 7, 10})
            Password[std::size_t(i)]->setEnabled(false);
        for (int i : {0, 1, 7, 2, 6, 8})
            Command4[std::size_t(i)]->setEnabled(false);
        Command7->setEnabled(false);
        Command8->setEnabled(false);
        // Entries 3 and 4 hold the estimate's own letter and estimate folders. The folders page
        // stays enabled without an estimate, so these two are switched off one by one while the
        // application folders 0 to 2 are left alone.
        for (int i : {3, 4}) {
            Text2[std::size_t(i)]->setEnabled(false);
            Command5[std::size_t(i)]->setEnabled(false);
        }
        const int page = int(G().DialogValue10);
        // The requested page is accepted when it lies in 1..9 and was left enabled above, which
        // means 2, 6 or 7. A request for 5, for example, opens page 6.
        SSTab1->setCurrentIndex(page > 0 && page < 10 && SSTab1->isTabEnabled(page) ? page : UpdatePage);
    }
    SetFoldersPageLock(false);
    ManagementPageReady = true;
    SSCheck17_Click();
    // This must follow LoadEstimate, which sets the visibility of the management page again and
    // brings the lock string to the length that HideLockedPages indexes.
    if (window_)
        HideLockedPages();
}

// Copies the settings that belong to the application rather than to an estimate, so it needs no
// window. Some values also go into opening_, which keeps them as they stood before the user
// changes a control.
void OptionForm::LoadApplication()
{
    const startup::Globals& g = G();
    Text2[0]->setText(g.LocalEstimatesFolder);
    Text2[1]->setText(g.LocalLettersFolder);
    Text2[2]->setText(g.ManagementFilesFolder);
    Set(QStringLiteral("Check4(0)"), g.LocalEstimatesPerUser);
    Set(QStringLiteral("Check4(1)"), g.LocalLettersPerUser);
    Set(QStringLiteral("Check1"), g.MasterEstimatesEditable);
    // The box shows the opposite of the stored flag: it is checked when DefaultEstimatesLocked is
    // false, while opening_ keeps the flag itself, not the state of the box.
    Set(QStringLiteral("Check2"), !g.DefaultEstimatesLocked);
    Set(QStringLiteral("Check6"), g.ApplyEstimatePageSetup);
    opening_.MasterEstimatesEditable = g.MasterEstimatesEditable;
    opening_.DefaultEstimatesLocked = g.DefaultEstimatesLocked;
    opening_.ApplyEstimatePageSetup = g.ApplyEstimatePageSetup;
    // Any stored value other than 1 or 2 selects the first button, so the group has a choice even
    // for an unexpected value.
    const int display = g.LockingDisplay == 1 || g.LockingDisplay == 2 ? g.LockingDisplay : 0;
    Choose(QStringLiteral("Option2"), display);
    Choose(QStringLiteral("Option3"), g.LockingAllow ? 1 : 0);
    // Without this right the five buttons still show the current settings but are disabled, and
    // Label31 appears.
    const bool may = MayChangeUpdateFlags();
    Label31->setVisible(!may);
    for (const char* name : {"Option2(0)", "Option2(1)", "Option2(2)", "Option3(0)", "Option3(1)"})
        Enable(QLatin1String(name), may);
}

// Corrects the options first and fills the controls afterwards, so the dialog shows the corrected
// values. Needs a window. Steps that override a control, such as those for the contract or the
// level column, come after the general step that sets it.
void OptionForm::LoadEstimate()
{
    // This is a reference, so each assignment to o below changes the estimate's options at once,
    // before the user confirms anything.
    estimatefile::EstimateOptions& o = window_->WindowOptions();
    const int slot = window_->Base().QuotationID;
    // These members are taken before the corrections, so TheLockEnvirString receives the lock
    // string as stored, not yet brought to 67 characters.
    EmOneToForty = o.ColLockOneToForty;
    EmFortyOneToEighty = o.ColLockFortyOneToEighty;
    EmEightyOneToEnd = o.ColLockEightyOneToEnd;
    TheLockEnvirString = o.SharedLockEnvironString;

    // Corrections opening writes into the estimate.
    if ((o.EnvirWord & 0x800) && (o.ThirdEnvirWord & 0x800))
        o.ThirdEnvirWord = qint16(o.ThirdEnvirWord & ~0x800);
    // With management disabled its page is hidden further down, so the user could not clear this
    // bit; it is cleared here instead.
    if (G().ManagementDisabled && (o.GestionEnvirWord & 1))
        o.GestionEnvirWord = qint16(o.GestionEnvirWord & ~1);
    // LoadRounding uses this value directly as the index of the Rounded button, where 0 is not a
    // kept choice.
    if (o.ArrondiWord < 1 || o.ArrondiWord > 10)
        o.ArrondiWord = 1;
    // A zero alignment becomes 2, the value LoadRounding shows with the middle picture, index 1.
    if (o.AlignTheQuantity == 0)
        o.AlignTheQuantity = 2;
    if (o.AlignThePrices == 0)
        o.AlignThePrices = 2;
    // HideLockedPages reads the characters at indexes 56 to 66, so the string must have 67 of them
    // even if the stored one is shorter or empty.
    o.SharedLockEnvironString = LockString67(o.SharedLockEnvironString);
    // Hands the corrected values to the window. WindowOptions() brings the options up to date from
    // the window on later calls, so values the window also holds have to agree with the
    // corrections by then.
    window_->TakeWindowValuesFromOptions();

    // A shown user column captioned as group levels forces the group layout.
    const bool levelColumn = HasLevelColumn(slot);
    // Seen through the option table, this checks GroupHeaderCheck (an inverted bit, so clearing
    // 0x40 checks it), checks CutGroupsOfGroups and unchecks BoldGroups. The three boxes are
    // disabled further down so that the forced layout stands.
    if (levelColumn) {
        o.EnvirWord = qint16(o.EnvirWord & ~0x40);
        o.SecondEnvirWord = qint16(o.SecondEnvirWord | 0x4000);
        o.FourthEnvirWord = qint16(o.FourthEnvirWord & ~0x100);
    }

    // The option bits.
    for (const OptionBit& b : OptionBits())
        Set(QLatin1String(b.control), ((quint16(o.*b.word) & b.bit) != 0) != b.inverted);
    // The table sets the second button of each pair; the first gets the opposite here. With 0x2000
    // set, Option4(1) is on and Option4(0) is off.
    Set(QStringLiteral("Option4(0)"), !(o.EnvirWord & 0x2000));
    Set(QStringLiteral("Option5(0)"), !(o.EnvirWord & 0x4000));
    Set(QStringLiteral("Option8(0)"), !(o.ThirdEnvirWord & 0x4000));
    // Kind columns in the minute sheet impose the first choice, so the value from the bits is
    // overridden and neither button can be used.
    if (window_->MinuteShowsKindColumns()) {
        Set(QStringLiteral("Option8(0)"), true);
        for (const char* row : {"Option8(0)", "Option8(1)"})
            Enable(QLatin1String(row), false);
    }
    // Must follow the table loop, which sets RefreshOptions from its own bit. Here the box alone
    // is unchecked; the bit in ThirdEnvirWord is not touched.
    if (o.FourthEnvirWord & 0x1000)
        Set(QStringLiteral("RefreshOptions"), false);
    opening_.contract = o.EnvirWord & 0x800;
    opening_.option5 = o.EnvirWord & 0x4000;
    opening_.method = o.EnvirWord & 0x2000;
    if (opening_.contract) {
        Set(QStringLiteral("RefreshOptions"), false);
        Enable(QStringLiteral("RefreshOptions"), false);
    }

    // Page 0: VAT, selling prices, compensation.
    const VatSwitches vat = ReadVatString(o.TVAEuroString);
    Set(QStringLiteral("SSCheck2"), vat.vatShown);
    Set(QStringLiteral("SSCheck3"), vat.numbered);
    Text3->setText(QString::number(vat.number));
    // The number can be edited only while its switch is on. ReadVatString gives 0 when the switch
    // is off or the stored number is unusable.
    Text3->setEnabled(vat.numbered);
    Label1Vat->setEnabled(vat.numbered);
    // The rate is cut to five characters after formatting: 5.5 shows as 5.50 and 20 as 20.00, but
    // 100 loses its last digit and shows as 100.0, each with the system's separator.
    TVA->setText(QString::number(o.TVADouble, 'f', 2).replace(QLatin1Char('.'), G().DecimalSeparator).left(5));
    // The buttons do not follow the codes: 1 selects button 1, 2 selects button 0 and any other
    // value selects button 2.
    Choose(QStringLiteral("Option1"), o.WriteThePVs == 1 ? 1 : o.WriteThePVs == 2 ? 0 : 2);
    Set(QStringLiteral("SSCheck4"), o.PrecisionAsDisplayed);
    Set(QStringLiteral("SSCheck5"), o.ForcedPriceHasToBeCompensated);
    Set(QStringLiteral("SSCheck8"), o.MinutePriceHasToBeCompensated);
    Set(QStringLiteral("SSCheck6"), !o.DoNotCalcAutoMinutes);
    opening_.precision = o.PrecisionAsDisplayed;
    opening_.compensateForced = o.ForcedPriceHasToBeCompensated;
    opening_.compensateMinute = o.MinutePriceHasToBeCompensated;

    // Page 1: colours, rows, defaults.
    Colors = {quint32(o.GenHeaderColor), quint32(o.ForcedCellsColor), quint32(o.UnForcedCellsColor)};
    for (int i = 0; i < 3; ++i)
        ShowColor(i);
    Set(QStringLiteral("DisplayDoubleBorders"), o.ShowDoubleBorders);
    Set(QStringLiteral("Check3"), o.MinuteEnterMovesDown);
    const auto& e = G().Estimates;
    // Text 731 takes index 0 in each list, so the kinds added from 1 on have an index equal to
    // their number, and the stored defaults can be used as indexes unchanged.
    for (QComboBox* list : {CUList, MTList, WFList}) {
        list->clear();
        list->addItem(Text(731));
    }
    for (int i = 1; i < startup::KindCount; ++i) {
        const QString number = TwoDigits(i) + QStringLiteral(" - ");
        CUList->addItem(number + e.CurrencyCodes[std::size_t(slot)][std::size_t(i)].text());
        MTList->addItem(number + e.SupplyKindNames[std::size_t(slot)][std::size_t(i)].trimmed());
        WFList->addItem(number + e.HoursRateNames[std::size_t(slot)][std::size_t(i)].trimmed());
    }
    CUList->setCurrentIndex(o.TheDefaultCurrency);
    MTList->setCurrentIndex(o.TheDefaultMaterialKind);
    WFList->setCurrentIndex(o.TheDefaultWorkForceKind);

    // Page 2: locks.
    EnvironLocked = o.EnvironIsLocked;
    ModeChangeLocked = o.ModeChangeIsLocked;
    GroupChangeLocked = o.GroupChangeIsLocked;
    ShowLocks();

    // Page 4: tree.
    Choose(QStringLiteral("SSOption1"), o.Arbore >= 0 && o.Arbore <= 3 ? o.Arbore : 0);
    Set(QStringLiteral("SSCheck14"), o.LockTheStructure);
    Set(QStringLiteral("SSCheck1"), o.ProhibitsQtyDiffOne);
    Set(QStringLiteral("SSCheck18"), o.ProhibitsZeroInTasks);
    opening_.prohibitsQty = o.ProhibitsQtyDiffOne;
    opening_.prohibitsZero = o.ProhibitsZeroInTasks;
    Text6->setText(o.TextForNewTask);
    Text7->setText(o.TextForNewSTask);

    // Page 5: data.
    Combo1->clear();
    Combo1->addItem(Text(7796));
    startup::FillLanguageList(Combo1);
    // An editable list can show a stored language that is not among its entries; in a fixed list
    // setCurrentText would ignore it.
    Combo1->setEditable(true);
    Combo1->setCurrentText(o.TheDatabaseLanguage.isEmpty() ? Text(7796) : o.TheDatabaseLanguage);
    Set(QStringLiteral("NetsPrices"), o.ImportWithNoPriceOff);
    Choose(QStringLiteral("Option7"), o.SurlinedPVLines >= 0 && o.SurlinedPVLines <= 6 ? o.SurlinedPVLines : 0);
    // Directories are numbered 1 to 10 and shown like "03 - " and the path. For any other number
    // the text is left as it was.
    if (o.PathOneDataBase >= 1 && o.PathOneDataBase <= 10)
        BasePathText->setText(TwoDigits(o.PathOneDataBase) + QStringLiteral(" - ") +
                              G().DatabaseDirectories[std::size_t(o.PathOneDataBase)]);
    BaseNameText->setText(o.NameOneDataBase.trimmed());
    // The level column rule comes after this call, so its three boxes end up disabled whatever the
    // general rules decide.
    GroupHeaderRules();
    if (levelColumn)
        for (const char* name : {"GroupHeaderCheck", "CutGroupsOfGroups", "BoldGroups"})
            Enable(QLatin1String(name), false);

    // Pages 7, 8, 10: the estimate's folders, the contract, management.
    Text2[4]->setText(o.ESLocalEstimateDirectory);
    Text2[3]->setText(o.ESLocalLetterDirectory);
    Set(QStringLiteral("Check4(4)"), o.ExtendEstimToUser);
    Set(QStringLiteral("Check4(3)"), o.ExtendLettertoUser);
    Choose(QStringLiteral("Option6"), (o.EHPrintWord & 512) ? 0 : 1);
    // The values 0, 1, 3 and 4 select their own button; 2 and everything outside 0..4 select
    // button 2.
    Choose(QStringLiteral("Option9"), o.TransferGestionMAB == 2 || o.TransferGestionMAB < 0 || o.TransferGestionMAB > 4
                                          ? 2
                                          : o.TransferGestionMAB);
    SSTab1->setTabVisible(ManagementPage, !G().ManagementDisabled);
    Choose(QStringLiteral("Optx"),
           o.ManagementRecordMode == 1 || o.ManagementRecordMode == 2 ? o.ManagementRecordMode : 0);
    // Combo2 shows a shortened path, which cannot be turned back into the real one; the full path
    // is kept in this member.
    manageDatabase_ = o.TheEstimateManageDatabase;
    Combo2->clear();
    Combo2->addItem(ShortManagementPath(manageDatabase_));
    Text5->setText(o.CustomerByDefault);

    // Page 9: environment sheets.
    const sheet::Workbook* environment = window_->Base().Find<bordereau::PricingWindow>()->EnvironmentBook();
    // Numbers 9 to 19 have no environment box in the option table, hence the test for a button. A
    // box shows its sheet's name, or just the sheet number when there is no environment workbook
    // or it has too few sheets.
    for (int k = 0; k <= 37; ++k) {
        if (QAbstractButton* box = Button(QStringLiteral("Envir%1").arg(k))) {
            const int sheet = EnvironSheetOfBox(k);
            const bool named = environment && sheet <= environment->sheetCount();
            box->setText(named ? environment->sheet(sheet).name() : QStringLiteral("%1").arg(sheet));
        }
    }
    NewSheetNames.fill(QString());
    SummaryRule();
    EnableEnvironControls(EnvironLocked);

    // Page 3 and the first page.
    LoadRounding();
    // These choices depend on the contract box, so its state must already have been set from the
    // option bits.
    for (const char* name : {"Option5(0)", "Option5(1)", "Option6(0)", "Option6(1)"})
        Enable(QLatin1String(name), On(QStringLiteral("SSCheck12")));
    // In this mode the rounding and method pages are enabled and the others disabled, except the
    // update page, whose state is left alone. The requested page is ignored.
    if (roundedOnly_) {
        for (int p = 0; p < PageCount; ++p)
            if (p != UpdatePage)
                SSTab1->setTabEnabled(p, p == RoundingPage || p == MethodPage);
        SSTab1->setCurrentIndex(RoundingPage);
    } else {
        const int page = int(G().DialogValue10);
        SSTab1->setCurrentIndex(page >= 0 && page < PageCount ? page : 0);
    }
    // The handler is called directly because filling the page gives no box the focus.
    // SheetRenameReady rises only afterwards, when the boxes have their sheet names.
    FocusedEnvirIndex = 0;
    Envir_GotFocus(0);
    SheetRenameReady = true;
}

// Recognises the column by its caption, not by a code: both texts are trimmed and compared without
// regard to case. A column whose PositionOfField is below 1 does not count, even with a matching
// caption.
bool OptionForm::HasLevelColumn(int slot) const
{
    const QString level = Text(8178).trimmed().toUpper();
    const auto& defs = G().Estimates.ViewColumnDefs[std::size_t(slot)];
    for (int column = 36; column <= 95; ++column) {
        const startup::ColumnDefinition& def = defs[std::size_t(column)];
        if (def.PositionOfField >= 1 && def.ShownFieldName.trimmed().toUpper() == level)
            return true;
    }
    return false;
}

// Relies on the corrections made by LoadEstimate: ArrondiWord is in 1..10 and neither alignment is
// zero. The stored values are first copied to opening_, then shown.
void OptionForm::LoadRounding()
{
    const estimatefile::EstimateOptions& o = window_->WindowOptions();
    opening_.ArrondiWord = o.ArrondiWord;
    opening_.AutoRounding = o.AutoRounding;
    opening_.RoundedQtyInBordereau = o.RoundedQtyInBordereau;
    opening_.RoundedQtyInMinute = o.RoundedQtyInMinute;
    opening_.NbDecQty = o.NbDecQty;
    opening_.NbDecPrice = o.NbDecPrice;
    opening_.AlignTheQuantity = o.AlignTheQuantity;
    opening_.AlignThePrices = o.AlignThePrices;
    RememberedQtyCount = o.NbDecQty;
    RememberedPriceCount = o.NbDecPrice;
    // Any code but those of QteBord(0..6) shows the quantities not rounded.
    const bool notRounded =
        BordereauOptionOfCode(o.RoundedQtyInBordereau) == 6 && o.RoundedQtyInBordereau != BordereauQuantityCodes[6];
    // Option 6 stands both for code 7 and for codes without an option, so the code itself must be
    // tested too: 3 checks the box, while 7 leaves it unchecked.
    Set(QStringLiteral("Check5"), notRounded);
    Choose(QStringLiteral("QteBord"), BordereauOptionOfCode(o.RoundedQtyInBordereau));
    if (o.RoundedQtyInMinute >= 0 && o.RoundedQtyInMinute <= 6)
        Choose(QStringLiteral("QteMin"), o.RoundedQtyInMinute);
    Choose(QStringLiteral("RoundedMinute"),
           o.SharedRoundedMinute >= 1 && o.SharedRoundedMinute <= 4 ? o.SharedRoundedMinute : 0);
    Choose(QStringLiteral("Rounded"), o.ArrondiWord);
    // The list has a meaning only when Rounded(10) is chosen; with any other rounding, or a code
    // outside 1..17, it goes back to entry 0.
    AutoRounding->setCurrentIndex(
        o.ArrondiWord == AutoRoundingItem && o.AutoRounding >= 1 && o.AutoRounding <= 17 ? o.AutoRounding : 0);
    // The alignments 1, 2 and 3 become the picture indexes 0, 1 and 2; any other value shows index
    // 1.
    Choose(QStringLiteral("Image1"), o.AlignTheQuantity == 1 ? 0 : o.AlignTheQuantity == 3 ? 2 : 1);
    Choose(QStringLiteral("Image2"), o.AlignThePrices == 1 ? 0 : o.AlignThePrices == 3 ? 2 : 1);
    RefreshNumberSamples();
    // Raised last, when the rounding controls and their samples show the estimate's values.
    OptionsLoaded = true;
}

// Shows the three lock members, not the stored options, so it gives the right picture whenever a
// member has changed and it is called again.
void OptionForm::ShowLocks()
{
    struct LockView {
        bool locked;
        QLabel* label;
        int lockedText, openText;
        int button;
    };
    // Each row ends with the index of its button in Command4. The text numbers follow no common
    // order: the locked text has the higher number in the first two rows and the lower one in the
    // third.
    const LockView views[3] = {{EnvironLocked, Label22, 2435, 2432, 2},
                               {ModeChangeLocked, Label36, 1471, 1470, 6},
                               {GroupChangeLocked, Label44, 608, 609, 8}};
    for (const LockView& v : views) {
        v.label->setText(Text(v.locked ? v.lockedText : v.openText));
        v.label->setStyleSheet(v.locked ? QStringLiteral("color: red") : QStringLiteral("color: palette(highlight)"));
        Command4[std::size_t(v.button)]->setText(Text(v.locked ? 216 : 463));
    }
    Command7->setEnabled(!EnvironLocked);
    Command8->setEnabled(!GroupChangeLocked);
}

// Character 57 of the lock string is at index 56. An X there hides page 7, and an X in character
// 62 (i = 5) hides page 0. Page 2, the security page, is not in the table, so no character hides
// it. Needs the 67 characters that LoadEstimate ensures.
void OptionForm::HideLockedPages()
{
    const QString lock = window_->WindowOptions().SharedLockEnvironString;
    for (int i = 0; i < 11; ++i)
        if (lock.at(56 + i) == QLatin1Char('X'))
            SSTab1->setTabVisible(PageOfLockCharacter[i], false);
}

} // namespace options
