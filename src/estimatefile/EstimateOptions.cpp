/*
 * Loads an estimate's options from its database into an EstimateOptions object and the shared
 * per-slot arrays of startup::G().Estimates, and saves them back. Options are key and value
 * records in two tables, one numeric and one text; loading goes through OptionValues and saving
 * through OptionWriter, so a key must be spelled the same on both sides. A load reads the numbers
 * first, then the texts, settles the language, repairs tables, and ends with the column
 * definitions, which depend on the marks gathered on the way. A save writes the numbers, the
 * column layouts and the texts in turn, and a failure in one part doesn't stop the next. Database
 * errors are mostly turned into numbers by dao::ErrorNumberOf and then ignored or answered with
 * defaults.
 */
#include "estimatefile/EstimateOptions.h"

#include "database/DatabaseCreation.h"
#include "database/EstimateUpgrade.h"
#include "estimatefile/ColumnLayout.h"
#include "estimatefile/DefaultColumns.h"
#include "estimatefile/FileRepairs.h"
#include "estimatefile/Globals.h"
#include "estimatefile/OptionValues.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/PasswordHash.h"

#include <QHash>

#include <cmath>
#include <limits>
#include <optional>

namespace estimatefile {

namespace {

using startup::Text;

const QString kOptions = QStringLiteral("OptionsTable");
const QString kTextOptions = QStringLiteral("OptionsTextTable");
const QString kOptionIndex = QStringLiteral("OptionIndex");
const QString kTextIndex = QStringLiteral("OptionTextIndex");
const QString kArial = QStringLiteral("Arial");
const QString kOptionsAndVariants = QStringLiteral("OPTIONS & VARIANTES");
// Size of the OptionTextValue field when OpenTextOptions creates the table, and the length at
// which OptionWriter::text cuts. Raising it alone would not widen the field in tables that already
// exist.
constexpr int TextValueSize = 250;
constexpr qint32 ExtendedColumnColor = 0xC0E0FF;

const std::array<const char*, 6> kLevelFontKeys = {"FontSizeX",      "FontBoldX",  "FontItalicX",
                                                   "FontUnderlineX", "AlignmentX", "ForeColorX"};
// Language table numbers of the reserved column captions. The position matters: entry 0 belongs to
// the key ColumnNameReserved01 and entry 14 to ColumnNameReserved15, so reordering the list would
// pair the captions in saved files with the wrong texts.
const std::array<int, 15> kReservedColumnTexts = {7831, 7838, 7461, 7460, 8040, 8041, 8042, 8044,
                                                  8045, 8046, 8087, 8088, 8089, 8178, 8234};

// Builds a numbered option key, padding the number with zeros to at least the given digits:
// Key("KForTime", 3, 2) gives KForTime03, and Key("FontSizeX", 3) gives FontSizeX3. Keys already
// stored in files depend on this padding.
QString Key(const char* prefix, int n, int digits = 1)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
}

// Builds the lock string used when the file holds none for columns 1 to 40. One character stands
// for one column, X or blank, and positions count from 1, hence the position - 1 below.
QString DefaultColLockOneToForty()
{
    QString lock(40, QLatin1Char(' '));
    for (int position : {2, 3, 31, 34})
        lock[position - 1] = QLatin1Char('X');
    // Both ends of a range are included, so 5 to 9 sets five marks. With the single positions
    // above this makes 23 X and 17 blanks.
    for (auto [first, last] : {std::pair{5, 9}, {11, 15}, {18, 21}, {36, 40}})
        for (int position = first; position <= last; ++position)
            lock[position - 1] = QLatin1Char('X');
    return lock;
}

// The numeric options, in their load order, with their defaults and checks.
void LoadNumericOptions(const OptionValues& v, EstimateOptions& o, int slot, const EstimateWindowLink& window,
                        bool& minuteDefaults, bool& nomenclatureDefaults, bool& afterColWidthZero)
{
    // Values go straight into o and into the arrays of the slot. A key missing from the file
    // leaves its target as it was, which is why many fields are given a preset just before they
    // are read. The three bool references report to LoadEstimateOptions what it has to do about
    // the columns.
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    ReadOption(v, QStringLiteral("Envir_Mode"), o.PVMode);
    for (int kind = 0; kind < startup::KindCount; ++kind)
        ReadOption(v, Key("KForTime", kind, 2), e.TimeKindCoeffs[s][std::size_t(kind)]);
    for (int kind = 0; kind < startup::KindCount; ++kind)
        ReadOption(v, Key("KForSupply", kind, 2), e.SupplyKindCoeffs[s][std::size_t(kind)]);
    ReadOption(v, QStringLiteral("FCATBCompensated"), o.ForcedPriceHasToBeCompensated);
    // Preset so that a file without the key doesn't keep the value of an estimate loaded earlier
    // into the same object.
    o.GlobalPVIsWrong = false;
    ReadOption(v, QStringLiteral("GPVIsWrong"), o.GlobalPVIsWrong);
    ReadOption(v, QStringLiteral("IWNPriceOff"), o.ImportWithNoPriceOff);
    ReadOption(v, QStringLiteral("Envir_Word"), o.EnvirWord);
    // Bit 0x2000 of EnvirWord says the rounding is done in the minute. It decides here which
    // rounding fields count, and again near the end of this function, so EnvirWord has to be read
    // before both places.
    const bool roundingInMinute = (o.EnvirWord & 0x2000) != 0;
    ReadOption(v, QStringLiteral("Arrondi_Word"), o.ArrondiWord);
    // Zero and negative values become 1; SaveNumericOptions applies the same lower limit.
    if (o.ArrondiWord <= 0)
        o.ArrondiWord = 1;
    o.AutoRounding = 0;
    // Auto_Rounding counts only when ArrondiWord is exactly 10. With ArrondiWord at 3, for
    // example, a stored Auto_Rounding is not even read and the value stays 0.
    if (o.ArrondiWord == 10)
        ReadOption(v, QStringLiteral("Auto_Rounding"), o.AutoRounding);
    ClampOption<qint16>(o.AutoRounding, 0, 17, 0);
    // Rounding in the minute excludes the other kind, so whatever was stored for ArrondiWord and
    // AutoRounding is replaced by the neutral pair 1 and 0.
    if (roundingInMinute) {
        o.ArrondiWord = 1;
        o.AutoRounding = 0;
    } else {
        o.SharedRoundedMinute = 0;
    }
    ReadOption(v, QStringLiteral("Shared_Rounded_Minute"), o.SharedRoundedMinute);
    ReadOption(v, QStringLiteral("THEArbore"), o.Arbore);
    ReadOption(v, QStringLiteral("TVA_Double"), o.TVADouble);
    ReadOption(v, QStringLiteral("Image_Of_Envir_Cell"), o.ImageOfEnvirCell);
    ReadOption(v, QStringLiteral("WPR_Zoom_Status"), o.WPRZoomStatus);
    ReadOption(v, QStringLiteral("MainUnforcedPrice"), o.MainUnforcedSellingDevisPrice);
    ReadOption(v, QStringLiteral("Path_One_Database"), o.PathOneDataBase);
    ReadOption(v, QStringLiteral("Coeffs_Are_AutoSet"), o.CoeffsAreAutoSet);
    ReadOption(v, QStringLiteral("Path_One_GroupBase"), o.PathOneGroupBase);
    ReadOption(v, QStringLiteral("Image_Of_Envir_PR"), o.ImageOfEnvirPR);
    ReadOption(v, QStringLiteral("MainUnforcedPR"), o.MainUnforcedPRDevisPrice);
    // Estimates written before it took the costs typed on tasks kept only the minutes' cost.
    if (!ReadOption(v, QStringLiteral("MainPR"), o.MainPRDevisPrice))
        o.MainPRDevisPrice = o.MainUnforcedPRDevisPrice;
    LoadCellColors(v, o);
    // Forced and unforced cells must differ in colour to be told apart. Two cells at 0xC0FFFF give
    // a forced colour of 0x7CBBBB; two at 0x00FFFF would give a negative number, so the forced
    // colour becomes 0x444444 instead.
    if (o.ForcedCellsColor == o.UnForcedCellsColor) {
        o.ForcedCellsColor -= 0x444444;
        if (o.ForcedCellsColor <= 0)
            o.ForcedCellsColor = 0x444444;
    }
    // Done after the colours have been separated, so that the palette gets the final values. The
    // window may have no workbook, and then the colours stay in the options only.
    if (window.Bordereau)
        ApplyPalette(*window.Bordereau, o);
    ReadOption(v, QStringLiteral("Free_Bottom_Lines"), o.FreeBottomLines);
    ClampOption<qint32>(o.FreeBottomLines, 0, 110, 0);
    ReadOption(v, QStringLiteral("PageBreak_After_Total"), o.PageBreakAfterTotal);
    ReadOption(v, QStringLiteral("PageBreak_Before_Options"), o.PageBreakBeforeOptions);
    ReadOption(v, QStringLiteral("Shared_Bordereau_Coeff"), o.SharedBordereauCoeff);
    ReadOption(v, QStringLiteral("Shared_RQtyInBord"), o.RoundedQtyInBordereau);
    ClampOption<qint16>(o.RoundedQtyInBordereau, 0, 7, 3);
    ReadOption(v, QStringLiteral("Shared_RQtyInMin"), o.RoundedQtyInMinute);
    ClampOption<qint16>(o.RoundedQtyInMinute, 0, 6, 6);
    ReadOption(v, QStringLiteral("Shared_NbDecQty"), o.NbDecQty);
    ClampOption<qint16>(o.NbDecQty, 1, 4, 0);
    ReadOption(v, QStringLiteral("Shared_NbDecPrice"), o.NbDecPrice);
    ClampOption<qint16>(o.NbDecPrice, 1, 3, 0);
    ReadOption(v, QStringLiteral("Shared_AlignTheQuantity"), o.AlignTheQuantity);
    ClampOption<qint16>(o.AlignTheQuantity, 1, 3, 3);
    ReadOption(v, QStringLiteral("Shared_AlignThePrices"), o.AlignThePrices);
    ClampOption<qint16>(o.AlignThePrices, 1, 3, 2);
    ReadOption(v, QStringLiteral("Surlined_PV_Lines"), o.SurlinedPVLines);
    ClampOption<qint16>(o.SurlinedPVLines, 0, 6, 0);
    ReadOption(v, QStringLiteral("Lock_Structure"), o.LockTheStructure);
    // Size and style of each level are kept in the numeric table, while the font name of the same
    // level comes from the text table in LoadTextOptions.
    for (int level = 0; level < startup::LevelCount; ++level) {
        ReadOption(v, Key("Shared_SizeLevel_", level), e.LevelFontSizes[s][std::size_t(level)]);
        ReadOption(v, Key("Shared_TypeLevel_", level), e.LevelFontStyles[s][std::size_t(level)]);
    }
    ReadOption(v, QStringLiteral("Shared_ForcedMinuteFlag"), o.SharedFlagForcedMinute);
    ReadOption(v, QStringLiteral("Shared_FontFlag"), o.SharedFontFlag);
    ReadOption(v, QStringLiteral("Genre_Word"), o.GenreWord);
    // A file without the key gets 2. A stored 1 or 2 is kept, and another number, such as 3, turns
    // into 0.
    o.WriteThePVs = 2;
    ReadOption(v, QStringLiteral("Write_The_PVs"), o.WriteThePVs);
    if (o.WriteThePVs != 1 && o.WriteThePVs != 2)
        o.WriteThePVs = 0;
    // Colours are stored as signed 32-bit numbers and held unsigned, so they are read into a
    // signed variable and converted; SaveNumericOptions converts them the other way.
    qint32 color = 0;
    if (ReadOption(v, QStringLiteral("NMExtendedColor"), color))
        e.MinuteExtendedColors[s] = quint32(color);
    else
        minuteDefaults = true;
    // A missing colour, size or font name of the minute marks the whole minute for default
    // columns, as the file then has no complete minute settings. The nomenclature has its own
    // mark, set in the same way below.
    if (!ReadOption(v, QStringLiteral("NMFontSize"), e.MinuteFontSizes[s]))
        minuteDefaults = true;
    if (ReadOption(v, QStringLiteral("NNExtendedColor"), color))
        e.NomenclatureExtendedColors[s] = quint32(color);
    else
        nomenclatureDefaults = true;
    if (!ReadOption(v, QStringLiteral("NNFontSize"), e.NomenclatureFontSizes[s]))
        nomenclatureDefaults = true;
    // The words are sets of bits, so a leftover from an earlier estimate would switch on unrelated
    // settings. They are cleared before the read for that reason.
    o.SecondEnvirWord = o.ThirdEnvirWord = o.FourthEnvirWord = 0;
    ReadOption(v, QStringLiteral("SecondEnvir_Word"), o.SecondEnvirWord);
    ReadOption(v, QStringLiteral("ThirdEnvir_Word"), o.ThirdEnvirWord);
    ReadOption(v, QStringLiteral("FourthEnvir_Word"), o.FourthEnvirWord);
    // Comes after FourthEnvirWord is read, but the check of NomTakeEnvirIntoAccount against that
    // word is made later, in LoadEstimateOptions.
    LoadNomenclatureOptions(v, o);
    o.EnvironIsLocked = o.GroupChangeIsLocked = o.ModeChangeIsLocked = false;
    ReadOption(v, QStringLiteral("EnvironIsLocked"), o.EnvironIsLocked);
    ReadOption(v, QStringLiteral("GroupChangeIsLocked"), o.GroupChangeIsLocked);
    ReadOption(v, QStringLiteral("ModeChangeIsLocked"), o.ModeChangeIsLocked);
    ReadOption(v, QStringLiteral("ShareColsAreShown"), o.TheShareColsAreShown);
    ReadOption(v, QStringLiteral("SimColsAreShown"), o.TheSimColsAreShown);
    ReadOption(v, QStringLiteral("Nom_Show_Grid"), o.NomShowGrid);
    ReadOption(v, QStringLiteral("Min_Show_Grid"), o.ShowMinGrid);
    ReadOption(v, QStringLiteral("Min_EnterMovesDown"), o.MinuteEnterMovesDown);
    ReadOption(v, QStringLiteral("Min_DoNotCalcAuto"), o.DoNotCalcAutoMinutes);
    ReadOption(v, QStringLiteral("Tra_Gestion_MAB"), o.TransferGestionMAB);
    ClampOption<qint16>(o.TransferGestionMAB, 0, 4, 0);
    ReadOption(v, QStringLiteral("MIATBCompensated"), o.MinutePriceHasToBeCompensated);
    // The context itself is a text option, filled by LoadTextOptions. Clearing it here leaves it
    // empty when the text table can't be read.
    o.StringDiscountContext.clear();
    ReadOption(v, QStringLiteral("EHPrint_Word"), o.EHPrintWord);
    o.ContextDate = 0;
    ReadOption(v, QStringLiteral("Date_Discount_Context"), o.ContextDate);
    o.TheRowsAreShownGrouped = o.ThisEstimateIsASituation = false;
    ReadOption(v, QStringLiteral("ShowRowsGrouped"), o.TheRowsAreShownGrouped);
    ReadOption(v, QStringLiteral("IsASituation"), o.ThisEstimateIsASituation);
    // Sheet 1 is the preset for the three freeze settings, whereas the lock flags that follow
    // start as false.
    o.SharedSheet1ToFreeze = o.SharedSheet2ToFreeze = o.SharedSheet3ToFreeze = 1;
    ReadOption(v, QStringLiteral("SheetOneToFreeze"), o.SharedSheet1ToFreeze);
    ReadOption(v, QStringLiteral("SheetTwoToFreeze"), o.SharedSheet2ToFreeze);
    ReadOption(v, QStringLiteral("SheetThreeToFreeze"), o.SharedSheet3ToFreeze);
    o.SharedLockArea1 = o.SharedLockArea2 = o.SharedLockArea3 = false;
    ReadOption(v, QStringLiteral("LockAreaOne"), o.SharedLockArea1);
    ReadOption(v, QStringLiteral("LockAreaTwo"), o.SharedLockArea2);
    ReadOption(v, QStringLiteral("LockAreaThree"), o.SharedLockArea3);
    // The file stores the negation, so that a missing key means the precision is as displayed.
    // SaveNumericOptions inverts the flag again when writing.
    bool notPrecision = false;
    ReadOption(v, QStringLiteral("Not_PrecisionDisplayed"), notPrecision);
    o.PrecisionAsDisplayed = !notPrecision;
    o.ShowDoubleBorders = false;
    ReadOption(v, QStringLiteral("ShowDoubleBorders"), o.ShowDoubleBorders);
    // These options share one rule: set to 0, then read. A new option that needs another preset
    // must not be added here, and the array size has to follow the number of entries.
    const std::array<std::pair<const char*, qint16*>, 12> zeroByDefault = {{
        {"TheGlbSubColumn", &o.TheGlbSubColumn},
        {"TheGlbSubColumnNOM", &o.TheGlbSubColumnNOM},
        {"TheGlbSubColumnMT", &o.TheGlbSubColumnMT},
        {"TheGlbSubColumnNOMMT", &o.TheGlbSubColumnNOMMT},
        {"TheGlbSubColumnWF", &o.TheGlbSubColumnWF},
        {"TheGlbSubColumnNOMWF", &o.TheGlbSubColumnNOMWF},
        {"TheGlbSubColumnFP", &o.TheGlbSubColumnFP},
        {"TheGlbSubColumnNOMFP", &o.TheGlbSubColumnNOMFP},
        {"ManagementRecordMode", &o.ManagementRecordMode},
        {"GestionEnvirWord", &o.GestionEnvirWord},
        {"SHARENbDigits", &o.SHARENbDigits},
        {"SHAREFirstNumber", &o.SHAREFirstNumber},
    }};
    for (const auto& [key, target] : zeroByDefault) {
        *target = 0;
        ReadOption(v, QLatin1String(key), *target);
    }
    // The preset 0 lies outside the range 2 to 7 passed here, so a file without SHARENbDigits
    // relies on the last argument, 5.
    ClampOption<qint16>(o.SHARENbDigits, 2, 7, 5);
    o.ExtendEstimToUser = o.ExtendLettertoUser = o.DoNotRecordToManagement = false;
    ReadOption(v, QStringLiteral("ExtendEstimToUser"), o.ExtendEstimToUser);
    ReadOption(v, QStringLiteral("ExtendLetterToUser"), o.ExtendLettertoUser);
    ReadOption(v, QStringLiteral("DoNotRecordToManagement"), o.DoNotRecordToManagement);
    // Widths are set directly in the workbook and not kept in the options; without a workbook they
    // are skipped.
    LoadBillColumnWidths(v, window.Bordereau);
    o.ProhibitsQtyDiffOne = o.ProhibitsZeroInTasks = false;
    ReadOption(v, QStringLiteral("ProhibitsQtyDiffOne"), o.ProhibitsQtyDiffOne);
    ReadOption(v, QStringLiteral("ProhibitsZeroInTasks"), o.ProhibitsZeroInTasks);
    o.GlobalInterligne = o.TheDefaultCurrency = o.TheDefaultMaterialKind = 0;
    ReadOption(v, QStringLiteral("GlobalInterligne"), o.GlobalInterligne);
    ClampOption<qint16>(o.GlobalInterligne, 0, 4, 0);
    ReadOption(v, QStringLiteral("TheDefaultCurrency"), o.TheDefaultCurrency);
    ClampOption<qint16>(o.TheDefaultCurrency, 0, 99, 0);
    ReadOption(v, QStringLiteral("TheDefaultMaterialKind"), o.TheDefaultMaterialKind);
    ClampOption<qint16>(o.TheDefaultMaterialKind, 0, 99, 0);
    // Stays false for files written before the key existed. SaveNumericOptions always writes it as
    // true, and LoadEstimateOptions passes it on to LoadStoredColumnDefinitions.
    afterColWidthZero = false;
    ReadOption(v, QStringLiteral("EstimateAfterColWidthZero"), afterColWidthZero);
    LoadLevelFonts(v, o);
    o.TheDefaultWorkForceKind = 0;
    ReadOption(v, QStringLiteral("TheDefaultWorkForceKind"), o.TheDefaultWorkForceKind);
    ClampOption<qint16>(o.TheDefaultWorkForceKind, 0, 99, 0);
    // Without rounding in the minute, the values read above are overridden: 6 for the quantity
    // rounding and 0 for the rounded minute. This has to stay after both reads, or the stored
    // values would win.
    if (!roundingInMinute) {
        o.RoundedQtyInMinute = 6;
        o.SharedRoundedMinute = 0;
    }
    // Covers sizes that are missing or out of range in the file: 4 to 24 are kept, while 0 or 30
    // becomes 8. The sizes in LevelFonts are a separate setting and are not touched here.
    for (qint16& size : e.LevelFontSizes[s]) {
        if (size > 24 || size < 4)
            size = 8;
    }
    o.NewDataOptions = 0;
    ReadOption(v, QStringLiteral("NewData_Options"), o.NewDataOptions);
    // Bit 0 tells that the word was really saved. An even value, including the preset 0, is taken
    // as never set and replaced by the program's default with 1 added: a default of 6 gives 7.
    if ((o.NewDataOptions & 1) == 0)
        o.NewDataOptions = qint16(startup::G().DefaultNewDataOptions + 1);
}

// Settles the language the estimate was saved in against the program's.
void SettleLanguage(const OptionValues& v, EstimateOptions& o)
{
    // Text 7002 is the program's own language name, the same text that SaveTextOptions stores as
    // Last_Language_Used. Besides comparing the two, this function picks the options and variants
    // caption to look for in the estimate's rows, and sets MustChangeTheLang when the languages
    // differ.
    const QString current = Text(7002);
    auto showMessage = [](const QString& stored) {
        ui::MsgBox(Text(1339) + stored + QStringLiteral(")\n\n") + Text(3210), ui::vbInformation, Text(4001));
    };
    const std::optional<QString> stored = v.text(QStringLiteral("Last_Language_Used"));
    // A file with no language recorded is treated as French. Nothing has to change if the program
    // runs in French; otherwise the French caption is used and the message is shown with an empty
    // language name.
    if (!stored) {
        if (current == QStringLiteral("French"))
            return;
        o.TheTempOptAndVarForReindex = kOptionsAndVariants;
        showMessage(QString());
        o.MustChangeTheLang = true;
        return;
    }
    G().EstimateLanguage = *stored;
    // Both spellings, Français and French, count as the same language, so a file that recorded the
    // first one doesn't trigger the message.
    if (*stored == current || (*stored == QStringLiteral("Français") && current == QStringLiteral("French"))) {
        o.TheTempOptAndVarForReindex = Text(5139);
        return;
    }
    // The caption is still in the language of the last save, so the copy saved with the file is
    // preferred over the program's current text 5139. The French caption serves when the file has
    // no copy.
    o.TheTempOptAndVarForReindex = v.text(QStringLiteral("TheString_5139")).value_or(kOptionsAndVariants);
    showMessage(*stored);
    o.MustChangeTheLang = true;
}

// The text options, in their load order; returns the stored reserved column captions.
std::array<QString, 15> LoadTextOptions(const OptionValues& v, EstimateOptions& o, int slot,
                                        const EstimateWindowLink& window, bool& minuteDefaults,
                                        bool& nomenclatureDefaults)
{
    // Runs after LoadNumericOptions, which has already filled the numeric half of the same
    // settings. The captions are returned instead of applied, because the column definitions they
    // refer to are loaded only later.
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    ReadTextOption(v, QStringLiteral("MasterMoneyIn"), o.MasterMoney, false);
    // Brings the currency to a code of at most three capitals: "euros" becomes EUR, and a lone "€"
    // stays one character once the padding is trimmed off. The tests below rely on this form.
    o.MasterMoney = (o.MasterMoney + QStringLiteral("   ")).left(3).toUpper().trimmed();
    // An empty currency counts as the euro, and the two short forms of the French franc become
    // FRF, so that later code has to compare with one code per currency.
    if (o.MasterMoney.isEmpty() || o.MasterMoney == QStringLiteral("€"))
        o.MasterMoney = QStringLiteral("EUR");
    else if (o.MasterMoney == QStringLiteral("FF") || o.MasterMoney == QStringLiteral("FFR"))
        o.MasterMoney = QStringLiteral("FRF");
    ReadTextOption(v, QStringLiteral("Double_Cur"), o.SingleCur);
    ReadTextOption(v, QStringLiteral("Multiple_Cur"), o.MultipleCur);
    ReadTextOption(v, QStringLiteral("Double_Cent"), o.SingleCent);
    ReadTextOption(v, QStringLiteral("Multiple_Cent"), o.MultipleCent);
    // For the euro the stored names are replaced, whatever the file says. For other currencies
    // they are kept, and LoadEstimateOptions fills the blank ones.
    if (o.MasterMoney == QStringLiteral("EUR")) {
        o.SingleCur = QStringLiteral("euro");
        o.MultipleCur = QStringLiteral("euros");
        o.SingleCent = QStringLiteral("cent");
        o.MultipleCent = QStringLiteral("cents");
    }
    ReadTextOption(v, QStringLiteral("Name_One_Database"), o.NameOneDataBase);
    for (int level = 0; level < startup::LevelCount; ++level)
        ReadTextOption(v, Key("Shared_FontLevel_", level), e.LevelFontNames[s][std::size_t(level)]);
    // Missing names and values are written as empty strings, not skipped, so that variables of an
    // estimate loaded earlier in this slot don't remain.
    for (int n = 0; n < startup::EstimateVariableCount; ++n) {
        e.EstimateVariableNames[s][std::size_t(n)] = v.text(Key("NameENV", n, 2)).value_or(QString()).trimmed();
        e.EstimateVariableValues[s][std::size_t(n)] = v.text(Key("ValueENV", n, 2)).value_or(QString()).trimmed();
    }
    ReadTextOption(v, QStringLiteral("Language_Of_Letters"), o.LanguageOfLetters);
    if (o.LanguageOfLetters.isEmpty())
        o.LanguageOfLetters = QStringLiteral("Français (standard)");
    ReadTextOption(v, QStringLiteral("Print_Area_In_Bordereau"), G().BordereauPrintArea);
    ReadTextOption(v, QStringLiteral("TVA_Euro_String"), o.TVAEuroString, false);
    // Unlike the options read in place, these are always assigned, and a missing key gives an
    // empty string. Pass false where blanks at the ends carry meaning, as in the lock string and
    // the texts for new tasks.
    const auto textOrEmpty = [&](const char* key, bool trimmed = true) {
        const QString value = v.text(QLatin1String(key)).value_or(QString());
        return trimmed ? value.trimmed() : value;
    };
    // A clear password of an older file is hashed here, so that the next save writes its hash.
    const auto password = [&](const char* key) {
        return startup::TakeOverPassword(textOrEmpty(key), startup::PasswordCase::Blind);
    };
    o.MyFilePassword = password("QuotePassword");
    o.MyEnvironPassword = password("EnvironPassword");
    o.MyGroupPassword = password("GroupPassword");
    // The font name completes the colour and size checks of LoadNumericOptions: if one of the
    // three is missing, the minute gets default columns.
    if (!ReadTextOption(v, QStringLiteral("NMFontName"), e.MinuteFontNames[s], false))
        minuteDefaults = true;
    if (!ReadTextOption(v, QStringLiteral("NNFontName"), e.NomenclatureFontNames[s], false))
        nomenclatureDefaults = true;
    o.StringDiscountContext = textOrEmpty("String_Discount_Context").toUpper().trimmed();
    // The callback is optional. It receives the options once the context text is ready in capitals
    // and ContextDate has come in with the numeric options, so it must not be moved above either.
    if (window.GetDiscountContext)
        window.GetDiscountContext(o);
    o.SharedArea1ToFreeze = textOrEmpty("AreaOneToFreeze");
    o.SharedArea2ToFreeze = textOrEmpty("AreaTwoToFreeze");
    o.SharedArea3ToFreeze = textOrEmpty("AreaThreeToFreeze");
    // The three lock strings cover columns 1 to 40, 41 to 80 and 81 to 120, forty characters each.
    // By default 41 to 95 are all X and 96 to 120 are blank. The defaults are set first, so a
    // missing key leaves them in place.
    o.ColLockOneToForty = DefaultColLockOneToForty();
    o.ColLockFortyOneToEighty = QString(40, QLatin1Char('X'));
    o.ColLockEightyOneToEnd = QString(15, QLatin1Char('X')) + QString(25, QLatin1Char(' '));
    ReadTextOption(v, QStringLiteral("ColLockOneToForty"), o.ColLockOneToForty, false);
    ReadTextOption(v, QStringLiteral("ColLockFortyOneToEighty"), o.ColLockFortyOneToEighty, false);
    ReadTextOption(v, QStringLiteral("ColLockEightyOneToEnd"), o.ColLockEightyOneToEnd, false);
    o.TheDatabaseLanguage = textOrEmpty("TheDatabaseLanguage");
    o.TheEstimateManageDatabase = textOrEmpty("TheEstimateManageDatabase");
    o.SHAREPrefixIn = textOrEmpty("SHAREPrefixIn");
    o.ESLocalEstimateDirectory = textOrEmpty("ESLocalEstimateDirectory");
    o.ESLocalLetterDirectory = textOrEmpty("ESLocalLetterDirectory");
    std::array<QString, 15> reserved;
    for (int k = 1; k <= 15; ++k)
        reserved[std::size_t(k - 1)] = v.text(Key("ColumnNameReserved", k, 2)).value_or(QString());
    QString* scenarios[] = {&o.Scenario1, &o.Scenario2, &o.Scenario3, &o.Scenario4, &o.Scenario5};
    for (int k = 1; k <= 5; ++k) {
        QString& scenario = *scenarios[k - 1];
        scenario = v.text(Key("Scenario", k)).value_or(QString()).trimmed();
        // An empty scenario name is replaced too, not just a missing one: the third becomes text
        // 8064 followed by a blank and 3.
        if (scenario.isEmpty())
            scenario = Text(8064) + QLatin1Char(' ') + QString::number(k);
    }
    o.TheActiveScenario = textOrEmpty("TheActiveScenario");
    o.CustomerByDefault = textOrEmpty("CustomerByDefault");
    o.SharedLockEnvironString = textOrEmpty("LockEnvironString", false);
    // The full string has 67 characters, 50 X followed by 17 blanks. SaveTextOptions leaves the
    // last 17 out when they are blank, so a stored string may be only 50 long.
    if (o.SharedLockEnvironString.isEmpty())
        o.SharedLockEnvironString = QString(50, QLatin1Char('X')) + QString(17, QLatin1Char(' '));
    o.TextForNewSTask = textOrEmpty("TextForNewSTask", false);
    // Blanks alone count as empty, but other text is kept with its outer blanks, since only the
    // test trims.
    if (o.TextForNewSTask.trimmed().isEmpty())
        o.TextForNewSTask = QStringLiteral(".1");
    o.TextForNewTask = textOrEmpty("TextForNewTask", false);
    if (o.TextForNewTask.trimmed().isEmpty())
        o.TextForNewTask = QStringLiteral("A");
    // Completes the LevelFonts entries, whose size, style, alignment and colour were read by
    // LoadLevelFonts from the numeric table.
    for (int level = 0; level < startup::LevelCount; ++level)
        ReadTextOption(v, Key("FontNameX", level), o.LevelFonts[std::size_t(level)].FontName, false);
    const std::array<std::tuple<const char*, QString*, int>, 6> tabs = {{
        {"Tab1Plural", &o.Tab1Plural, 7704},
        {"Tab2Plural", &o.Tab2Plural, 7705},
        {"Tab3Plural", &o.Tab3Plural, 7706},
        {"Tab1Singular", &o.Tab1Singular, 7709},
        {"Tab2Singular", &o.Tab2Singular, 7710},
        {"Tab3Singular", &o.Tab3Singular, 7711},
    }};
    // A caption stored as an empty string is kept as empty; the language table's text is used only
    // when the key is missing. This differs from the scenario names above.
    for (const auto& [key, target, text] : tabs)
        *target = v.text(QLatin1String(key)).value_or(Text(text));
    for (int n = 0; n < BookmarkCount; ++n) {
        const std::optional<QString> mark = v.text(Key("Bookmark", n, 2));
        o.Bookmarks[std::size_t(n)] = mark ? startup::ProperCase(mark->trimmed()) : QString();
    }
    return reserved;
}

// Captions the language table gave reserved columns when the file was saved
// become the current ones.
void RenameReservedColumns(const std::array<QString, 15>& stored, int slot)
{
    // Must run after the stored column definitions are in place, as it changes their shown names.
    // If the text table could not be read, the captions are empty and nothing is renamed.
    auto& defs = startup::G().Estimates.ColumnDefs.at(std::size_t(slot));
    for (std::size_t k = 0; k < stored.size(); ++k) {
        const QString current = Text(kReservedColumnTexts[k]);
        // An empty entry means the file kept no caption for that column. A difference in capitals
        // only is not treated as a change of language.
        if (stored[k].isEmpty() || stored[k].toUpper() == current.toUpper())
            continue;
        for (int n = 0; n < startup::ColumnDefinitionCount; ++n) {
            // The match is exact, so a column whose shown name differs from the saved caption,
            // even by one letter, keeps its name.
            if (defs[std::size_t(n)].ShownFieldName == stored[k])
                defs[std::size_t(n)].ShownFieldName = current;
        }
    }
}

// The minute definitions and view settings become the current view's.
void CopyMinuteToCurrent(int slot)
{
    // Called last in LoadEstimateOptions, after the stored or default columns are settled, because
    // it copies values: a later change to the minute arrays would not reach the view. Only the
    // first MinuteFieldCount definitions are copied.
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    for (int i = 0; i < startup::MinuteFieldCount; ++i)
        e.ViewColumnDefs[s][std::size_t(i)] = e.ColumnDefs[s][std::size_t(i)];
    e.ViewExtendedColors[s] = e.MinuteExtendedColors[s];
    e.ViewFontNames[s] = e.MinuteFontNames[s];
    e.ViewFontSizes[s] = e.MinuteFontSizes[s];
}

// Writes the values of one option table, each key seeked and edited, or added.
class OptionWriter {
public:
    // The recordset must be open as a table with its index already set, because write seeks the
    // key through that index. The two field names let one class serve both the numeric and the
    // text table.
    OptionWriter(dao::Recordset records, QString labelField, QString valueField)
        : records_(std::move(records)), label_(std::move(labelField)), value_(std::move(valueField))
    {
    }

    void write(const QString& key, const QVariant& value)
    {
        // The search and the edit are guarded together, so an error in either leads to the second
        // attempt below. NoMatch decides between a new record, which also needs its key, and a
        // change to the value alone.
        const int failed = dao::ErrorNumberOf([&] {
            records_.Seek(u"=", {key});
            if (records_.NoMatch()) {
                records_.AddNew();
                records_(label_).setValue(key);
            } else {
                records_.Edit();
            }
            records_(value_).setValue(value);
            records_.Update();
        });
        if (failed == 0)
            return;
        // The failed edit or addition may still be pending, and has to be cancelled before a new
        // record can be begun.
        dao::ErrorNumberOf([&] { records_.CancelUpdate(); });
        // The second attempt adds a record without searching. If that fails as well, it is
        // cancelled and the option is dropped without a message, so that one bad value doesn't
        // stop the rest of the save.
        if (dao::ErrorNumberOf([&] {
                records_.AddNew();
                records_(label_).setValue(key);
                records_(value_).setValue(value);
                records_.Update();
            }) != 0)
            dao::ErrorNumberOf([&] { records_.CancelUpdate(); });
    }
    // Stores true as -1, the value Visual Basic and DAO use for True, so the numeric value field
    // can hold flags as well.
    void flag(const QString& key, bool value) { write(key, value ? -1 : 0); }
    // Cuts to the field size first, since a longer text would make the update fail. Text options
    // should be written through this method and not through write.
    void text(const QString& key, const QString& value) { write(key, value.left(TextValueSize)); }
    void close()
    {
        // Errors on closing are ignored, as the values were updated one by one before.
        dao::ErrorNumberOf([&] { records_.Close(); });
    }

private:
    dao::Recordset records_;
    QString label_;
    QString value_;
};

// Writes the numeric options under the keys LoadNumericOptions reads. It takes the options by
// non-const reference because it first corrects three of them, and the caller's object keeps these
// corrections.
void SaveNumericOptions(OptionWriter& w, EstimateOptions& o, int slot, const EstimateWindowLink& window)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    if (o.ArrondiWord < 1)
        o.ArrondiWord = 1;
    // The same limits as on loading: 18, for example, is saved as 0.
    if (o.AutoRounding < 0 || o.AutoRounding > 17)
        o.AutoRounding = 0;
    // Sets bit 0, the sign that the word was saved: 6 is written as 7, and 7 stays 7. Without it,
    // the next load would put the program's default in its place.
    if ((o.NewDataOptions & 1) == 0)
        o.NewDataOptions = qint16(o.NewDataOptions + 1);
    w.write(QStringLiteral("Envir_Mode"), o.PVMode);
    for (int kind = 0; kind < startup::KindCount; ++kind)
        w.write(Key("KForTime", kind, 2), e.TimeKindCoeffs[s][std::size_t(kind)]);
    for (int kind = 0; kind < startup::KindCount; ++kind)
        w.write(Key("KForSupply", kind, 2), e.SupplyKindCoeffs[s][std::size_t(kind)]);
    w.flag(QStringLiteral("FCATBCompensated"), o.ForcedPriceHasToBeCompensated);
    w.flag(QStringLiteral("GPVIsWrong"), o.GlobalPVIsWrong);
    w.flag(QStringLiteral("IWNPriceOff"), o.ImportWithNoPriceOff);
    w.write(QStringLiteral("Envir_Word"), o.EnvirWord);
    w.write(QStringLiteral("Arrondi_Word"), o.ArrondiWord);
    w.write(QStringLiteral("Auto_Rounding"), o.AutoRounding);
    w.write(QStringLiteral("Shared_Rounded_Minute"), o.SharedRoundedMinute);
    w.write(QStringLiteral("THEArbore"), o.Arbore);
    w.write(QStringLiteral("TVA_Double"), o.TVADouble);
    w.write(QStringLiteral("Image_Of_Envir_Cell"), o.ImageOfEnvirCell);
    // Written as true whatever the options hold. LoadEstimateOptions also sets it, but only in a
    // file that already has the record.
    w.flag(QStringLiteral("Error_In_File"), true);
    w.write(QStringLiteral("WPR_Zoom_Status"), o.WPRZoomStatus);
    w.write(QStringLiteral("MainUnforcedPrice"), o.MainUnforcedSellingDevisPrice);
    w.write(QStringLiteral("Path_One_Database"), o.PathOneDataBase);
    w.flag(QStringLiteral("Coeffs_Are_AutoSet"), o.CoeffsAreAutoSet);
    w.write(QStringLiteral("Path_One_GroupBase"), o.PathOneGroupBase);
    for (int level = 0; level < startup::LevelCount; ++level) {
        w.write(Key("Shared_SizeLevel_", level), e.LevelFontSizes[s][std::size_t(level)]);
        w.write(Key("Shared_TypeLevel_", level), e.LevelFontStyles[s][std::size_t(level)]);
    }
    w.flag(QStringLiteral("Shared_ForcedMinuteFlag"), o.SharedFlagForcedMinute);
    w.flag(QStringLiteral("Shared_FontFlag"), o.SharedFontFlag);
    w.write(QStringLiteral("Genre_Word"), o.GenreWord);
    w.write(QStringLiteral("Write_The_PVs"), o.WriteThePVs);
    w.write(QStringLiteral("EHPrint_Word"), o.EHPrintWord);
    w.write(QStringLiteral("NewData_Options"), o.NewDataOptions);
    w.flag(QStringLiteral("ProhibitsQtyDiffOne"), o.ProhibitsQtyDiffOne);
    w.flag(QStringLiteral("ProhibitsZeroInTasks"), o.ProhibitsZeroInTasks);
    w.write(QStringLiteral("GlobalInterligne"), o.GlobalInterligne);
    w.write(QStringLiteral("TheDefaultCurrency"), o.TheDefaultCurrency);
    w.write(QStringLiteral("TheDefaultMaterialKind"), o.TheDefaultMaterialKind);
    w.write(QStringLiteral("TheDefaultWorkForceKind"), o.TheDefaultWorkForceKind);
    w.write(QStringLiteral("Image_Of_Envir_PR"), o.ImageOfEnvirPR);
    w.write(QStringLiteral("MainUnforcedPR"), o.MainUnforcedPRDevisPrice);
    w.write(QStringLiteral("MainPR"), o.MainPRDevisPrice);
    w.write(QStringLiteral("Gen_Header_Color"), o.GenHeaderColor);
    w.write(QStringLiteral("Forced_Cells_Color"), o.ForcedCellsColor);
    w.write(QStringLiteral("UnForced_Cells_Color"), o.UnForcedCellsColor);
    w.flag(QStringLiteral("Lock_Structure"), o.LockTheStructure);
    w.write(QStringLiteral("Free_Bottom_Lines"), o.FreeBottomLines);
    w.flag(QStringLiteral("PageBreak_After_Total"), o.PageBreakAfterTotal);
    w.flag(QStringLiteral("PageBreak_Before_Options"), o.PageBreakBeforeOptions);
    w.write(QStringLiteral("Shared_Bordereau_Coeff"), o.SharedBordereauCoeff);
    w.write(QStringLiteral("Shared_RQtyInBord"), o.RoundedQtyInBordereau);
    w.write(QStringLiteral("Shared_RQtyInMin"), o.RoundedQtyInMinute);
    w.write(QStringLiteral("Shared_NbDecQty"), o.NbDecQty);
    w.write(QStringLiteral("Shared_NbDecPrice"), o.NbDecPrice);
    w.write(QStringLiteral("Shared_AlignTheQuantity"), o.AlignTheQuantity);
    w.write(QStringLiteral("Shared_AlignThePrices"), o.AlignThePrices);
    w.write(QStringLiteral("Surlined_PV_Lines"), o.SurlinedPVLines);
    w.write(QStringLiteral("SecondEnvir_Word"), o.SecondEnvirWord);
    w.write(QStringLiteral("ThirdEnvir_Word"), o.ThirdEnvirWord);
    w.write(QStringLiteral("FourthEnvir_Word"), o.FourthEnvirWord);
    // The value is converted to signed for storage and back to unsigned on loading, so the 32 bits
    // come through unchanged.
    w.write(QStringLiteral("NMExtendedColor"), qint32(e.MinuteExtendedColors[s]));
    w.write(QStringLiteral("NMFontSize"), e.MinuteFontSizes[s]);
    w.write(QStringLiteral("NNExtendedColor"), qint32(e.NomenclatureExtendedColors[s]));
    w.write(QStringLiteral("NNFontSize"), e.NomenclatureFontSizes[s]);
    w.write(QStringLiteral("NOMKeyOne"), o.TheKeyOne);
    w.write(QStringLiteral("NOMKeyTwo"), o.TheKeyTwo);
    w.flag(QStringLiteral("NomTakeEnvirIntoAccount"), o.NomTakeEnvirIntoAccount);
    w.write(QStringLiteral("DisplayWhatInNoms"), o.DisplayWhatInNoms);
    w.flag(QStringLiteral("NOMRowMode"), o.NomRowMode);
    w.write(QStringLiteral("NOMGroupTheRows"), o.NomGroupTheRows);
    w.flag(QStringLiteral("EnvironIsLocked"), o.EnvironIsLocked);
    w.flag(QStringLiteral("GroupChangeIsLocked"), o.GroupChangeIsLocked);
    w.flag(QStringLiteral("ShareColsAreShown"), o.TheShareColsAreShown);
    w.flag(QStringLiteral("SimColsAreShown"), o.TheSimColsAreShown);
    w.flag(QStringLiteral("ModeChangeIsLocked"), o.ModeChangeIsLocked);
    w.flag(QStringLiteral("Nom_Show_Grid"), o.NomShowGrid);
    w.flag(QStringLiteral("Min_Show_Grid"), o.ShowMinGrid);
    w.flag(QStringLiteral("Min_EnterMovesDown"), o.MinuteEnterMovesDown);
    w.flag(QStringLiteral("Min_DoNotCalcAuto"), o.DoNotCalcAutoMinutes);
    w.write(QStringLiteral("Tra_Gestion_MAB"), o.TransferGestionMAB);
    w.flag(QStringLiteral("MIATBCompensated"), o.MinutePriceHasToBeCompensated);
    // Marks the file as written by a program that knows this key; LoadStoredColumnDefinitions
    // receives the mark on the next load.
    w.flag(QStringLiteral("EstimateAfterColWidthZero"), true);
    w.write(QStringLiteral("Date_Discount_Context"), o.ContextDate);
    w.flag(QStringLiteral("ShowRowsGrouped"), o.TheRowsAreShownGrouped);
    w.flag(QStringLiteral("IsASituation"), o.ThisEstimateIsASituation);
    w.write(QStringLiteral("SheetOneToFreeze"), o.SharedSheet1ToFreeze);
    w.write(QStringLiteral("SheetTwoToFreeze"), o.SharedSheet2ToFreeze);
    w.write(QStringLiteral("SheetThreeToFreeze"), o.SharedSheet3ToFreeze);
    w.flag(QStringLiteral("LockAreaOne"), o.SharedLockArea1);
    w.flag(QStringLiteral("LockAreaTwo"), o.SharedLockArea2);
    w.flag(QStringLiteral("LockAreaThree"), o.SharedLockArea3);
    // Stored inverted, to match the preset in LoadNumericOptions.
    w.flag(QStringLiteral("Not_PrecisionDisplayed"), !o.PrecisionAsDisplayed);
    w.write(QStringLiteral("TheGlbSubColumn"), o.TheGlbSubColumn);
    w.write(QStringLiteral("TheGlbSubColumnNOM"), o.TheGlbSubColumnNOM);
    w.write(QStringLiteral("TheGlbSubColumnMT"), o.TheGlbSubColumnMT);
    w.write(QStringLiteral("TheGlbSubColumnNOMMT"), o.TheGlbSubColumnNOMMT);
    w.write(QStringLiteral("TheGlbSubColumnWF"), o.TheGlbSubColumnWF);
    w.write(QStringLiteral("TheGlbSubColumnNOMWF"), o.TheGlbSubColumnNOMWF);
    w.write(QStringLiteral("TheGlbSubColumnFP"), o.TheGlbSubColumnFP);
    w.write(QStringLiteral("TheGlbSubColumnNOMFP"), o.TheGlbSubColumnNOMFP);
    w.write(QStringLiteral("ManagementRecordMode"), o.ManagementRecordMode);
    w.write(QStringLiteral("GestionEnvirWord"), o.GestionEnvirWord);
    w.write(QStringLiteral("SHARENbDigits"), o.SHARENbDigits);
    w.write(QStringLiteral("SHAREFirstNumber"), o.SHAREFirstNumber);
    w.flag(QStringLiteral("ExtendEstimToUser"), o.ExtendEstimToUser);
    w.flag(QStringLiteral("ExtendLetterToUser"), o.ExtendLettertoUser);
    w.flag(QStringLiteral("DoNotRecordToManagement"), o.DoNotRecordToManagement);
    w.flag(QStringLiteral("ShowDoubleBorders"), o.ShowDoubleBorders);
    // The widths exist only in the workbook, so without one the records already in the file are
    // left as they are. Sheet 1 is made current for the reading, with repainting off so the user
    // doesn't see the switch.
    if (sheet::Workbook* book = window.Bordereau) {
        const bool repaint = book->repaint();
        const int current = book->currentSheet();
        book->setRepaint(false);
        book->setCurrentSheet(1);
        for (int n = 1; n <= BillColumnWidthCount; ++n)
            w.write(QStringLiteral("ColWidth%1InGP").arg(n), book->sheet(1).colWidthSetting(n));
        // The sheet is put back before repainting is restored; the other order could show sheet 1
        // for a moment.
        book->setCurrentSheet(current);
        book->setRepaint(repaint);
    }
    // Size, style, alignment and colour go here; the font name of each level is saved by
    // SaveTextOptions, because this table holds numbers.
    for (int level = 0; level < startup::LevelCount; ++level) {
        const LevelFont& font = o.LevelFonts[std::size_t(level)];
        w.write(Key("FontSizeX", level), font.FontSize);
        w.flag(Key("FontBoldX", level), font.FontBold);
        w.flag(Key("FontItalicX", level), font.FontItalic);
        w.flag(Key("FontUnderlineX", level), font.FontUnderline);
        w.write(Key("AlignmentX", level), font.Alignment);
        w.write(Key("ForeColorX", level), font.ForeColor);
    }
}

// Cuts before trimming, so the result can be shorter than size and has no blank at the cut end.
QString Cut(const QString& text, int size)
{
    return text.left(size).trimmed();
}

// Writes the text options under the keys LoadTextOptions and SettleLanguage read. Texts pass
// through OptionWriter::text, which limits each to 250 characters, even where a larger cut is
// asked for first.
void SaveTextOptions(OptionWriter& w, const EstimateOptions& o, int slot)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    // Always three characters, padded with blanks if shorter; loading trims the padding off again.
    w.text(QStringLiteral("MasterMoneyIn"), (o.MasterMoney.trimmed() + QStringLiteral("   ")).left(3).toUpper());
    w.text(QStringLiteral("Double_Cur"), o.SingleCur.trimmed());
    w.text(QStringLiteral("Multiple_Cur"), o.MultipleCur.trimmed());
    w.text(QStringLiteral("Double_Cent"), o.SingleCent.trimmed());
    w.text(QStringLiteral("Multiple_Cent"), o.MultipleCent.trimmed());
    w.text(QStringLiteral("Name_One_Database"), o.NameOneDataBase.trimmed());
    for (int level = 0; level < startup::LevelCount; ++level)
        w.text(Key("Shared_FontLevel_", level), e.LevelFontNames[s][std::size_t(level)].trimmed());
    w.text(QStringLiteral("Language_Of_Letters"), o.LanguageOfLetters.trimmed());
    w.text(QStringLiteral("Print_Area_In_Bordereau"), G().BordereauPrintArea);
    w.text(QStringLiteral("TVA_Euro_String"), o.TVAEuroString);
    for (int n = 0; n < startup::EstimateVariableCount; ++n)
        w.text(Key("NameENV", n, 2), e.EstimateVariableNames[s][std::size_t(n)].trimmed());
    for (int n = 0; n < startup::EstimateVariableCount; ++n)
        w.text(Key("ValueENV", n, 2), e.EstimateVariableValues[s][std::size_t(n)].trimmed());
    for (int n = 0; n < BookmarkCount; ++n)
        w.text(Key("Bookmark", n, 2), o.Bookmarks[std::size_t(n)].trimmed());
    // The language name and text 5139 go together: the next load compares the first with the
    // program's language and, if they differ, uses the second to find the old caption. Saving only
    // one would break SettleLanguage.
    w.text(QStringLiteral("Last_Language_Used"), Text(7002));
    w.text(QStringLiteral("TheString_5139"), Text(5139));
    for (int n : {7004, 7005, 7006, 7008})
        w.text(QStringLiteral("TheString_%1").arg(n), Text(n));
    // Padded or cut to exactly 250 characters, unlike the texts above, which are stored as they
    // are.
    w.text(QStringLiteral("TheString_7009"), Text(7009).leftJustified(TextValueSize, QLatin1Char(' '), true));
    w.text(QStringLiteral("NMFontName"), e.MinuteFontNames[s]);
    w.text(QStringLiteral("NNFontName"), e.NomenclatureFontNames[s]);
    w.text(QStringLiteral("QuotePassword"), o.MyFilePassword.trimmed());
    w.text(QStringLiteral("EnvironPassword"), o.MyEnvironPassword.trimmed());
    w.text(QStringLiteral("GroupPassword"), o.MyGroupPassword.trimmed());
    // Padding to 67 makes the last 17 positions readable even in a short string. It doesn't cut,
    // and the padded copy serves for the test only.
    const QString lock = o.SharedLockEnvironString.leftJustified(67, QLatin1Char(' '));
    // Drops positions 51 to 67 when they are all blank, so the default of 50 X and 17 blanks is
    // stored as 50 X. If one of them is set, the string is written whole.
    w.text(QStringLiteral("LockEnvironString"),
           lock.mid(50, 17).trimmed().isEmpty() ? o.SharedLockEnvironString.left(50) : o.SharedLockEnvironString);
    w.text(QStringLiteral("TextForNewSTask"), o.TextForNewSTask);
    w.text(QStringLiteral("TextForNewTask"), o.TextForNewTask);
    w.text(QStringLiteral("Tab1Plural"), o.Tab1Plural.trimmed());
    w.text(QStringLiteral("Tab2Plural"), o.Tab2Plural.trimmed());
    w.text(QStringLiteral("Tab3Plural"), o.Tab3Plural.trimmed());
    w.text(QStringLiteral("Tab1Singular"), o.Tab1Singular.trimmed());
    w.text(QStringLiteral("Tab2Singular"), o.Tab2Singular.trimmed());
    w.text(QStringLiteral("Tab3Singular"), o.Tab3Singular.trimmed());
    // The limit of 40 applies before the trim, so leading blanks use up part of it. The freeze
    // areas below follow the same order with 20.
    w.text(QStringLiteral("String_Discount_Context"), o.StringDiscountContext.left(40).toUpper().trimmed());
    w.text(QStringLiteral("AreaOneToFreeze"), o.SharedArea1ToFreeze.left(20).toUpper().trimmed());
    w.text(QStringLiteral("AreaTwoToFreeze"), o.SharedArea2ToFreeze.left(20).toUpper().trimmed());
    w.text(QStringLiteral("AreaThreeToFreeze"), o.SharedArea3ToFreeze.left(20).toUpper().trimmed());
    // The lock strings are stored at exactly 40 characters, because a character's position is its
    // column; a shorter or longer one would upset that mapping.
    w.text(QStringLiteral("ColLockOneToForty"), o.ColLockOneToForty.leftJustified(40, QLatin1Char(' '), true));
    w.text(QStringLiteral("ColLockFortyOneToEighty"),
           o.ColLockFortyOneToEighty.leftJustified(40, QLatin1Char(' '), true));
    w.text(QStringLiteral("ColLockEightyOneToEnd"), o.ColLockEightyOneToEnd.leftJustified(40, QLatin1Char(' '), true));
    w.text(QStringLiteral("TheDatabaseLanguage"), o.TheDatabaseLanguage.trimmed());
    w.text(QStringLiteral("TheEstimateManageDatabase"), Cut(o.TheEstimateManageDatabase, 255));
    w.text(QStringLiteral("SHAREPrefixIn"), o.SHAREPrefixIn.trimmed());
    w.text(QStringLiteral("ESLocalEstimateDirectory"), Cut(o.ESLocalEstimateDirectory, 250));
    w.text(QStringLiteral("ESLocalLetterDirectory"), Cut(o.ESLocalLetterDirectory, 250));
    // Saves the captions of the current language, not those in the options. RenameReservedColumns
    // compares them with the captions of the language in use at the next load.
    for (int k = 1; k <= 15; ++k)
        w.text(Key("ColumnNameReserved", k, 2), Text(kReservedColumnTexts[std::size_t(k - 1)]));
    const QString* scenarios[] = {&o.Scenario1, &o.Scenario2, &o.Scenario3, &o.Scenario4, &o.Scenario5};
    for (int k = 1; k <= 5; ++k)
        w.text(Key("Scenario", k), *scenarios[k - 1]);
    w.text(QStringLiteral("TheActiveScenario"), o.TheActiveScenario);
    w.text(QStringLiteral("CustomerByDefault"), o.CustomerByDefault);
    for (int level = 0; level < startup::LevelCount; ++level)
        w.text(Key("FontNameX", level), o.LevelFonts[std::size_t(level)].FontName);
}

// Opens the text option table ready for Seek, creating it first if it can't be opened. An error
// while creating or reopening it is not caught here, so the callers guard the whole call.
dao::Recordset OpenTextOptions(const dao::Database& database)
{
    dao::Recordset records;
    if (dao::ErrorNumberOf([&] { records = database.OpenRecordset(kTextOptions, dao::dbOpenTable); }) != 0) {
        const QString empty = QStringLiteral("");
        database::AppendTable(database, {kTextOptions,
                                         {{"OptionTextLabel", dao::dbText, 40, empty},
                                          {"OptionTextValue", dao::dbText, TextValueSize, empty}},
                                         {{kTextIndex, {QStringLiteral("OptionTextLabel")}, true, true}}});
        records = database.OpenRecordset(kTextOptions, dao::dbOpenTable);
    }
    // Seek works on the current index, so this must be set before the recordset goes to an
    // OptionWriter.
    records.setIndex(kTextIndex);
    return records;
}

} // namespace

// Loads an estimate into options and the arrays of its slot. Returns true when the load failed,
// either because the file could not be opened or because RepairTaskTableFields returned true, and
// false on success. On failure the options may be partly changed already.
bool LoadEstimateOptions(EstimateOptions& options, int slot, const EstimateWindowLink& window)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    // A copy, so that the slot's file name can be put back on the failure paths, whatever the
    // calls in between do to it.
    const QString path = e.EstimateFileNames.at(s);
    // Colours, fonts and sizes get defaults before the file is opened, so the slot has usable
    // values even when the load fails or a key is missing.
    for (auto* colors : {&e.ViewExtendedColors, &e.MinuteExtendedColors, &e.NomenclatureExtendedColors})
        (*colors)[s] = ExtendedColumnColor;
    for (auto* names : {&e.ViewFontNames, &e.MinuteFontNames, &e.NomenclatureFontNames})
        (*names)[s] = kArial;
    for (auto* sizes : {&e.ViewFontSizes, &e.MinuteFontSizes, &e.NomenclatureFontSizes})
        (*sizes)[s] = 8;
    bool minuteDefaults = false;
    bool nomenclatureDefaults = false;

    dao::Database database;
    // Optional because the values can be read only once the database is open, inside the guarded
    // block, yet are needed after it.
    std::optional<OptionValues> numbers;
    dao::Error error(0, {});
    if (dao::ErrorNumberOf(
            [&] {
                // The two false arguments open the file shared and writable. Writing is needed, as
                // the load marks Error_In_File and may repair tables.
                database = startup::G().TheWorkspace.OpenDatabase(path, false, false);
                numbers.emplace(database, kOptions, kOptionIndex);
            },
            &error) != 0) {
        database::ReportEstimateOpenError(path, error);
        // Guarded, since the database may not have been opened when the error came.
        dao::ErrorNumberOf([&] { database.Close(); });
        e.EstimateFileNames[s] = path;
        return true;
    }
    // Only the first character of the engine version is tested: "2.0" sets the flag, while "3.0"
    // or "4.0" clears it.
    options.LoadedDevisIsFrom16Bits = database.Version().startsWith(QLatin1Char('2'));

    bool afterColWidthZero = false;
    LoadNumericOptions(*numbers, options, slot, window, minuteDefaults, nomenclatureDefaults, afterColWidthZero);
    // Sets Error_In_File in the open file, but adds no record if there is none. An error here is
    // ignored and the load goes on.
    dao::ErrorNumberOf([&] {
        dao::Recordset records = database.OpenRecordset(kOptions, dao::dbOpenTable);
        records.setIndex(kOptionIndex);
        records.Seek(u"=", {QStringLiteral("Error_In_File")});
        if (!records.NoMatch()) {
            records.Edit();
            records(u"OptionValue").setValue(-1);
            records.Update();
        }
        records.Close();
    });

    std::array<QString, 15> reserved;
    // Reading the texts and settling the language share one guard, because both need the values
    // that live inside it. On an error, the options read so far are kept, the captions may be
    // empty, and the minute gets default columns.
    if (dao::ErrorNumberOf([&] {
            const OptionValues texts(database, kTextOptions, kTextIndex);
            reserved = LoadTextOptions(texts, options, slot, window, minuteDefaults, nomenclatureDefaults);
            SettleLanguage(texts, options);
        }) != 0)
        minuteDefaults = true;

    // Done outside the guard above, so blank level fonts and currency names are filled even if the
    // text table could not be read.
    for (QString& name : e.LevelFontNames[s]) {
        if (name.trimmed().isEmpty())
            name = kArial;
    }
    // A missing currency name falls back to the code, so FRF without names shows FRF for singular
    // and plural, and centime and centimes for the cents. The euro names were already set in
    // LoadTextOptions.
    if (options.SingleCur.trimmed().isEmpty())
        options.SingleCur = options.MasterMoney.trimmed();
    if (options.MultipleCur.trimmed().isEmpty())
        options.MultipleCur = options.MasterMoney.trimmed();
    if (options.SingleCent.trimmed().isEmpty())
        options.SingleCent = QStringLiteral("centime");
    if (options.MultipleCent.trimmed().isEmpty())
        options.MultipleCent = QStringLiteral("centimes");

    RepairManagementTables(database, window.SetNeedToSave);
    bool needToSave = false;
    // True here ends the load as failed, before the column definitions are read. needToSave is
    // separate: it reports changes that the window should save.
    if (RepairTaskTableFields(database, needToSave)) {
        e.EstimateFileNames[s] = path;
        return true;
    }
    if (needToSave && window.SetNeedToSave)
        window.SetNeedToSave();

    // Stored definitions are skipped when the minute is already marked for defaults. Otherwise
    // reading them may set the marks too, so both are copied back from the struct afterwards.
    if (!minuteDefaults) {
        ColumnDefaultMarks marks{minuteDefaults, nomenclatureDefaults};
        LoadStoredColumnDefinitions(database, slot, afterColWidthZero, marks);
        minuteDefaults = marks.minuteDefaults;
        nomenclatureDefaults = marks.nomenclatureDefaults;
    }
    // The option holds only while bit 0x1000 of FourthEnvirWord is set. The word is read in
    // LoadNumericOptions, so the check can be made here whatever the order of the keys there.
    if (options.NomTakeEnvirIntoAccount && (options.FourthEnvirWord & 0x1000) == 0)
        options.NomTakeEnvirIntoAccount = false;
    ClampOption<qint16>(options.DisplayWhatInNoms, 0, 11, 0);
    RenameReservedColumns(reserved, slot);

    dao::ErrorNumberOf([&] { database.Close(); });
    // The default columns need only the slot, so they are set after the database is closed. They
    // must come before CopyMinuteToCurrent, or the view would get the columns they replace.
    if (minuteDefaults)
        SetDefaultMinuteColumns(slot);
    if (nomenclatureDefaults)
        SetDefaultNomenclatureColumns(slot);
    CopyMinuteToCurrent(slot);
    return false;
}

// Writes the options into a database that the caller has opened and still owns; it is not closed
// here. Nothing is returned, so a table that can't be opened is passed over without notice. The
// options can change, as SaveNumericOptions corrects some values.
void SaveEstimateOptions(const dao::Database& database, EstimateOptions& options, int slot,
                         const EstimateWindowLink& window)
{
    dao::Recordset numeric;
    // The numeric table is expected to exist. It is not created when missing, unlike the text
    // table below.
    if (dao::ErrorNumberOf([&] {
            numeric = database.OpenRecordset(kOptions, dao::dbOpenTable);
            numeric.setIndex(kOptionIndex);
        }) == 0) {
        OptionWriter writer(numeric, QStringLiteral("OptionLabel"), QStringLiteral("OptionValue"));
        SaveNumericOptions(writer, options, slot, window);
        writer.close();
    }
    // Runs even if the numeric options could not be written, and the text options follow in the
    // same way.
    SaveColumnLayouts(database, slot);
    dao::Recordset texts;
    // OpenTextOptions creates the table if needed, which lets an older estimate take text options
    // on its first save.
    if (dao::ErrorNumberOf([&] { texts = OpenTextOptions(database); }) == 0) {
        OptionWriter writer(texts, QStringLiteral("OptionTextLabel"), QStringLiteral("OptionTextValue"));
        SaveTextOptions(writer, options, slot);
        writer.close();
    }
}

namespace {

// The value field of the record `key` of an option table; none when missing or on any error.
std::optional<QVariant> SeekOptionValue(const dao::Database& database, const QString& table, const QString& index,
                                        const QString& key, const QString& field)
{
    // Stays without a value unless the record is found and read, so a missing table, a missing key
    // and an error all look the same to the caller.
    std::optional<QVariant> value;
    dao::Recordset records;
    dao::ErrorNumberOf([&] {
        records = database.OpenRecordset(table, dao::dbOpenTable);
        records.setIndex(index);
        records.Seek(u"=", {key});
        if (!records.NoMatch())
            value = records(field).Value();
    });
    // Closed under its own guard, so that it also happens after an error above, and a failure to
    // close doesn't lose the value.
    dao::ErrorNumberOf([&] { records.Close(); });
    return value;
}

} // namespace

// Reads one numeric option without loading the estimate. It returns 0 when the record is missing
// or can't be read, so the caller can't tell that from a stored 0.
double ReadEstimateOption(const dao::Database& database, const QString& key)
{
    const std::optional<QVariant> value =
        SeekOptionValue(database, kOptions, kOptionIndex, key, QStringLiteral("OptionValue"));
    return value ? value->toDouble() : 0;
}

// Reads one text option without loading the estimate. Here a missing record gives no value, which
// keeps it apart from an empty text that was really stored.
std::optional<QString> ReadEstimateTextOption(const dao::Database& database, const QString& key)
{
    const std::optional<QVariant> value =
        SeekOptionValue(database, kTextOptions, kTextIndex, key, QStringLiteral("OptionTextValue"));
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

// Writes one numeric option, adding the record if needed. If the table can't be opened, it does
// nothing and gives no sign of it.
void WriteEstimateOption(const dao::Database& database, const QString& key, double value)
{
    dao::Recordset records;
    if (dao::ErrorNumberOf([&] {
            records = database.OpenRecordset(kOptions, dao::dbOpenTable);
            records.setIndex(kOptionIndex);
        }) != 0)
        return;
    OptionWriter writer(records, QStringLiteral("OptionLabel"), QStringLiteral("OptionValue"));
    writer.write(key, value);
    writer.close();
}

// Writes one text option, cut to 250 characters, and creates the text table when it can't be
// opened. If that fails too, the value is dropped silently.
void WriteEstimateTextOption(const dao::Database& database, const QString& key, const QString& value)
{
    dao::Recordset records;
    if (dao::ErrorNumberOf([&] { records = OpenTextOptions(database); }) != 0)
        return;
    OptionWriter writer(records, QStringLiteral("OptionTextLabel"), QStringLiteral("OptionTextValue"));
    writer.text(key, value);
    writer.close();
}

// Reads the three cell colours, treating 0 as not set. Black therefore can't be kept as a choice:
// it is replaced by the system button colour for headers and by fixed colours for the cells.
// Making the forced and unforced colours differ is left to LoadNumericOptions.
void LoadCellColors(const OptionValues& v, EstimateOptions& o)
{
    ReadOption(v, QStringLiteral("Gen_Header_Color"), o.GenHeaderColor);
    if (o.GenHeaderColor == 0)
        o.GenHeaderColor = qint32(startup::GetSystemColor(startup::SystemColorButtonFace));
    ReadOption(v, QStringLiteral("Forced_Cells_Color"), o.ForcedCellsColor);
    if (o.ForcedCellsColor == 0)
        o.ForcedCellsColor = 0x00FFFF;
    ReadOption(v, QStringLiteral("UnForced_Cells_Color"), o.UnForcedCellsColor);
    if (o.UnForcedCellsColor == 0)
        o.UnForcedCellsColor = 0xC0FFFF;
}

// Reads the nomenclature's options. DisplayWhatInNoms is only preset and read here, and its range
// of 0 to 11 is applied later, in LoadEstimateOptions.
void LoadNomenclatureOptions(const OptionValues& v, EstimateOptions& o)
{
    ReadOption(v, QStringLiteral("NOMKeyOne"), o.TheKeyOne);
    ReadOption(v, QStringLiteral("NOMKeyTwo"), o.TheKeyTwo);
    ReadOption(v, QStringLiteral("NomTakeEnvirIntoAccount"), o.NomTakeEnvirIntoAccount);
    o.DisplayWhatInNoms = 0;
    ReadOption(v, QStringLiteral("DisplayWhatInNoms"), o.DisplayWhatInNoms);
    ReadOption(v, QStringLiteral("NOMRowMode"), o.NomRowMode);
    ReadOption(v, QStringLiteral("NOMGroupTheRows"), o.NomGroupTheRows);
    // A negative number, such as the -1 that stands for a stored True, becomes 1.
    if (o.NomGroupTheRows < 0)
        o.NomGroupTheRows = 1;
    // The two keys have different upper limits, 66 and 67, so the calls are not interchangeable.
    ClampOption<qint16>(o.TheKeyOne, 0, 66, 0);
    ClampOption<qint16>(o.TheKeyTwo, 0, 67, 0);
}

// Reads size, style, alignment and colour of each level from the numeric table. Missing keys leave
// the font as it was, and no range is checked here. The font names come with the text options.
void LoadLevelFonts(const OptionValues& v, EstimateOptions& o)
{
    for (int level = 0; level < startup::LevelCount; ++level) {
        LevelFont& font = o.LevelFonts[std::size_t(level)];
        ReadOption(v, Key("FontSizeX", level), font.FontSize);
        ReadOption(v, Key("FontBoldX", level), font.FontBold);
        ReadOption(v, Key("FontItalicX", level), font.FontItalic);
        ReadOption(v, Key("FontUnderlineX", level), font.FontUnderline);
        ReadOption(v, Key("AlignmentX", level), font.Alignment);
        ReadOption(v, Key("ForeColorX", level), font.ForeColor);
    }
}

// Puts the stored column widths into sheet 1 of the workbook, the counterpart of the loop in
// SaveNumericOptions. A null workbook is accepted and nothing is done.
void LoadBillColumnWidths(const OptionValues& values, sheet::Workbook* book)
{
    if (!book)
        return;
    const bool repaint = book->repaint();
    const int current = book->currentSheet();
    // Repainting is off while sheet 1 is current, so the changes don't flicker; the former sheet
    // and repaint state are restored at the end.
    book->setRepaint(false);
    book->setCurrentSheet(1);
    for (int n = 1; n <= BillColumnWidthCount; ++n) {
        qint16 width = 0;
        // Columns without a stored width keep the one they have in the workbook; a stored 0 is
        // applied.
        if (ReadOption(values, QStringLiteral("ColWidth%1InGP").arg(n), width))
            book->sheet(1).setColWidth(n, n, width);
    }
    book->setCurrentSheet(current);
    book->setRepaint(repaint);
}

// Puts the header, forced and unforced colours into palette entries 56, 55 and 54. The palette
// doesn't follow the options by itself, so this has to be called again after one of the three
// colours changes.
void ApplyPalette(sheet::Workbook& book, const EstimateOptions& options)
{
    book.setPaletteColor(56, sheet::Color(options.GenHeaderColor));
    book.setPaletteColor(55, sheet::Color(options.ForcedCellsColor));
    book.setPaletteColor(54, sheet::Color(options.UnForcedCellsColor));
}

} // namespace estimatefile
