/*
 * Checks how estimate options travel between the file's two option tables, the EstimateOptions
 * struct and the global slot arrays. Tests store raw records or save a filled struct, load slot 0
 * and compare what arrives. A load spreads its result: single options go to the struct, column
 * definitions and level fonts to startup::G().Estimates, and colours and widths to the workbook
 * when the window link carries one. LoadEstimateOptions returns true on failure, which is why
 * successful loads are wrapped in EXPECT_FALSE or ASSERT_FALSE.
 */
#include "EstimateFileFixture.h"
#include "TestSupport.h"

#include "estimatefile/EstimateOptions.h"
#include "estimatefile/Globals.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/PasswordHash.h"

#include <functional>

namespace estimatefile {
namespace {

using estimatefiletest::EstimateFileTest;
using startup::Text;

class EstimateOptionsTest : public EstimateFileTest {
protected:
    // Loads slot 0 into a new struct without a window link, so no workbook is touched. A failed
    // load is reported but the struct is still returned, because an ASSERT cannot be used in a
    // function that returns a value.
    EstimateOptions Load()
    {
        EstimateOptions options;
        EXPECT_FALSE(LoadEstimateOptions(options, 0));
        return options;
    }
    // Returns a reference into the globals, so an assignment through it changes what the next save
    // reads.
    startup::EstimateSlotArrays& Slots() { return startup::G().Estimates; }
};

TEST_F(EstimateOptionsTest, EmptyOptionTablesLoadEveryDefault)
{
    // A new database may already hold option records; both tables are emptied so that only the
    // defaults can come out.
    Execute(QStringLiteral("DELETE FROM OptionsTable"));
    Execute(QStringLiteral("DELETE FROM OptionsTextTable"));
    startup::G().DefaultNewDataOptions = 4;
    sheet::Workbook book;
    EstimateOptions o;
    EstimateWindowLink window;
    // With a workbook linked, the load also sets its palette, which is checked below.
    window.Bordereau = &book;
    ASSERT_FALSE(LoadEstimateOptions(o, 0, window));

    // The expected header colour comes from the system colour function, not from a fixed number,
    // since it can differ between machines.
    const qint32 buttonFace = qint32(startup::GetSystemColor(15));
    EXPECT_EQ(o.ArrondiWord, 1);
    EXPECT_EQ(o.AutoRounding, 0);
    EXPECT_EQ(o.RoundedQtyInBordereau, 0);
    EXPECT_EQ(o.RoundedQtyInMinute, 6);
    EXPECT_EQ(o.AlignTheQuantity, 3);
    EXPECT_EQ(o.AlignThePrices, 2);
    EXPECT_EQ(o.WriteThePVs, 2);
    EXPECT_EQ(o.SHARENbDigits, 5);
    EXPECT_TRUE(o.PrecisionAsDisplayed);
    EXPECT_EQ(o.SharedSheet1ToFreeze, 1);
    EXPECT_EQ(o.SharedSheet2ToFreeze, 1);
    EXPECT_EQ(o.SharedSheet3ToFreeze, 1);
    EXPECT_FALSE(o.GlobalPVIsWrong);
    EXPECT_EQ(o.ForcedCellsColor, 0x00FFFF);
    EXPECT_EQ(o.UnForcedCellsColor, 0xC0FFFF);
    EXPECT_EQ(o.GenHeaderColor, buttonFace);
    // The program default 4 comes out as 5, with its lowest bit set.
    EXPECT_EQ(o.NewDataOptions, 5);
    // Palette entries 56, 55 and 54 take the header, forced and unforced cell colours in that
    // order.
    EXPECT_EQ(book.paletteColor(56), sheet::Color(buttonFace));
    EXPECT_EQ(book.paletteColor(55), sheet::Color(0x00FFFF));
    EXPECT_EQ(book.paletteColor(54), sheet::Color(0xC0FFFF));
    // These level fonts are read from the slot arrays; without records each level gets Arial in
    // size 8.
    for (int level = 0; level < startup::LevelCount; ++level) {
        EXPECT_EQ(Slots().LevelFontSizes[0][std::size_t(level)], 8);
        EXPECT_EQ(Slots().LevelFontNames[0][std::size_t(level)], QStringLiteral("Arial"));
    }
    // Text defaults.
    EXPECT_EQ(o.MasterMoney, QStringLiteral("EUR"));
    EXPECT_EQ(o.SingleCur, QStringLiteral("euro"));
    EXPECT_EQ(o.LanguageOfLetters, QStringLiteral("Français (standard)"));
    // The three column lock strings hold 40 characters each, the last as 15 X and 25 spaces. The
    // position of a character counts, so the leading space here is part of the value and a trimmed
    // string would not match.
    EXPECT_EQ(o.ColLockOneToForty, QStringLiteral(" XX XXXXX XXXXX  XXXX         X  X XXXXX"));
    EXPECT_EQ(o.ColLockFortyOneToEighty, QString(40, QLatin1Char('X')));
    EXPECT_EQ(o.ColLockEightyOneToEnd, QString(15, QLatin1Char('X')) + QString(25, QLatin1Char(' ')));
    // The environment lock string has 67 places, 50 X followed by 17 spaces.
    EXPECT_EQ(o.SharedLockEnvironString, QString(50, QLatin1Char('X')) + QString(17, QLatin1Char(' ')));
    EXPECT_EQ(o.TextForNewTask, QStringLiteral("A"));
    EXPECT_EQ(o.TextForNewSTask, QStringLiteral(".1"));
    EXPECT_EQ(o.Tab2Singular, Text(7710));
    EXPECT_EQ(o.Scenario1, Text(8064) + QStringLiteral(" 1"));
    EXPECT_FALSE(o.MustChangeTheLang); // French program, no language recorded

    // Both column sets took the defaults, and the view shows the minute set.
    EXPECT_EQ(Slots().ColumnDefs[0][40].ShownFieldName, QStringLiteral("X05"));
    EXPECT_EQ(Slots().ColumnDefs[0][140].ShownFieldName, QStringLiteral("X05"));
    EXPECT_EQ(Slots().MinuteExtendedColors[0], quint32(buttonFace));
    EXPECT_EQ(Slots().NomenclatureExtendedColors[0], quint32(buttonFace));
    EXPECT_EQ(Slots().ViewColumnDefs[0][40], Slots().ColumnDefs[0][40]);
    EXPECT_EQ(Slots().ViewExtendedColors[0], quint32(buttonFace));

    // The load adds no record.
    EXPECT_FALSE(Option(QStringLiteral("Error_In_File")).isValid());
    EXPECT_FALSE(Option(QStringLiteral("Arrondi_Word")).isValid());
}

// One row of the table test: the records to store before a load and the check to run on the loaded
// struct. Options not listed keep what the database holds at that moment.
struct NumericCase {
    const char* name;
    std::vector<std::pair<const char*, double>> stored;
    std::function<void(const EstimateOptions&)> check;
};

TEST_F(EstimateOptionsTest, NumericOptionsAreCheckedAsTheyLoad)
{
    // An even default different from the one in the previous test, so that the reset case below
    // must give 11.
    startup::G().DefaultNewDataOptions = 10;
    // Several rows come in pairs around a limit: 17 is kept for automatic rounding and 18 becomes
    // 0. Equal cell colours are pulled apart by changing the forced one: 0xC0FFFF less 0x444444 is
    // 0x7CBBBB, while 0x222222 is too dark to lose that much and becomes 0x444444. A stored 3 for
    // Write_The_PVs gives 0, not the 2 used when the record is missing.
    const std::vector<NumericCase> cases = {
        {"auto rounding kept",
         {{"Arrondi_Word", 10}, {"Auto_Rounding", 17}},
         [](const auto& o) { EXPECT_EQ(o.AutoRounding, 17); }},
        {"auto rounding out of range",
         {{"Arrondi_Word", 10}, {"Auto_Rounding", 18}},
         [](const auto& o) { EXPECT_EQ(o.AutoRounding, 0); }},
        {"auto rounding only with word 10",
         {{"Arrondi_Word", 5}, {"Auto_Rounding", 12}},
         [](const auto& o) {
             // 12 is within the range for automatic rounding, but it is dropped because the
             // rounding word is 5 and not 10.
             EXPECT_EQ(o.ArrondiWord, 5);
             EXPECT_EQ(o.AutoRounding, 0);
         }},
        {"rounding in the minute",
         {{"Envir_Word", 0x2000},
          {"Arrondi_Word", 10},
          {"Auto_Rounding", 17},
          {"Shared_RQtyInMin", 3},
          {"Shared_Rounded_Minute", 1}},
         [](const auto& o) {
             // Bit 0x2000 of Envir_Word moves rounding to the minute: the word falls from 10 to 1
             // and automatic rounding from 17 to 0, while the two minute options keep their stored
             // values.
             EXPECT_EQ(o.ArrondiWord, 1);
             EXPECT_EQ(o.AutoRounding, 0);
             EXPECT_EQ(o.RoundedQtyInMinute, 3);
             EXPECT_EQ(o.SharedRoundedMinute, 1);
         }},
        {"rounding not in the minute",
         {{"Shared_RQtyInMin", 3}, {"Shared_Rounded_Minute", 1}},
         [](const auto& o) {
             // The same two minute records without bit 0x2000 are ignored and give 6 and 0.
             EXPECT_EQ(o.RoundedQtyInMinute, 6);
             EXPECT_EQ(o.SharedRoundedMinute, 0);
         }},
        {"decimals",
         {{"Shared_NbDecQty", 5}, {"Shared_NbDecPrice", 4}},
         [](const auto& o) {
             // 5 and 4 are each one above the highest accepted value. They become 0 and are not
             // cut back to 4 and 3, which the next case shows are kept.
             EXPECT_EQ(o.NbDecQty, 0);
             EXPECT_EQ(o.NbDecPrice, 0);
         }},
        {"decimals kept",
         {{"Shared_NbDecQty", 4}, {"Shared_NbDecPrice", 3}},
         [](const auto& o) {
             EXPECT_EQ(o.NbDecQty, 4);
             EXPECT_EQ(o.NbDecPrice, 3);
         }},
        {"selling prices written 1", {{"Write_The_PVs", 1}}, [](const auto& o) { EXPECT_EQ(o.WriteThePVs, 1); }},
        {"selling prices written 3", {{"Write_The_PVs", 3}}, [](const auto& o) { EXPECT_EQ(o.WriteThePVs, 0); }},
        {"same cell colours",
         {{"Forced_Cells_Color", 0xC0FFFF}, {"UnForced_Cells_Color", 0xC0FFFF}},
         [](const auto& o) { EXPECT_EQ(o.ForcedCellsColor, 0xC0FFFF - 0x444444); }},
        {"same dark cell colours",
         {{"Forced_Cells_Color", 0x222222}, {"UnForced_Cells_Color", 0x222222}},
         [](const auto& o) { EXPECT_EQ(o.ForcedCellsColor, 0x444444); }},
        {"sort keys",
         {{"NOMKeyOne", 67}, {"NOMKeyTwo", 67}},
         [](const auto& o) {
             // When both sort keys are 67 the first one gives way and the second stays.
             EXPECT_EQ(o.TheKeyOne, 0);
             EXPECT_EQ(o.TheKeyTwo, 67);
         }},
        {"new data options kept", {{"NewData_Options", 7}}, [](const auto& o) { EXPECT_EQ(o.NewDataOptions, 7); }},
        {"new data options reset", {{"NewData_Options", 6}}, [](const auto& o) { EXPECT_EQ(o.NewDataOptions, 11); }},
        {"half to even",
         {{"WPR_Zoom_Status", 2.5}, {"THEArbore", 3.5}},
         [](const auto& o) {
             // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Rounding halves
             // upward would give 3 for the first.
             EXPECT_EQ(o.WPRZoomStatus, 2);
             EXPECT_EQ(o.Arbore, 4);
         }},
        {"out of the 16-bit range counts as missing",
         {{"Shared_AlignThePrices", 70000}, {"Envir_Mode", -40000}},
         [](const auto& o) {
             // 70000 is above 32767 and -40000 is below -32768. Neither is wrapped or cut to the
             // limit; each option takes its default instead.
             EXPECT_EQ(o.AlignThePrices, 2);
             EXPECT_EQ(o.PVMode, 0);
         }},
        {"environment in nomenclature needs its bit",
         {{"NomTakeEnvirIntoAccount", -1}, {"DisplayWhatInNoms", 12}},
         [](const auto& o) {
             // A stored -1 means true, but it is only honoured with bit 0x1000 of
             // FourthEnvir_Word, as the next case shows.
             EXPECT_FALSE(o.NomTakeEnvirIntoAccount);
             EXPECT_EQ(o.DisplayWhatInNoms, 0);
         }},
        {"environment in nomenclature with its bit",
         {{"NomTakeEnvirIntoAccount", -1}, {"FourthEnvir_Word", 0x1000}},
         [](const auto& o) { EXPECT_TRUE(o.NomTakeEnvirIntoAccount); }},
        {"precision as displayed",
         {{"Not_PrecisionDisplayed", -1}},
         [](const auto& o) { EXPECT_FALSE(o.PrecisionAsDisplayed); }},
    };
    for (const NumericCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, value] : c.stored)
            SetOption(QLatin1String(key), value);
        // The loaded struct is a temporary that lives until the check returns, so a check must not
        // keep a reference to it.
        c.check(Load());
        // The records of this case are removed so that they cannot affect the next one. A record
        // that the new database had under the same key is not put back, so later cases see it as
        // missing.
        for (const auto& [key, value] : c.stored)
            Execute(QStringLiteral("DELETE FROM OptionsTable WHERE OptionLabel = ?"), {QLatin1String(key)});
    }
}

// 24 is the largest size accepted; 25 and 3 both become 8 and are not moved to the nearest limit.
// The sizes are checked in the slot arrays, so the struct returned by Load is not needed.
TEST_F(EstimateOptionsTest, LevelSizesOutOfRangeBecomeEight)
{
    SetOption(QStringLiteral("Shared_SizeLevel_2"), 25);
    SetOption(QStringLiteral("Shared_SizeLevel_3"), 3);
    SetOption(QStringLiteral("Shared_SizeLevel_4"), 24);
    Load();
    EXPECT_EQ(Slots().LevelFontSizes[0][2], 8);
    EXPECT_EQ(Slots().LevelFontSizes[0][3], 8);
    EXPECT_EQ(Slots().LevelFontSizes[0][4], 24);
}

// The text counterpart of NumericCase. Stored values are read as UTF-8.
struct TextCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;
    std::function<void(const EstimateOptions&)> check;
};

TEST_F(EstimateOptionsTest, TextOptionsAreCheckedAsTheyLoad)
{
    // Names such as scenarios and bookmarks lose their outer spaces, but lock strings keep theirs
    // because each position counts: 67 spaces are a full value and not an empty one, and a single
    // X between two spaces stays three characters long.
    const std::vector<TextCase> cases = {
        {"euro words replaced",
         {{"MasterMoneyIn", "euro"},
          {"Double_Cur", "franc"},
          {"Multiple_Cur", "francs"},
          {"Double_Cent", "x"},
          {"Multiple_Cent", "y"}},
         [](const auto& o) {
             // The word euro is turned into the code EUR, and the four currency words follow it
             // even though other words are stored.
             EXPECT_EQ(o.MasterMoney, QStringLiteral("EUR"));
             EXPECT_EQ(o.SingleCur, QStringLiteral("euro"));
             EXPECT_EQ(o.MultipleCur, QStringLiteral("euros"));
             EXPECT_EQ(o.SingleCent, QStringLiteral("cent"));
             EXPECT_EQ(o.MultipleCent, QStringLiteral("cents"));
         }},
        {"old francs",
         {{"MasterMoneyIn", "ffr"}},
         [](const auto& o) { EXPECT_EQ(o.MasterMoney, QStringLiteral("FRF")); }},
        {"other currency fills its words",
         {{"MasterMoneyIn", "USD"},
          {"Double_Cur", ""},
          {"Multiple_Cur", " "},
          {"Double_Cent", ""},
          {"Multiple_Cent", ""}},
         [](const auto& o) {
             // For another currency only blank words are filled, and a lone space counts as blank.
             // The unit words take the code itself, while the cent words take the French centime
             // and centimes.
             EXPECT_EQ(o.SingleCur, QStringLiteral("USD"));
             EXPECT_EQ(o.MultipleCur, QStringLiteral("USD"));
             EXPECT_EQ(o.SingleCent, QStringLiteral("centime"));
             EXPECT_EQ(o.MultipleCent, QStringLiteral("centimes"));
         }},
        {"blank environment locks kept",
         {{"LockEnvironString", "                                                                   "}},
         [](const auto& o) { EXPECT_EQ(o.SharedLockEnvironString, QString(67, QLatin1Char(' '))); }},
        {"blank task texts",
         {{"TextForNewTask", "   "}, {"TextForNewSTask", "  "}},
         [](const auto& o) {
             EXPECT_EQ(o.TextForNewTask, QStringLiteral("A"));
             EXPECT_EQ(o.TextForNewSTask, QStringLiteral(".1"));
         }},
        {"empty scenario name",
         {{"Scenario3", ""}, {"Scenario2", " Plan B "}},
         [](const auto& o) {
             // An empty name falls back to text 8064 with the scenario's own number, here 3. A
             // stored name is kept and trimmed.
             EXPECT_EQ(o.Scenario3, Text(8064) + QStringLiteral(" 3"));
             EXPECT_EQ(o.Scenario2, QStringLiteral("Plan B"));
         }},
        {"bookmarks in proper case",
         {{"Bookmark04", "  first FLOOR works "}},
         [](const auto& o) { EXPECT_EQ(o.Bookmarks[4], QStringLiteral("First Floor Works")); }},
        {"column locks kept untrimmed",
         {{"ColLockEightyOneToEnd", " X "}},
         [](const auto& o) { EXPECT_EQ(o.ColLockEightyOneToEnd, QStringLiteral(" X ")); }},
        {"discount context upper case",
         {{"String_Discount_Context", " abc "}},
         [](const auto& o) { EXPECT_EQ(o.StringDiscountContext, QStringLiteral("ABC")); }},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, value] : c.stored)
            SetTextOption(QLatin1String(key), QString::fromUtf8(value));
        c.check(Load());
        // Cleans up as in the numeric test, so currency words from one case do not reach the next.
        for (const auto& [key, value] : c.stored)
            Execute(QStringLiteral("DELETE FROM OptionsTextTable WHERE OptionTextLabel = ?"), {QLatin1String(key)});
    }
}

TEST_F(EstimateOptionsTest, LanguageOfTheFileAgainstTheProgram)
{
    SetTextOption(QStringLiteral("Last_Language_Used"), QStringLiteral("Français"));
    SetTextOption(QStringLiteral("TheString_5139"), QStringLiteral("OPTIONS ET VARIANTES"));
    // Text 7002 names the program's language. The file says Français and the program says French,
    // which must count as the same language.
    startup::G().LanguageStrings[7002] = QStringLiteral("French");
    EstimateOptions same = Load();
    EXPECT_FALSE(same.MustChangeTheLang);
    // With matching languages the program's own text 5139 is used, not the one stored in the file.
    EXPECT_EQ(same.TheTempOptAndVarForReindex, Text(5139));
    EXPECT_EQ(G().EstimateLanguage, QStringLiteral("Français"));

    startup::G().LanguageStrings[7002] = QStringLiteral("English");
    // The box is queued before the load that shows it, and the expected text is only a part of the
    // message.
    testsupport::Ui().expectBox(QStringLiteral("Français)"), ui::vbOK);
    EstimateOptions other = Load();
    EXPECT_TRUE(other.MustChangeTheLang);
    // With different languages the wording stored in the file wins over the program's.
    EXPECT_EQ(other.TheTempOptAndVarForReindex, QStringLiteral("OPTIONS ET VARIANTES"));
}

TEST_F(EstimateOptionsTest, ReservedColumnCaptionsFollowTheLanguage)
{
    EstimateOptions options = Load();
    // Entries 50 and 150 are the same column in the two sets, and both get the old caption before
    // the save.
    Slots().ColumnDefs[0][50].ShownFieldName = QStringLiteral("Old caption");
    Slots().ColumnDefs[0][150].ShownFieldName = QStringLiteral("Old caption");
    {
        dao::Database db = Open();
        SaveEstimateOptions(db, options, 0);
        db.Close();
    }
    // This record holds the reserved caption as the file last knew it. Because the column's
    // caption equals it, the load treats it as the standard wording and replaces it with the
    // program's text 8089 in both sets. It is written after the save, so this is the value the
    // load finds.
    SetTextOption(QStringLiteral("ColumnNameReserved13"), QStringLiteral("Old caption"));
    Load();
    EXPECT_EQ(Slots().ColumnDefs[0][50].ShownFieldName, Text(8089));
    EXPECT_EQ(Slots().ColumnDefs[0][150].ShownFieldName, Text(8089));
}

// Fills options of each sort with values unlike the defaults, saves them, wipes the globals and
// loads them back. What arrives must come from the file, since neither the slot arrays nor the
// workbook carries anything over.
TEST_F(EstimateOptionsTest, SavedOptionsLoadBackUnchanged)
{
    sheet::Workbook book;
    EstimateWindowLink window;
    window.Bordereau = &book;
    EstimateOptions saved;
    ASSERT_FALSE(LoadEstimateOptions(saved, 0, window));
    saved.PVMode = 2;
    // 0x2000 | 0x8000 is 40960, too large for 16 signed bits, so it is held as -24576 and must
    // survive as a negative number. Bit 0x2000 is also needed for the two minute rounding options
    // below to be loaded at all.
    saved.EnvirWord = qint16(0x2000 | 0x8000);
    saved.ArrondiWord = 0; // written as 1
    saved.RoundedQtyInMinute = 4;
    saved.SharedRoundedMinute = 2;
    // This value, like 45000.25 and the coefficients 1.25 and 0.5 below, has an exact binary form,
    // so comparing for equality is sound.
    saved.TVADouble = 20.5;
    saved.GenHeaderColor = 0x123456;
    saved.FreeBottomLines = 100;
    saved.ContextDate = 45000.25;
    saved.NewDataOptions = 6; // written as 7
    saved.PrecisionAsDisplayed = false;
    saved.SHARENbDigits = 7;
    saved.ThisEstimateIsASituation = true;
    saved.LevelFonts[3] = {QStringLiteral("Courier"), 12, true, false, true, 4, 0x0000FF};
    // A currency other than the euro is needed here, since a load replaces the words stored with
    // the euro.
    saved.MasterMoney = QStringLiteral("CHF");
    saved.SingleCur = QStringLiteral("franc");
    saved.MultipleCur = QStringLiteral("francs");
    saved.SingleCent = QStringLiteral("centime");
    saved.MultipleCent = QStringLiteral("centimes");
    // The field takes the hash of the password and not the typed text.
    saved.MyFilePassword = startup::HashPassword(QStringLiteral("secret"), startup::PasswordCase::Blind);
    saved.SharedArea1ToFreeze = QStringLiteral("A1:B2");
    saved.ColLockOneToForty = QString(40, QLatin1Char('X'));
    saved.SharedLockEnvironString = QString(67, QLatin1Char('X'));
    saved.Scenario4 = QStringLiteral("Variant");
    saved.Bookmarks[7] = QStringLiteral("Roof");
    saved.Tab1Plural = QStringLiteral("Lots");
    // From here the values go into the slot arrays, from which the save takes them for slot 0.
    Slots().TimeKindCoeffs[0][12] = 1.25;
    Slots().SupplyKindCoeffs[0][99] = 0.5;
    Slots().EstimateVariableNames[0][3] = QStringLiteral("HEIGHT");
    Slots().EstimateVariableValues[0][3] = QStringLiteral("2.5");
    Slots().LevelFontNames[0][1] = QStringLiteral("Verdana");
    Slots().LevelFontSizes[0][1] = 14;
    Slots().MinuteFontSizes[0] = 10;
    G().BordereauPrintArea = QStringLiteral("$A$1:$H$40");
    // The column width is set in the workbook itself and reaches the file through the window link
    // passed to the save.
    book.sheet(1).setColWidth(4, 4, 2345);
    {
        dao::Database db = Open();
        SaveEstimateOptions(db, saved, 0, window);
        db.Close();
    }
    // The save corrects the caller's struct as well as the records: 0 became 1 and 6 became 7.
    // Without that the comparison of loaded with saved below would fail.
    EXPECT_EQ(saved.ArrondiWord, 1);
    EXPECT_EQ(saved.NewDataOptions, 7);
    // A copy is taken before the slots are wiped, to compare with after the load.
    startup::EstimateSlotArrays slotsSaved = Slots();
    // The data-text column keeps the caption the slot gives it, never the stored one.
    slotsSaved.ColumnDefs[0][35].ShownFieldName.clear();
    slotsSaved.ColumnDefs[0][135].ShownFieldName.clear();

    // Replacing the arrays also drops the file name, so it is entered again before the load, which
    // finds the file through it.
    Slots() = startup::EstimateSlotArrays();
    Slots().EstimateFileNames[0] = path_;
    G().BordereauPrintArea.clear();
    // A second, untouched workbook shows that the width of 2345 is read from the file.
    sheet::Workbook loadedBook;
    window.Bordereau = &loadedBook;
    EstimateOptions loaded;
    ASSERT_FALSE(LoadEstimateOptions(loaded, 0, window));
    EXPECT_TRUE(loaded == saved);
    EXPECT_EQ(loaded.LevelFonts[3], saved.LevelFonts[3]);
    EXPECT_EQ(loaded.ContextDate, saved.ContextDate);
    EXPECT_EQ(Slots().TimeKindCoeffs[0], slotsSaved.TimeKindCoeffs[0]);
    EXPECT_EQ(Slots().SupplyKindCoeffs[0], slotsSaved.SupplyKindCoeffs[0]);
    EXPECT_EQ(Slots().EstimateVariableNames[0], slotsSaved.EstimateVariableNames[0]);
    EXPECT_EQ(Slots().EstimateVariableValues[0], slotsSaved.EstimateVariableValues[0]);
    EXPECT_EQ(Slots().LevelFontNames[0], slotsSaved.LevelFontNames[0]);
    EXPECT_EQ(Slots().LevelFontSizes[0], slotsSaved.LevelFontSizes[0]);
    EXPECT_EQ(Slots().MinuteFontSizes[0], 10);
    EXPECT_EQ(Slots().ColumnDefs[0], slotsSaved.ColumnDefs[0]);
    EXPECT_EQ(G().BordereauPrintArea, QStringLiteral("$A$1:$H$40"));
    EXPECT_EQ(loadedBook.sheet(1).colWidth(4), 2345);
    // The file is marked open while loaded.
    EXPECT_EQ(Option(QStringLiteral("Error_In_File")).toDouble(), -1.0);
    // The file also records the program's language, text 7002, which later loads compare with.
    EXPECT_EQ(TextOption(QStringLiteral("Last_Language_Used")).toString(), Text(7002));
}

TEST_F(EstimateOptionsTest, AFileThatCannotBeOpenedFailsTheLoad)
{
    // Overwrites the new database with plain text, so the path exists but cannot be opened as a
    // database.
    testsupport::WriteFile(path_, "not a database");
    testsupport::Ui().expectBox(QStringLiteral("Estimate.DEV"), ui::vbOK);
    EstimateOptions options;
    EXPECT_TRUE(LoadEstimateOptions(options, 0));
    // A failed load leaves the slot's file name in place.
    EXPECT_EQ(Slots().EstimateFileNames[0], path_);
}

TEST_F(EstimateOptionsTest, SingleOptionsReadAndWritten)
{
    dao::Database db = Open();
    EXPECT_EQ(ReadEstimateOption(db, QStringLiteral("Dont_Load_Env")), 0.0);
    WriteEstimateOption(db, QStringLiteral("Dont_Load_Env"), -1);
    // The key is found whatever its case.
    EXPECT_EQ(ReadEstimateOption(db, QStringLiteral("dont_load_env")), -1.0);
    // Writing again replaces the earlier -1, so the next read gives 0.
    WriteEstimateOption(db, QStringLiteral("Dont_Load_Env"), 0);
    EXPECT_EQ(ReadEstimateOption(db, QStringLiteral("Dont_Load_Env")), 0.0);
    // The connection is closed first because Option opens the file by itself.
    db.Close();
    EXPECT_EQ(Option(QStringLiteral("Dont_Load_Env")).toDouble(), 0.0);
}

TEST_F(EstimateOptionsTest, SaveCreatesAMissingTextTable)
{
    dao::Database db = Open();
    // Removing the table makes the save create it before it can write any text option.
    db.TableDefs().Delete(QStringLiteral("OptionsTextTable"));
    // The struct was never loaded, so a save does not depend on an earlier load.
    EstimateOptions options;
    options.Tab1Plural = QStringLiteral("Zones");
    SaveEstimateOptions(db, options, 0);
    db.Close();
    EXPECT_EQ(TextOption(QStringLiteral("Tab1Plural")).toString(), QStringLiteral("Zones"));
}

TEST_F(EstimateOptionsTest, AnOlderFileIsBroughtUpToDateAndMarkedOpen)
{
    {
        dao::Database db = Open();
        // Two tables and two fields are removed to imitate an older file, which the load must
        // complete.
        db.TableDefs().Delete(QStringLiteral("ManagementQuotationTable"));
        db.TableDefs().Delete(QStringLiteral("ManagementVersionTable"));
        for (const char* field : {"WPRIsAnOption", "WPRPVFromMinute"})
            db.TableDefs()[QStringLiteral("WordProc")].Fields().Delete(QLatin1String(field));
        // Without a WHERE clause this marks each row, so the label can show later that the rows
        // survived the change of structure.
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRLabel = 'kept'"));
        db.Close();
    }
    // The record exists with 0 before the load, and the load turns it into -1.
    EXPECT_EQ(Option(QStringLiteral("Error_In_File")).toDouble(), 0.0);
    int marks = 0;
    EstimateWindowLink window;
    // Counts the calls, since several repairs in one load must ask for a save only once.
    window.SetNeedToSave = [&] { ++marks; };
    EstimateOptions options;
    ASSERT_FALSE(LoadEstimateOptions(options, 0, window));
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(Option(QStringLiteral("Error_In_File")).toDouble(), -1.0);
    dao::Database db = Open();
    EXPECT_EQ(db.TableDefs()[QStringLiteral("ManagementQuotationTable")].Fields().Count(), 21);
    dao::TableDef tasks = db.TableDefs()[QStringLiteral("WordProc")];
    // Positions count from 0, so the two fields must return as the 228th and 229th, in this order
    // and not merely somewhere in the table.
    EXPECT_EQ(tasks.Fields()[227].Name(), QStringLiteral("WPRIsAnOption"));
    EXPECT_EQ(tasks.Fields()[228].Name(), QStringLiteral("WPRPVFromMinute"));
    // DISTINCT folds the equal labels into one row, so reading the first row is enough to find the
    // label again.
    dao::Recordset rows =
        db.OpenRecordset(QStringLiteral("SELECT DISTINCT WPRLabel FROM WordProc"), {}, dao::dbOpenSnapshot);
    EXPECT_EQ(rows(0).Value().toString(), QStringLiteral("kept"));
    rows.Close();
    db.Close();
}

} // namespace
} // namespace estimatefile
