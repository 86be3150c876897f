// The settings an estimate keeps in its own database: numeric options in
// OptionsTable and text options in OptionsTextTable, one record per key. The
// load fills the estimate window's options and the per-estimate arrays of its
// slot, gives missing or invalid values their defaults, brings the file up to
// date and loads the column layouts; the save writes them all back.
#pragma once

#include "platform/dao/Dao.h"
#include "startup/WindowSlots.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace sheet {
class Workbook;
}

namespace estimatefile {

class OptionValues;

constexpr int BookmarkCount = 25;
constexpr int BillColumnWidthCount = 9; // columns 1..9 of sheet 1 of the bill-of-quantities workbook

// Font attributes of one row level of the estimate sheet ("FontNameX" + n ...).
struct LevelFont {
    QString FontName;
    qint16 FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    qint16 Alignment = 0;
    qint32 ForeColor = 0;

    friend bool operator==(const LevelFont&, const LevelFont&) = default;
};

// The estimate window's options. A new window starts with every value 0,
// false or empty; the load keeps what it holds for a key that is missing
// unless a default is documented for that key.
struct EstimateOptions {
    // OptionsTable
    qint16 PVMode = 0;
    bool ForcedPriceHasToBeCompensated = false;
    bool GlobalPVIsWrong = false;
    bool ImportWithNoPriceOff = false;
    qint16 EnvirWord = 0;
    qint16 ArrondiWord = 0;
    qint16 AutoRounding = 0;
    qint16 SharedRoundedMinute = 0;
    qint16 Arbore = 0;
    double TVADouble = 0;
    double ImageOfEnvirCell = 0;
    qint16 WPRZoomStatus = 0;
    double MainUnforcedSellingDevisPrice = 0;
    qint16 PathOneDataBase = 0;
    bool CoeffsAreAutoSet = false;
    qint16 PathOneGroupBase = 0;
    double ImageOfEnvirPR = 0;
    double MainUnforcedPRDevisPrice = 0;
    double MainPRDevisPrice = 0; // the root's cost with the costs typed on tasks, as the task sheet shows it
    qint32 GenHeaderColor = 0;
    qint32 ForcedCellsColor = 0;
    qint32 UnForcedCellsColor = 0;
    qint32 FreeBottomLines = 0;
    bool PageBreakAfterTotal = false;
    bool PageBreakBeforeOptions = false;
    double SharedBordereauCoeff = 0;
    qint16 RoundedQtyInBordereau = 0;
    qint16 RoundedQtyInMinute = 0;
    qint16 NbDecQty = 0;
    qint16 NbDecPrice = 0;
    qint16 AlignTheQuantity = 0;
    qint16 AlignThePrices = 0;
    qint16 SurlinedPVLines = 0;
    bool LockTheStructure = false;
    bool SharedFlagForcedMinute = false;
    bool SharedFontFlag = false;
    qint16 GenreWord = 0;
    qint16 WriteThePVs = 0;
    qint16 SecondEnvirWord = 0;
    qint16 ThirdEnvirWord = 0;
    qint16 FourthEnvirWord = 0;
    qint16 TheKeyOne = 0;
    qint16 TheKeyTwo = 0;
    bool NomTakeEnvirIntoAccount = false;
    qint16 DisplayWhatInNoms = 0;
    bool NomRowMode = false;
    qint16 NomGroupTheRows = 0;
    bool EnvironIsLocked = false;
    bool GroupChangeIsLocked = false;
    bool ModeChangeIsLocked = false;
    bool TheShareColsAreShown = false;
    bool TheSimColsAreShown = false;
    bool NomShowGrid = false;
    bool ShowMinGrid = false;
    bool MinuteEnterMovesDown = false;
    bool DoNotCalcAutoMinutes = false;
    qint16 TransferGestionMAB = 0;
    bool MinutePriceHasToBeCompensated = false;
    qint16 EHPrintWord = 0;
    double ContextDate = 0; // day serial
    bool TheRowsAreShownGrouped = false;
    bool ThisEstimateIsASituation = false;
    qint16 SharedSheet1ToFreeze = 0;
    qint16 SharedSheet2ToFreeze = 0;
    qint16 SharedSheet3ToFreeze = 0;
    bool SharedLockArea1 = false;
    bool SharedLockArea2 = false;
    bool SharedLockArea3 = false;
    bool PrecisionAsDisplayed = false;
    bool ShowDoubleBorders = false;
    qint16 TheGlbSubColumn = 0;
    qint16 TheGlbSubColumnNOM = 0;
    qint16 TheGlbSubColumnMT = 0;
    qint16 TheGlbSubColumnNOMMT = 0;
    qint16 TheGlbSubColumnWF = 0;
    qint16 TheGlbSubColumnNOMWF = 0;
    qint16 TheGlbSubColumnFP = 0;
    qint16 TheGlbSubColumnNOMFP = 0;
    qint16 ManagementRecordMode = 0;
    qint16 GestionEnvirWord = 0;
    qint16 SHARENbDigits = 0;
    qint16 SHAREFirstNumber = 0;
    bool ExtendEstimToUser = false;
    bool ExtendLettertoUser = false;
    bool DoNotRecordToManagement = false;
    bool ProhibitsQtyDiffOne = false;
    bool ProhibitsZeroInTasks = false;
    qint16 GlobalInterligne = 0;
    qint16 TheDefaultCurrency = 0;
    qint16 TheDefaultMaterialKind = 0;
    qint16 TheDefaultWorkForceKind = 0;
    qint16 NewDataOptions = 0;
    // Fonts of the row levels 0..7 (the window's WriteWhatFont / GetWhatFont).
    std::array<LevelFont, startup::LevelCount> LevelFonts{};

    // OptionsTextTable
    QString MasterMoney;
    QString SingleCur;
    QString MultipleCur;
    QString SingleCent;
    QString MultipleCent;
    QString NameOneDataBase;
    QString LanguageOfLetters;
    QString TVAEuroString;
    QString MyFilePassword; // salted hashes, compared case-blind (startup/PasswordHash.h); empty when none
    QString MyEnvironPassword;
    QString MyGroupPassword;
    QString StringDiscountContext;
    QString SharedArea1ToFreeze;
    QString SharedArea2ToFreeze;
    QString SharedArea3ToFreeze;
    QString ColLockOneToForty;
    QString ColLockFortyOneToEighty;
    QString ColLockEightyOneToEnd;
    QString TheDatabaseLanguage;
    QString TheEstimateManageDatabase;
    QString SHAREPrefixIn;
    QString ESLocalEstimateDirectory;
    QString ESLocalLetterDirectory;
    QString Scenario1;
    QString Scenario2;
    QString Scenario3;
    QString Scenario4;
    QString Scenario5;
    QString TheActiveScenario;
    QString CustomerByDefault;
    QString SharedLockEnvironString;
    QString TextForNewSTask;
    QString TextForNewTask;
    QString Tab1Plural;
    QString Tab2Plural;
    QString Tab3Plural;
    QString Tab1Singular;
    QString Tab2Singular;
    QString Tab3Singular;
    // The window's bookmarks (WriteSignetsDeCetteForme / ReadSignetsDeCetteForme).
    std::array<QString, BookmarkCount> Bookmarks;

    // Set by the load for the window's later opening steps.
    bool LoadedDevisIsFrom16Bits = false; // the file is of the older 16-bit database format
    bool MustChangeTheLang = false;       // the estimate was saved in another language
    QString TheTempOptAndVarForReindex;   // caption of the options-and-variants entry in its sheets

    friend bool operator==(const EstimateOptions&, const EstimateOptions&) = default;
};

// What the load and the save need of the estimate window beside its options.
// Every member may be left unset.
struct EstimateWindowLink {
    // The bill-of-quantities workbook (F1Book1 index 0): palette entries 54..56
    // and the widths of columns 1..9 of its sheet 1.
    sheet::Workbook* Bordereau = nullptr;
    // Checks StringDiscountContext against the discount database without
    // messages: an unknown context is emptied and ContextDate set to 0.
    std::function<void(EstimateOptions&)> GetDiscountContext;
    // Marks the estimate as needing a save (the file was brought up to date).
    std::function<void()> SetNeedToSave;
};

// Loads the options of the estimate of `slot` (its EstimateFileNames entry,
// opened through TheWorkspace and closed again) into `options` and the slot's
// arrays, brings the file up to date and loads its column layouts. Returns
// true (failed) when the file or its OptionsTable cannot be opened (after the
// open-error report) or its task table cannot be brought up to date; the
// caller then releases the slot.
bool LoadEstimateOptions(EstimateOptions& options, int slot, const EstimateWindowLink& window = {});

// Writes every option, then the column layouts of `slot`, then the text
// options into the open estimate `database`, adding the missing records and
// creating a missing OptionsTextTable. Values the save corrects (rounding
// words, NewData_Options) are corrected in `options` too. No failure stops it.
void SaveEstimateOptions(const dao::Database& database, EstimateOptions& options, int slot,
                         const EstimateWindowLink& window = {});

// The numeric option `key` of the open estimate; 0 when missing or on any error.
double ReadEstimateOption(const dao::Database& database, const QString& key);
// The text option `key` of the open estimate; none when missing or on any error.
std::optional<QString> ReadEstimateTextOption(const dao::Database& database, const QString& key);
// Sets the numeric option `key`, adding its record when missing; errors are ignored.
void WriteEstimateOption(const dao::Database& database, const QString& key, double value);
// Sets the text option `key` (cut to the field's size), adding its record when missing; errors are ignored.
void WriteEstimateTextOption(const dao::Database& database, const QString& key, const QString& value);

// The header, forced-cell and unforced-cell colours; a missing or zero colour
// takes its default.
void LoadCellColors(const OptionValues& values, EstimateOptions& options);

// The nomenclature's sort keys, display and row settings, each kept in its range.
void LoadNomenclatureOptions(const OptionValues& values, EstimateOptions& options);

// The attributes of the row-level fonts ("FontSizeX" + level ...) but their
// names; a missing key leaves its attribute.
void LoadLevelFonts(const OptionValues& values, EstimateOptions& options);

// Columns 1..9 of sheet 1 of `book` (when given) take the widths stored under
// "ColWidth" + n + "InGP"; a missing key leaves its column.
void LoadBillColumnWidths(const OptionValues& values, sheet::Workbook* book);

// Puts the header, forced-cell and unforced-cell colours of the options into
// the workbook's palette (entries 56, 55 and 54).
void ApplyPalette(sheet::Workbook& book, const EstimateOptions& options);

} // namespace estimatefile
