/*
 * Moves stored option values of a source estimate into the target's EstimateOptions and, for level
 * fonts and estimate variables, into the program's arrays for its slot. Number options arrive as
 * `v` and texts as `t`, so a kind that has both, such as the presentation, needs two calls. Values
 * are range-checked as they are read, and some functions return true when a change affects the
 * sheets' layout. The kinds share EnvirWord: LoadOptionWords sets it, LoadPriceRounding obeys it,
 * and SettleLoadedOptions applies the rules between kinds, so it belongs after the loads.
 */
#include "options/LoadedOptions.h"

#include "database/EstimateDatabase.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/OptionValues.h"
#include "options/LoadedKindTables.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

namespace options {

namespace {

using estimatefile::ClampOption;
using estimatefile::OptionValues;
using estimatefile::ReadOption;

// A bit of EnvirWord, whereas the next one is tested in FourthEnvirWord. While it is set, price
// rounding is held at 1 and SharedRoundedMinute may keep a value; while it is clear,
// SharedRoundedMinute is 0.
constexpr qint16 RoundingInMinuteBit = 0x2000;
constexpr qint16 NomEnvironmentBit = 0x1000;

QString LoadedKey(const char* prefix, int n, int digits)
{
    // `digits` is a minimum width filled with zeros: "NameENV", 3 and 2 give "NameENV03", while
    // "Shared_SizeLevel_", 2 and 1 give "Shared_SizeLevel_2".
    return QLatin1String(prefix) + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
}

// The text option `key`, empty when missing.
QString LoadedTextOr(const OptionValues& t, const char* key, bool trimmed = true)
{
    // A missing key yields an empty text, so a caller that assigns the result overwrites the
    // target's former value.
    const QString value = t.text(QLatin1String(key)).value_or(QString());
    return trimmed ? value.trimmed() : value;
}

} // namespace

void LoadOptionWords(const OptionValues& v, estimatefile::EstimateOptions& o)
{
    o.ImageOfEnvirCell = o.ImageOfEnvirPR = 0;
    ReadOption(v, QStringLiteral("Envir_Word"), o.EnvirWord);
    // The two roundings exclude each other: with the bit set the price rounding falls back to 1,
    // otherwise the rounded minute is switched off.
    if (o.EnvirWord & RoundingInMinuteBit)
        o.ArrondiWord = 1;
    else
        o.SharedRoundedMinute = 0;
    // Cleared before the reads, so that no bits of the target's former words can survive.
    o.ThirdEnvirWord = o.SecondEnvirWord = o.FourthEnvirWord = 0;
    ReadOption(v, QStringLiteral("ThirdEnvir_Word"), o.ThirdEnvirWord);
    ReadOption(v, QStringLiteral("SecondEnvir_Word"), o.SecondEnvirWord);
    ReadOption(v, QStringLiteral("FourthEnvir_Word"), o.FourthEnvirWord);
    o.NewDataOptions = 0;
    ReadOption(v, QStringLiteral("NewData_Options"), o.NewDataOptions);
    // Bit 0 marks a word that was really stored. When it is clear the program's default is taken,
    // and adding 1 to an even default sets the mark: 6 becomes 7.
    if ((o.NewDataOptions & 1) == 0)
        o.NewDataOptions = qint16(startup::G().DefaultNewDataOptions + 1);
    ReadOption(v, QStringLiteral("FCATBCompensated"), o.ForcedPriceHasToBeCompensated);
    ReadOption(v, QStringLiteral("Path_One_Database"), o.PathOneDataBase);
    ReadOption(v, QStringLiteral("Path_One_GroupBase"), o.PathOneGroupBase);
    ReadOption(v, QStringLiteral("IWNPriceOff"), o.ImportWithNoPriceOff);
    ReadOption(v, QStringLiteral("Write_The_PVs"), o.WriteThePVs);
    // Only 1 and 2 are kept as modes; another stored number counts as 0.
    if (o.WriteThePVs != 1 && o.WriteThePVs != 2)
        o.WriteThePVs = 0;
    ReadOption(v, QStringLiteral("SheetOneToFreeze"), o.SharedSheet1ToFreeze);
    ReadOption(v, QStringLiteral("SheetTwoToFreeze"), o.SharedSheet2ToFreeze);
    ReadOption(v, QStringLiteral("SheetThreeToFreeze"), o.SharedSheet3ToFreeze);
    ReadOption(v, QStringLiteral("LockAreaOne"), o.SharedLockArea1);
    ReadOption(v, QStringLiteral("LockAreaTwo"), o.SharedLockArea2);
    ReadOption(v, QStringLiteral("LockAreaThree"), o.SharedLockArea3);
    // The file stores the opposite of the member. Starting from the inverted present value means
    // that, if nothing is read, the second inversion restores the option unchanged.
    bool notPrecision = !o.PrecisionAsDisplayed;
    ReadOption(v, QStringLiteral("Not_PrecisionDisplayed"), notPrecision);
    o.PrecisionAsDisplayed = !notPrecision;
    ReadOption(v, QStringLiteral("MIATBCompensated"), o.MinutePriceHasToBeCompensated);
}

void LoadManagementOptions(const OptionValues& v, estimatefile::EstimateOptions& o)
{
    o.ManagementRecordMode = o.GestionEnvirWord = o.SHARENbDigits = o.SHAREFirstNumber = 0;
    ReadOption(v, QStringLiteral("ManagementRecordMode"), o.ManagementRecordMode);
    ReadOption(v, QStringLiteral("GestionEnvirWord"), o.GestionEnvirWord);
    ReadOption(v, QStringLiteral("SHARENbDigits"), o.SHARENbDigits);
    // The 0 set above lies outside 2 to 7, so a source without this option ends up with 5 digits.
    ClampOption<qint16>(o.SHARENbDigits, 2, 7, 5);
    ReadOption(v, QStringLiteral("SHAREFirstNumber"), o.SHAREFirstNumber);
    // Must follow the read: bit 0 is cleared so that a source cannot switch management on where
    // the program has it disabled. The other bits are kept.
    if (startup::G().ManagementDisabled)
        o.GestionEnvirWord = qint16(o.GestionEnvirWord & ~1);
    o.ExtendEstimToUser = o.ExtendLettertoUser = false;
    ReadOption(v, QStringLiteral("ExtendEstimToUser"), o.ExtendEstimToUser);
    // The stored key and the member differ in the case of one letter; the key must keep its
    // spelling to be found.
    ReadOption(v, QStringLiteral("ExtendLetterToUser"), o.ExtendLettertoUser);
}

bool LoadPriceRounding(const OptionValues& v, estimatefile::EstimateOptions& o)
{
    // Kept for the result, which reports a change in decimals or alignment, the two values that
    // affect the layout. A change of the rounding itself is not reported.
    const qint16 decimalsBefore = o.NbDecPrice;
    const qint16 alignBefore = o.AlignThePrices;
    ReadOption(v, QStringLiteral("Arrondi_Word"), o.ArrondiWord);
    if (o.ArrondiWord <= 0)
        o.ArrondiWord = 1;
    ReadOption(v, QStringLiteral("Shared_Rounded_Minute"), o.SharedRoundedMinute);
    o.AutoRounding = 0;
    // The automatic rounding has a meaning only with rounding 10; for the others it stays at the 0
    // set above.
    if (o.ArrondiWord == 10) {
        ReadOption(v, QStringLiteral("Auto_Rounding"), o.AutoRounding);
        ClampOption<qint16>(o.AutoRounding, 0, 17, 0);
    }
    // Tests the EnvirWord that `o` holds now, so option words of the same source must be loaded
    // first. With the bit set, a stored rounding of 10 with automatic rounding 4 ends as 1 and 0.
    if (o.EnvirWord & RoundingInMinuteBit) {
        o.ArrondiWord = 1;
        o.AutoRounding = 0;
    } else {
        o.SharedRoundedMinute = 0;
    }
    ReadOption(v, QStringLiteral("Shared_NbDecPrice"), o.NbDecPrice);
    ClampOption<qint16>(o.NbDecPrice, 1, 3, 0);
    ReadOption(v, QStringLiteral("Shared_AlignThePrices"), o.AlignThePrices);
    ClampOption<qint16>(o.AlignThePrices, 1, 3, 2);
    return o.NbDecPrice != decimalsBefore || o.AlignThePrices != alignBefore;
}

bool LoadQuantityRounding(const OptionValues& v, estimatefile::EstimateOptions& o)
{
    // The comparison at the end uses the values after range checks, so an out-of-range number that
    // falls back to the present value causes no new layout.
    const estimatefile::EstimateOptions before = o;
    ReadOption(v, QStringLiteral("Shared_RQtyInBord"), o.RoundedQtyInBordereau);
    ClampOption<qint16>(o.RoundedQtyInBordereau, 0, 7, 3);
    ReadOption(v, QStringLiteral("Shared_RQtyInMin"), o.RoundedQtyInMinute);
    ClampOption<qint16>(o.RoundedQtyInMinute, 0, 6, 6);
    ReadOption(v, QStringLiteral("Shared_NbDecQty"), o.NbDecQty);
    ClampOption<qint16>(o.NbDecQty, 1, 4, 0);
    ReadOption(v, QStringLiteral("Shared_AlignTheQuantity"), o.AlignTheQuantity);
    ClampOption<qint16>(o.AlignTheQuantity, 1, 3, 2);
    return o.RoundedQtyInBordereau != before.RoundedQtyInBordereau ||
           o.RoundedQtyInMinute != before.RoundedQtyInMinute || o.NbDecQty != before.NbDecQty ||
           o.AlignTheQuantity != before.AlignTheQuantity;
}

void LoadDiscountContextDate(const OptionValues& v, estimatefile::EstimateOptions& o)
{
    // Reset first, so that the target's old date cannot remain beside the context text, which
    // LoadDiscountContextText replaces separately.
    o.ContextDate = 0;
    ReadOption(v, QStringLiteral("Date_Discount_Context"), o.ContextDate);
}

void LoadDefaultKinds(const OptionValues& v, estimatefile::EstimateOptions& o)
{
    // The three defaults are numbers of kinds, limited to 99 like the records in LoadedKindTables;
    // each is set to 0 before its read.
    for (auto [key, target] : {std::pair{"TheDefaultCurrency", &o.TheDefaultCurrency},
                               {"TheDefaultMaterialKind", &o.TheDefaultMaterialKind},
                               {"TheDefaultWorkForceKind", &o.TheDefaultWorkForceKind}}) {
        *target = 0;
        ReadOption(v, QLatin1String(key), *target);
        ClampOption<qint16>(*target, 0, 99, 0);
    }
}

void LoadCurrencyWords(const OptionValues& v, estimatefile::EstimateOptions& o)
{
    ReadOption(v, QStringLiteral("EHPrint_Word"), o.EHPrintWord);
    ReadOption(v, QStringLiteral("Genre_Word"), o.GenreWord);
}

void LoadVatRate(const OptionValues& v, estimatefile::EstimateOptions& o)
{
    ReadOption(v, QStringLiteral("TVA_Double"), o.TVADouble);
    // Applied after the read in every case, so the target's own rate passes through it too when
    // the source gives none.
    o.TVADouble = database::VatRateOrDefault(o.TVADouble);
}

bool LoadPresentationOptions(const OptionValues& v, estimatefile::EstimateOptions& o, int slot,
                             sheet::Workbook& bordereau)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    o.GlobalInterligne = 0;
    ReadOption(v, QStringLiteral("GlobalInterligne"), o.GlobalInterligne);
    ClampOption<qint16>(o.GlobalInterligne, 0, 4, 0);
    ReadOption(v, QStringLiteral("THEArbore"), o.Arbore);
    for (int level = 0; level < startup::LevelCount; ++level) {
        ReadOption(v, LoadedKey("Shared_SizeLevel_", level, 1), e.LevelFontSizes[s][std::size_t(level)]);
        ReadOption(v, LoadedKey("Shared_TypeLevel_", level, 1), e.LevelFontStyles[s][std::size_t(level)]);
    }
    // Runs over the whole array after the reads, so sizes that the target already had are held to
    // 4 to 24 as well.
    for (qint16& size : e.LevelFontSizes[s])
        ClampOption<qint16>(size, 4, 24, 8);
    ReadOption(v, QStringLiteral("Shared_FontFlag"), o.SharedFontFlag);
    // Taken before LoadCellColors overwrites them; without this copy a colour change could not be
    // detected below.
    const std::array<qint32, 3> colorsBefore{o.GenHeaderColor, o.ForcedCellsColor, o.UnForcedCellsColor};
    estimatefile::LoadCellColors(v, o);
    // The palette is built from the colours in `o`, so they must be loaded by now.
    estimatefile::ApplyPalette(bordereau, o);
    // Read into a local so that the target's old number is still there to compare. Starting from
    // 0, a source without the option removes the free lines: an old 5 becomes 0 and asks for a new
    // layout.
    qint32 bottomLines = 0;
    ReadOption(v, QStringLiteral("Free_Bottom_Lines"), bottomLines);
    ClampOption<qint32>(bottomLines, 0, 110, 0);
    bool reformat = bottomLines != o.FreeBottomLines;
    o.FreeBottomLines = bottomLines;
    ReadOption(v, QStringLiteral("PageBreak_After_Total"), o.PageBreakAfterTotal);
    ReadOption(v, QStringLiteral("PageBreak_Before_Options"), o.PageBreakBeforeOptions);
    reformat =
        reformat || colorsBefore != std::array<qint32, 3>{o.GenHeaderColor, o.ForcedCellsColor, o.UnForcedCellsColor};
    estimatefile::LoadBillColumnWidths(v, &bordereau);
    o.ProhibitsQtyDiffOne = o.ProhibitsZeroInTasks = false;
    ReadOption(v, QStringLiteral("ProhibitsQtyDiffOne"), o.ProhibitsQtyDiffOne);
    ReadOption(v, QStringLiteral("ProhibitsZeroInTasks"), o.ProhibitsZeroInTasks);
    estimatefile::LoadLevelFonts(v, o);
    return reformat;
}

void LoadPresentationTexts(const OptionValues& t, estimatefile::EstimateOptions& o, int slot)
{
    // Kept untrimmed because spaces around the text may be intended: " B" stays " B". A text of
    // spaces alone counts as empty and takes the default.
    o.TextForNewSTask = LoadedTextOr(t, "TextForNewSTask", false);
    if (o.TextForNewSTask.trimmed().isEmpty())
        o.TextForNewSTask = QStringLiteral(".1");
    o.TextForNewTask = LoadedTextOr(t, "TextForNewTask", false);
    if (o.TextForNewTask.trimmed().isEmpty())
        o.TextForNewTask = QStringLiteral("A");
    auto& names = startup::G().Estimates.LevelFontNames[std::size_t(slot)];
    for (int level = 0; level < startup::LevelCount; ++level) {
        QString& name = names[std::size_t(level)];
        estimatefile::ReadTextOption(t, LoadedKey("Shared_FontLevel_", level, 1), name);
        if (name.isEmpty())
            name = QStringLiteral("Arial");
    }
    estimatefile::ReadTextOption(t, QStringLiteral("TVA_Euro_String"), o.TVAEuroString, false);
    for (int level = 0; level < startup::LevelCount; ++level)
        estimatefile::ReadTextOption(t, LoadedKey("FontNameX", level, 1), o.LevelFonts[std::size_t(level)].FontName,
                                     false);
}

void LoadDiscountContextText(const OptionValues& t, estimatefile::EstimateOptions& o)
{
    o.StringDiscountContext = LoadedTextOr(t, "String_Discount_Context").toUpper().trimmed();
}

void LoadManagementTexts(const OptionValues& t, estimatefile::EstimateOptions& o)
{
    // Assigned directly, so a text missing in the source empties the target's. The first is kept
    // with its spaces, the others are trimmed.
    o.TheEstimateManageDatabase = LoadedTextOr(t, "TheEstimateManageDatabase", false);
    o.SHAREPrefixIn = LoadedTextOr(t, "SHAREPrefixIn");
    o.ESLocalEstimateDirectory = LoadedTextOr(t, "ESLocalEstimateDirectory");
    o.ESLocalLetterDirectory = LoadedTextOr(t, "ESLocalLetterDirectory");
}

void LoadBaseCurrency(const OptionValues& t, estimatefile::EstimateOptions& o)
{
    o.MasterMoney = QStringLiteral("EUR");
    // Goes through CurrencyCodeOf to get the same form as the currency table's codes: "ff" becomes
    // "FRF". An empty result returns to "EUR" just below.
    if (const std::optional<QString> stored = t.text(QStringLiteral("MasterMoneyIn")))
        o.MasterMoney = CurrencyCodeOf(*stored);
    if (o.MasterMoney.isEmpty())
        o.MasterMoney = QStringLiteral("EUR");
    // The "Double_" keys hold the singular words and the "Multiple_" keys the plurals.
    estimatefile::ReadTextOption(t, QStringLiteral("Double_Cur"), o.SingleCur);
    estimatefile::ReadTextOption(t, QStringLiteral("Multiple_Cur"), o.MultipleCur);
    estimatefile::ReadTextOption(t, QStringLiteral("Double_Cent"), o.SingleCent);
    estimatefile::ReadTextOption(t, QStringLiteral("Multiple_Cent"), o.MultipleCent);
    estimatefile::ReadTextOption(t, QStringLiteral("Language_Of_Letters"), o.LanguageOfLetters);
    if (o.LanguageOfLetters.isEmpty())
        o.LanguageOfLetters = QStringLiteral("Français (standard)");
    // Comes after the reads so that the euro's words are fixed whatever the source stores; for
    // "FRF" the words read above stand.
    if (o.MasterMoney == QStringLiteral("EUR")) {
        o.SingleCur = QStringLiteral("euro");
        o.MultipleCur = QStringLiteral("euros");
        o.SingleCent = QStringLiteral("cent");
        o.MultipleCent = QStringLiteral("cents");
    }
}

void LoadOptionTexts(const OptionValues& t, estimatefile::EstimateOptions& o)
{
    estimatefile::ReadTextOption(t, QStringLiteral("AreaOneToFreeze"), o.SharedArea1ToFreeze);
    estimatefile::ReadTextOption(t, QStringLiteral("AreaTwoToFreeze"), o.SharedArea2ToFreeze);
    estimatefile::ReadTextOption(t, QStringLiteral("AreaThreeToFreeze"), o.SharedArea3ToFreeze);
    estimatefile::ReadTextOption(t, QStringLiteral("ColLockOneToForty"), o.ColLockOneToForty, false);
    estimatefile::ReadTextOption(t, QStringLiteral("ColLockFortyOneToEighty"), o.ColLockFortyOneToEighty, false);
    estimatefile::ReadTextOption(t, QStringLiteral("ColLockEightyOneToEnd"), o.ColLockEightyOneToEnd, false);
    o.TheDatabaseLanguage = LoadedTextOr(t, "TheDatabaseLanguage");
    // The five scenarios are separate members; the table lets one loop pair key "Scenario1" with
    // entry 0, up to "Scenario5" with entry 4.
    QString* scenarios[] = {&o.Scenario1, &o.Scenario2, &o.Scenario3, &o.Scenario4, &o.Scenario5};
    for (int k = 1; k <= 5; ++k) {
        QString& scenario = *scenarios[k - 1];
        estimatefile::ReadTextOption(t, QStringLiteral("Scenario%1").arg(k), scenario);
        // An unnamed scenario gets a numbered name in the program's language, so that none is left
        // blank.
        if (scenario.isEmpty())
            scenario = startup::Text(8064) + QLatin1Char(' ') + QString::number(k);
    }
    // The active scenario is a name from the list just replaced, so it is cleared.
    o.TheActiveScenario.clear();
}

void LoadEstimateVariables(const OptionValues& t, int slot)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    // Names and values correspond by index: "NameENV07" belongs to "ValueENV07". Missing keys give
    // empty texts, so the target's whole set is replaced. The temporary behind qPrintable lives
    // until the statement ends, long enough for the call.
    for (int j = 0; j < startup::EstimateVariableCount; ++j)
        e.EstimateVariableNames[s][std::size_t(j)] = LoadedTextOr(t, qPrintable(LoadedKey("NameENV", j, 2)));
    for (int j = 0; j < startup::EstimateVariableCount; ++j)
        e.EstimateVariableValues[s][std::size_t(j)] = LoadedTextOr(t, qPrintable(LoadedKey("ValueENV", j, 2)));
}

void LoadDatabaseName(const OptionValues& t, estimatefile::EstimateOptions& o)
{
    estimatefile::ReadTextOption(t, QStringLiteral("Name_One_Database"), o.NameOneDataBase);
}

void SettleLoadedOptions(estimatefile::EstimateOptions& o)
{
    // The flag is only ever switched off here; a set bit does not switch it on.
    if (o.NomTakeEnvirIntoAccount && (o.FourthEnvirWord & NomEnvironmentBit) == 0)
        o.NomTakeEnvirIntoAccount = false;
    ClampOption<qint16>(o.DisplayWhatInNoms, 0, 11, 0);
    // Without minute rounding the quantity rounding of the minute returns to 6, even if
    // LoadQuantityRounding has just read 2. Loading that kind after this step would bring the 2
    // back.
    if ((o.EnvirWord & RoundingInMinuteBit) == 0) {
        o.RoundedQtyInMinute = 6;
        o.SharedRoundedMinute = 0;
    }
}

} // namespace options
