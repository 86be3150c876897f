/*
 * Drives the loader dialog that copies chosen kinds of settings from another estimate into the
 * open one, and checks what arrives. A test builds a source file on disk, alters its tables or
 * stored workbooks, and puts a callback in the global RunModal hook; the menu call then runs that
 * callback on the real dialog, with file choices and message boxes answered from a scripted queue.
 * Results are read from the window's options, from the shared Estimates arrays at the slot given
 * by QuotationID, from the open workbooks and, in several tests, from the target's file after a
 * save. The order matters: the source must be finished and closed, and the hook and answers set,
 * before the menu call.
 */
#include "PosteFixture.h"

#include "database/FieldFiles.h"
#include "estimate/environment/Lifecycle.h"
#include "estimatefile/EnvironSheets.h"
#include "estimatefile/EstimateOptions.h"
#include "options/LoadParam.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <functional>

namespace estimatewindow {
namespace {

using options::LoadParamBox;
using startup::Text;

// The helpers fall into three groups: those that make or alter a source file by path, those that
// script the dialog, and those that save and read back the target. The scripting helpers leave the
// menu call to the test, except loadSpecialColumns, which makes it itself.
class PosteLoadParamTest : public test::PosteFixture {
protected:
    // Another estimate whose rate 3, currencies 1 to 4 and supply kind 4 are set.
    static QString makeSource()
    {
        // The source shares the small tree of the targets, so what differs is the handful of
        // records written below.
        const QString path = tasks::test::MakeEstimate(QStringLiteral("Source"), test::SmallTree);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // The name is padded with spaces and the unit is stored as entry 3079 with 8 units per
        // hour. The first test uses both: the array must hold the trimmed name and the unit that
        // follows from the 8, entry 3654.
        db.Execute(QStringLiteral("UPDATE HoursRates SET HoursRatesDescription = ?, HoursRatesUnit = ?, "
                                  "UnitPerHour = ?, HoursRatesValue = ? WHERE LineNumberHoursRates = 3"),
                   {QStringLiteral(" Electricien "), Text(3079), 8.0, 45.5});
        // Four untidy spellings. Records 2 and 3 both stand for the euro, which gives the
        // duplicate case, and "ffr" must come out as FRF.
        const QStringList currencies{QStringLiteral("usd"), QStringLiteral("€"), QStringLiteral("euro"),
                                     QStringLiteral("ffr")};
        // Records count from 1 while the list counts from 0: i = 3 writes record 4 with the rate
        // 1.5 + 3 = 4.5, the value checked after the load.
        for (int i = 0; i < currencies.size(); ++i)
            db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = ?, KMoneyVersusBasis = ? "
                                      "WHERE LineNumberDouble = ?"),
                       {currencies[i], 1.5 + i, i + 1});
        // Padded on both sides. Unlike the hours rate name, this one must be trimmed in the
        // target's file as well as in the array.
        db.Execute(QStringLiteral("UPDATE SupplyKind SET SupplyKindDescription = ? WHERE LineNumberSupplyKind = 4"),
                   {QStringLiteral("  Cables   ")});
        db.Close();
        return path;
    }
    // The field of record `n` of `table` in the target's file.
    static QVariant stored(Poste& w, const QString& table, const QString& index, int n, const QString& field)
    {
        // The read goes through the database the window already holds open, so it sees what the
        // loader wrote through the window.
        dao::Recordset records =
            static_cast<estimatefile::EstimateFileWindow&>(w).EstimateDatabase().OpenRecordset(table, dao::dbOpenTable);
        records.setIndex(index);
        // Seek searches the index chosen just before, so setIndex has to come first. A record that
        // is not found gives an invalid QVariant, which a caller sees as an empty string or 0.
        records.Seek(u"=", {n});
        const QVariant value = records.NoMatch() ? QVariant() : records(field).Value();
        records.Close();
        return value;
    }
    // The loader as the user drives it: `drive` on the dialog, which was accepted or not.
    void whenLoaderShown(const std::function<void(options::LoadParam&)>& drive)
    {
        // The hook stands in for running the dialog: no event loop is started here, so `drive` has
        // to click through to OK or call reject itself. The hook keeps its own copy of `drive`,
        // but locals that a callback captures by reference must still be alive when the menu call
        // runs it.
        database::G().RunModal = [this, drive](QDialog& dialog) {
            auto* loader = dynamic_cast<options::LoadParam*>(&dialog);
            // A failed ASSERT leaves this lambda but not the test; `drive` is then not run and
            // accepted_ keeps its earlier value.
            ASSERT_NE(loader, nullptr);
            drive(*loader);
            // Read after `drive` has returned, because the result is settled by the clicks made
            // there.
            accepted_ = dialog.result() == QDialog::Accepted;
        };
    }
    // The special columns of `source` loaded into `w`, `fillDown` answering the fill-down question.
    void loadSpecialColumns(Poste& w, const QString& source, int fillDown)
    {
        // Capturing by reference holds here because the menu call at the end of this function runs
        // the callback before `source` and `fillDown` go out of scope.
        whenLoaderShown([&](options::LoadParam& loader) {
            // Both answers are queued ahead of the clicks that use them: opening the combo asks
            // for the file, and OK later asks whether to fill down.
            testsupport::Ui().expectOpenFiles({source}).expectBox(Text(915), fillDown);
            loader.Combo1()->showPopup();
            loader.SSCheck(LoadParamBox::SpecialColumns)->click();
            loader.Command1()->click();
        });
        w.MinuteView().MnuVentilItem_Click(8);
    }
    // Another estimate holding every option and column layout of `w`, changed afterwards by the test.
    static QString makeSourceLike(Poste& w)
    {
        // The source takes the options as they stand at the moment of the call. Tests therefore
        // set w.Options first, call this, and then change single keys in the file to make the two
        // estimates differ.
        const QString path = tasks::test::MakeEstimate(QStringLiteral("Source"), test::SmallTree);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // A copy is handed to the save, so nothing done to it there can reach the window's own
        // options. Passing the target's QuotationID makes the save take the column layouts from
        // the target's slot.
        estimatefile::EstimateOptions copy = static_cast<options::OptionsWindow&>(w).WindowOptions();
        estimatefile::SaveEstimateOptions(db, copy, w.QuotationID);
        db.Close();
        return path;
    }
    // Opens and closes the file for one statement, so calls can follow one another and no handle
    // is left when the loader opens the file.
    static void execute(const QString& path, const QString& sql, const QVariantList& values = {})
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute(sql, values);
        db.Close();
    }
    // The value is written as given, with no range check here; that is how the tests plant numbers
    // the loader has to correct.
    static void setOption(const QString& path, const QString& key, double value)
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        estimatefile::WriteEstimateOption(db, key, value);
        db.Close();
    }
    // A missing key is a different case from a stored 0: depending on the option, the loader keeps
    // the target's value or falls back to a start value.
    static void dropOption(const QString& path, const QString& key)
    {
        execute(path, QStringLiteral("DELETE FROM OptionsTable WHERE OptionLabel = ?"), {key});
    }
    static void setTextOption(const QString& path, const QString& key, const QString& value)
    {
        // Deleting first makes the call work whether or not the key is already in the file, and
        // leaves one row for it.
        execute(path, QStringLiteral("DELETE FROM OptionsTextTable WHERE OptionTextLabel = ?"), {key});
        execute(path, QStringLiteral("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES (?, ?)"),
                {key, value});
    }
    // The loader driven as a user does: `source` chosen, `boxes` ticked, OK, the box `shown` (if any) answered.
    void whenLoaderLoads(const QString& source, const std::vector<LoadParamBox>& boxes, const QString& shown = {})
    {
        // Everything is captured by value because the callback runs in the later menu call, after
        // this function has returned and its parameters are gone.
        whenLoaderShown([source, boxes, shown](options::LoadParam& loader) {
            testsupport::Ui().expectOpenFiles({source});
            if (!shown.isEmpty())
                testsupport::Ui().expectBox(shown);
            loader.Combo1()->showPopup();
            for (LoadParamBox box : boxes) {
                // click() does nothing on a disabled button, so without this check a locked box
                // would be skipped silently and the test would fail much later on a value.
                EXPECT_TRUE(loader.SSCheck(box)->isEnabled()) << int(box);
                // Ticking this box shows a notice at once, so its answer is queued just before the
                // click. Callers list the box without scripting the notice themselves.
                if (box == LoadParamBox::QuantityRounding)
                    testsupport::Ui().expectBox(Text(4115));
                loader.SSCheck(box)->click();
            }
            loader.Command1()->click();
        });
    }
    // The options of `w` written to its file as the save does.
    static void save(Poste& w)
    {
        estimatefile::SaveEstimateOptions(w.WPRObject, static_cast<options::OptionsWindow&>(w).WindowOptions(),
                                          w.QuotationID, static_cast<options::OptionsWindow&>(w).OptionsLink());
    }
    // The options of the file of `w` read back, with its column layouts and variables into its slot.
    static estimatefile::EstimateOptions reloaded(Poste& w)
    {
        // The options land in a fresh object, while the column layouts and variables are written
        // into the shared arrays of the slot. A test that wants proof from the file must spoil
        // those array entries before calling this, or it would only see what the load had left
        // there.
        estimatefile::EstimateOptions options;
        EXPECT_FALSE(estimatefile::LoadEstimateOptions(options, w.QuotationID));
        return options;
    }
    // Starts false, so a menu call that opens no dialog at all fails the accepted_ check. Each
    // completed run overwrites it, which matters in the test that loads twice.
    bool accepted_ = false;
};

// Follows three kinds of record from a source file into the arrays and the file, and shows that
// the tidied form is not stored in the same way for each.
TEST_F(PosteLoadParamTest, RatesCurrenciesAndSupplyKindsOfTheChosenEstimateReachTheTargetsArraysAndFile)
{
    const QString source = makeSource();
    Poste& w = open(test::SmallTree);
    showMinuteOf(w, 2);
    whenLoaderShown([&](options::LoadParam& loader) {
        // Checked before a file is chosen: the boxes do not wait for a source to become available.
        for (int box = 0; box < options::LoadParamBoxCount; ++box) {
            EXPECT_TRUE(loader.SSCheck(LoadParamBox(box))->isEnabled()) << box;
            EXPECT_FALSE(loader.SSCheck(LoadParamBox(box))->isChecked()) << box;
        }
        testsupport::Ui().expectOpenFiles({source});
        loader.Combo1()->showPopup();
        // The combo shows the end of the path: "..." and its last 27 characters, 30 in all for a
        // path of at least 27.
        EXPECT_EQ(loader.Combo1()->currentText(), QStringLiteral("...") + source.right(27));
        for (LoadParamBox box : {LoadParamBox::HoursRates, LoadParamBox::Currencies, LoadParamBox::SupplyKinds})
            loader.SSCheck(box)->click();
        loader.Command1()->click();
    });
    // The callback runs inside this call, so the checks below see a finished load. Entry 8 opens
    // the same loader here as it does in the other two menu handlers used by these tests.
    w.MinuteView().MMnuVentilItem_Click(8);

    EXPECT_TRUE(accepted_);
    // An answer still pending means a file question or box that was expected did not appear. The
    // list is printed to show which one.
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    const auto& e = startup::G().Estimates;
    const auto s = std::size_t(w.QuotationID);
    EXPECT_EQ(e.HoursRateNames[s][3], QStringLiteral("Electricien"));
    EXPECT_EQ(e.HoursRateUnitNames[s][3], Text(3654)) << "8 units per hour: a day";
    EXPECT_EQ(e.HoursRateValues[s][3], 45.5);
    // The file keeps the source's padded name while the array holds it trimmed, so the two are
    // compared with different strings on purpose.
    EXPECT_EQ(stored(w, "HoursRates", "HoursRatesIndex", 3, "HoursRatesDescription").toString(),
              QStringLiteral(" Electricien "));
    // "€" in record 2 and "euro" in record 3 both become EUR. The first keeps the code and the
    // second is emptied, so a code does not occur twice; the file still holds the "€" as it was
    // written.
    EXPECT_EQ(e.CurrencyCodes[s][2].text().trimmed(), QStringLiteral("EUR"));
    EXPECT_EQ(e.CurrencyCodes[s][3].text().trimmed(), QString()) << "a second EUR is cleared";
    EXPECT_EQ(e.CurrencyCodes[s][4].text().trimmed(), QStringLiteral("FRF"));
    EXPECT_EQ(e.CurrencyRates[s][4], 4.5);
    EXPECT_EQ(stored(w, "CurrencyTable", "CurrencyIndex", 4, "KMoneyVersusBasis").toDouble(), 4.5);
    EXPECT_EQ(stored(w, "CurrencyTable", "CurrencyIndex", 2, "MoneyDescription").toString(), QStringLiteral("€"));
    EXPECT_EQ(e.SupplyKindNames[s][4], QStringLiteral("Cables"));
    EXPECT_EQ(stored(w, "SupplyKind", "SupplyKindIndex", 4, "SupplyKindDescription").toString(),
              QStringLiteral("Cables"));
    EXPECT_TRUE(w.NeedToSave);
    // The window and its third view must be usable again once the dialog has closed.
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(w.F1Book1(2)->isEnabled());
}

// Two refusals in one dialog. Neither may close it or change the target.
TEST_F(PosteLoadParamTest, TheTargetItselfOrNoSourceIsRefusedAndTheDialogStaysOpenWithTheTargetUnchanged)
{
    Poste& w = open(test::SmallTree);
    w.MenuStrip(QStringLiteral("E"));
    const auto s = std::size_t(w.QuotationID);
    const QString before = startup::G().Estimates.SupplyKindNames[s][4];
    const QString target = startup::G().Estimates.EstimateFileNames[s];
    whenLoaderShown([&](options::LoadParam& loader) {
        // Choosing the target's own file brings the first box and leaves the combo empty, so
        // pressing OK then finds no source and brings the second.
        testsupport::Ui().expectOpenFiles({target}).expectBox(Text(2571)).expectBox(Text(6869));
        loader.Combo1()->showPopup();
        EXPECT_EQ(loader.Combo1()->count(), 0);
        loader.SSCheck(LoadParamBox::SupplyKinds)->click();
        loader.Command1()->click();
        EXPECT_TRUE(loader.Command1()->isEnabled());
        // A refused OK leaves the dialog open, so the callback has to close it, and accepted_ ends
        // up false.
        loader.reject();
    });
    w.MinuteView().EMnuVentilItem_Click(8);

    EXPECT_FALSE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    EXPECT_EQ(startup::G().Estimates.SupplyKindNames[s][4], before);
    EXPECT_TRUE(w.isEnabled());
}

// Sends a layout full of special cases through the loader, then through a save and a reload, to
// show that the corrected values are the ones stored.
TEST_F(PosteLoadParamTest, TheColumnLayoutOfTheSourceReachesTheMinuteViewAndTheSavedFile)
{
    startup::BuildMinuteFieldTable(); // as the program's start does: the layouts show their columns
    Poste& w = open(test::SmallTree);
    const auto s = std::size_t(w.QuotationID);
    auto& e = startup::G().Estimates;
    // A start value other than 0, so that the 0 expected later can come only from the correction
    // of the out-of-range 5 and not from the target's old value.
    w.Options.TransferGestionMAB = 2;
    const QString source = makeSourceLike(w);
    const auto& dictionary = startup::G().MinuteFieldDictionary;
    // Finds the first field with UserLockable 0. Its position in the dictionary is also its
    // HardColumn, so the statement below can give it AllowEntry 1, which the loader must turn back
    // to 0.
    const auto locked = std::find_if(dictionary.begin(), dictionary.end(),
                                     [](const startup::MinuteFieldInfo& f) { return f.UserLockable == 0; });
    ASSERT_NE(locked, dictionary.end());
    const int lockedSlot = int(locked - dictionary.begin());
    const QString update = QStringLiteral("UPDATE MinColsDefinition SET %1 WHERE HardColumn = ?");
    // Width 0 together with HAlign 3 is the pair to watch. With the EstimateAfterColWidthZero
    // option removed further down, the loader must change the alignment to 6.
    execute(source, update.arg("ShownFieldName = 'Marge', Width = 0, HAlign = 3, PositionOfField = 7, BackColor = ?"),
            {0x123456, 30});
    // The name is put on column 31 but its effect is on slot 4, whose two formulas, written by the
    // next statement, must be gone after the load.
    execute(source, update.arg("ShownFieldName = ?"), {Text(7838).toUpper(), 31});
    execute(source, update.arg("ColumnFormula = 'QTE*2', FormulaOnGroups = ' QTE'"), {4});
    execute(source, update.arg("AllowEntry = 1"), {lockedSlot});
    execute(source, update.arg("ShownFieldName = 'Nomenclature'"), {130});
    // The2ColWidth of hard column 3 is found again as KindColumnWidths[s][1][3]: the second width
    // column has index 1, and the hard column is the last index.
    execute(source, QStringLiteral("UPDATE MinColsAttribs SET The2ColWidth = 1234 WHERE HardColumn = 3"));
    dropOption(source, QStringLiteral("EstimateAfterColWidthZero"));
    setOption(source, QStringLiteral("Tra_Gestion_MAB"), 5);
    setOption(source, QStringLiteral("Surlined_PV_Lines"), 3);
    setTextOption(source, QStringLiteral("NMFontName"), QStringLiteral("Courier New"));
    whenLoaderLoads(source, {LoadParamBox::ColumnLayout});
    w.MinuteView().MnuVentilItem_Click(8);

    ASSERT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    const auto& column = e.ColumnDefs[s][30];
    EXPECT_EQ(column.ShownFieldName, QStringLiteral("Marge"));
    EXPECT_EQ(column.HAlign, 6) << "a source without the width-0 option: width 0 aligns as 6";
    EXPECT_EQ(column.BackColor, 0x123456u);
    EXPECT_EQ(e.ViewColumnDefs[s][30].ShownFieldName, QStringLiteral("Marge")) << "the minute half is the view's";
    EXPECT_EQ(e.ColumnDefs[s][130].ShownFieldName, QStringLiteral("Nomenclature"));
    EXPECT_EQ(e.ColumnDefs[s][4].ColumnFormula, QString()) << "a column named as entry 7838 clears slot 4";
    EXPECT_EQ(e.ColumnDefs[s][4].FormulaOnGroups, QString());
    EXPECT_EQ(e.ColumnDefs[s][std::size_t(lockedSlot)].AllowEntry, 0);
    EXPECT_EQ(e.KindColumnWidths[s][1][3], 1234);
    EXPECT_EQ(e.MinuteFontNames[s], QStringLiteral("Courier New"));
    EXPECT_EQ(w.Options.TransferGestionMAB, 0) << "5 is outside 0..4";
    EXPECT_EQ(w.Options.SurlinedPVLines, 3);

    save(w);
    // The loaded entries are wiped from the slot first, so the values checked after the reload can
    // come only from the file.
    e.ColumnDefs[s][30] = {};
    e.KindColumnWidths[s][1][3] = 0;
    const estimatefile::EstimateOptions fromFile = reloaded(w);
    EXPECT_EQ(e.ColumnDefs[s][30].ShownFieldName, QStringLiteral("Marge"));
    EXPECT_EQ(e.ColumnDefs[s][30].PositionOfField, 7);
    EXPECT_EQ(e.KindColumnWidths[s][1][3], 1234);
    EXPECT_EQ(fromFile.SurlinedPVLines, 3);
    // The correction itself was saved: the file gives 0, not the source's 5.
    EXPECT_EQ(fromFile.TransferGestionMAB, 0);
}

// The column layout box covers more than columns. When the source lacks one of the layout tables
// the columns are left alone, but the option that travels with them is still taken.
TEST_F(PosteLoadParamTest, ASourceWithoutKindColumnsChangesNoColumnButGivesItsUnderlinedLines)
{
    Poste& w = open(test::SmallTree);
    showMinuteOf(w, 2);
    const auto s = std::size_t(w.QuotationID);
    // `auto` makes a copy of the array and not a reference, which is what makes the comparison
    // after the load mean something.
    const auto before = startup::G().Estimates.ColumnDefs[s];
    const QString source = makeSourceLike(w);
    execute(source, QStringLiteral("DROP TABLE MinColsAttribs"));
    // Column 30 is renamed so that a layout loaded in spite of the dropped table would show up as
    // a difference.
    execute(source, QStringLiteral("UPDATE MinColsDefinition SET ShownFieldName = 'Marge' WHERE HardColumn = 30"));
    setOption(source, QStringLiteral("Surlined_PV_Lines"), 4);
    whenLoaderLoads(source, {LoadParamBox::ColumnLayout});
    w.MinuteView().MMnuVentilItem_Click(8);

    ASSERT_TRUE(accepted_);
    EXPECT_EQ(startup::G().Estimates.ColumnDefs[s], before);
    EXPECT_EQ(w.Options.SurlinedPVLines, 4);
}

// A set of the source that shows no column is no layout (an open gives it the defaults):
// the target keeps its own, so its minute sheet neither goes blank nor changes on reopening.
// The other set of the source still comes.
TEST_F(PosteLoadParamTest, ASourceSetThatShowsNoColumnLeavesTheTargetsOwn)
{
    startup::BuildMinuteFieldTable();
    Poste& w = open(test::SmallTree);
    const auto s = std::size_t(w.QuotationID);
    auto& e = startup::G().Estimates;
    // Where and how wide each minute column shows.
    const auto places = [&] {
        // Reads the live slot on each call, so the same function serves as the snapshot before the
        // load, the check after it and the check after the reload.
        std::vector<std::pair<int, int>> shown;
        for (int i = 0; i < startup::MinuteFieldCount; ++i)
            shown.emplace_back(e.ColumnDefs[s][std::size_t(i)].PositionOfField, e.ColumnDefs[s][std::size_t(i)].Width);
        return shown;
    };
    const auto before = places();
    const auto kindsBefore = e.KindColumnSettings[s];
    const QString source = makeSourceLike(w);
    // Width 0 in each slot below 100 leaves that set with no visible column. Slot 130 belongs to
    // the other set, is judged separately and must still be loaded.
    execute(source, QStringLiteral("UPDATE MinColsDefinition SET Width = 0, FOMOInColKIND = 7 WHERE HardColumn < 100"));
    execute(source,
            QStringLiteral("UPDATE MinColsDefinition SET ShownFieldName = 'Nomenclature' WHERE HardColumn = 130"));
    whenLoaderLoads(source, {LoadParamBox::ColumnLayout});
    w.MinuteView().MnuVentilItem_Click(8);

    ASSERT_TRUE(accepted_);
    EXPECT_EQ(places(), before);
    EXPECT_EQ(e.KindColumnSettings[s], kindsBefore);
    EXPECT_EQ(e.ColumnDefs[s][130].ShownFieldName, QStringLiteral("Nomenclature"));
    save(w);
    reloaded(w);
    EXPECT_EQ(places(), before) << "reopened as shown";
}

// Covers ten kinds at once. The source lacks some keys and holds others out of range, and the
// result must be the same straight after the load and after a save and reopening.
TEST_F(PosteLoadParamTest, OptionKindsFollowTheirStartValuesAndRangesAndSurviveASave)
{
    Poste& w = open(test::SmallTree);
    const auto s = std::size_t(w.QuotationID);
    auto& e = startup::G().Estimates;
    // These values go into both estimates, since the source is copied from the target below. They
    // are not the fallbacks, so a kept value can be told from a reset one.
    w.Options.EnvirWord = 0x40;
    w.Options.ThirdEnvirWord = 5;
    w.Options.NbDecPrice = 2;
    w.Options.ContextDate = 45000;
    w.Options.TheActiveScenario = QStringLiteral("Variante");
    const QString source = makeSourceLike(w);
    // Three missing keys with two outcomes: Envir_Word leaves the target's 0x40 in place, while
    // ThirdEnvir_Word goes from 5 to 0 and the discount date from 45000 to 0.
    dropOption(source, QStringLiteral("Envir_Word"));
    dropOption(source, QStringLiteral("ThirdEnvir_Word"));
    dropOption(source, QStringLiteral("Date_Discount_Context"));
    // Accepted and refused numbers are mixed. 10, 3, 5 and 2 come through unchanged; 18, 70, 7 and
    // the currency 150 become 0; the fallback is not 0 everywhere, as 8 digits become 5 and a VAT
    // rate of 150 becomes 20. Some keys differ from their field: NOMKeyOne fills TheKeyOne and
    // Shared_RQtyInBord fills RoundedQtyInBordereau.
    const std::vector<std::pair<const char*, double>> numbers{{"SHARENbDigits", 8},     {"Arrondi_Word", 10},
                                                              {"Auto_Rounding", 18},    {"TVA_Double", 150},
                                                              {"Shared_NbDecPrice", 3}, {"TheDefaultCurrency", 150},
                                                              {"NOMKeyOne", 70},        {"Shared_RQtyInBord", 5},
                                                              {"Write_The_PVs", 7},     {"Genre_Word", 2}};
    for (const auto& [key, value] : numbers)
        setOption(source, QLatin1String(key), value);
    // Texts are tidied too: "ffr" becomes FRF, " Base " is trimmed, and a blank second scenario
    // gets a default name ending in " 2".
    setTextOption(source, QStringLiteral("MasterMoneyIn"), QStringLiteral("ffr"));
    setTextOption(source, QStringLiteral("Scenario1"), QStringLiteral(" Base "));
    setTextOption(source, QStringLiteral("Scenario2"), QStringLiteral("  "));
    setTextOption(source, QStringLiteral("NameENV00"), QStringLiteral(" TAUX "));
    setTextOption(source, QStringLiteral("ValueENV00"), QStringLiteral("1.5"));
    setTextOption(source, QStringLiteral("SHAREPrefixIn"), QStringLiteral(" DV- "));
    whenLoaderLoads(source, {LoadParamBox::EstimateVariables, LoadParamBox::Currencies, LoadParamBox::OptionWords,
                             LoadParamBox::PriceRounding, LoadParamBox::QuantityRounding, LoadParamBox::VatRate,
                             LoadParamBox::Nomenclature, LoadParamBox::Defaults, LoadParamBox::DiscountContext,
                             LoadParamBox::Management});
    w.MinuteView().EMnuVentilItem_Click(8);

    ASSERT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    // One set of checks for the window's options and for those read back, so a value corrected on
    // loading has to stay the same through the file.
    const auto expectLoaded = [&](const estimatefile::EstimateOptions& o, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(o.EnvirWord, 0x40) << "a missing key keeps the target's word";
        EXPECT_EQ(o.ThirdEnvirWord, 0) << "a missing key after a start value of 0";
        EXPECT_EQ(o.SHARENbDigits, 5);
        EXPECT_EQ(o.ArrondiWord, 10);
        EXPECT_EQ(o.AutoRounding, 0);
        EXPECT_DOUBLE_EQ(o.TVADouble, 20);
        EXPECT_EQ(o.NbDecPrice, 3);
        EXPECT_EQ(o.TheDefaultCurrency, 0);
        EXPECT_EQ(o.TheKeyOne, 0);
        EXPECT_EQ(o.RoundedQtyInBordereau, 5);
        EXPECT_EQ(o.WriteThePVs, 0);
        EXPECT_EQ(o.GenreWord, 2);
        EXPECT_EQ(o.ContextDate, 0);
        EXPECT_EQ(o.MasterMoney, QStringLiteral("FRF"));
        EXPECT_EQ(o.Scenario1, QStringLiteral("Base"));
        EXPECT_EQ(o.Scenario2, Text(8064) + QStringLiteral(" 2"));
        EXPECT_EQ(o.TheActiveScenario, QString());
        EXPECT_EQ(o.SHAREPrefixIn, QStringLiteral("DV-"));
    };
    expectLoaded(w.Options, "loaded");
    EXPECT_EQ(w.EstimateBook().sheet(1).text(1, 4), Text(5558));
    EXPECT_EQ(e.EstimateVariableNames[s][0], QStringLiteral("TAUX"));
    EXPECT_EQ(e.EstimateVariableValues[s][0], QStringLiteral("1.5"));
    EXPECT_TRUE(w.GlobalPVIsWrong);

    save(w);
    // The name is cleared in the slot so that finding it again shows the reload brought it from
    // the file.
    e.EstimateVariableNames[s][0].clear();
    expectLoaded(reloaded(w), "saved and reopened");
    EXPECT_EQ(e.EstimateVariableNames[s][0], QStringLiteral("TAUX"));
}

// `file` stored as the task and bordereau workbook of the estimate at `path` (its second EnvironTable
// record); no file empties it.
void StoreTaskWorkbook(const QString& path, const QString& file)
{
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    dao::Recordset records = db.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
    // The table may hold fewer than two records, and the workbook belongs in the second, so
    // records are added until there are two. With two or more already there the loop does nothing.
    while (records.RecordCount() < 2) {
        records.AddNew();
        records(u"CurrentSheet").setValue(2);
        records.Update();
    }
    // MoveFirst and then MoveNext stand on the second record. Edit has to come before the field is
    // set, and Update after it, for the change to be written.
    records.MoveFirst();
    records.MoveNext();
    records.Edit();
    if (file.isEmpty())
        records(u"DataString").setValue(QVariant());
    else
        EXPECT_EQ(database::StoreFileInField(records(u"DataString"), file), QString());
    records.Update();
    records.Close();
    db.Close();
}

// A source whose stored bordereau has P1, W1, column widths, a hidden column and a page set-up of its own.
QString MakePresentedSource(Poste& w, const QString& source)
{
    // The target's workbook goes through a file into a separate Workbook object. The changes below
    // then belong to the source alone, and the open window does not see them.
    const QString file = testsupport::Home() + QStringLiteral("source-tasks.tmp");
    w.EstimateBook().write(file);
    sheet::Workbook book;
    book.read(file);
    sheet::Sheet& bill = book.sheet(2);
    bill.setText(1, 16, QStringLiteral("Remise"));
    // Column 23 is W. A value other than 0 in W1 is what makes the loader show the grid of the
    // bordereau.
    bill.setNumber(1, 23, 1);
    // The grand total's style sample (R1): italic.
    bill.modifyFormat(sheet::Range::cell(1, 18), [](sheet::CellFormat& f) {
        f.font.italic = true;
        f.fill.pattern = 5;
    });
    bill.setColWidth(3, 3, 2345);
    bill.setColHidden(5, 5, true);
    bill.pageSetup().landscape = true;
    bill.pageSetup().scale = 80;
    // Written over the same temporary file, which is then copied into the source's record. The
    // path is returned unchanged so that calls can be nested.
    book.write(file);
    StoreTaskWorkbook(source, file);
    return source;
}

// The presentation is spread over option keys, level fonts and the stored bordereau, so the checks
// cover the three places and then the saved file.
TEST_F(PosteLoadParamTest, ThePresentationOfTheSourceReachesTheOptionsTheBordereauAndTheSavedFile)
{
    Poste& w = open(test::SmallTree);
    const auto s = std::size_t(w.QuotationID);
    auto& e = startup::G().Estimates;
    w.Options.FreeBottomLines = 5;
    // Turned off before the source is copied from this workbook, so the grid is off in both and
    // can come back only through W1.
    w.EstimateBook().sheet(2).setShowGrid(false);
    const QString source = MakePresentedSource(w, makeSourceLike(w));
    // 3 is just below the allowed font sizes and 24 is the highest of them, 111 is one too many
    // bottom lines, and a header colour of 0 must be replaced by the system's button colour.
    // ColWidth2InGP ends up as the width of column 2 on the task sheet.
    const std::vector<std::pair<const char*, double>> numbers{
        {"Shared_SizeLevel_2", 3},  {"Shared_SizeLevel_3", 24},
        {"Gen_Header_Color", 0},    {"Forced_Cells_Color", 0x112233},
        {"Free_Bottom_Lines", 111}, {"ColWidth2InGP", 1500},
        {"FontBoldX1", -1},         {"GlobalInterligne", 2}};
    for (const auto& [key, value] : numbers)
        setOption(source, QLatin1String(key), value);
    // A blank text for a new task falls back to "A", while "-a" is kept as it is. An empty font
    // name falls back to Arial.
    setTextOption(source, QStringLiteral("TextForNewTask"), QStringLiteral("  "));
    setTextOption(source, QStringLiteral("TextForNewSTask"), QStringLiteral("-a"));
    setTextOption(source, QStringLiteral("Shared_FontLevel_0"), QString());
    setTextOption(source, QStringLiteral("FontNameX2"), QStringLiteral("Verdana"));
    // The VAT rate is ticked as well because the page set-up is copied when both boxes are chosen;
    // the next test shows that the VAT rate alone leaves it.
    whenLoaderLoads(source, {LoadParamBox::Presentation, LoadParamBox::VatRate});
    w.MinuteView().MnuVentilItem_Click(8);

    ASSERT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    const sheet::Sheet& bill = w.EstimateBook().sheet(2);
    EXPECT_EQ(bill.text(1, 16), QStringLiteral("Remise"));
    EXPECT_TRUE(w.LevelStyles.GrandTotal.font.italic);
    // Cell M1 holds the row number of the grand total, so the format is read from that row. It
    // must be italic because the sample in R1 is.
    EXPECT_TRUE(bill.format(int(bill.number(1, 13)), 1).font.italic) << "the grand total takes its loaded style";
    EXPECT_EQ(bill.colWidthSetting(3), 2345);
    EXPECT_TRUE(bill.colHidden(5));
    EXPECT_TRUE(bill.showGrid()) << "W1 is not 0";
    EXPECT_TRUE(bill.pageSetup().landscape) << "box 9 with box 6 copies the page set-up";
    EXPECT_EQ(bill.pageSetup().scale, 80);
    EXPECT_EQ(w.EstimateBook().sheet(1).colWidthSetting(2), 1500);
    // The colour for forced cells is also put in the workbook's palette, at entry 55.
    EXPECT_EQ(w.EstimateBook().paletteColor(55), sheet::Color(0x112233));
    EXPECT_EQ(w.Options.GenHeaderColor, qint32(startup::GetSystemColor(startup::SystemColorButtonFace)));
    EXPECT_EQ(e.LevelFontSizes[s][2], 8) << "3 is outside 4..24";
    EXPECT_EQ(e.LevelFontSizes[s][3], 24);
    EXPECT_EQ(e.LevelFontNames[s][0], QStringLiteral("Arial"));
    const auto expectLoaded = [&](const estimatefile::EstimateOptions& o, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(o.FreeBottomLines, 0) << "111 is outside 0..110";
        EXPECT_EQ(o.GlobalInterligne, 2);
        EXPECT_EQ(o.ForcedCellsColor, 0x112233);
        EXPECT_TRUE(o.LevelFonts[1].FontBold);
        EXPECT_EQ(o.LevelFonts[2].FontName, QStringLiteral("Verdana"));
        EXPECT_EQ(o.TextForNewTask, QStringLiteral("A"));
        EXPECT_EQ(o.TextForNewSTask, QStringLiteral("-a"));
    };
    expectLoaded(w.Options, "loaded");
    save(w);
    // A different size is put in the slot so that the 8 expected after the reload has to come from
    // the file.
    e.LevelFontSizes[s][2] = 12;
    expectLoaded(reloaded(w), "saved and reopened");
    EXPECT_EQ(e.LevelFontSizes[s][2], 8);
}

// Two loads from one source. The first shows what the VAT rate does not bring along, the second
// how far a load gets before a missing workbook stops it.
TEST_F(PosteLoadParamTest, TheVatRateAloneLeavesThePageSetUpAndAnEmptyStoredWorkbookStopsTheLoad)
{
    Poste& w = open(test::SmallTree);
    const QString source = MakePresentedSource(w, makeSourceLike(w));
    setOption(source, QStringLiteral("TVA_Double"), 5.5);
    whenLoaderLoads(source, {LoadParamBox::VatRate});
    w.MinuteView().MnuVentilItem_Click(8);
    ASSERT_TRUE(accepted_);
    EXPECT_DOUBLE_EQ(w.Options.TVADouble, 5.5);
    EXPECT_FALSE(w.EstimateBook().sheet(2).pageSetup().landscape);
    EXPECT_NE(w.EstimateBook().sheet(2).text(1, 16), QStringLiteral("Remise"));

    // An empty stored workbook: the options read before the workbook stay, the dialog stays open.
    StoreTaskWorkbook(source, QString());
    // One option read before the workbook and one read after it, both changed, so the point at
    // which the load stops can be seen in the window's options.
    setOption(source, QStringLiteral("Shared_NbDecQty"), 4);
    setOption(source, QStringLiteral("TVA_Double"), 7);
    bool stillOpen = false;
    whenLoaderShown([&](options::LoadParam& loader) {
        testsupport::Ui().expectOpenFiles({source});
        loader.Combo1()->showPopup();
        testsupport::Ui().expectBox(Text(4115));
        for (LoadParamBox box : {LoadParamBox::QuantityRounding, LoadParamBox::Presentation, LoadParamBox::VatRate})
            loader.SSCheck(box)->click();
        // The loop has ticked this box and used up its notice. This click unticks it and the next
        // ticks it again with no second answer queued, so the box is on when OK is pressed.
        loader.SSCheck(LoadParamBox::QuantityRounding)->click();
        loader.SSCheck(LoadParamBox::QuantityRounding)->click(); // the notice comes once per dialog
        loader.Command1()->click();
        // Taken before reject, since what counts is the state that the failed OK leaves behind.
        stillOpen = loader.Command1()->isEnabled() && loader.result() != QDialog::Accepted;
        loader.reject();
    });
    w.MinuteView().MnuVentilItem_Click(8);
    EXPECT_TRUE(stillOpen);
    // A stopped load is not rolled back: the 4 decimals stay in the target although the dialog was
    // rejected.
    EXPECT_EQ(w.Options.NbDecQty, 4);
    EXPECT_DOUBLE_EQ(w.Options.TVADouble, 5.5) << "the VAT rate comes after the workbook";
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
}

// The workbook stored in record `record` (0: the environment, 1: the tasks and bordereau) of the
// EnvironTable of `path`, read into `book`.
void ReadStoredEnvironment(const QString& path, sheet::Workbook& book, int record = 0)
{
    const QString file = testsupport::Home() + QStringLiteral("stored.tmp");
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    dao::Recordset records = db.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
    records.MoveFirst();
    // `record` counts from 0, so 1 moves once and reaches the second record, the one
    // StoreTaskWorkbook fills.
    for (int i = 0; i < record; ++i)
        records.MoveNext();
    // An empty string means the field was extracted without an error; otherwise the message itself
    // appears in the failure.
    EXPECT_EQ(database::ExtractFieldToFile(records(u"DataString"), file), QString());
    records.Close();
    db.Close();
    book.read(file);
}

// Replaces the whole environment workbook and checks the settings that follow it: the current
// sheet, the price mode and the lock string.
TEST_F(PosteLoadParamTest, TheEnvironmentWorkbookOfTheSourceReplacesTheTargetsWithItsSettings)
{
    Poste& w = open(test::SmallTree);
    w.MenuStrip(QStringLiteral("E"));
    const QString source = tasks::test::MakeEstimate(QStringLiteral("Source"), test::SmallTree);
    {
        sheet::Workbook book;
        // The source's workbook is the master with one cell changed, so that cell tells it apart
        // from the master as well as from the target's own.
        environment::ReadMasterWorkbook(book);
        book.sheet(21).setText(40, 2, QStringLiteral("Tarif du fournisseur"));
        const QString file = testsupport::Home() + QStringLiteral("source-environ.tmp");
        book.write(file);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(source);
        dao::Recordset records = db.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
        records.MoveFirst();
        records.Edit();
        // The sheet number is stored beside the workbook and must become the target's current tab.
        records(u"CurrentSheet").setValue(3);
        EXPECT_EQ(database::StoreFileInField(records(u"DataString"), file), QString());
        records.Update();
        records.Close();
        db.Close();
    }
    setOption(source, QStringLiteral("Envir_Mode"), 3);
    w.Options.SharedLockEnvironString = QStringLiteral("locked");
    w.Options.PVMode = 1;
    // Lowered here so that finding it raised afterwards is the work of the load.
    w.GlobalPVIsWrong = false;
    whenLoaderLoads(source, {LoadParamBox::EnvironWorkbook});
    w.MinuteView().MnuVentilItem_Click(8);

    ASSERT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(21).text(40, 2),
              QStringLiteral("Tarif du fournisseur"));
    EXPECT_EQ(w.Environment.CurrentTabVCI, 3);
    EXPECT_EQ(w.Options.PVMode, 0) << "a stored price mode of 3 loads as 0";
    // The lock string is replaced by a text of fixed length, 50 X and 17 spaces, 67 characters in
    // all, and not by an empty one.
    EXPECT_EQ(w.SharedLockEnvironString, QString(50, QLatin1Char('X')) + QString(17, QLatin1Char(' ')));
    EXPECT_TRUE(w.GlobalPVIsWrong);
    EXPECT_TRUE(w.NeedToSave);

    // The loaded workbook is written to the target's file and read back from its first record,
    // which shows that the save takes the new workbook and not the one opened with the estimate.
    EXPECT_FALSE(estimatefile::StoreSheetsInEnvironTable(
        w.WPRObject, static_cast<estimatefile::EstimateFileWindow&>(w).EnvironStore(), false));
    sheet::Workbook stored;
    ReadStoredEnvironment(startup::G().Estimates.EstimateFileNames[std::size_t(w.QuotationID)], stored);
    EXPECT_EQ(stored.sheet(21).text(40, 2), QStringLiteral("Tarif du fournisseur"));
}

// Unlike an empty task workbook, which stops the load, an environment workbook that cannot be read
// still ends in an accepted dialog, with the master in its place.
TEST_F(PosteLoadParamTest, AnUnreadableEnvironmentWorkbookGivesTheMasterAfterAWarning)
{
    Poste& w = open(test::SmallTree);
    const QString source = tasks::test::MakeEstimate(QStringLiteral("Source"), test::SmallTree);
    {
        const QString file = testsupport::Home() + QStringLiteral("garbage.tmp");
        QFile garbage(file);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a workbook");
        // Closed first so that the buffered bytes are on disk when the file is copied into the
        // field.
        garbage.close();
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(source);
        dao::Recordset records = db.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
        records.MoveFirst();
        records.Edit();
        EXPECT_EQ(database::StoreFileInField(records(u"DataString"), file), QString());
        records.Update();
        records.Close();
        db.Close();
    }
    setOption(source, QStringLiteral("Envir_Mode"), 2);
    // Marks the target's old workbook. If the load had merely left it in place, this text would
    // still be there at the end.
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(21).setText(40, 2, QStringLiteral("avant"));
    whenLoaderLoads(source, {LoadParamBox::EnvironWorkbook}, Text(3874));
    w.MinuteView().MnuVentilItem_Click(8);

    ASSERT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    EXPECT_EQ(w.Options.PVMode, 0);
    // Read afresh for comparison, so the test does not depend on what the master holds in that
    // cell.
    sheet::Workbook master;
    environment::ReadMasterWorkbook(master);
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(21).text(40, 2),
              master.sheet(21).text(40, 2));
}

// Looks at the dialog alone: no source is chosen and it ends in reject, so nothing is loaded.
TEST_F(PosteLoadParamTest, TheWholeContentTicksAndLocksThePresentationAndSpecialColumnsOnly)
{
    Poste& w = open(test::SmallTree);
    // The two boxes follow the whole content in opposite ways: ticked and disabled while it is on,
    // unticked and enabled when it is off.
    const auto expectLockedWithWholeContent = [](options::LoadParam& loader, bool whole) {
        for (LoadParamBox box : {LoadParamBox::Presentation, LoadParamBox::SpecialColumns}) {
            EXPECT_EQ(loader.SSCheck(box)->isChecked(), whole) << int(box);
            EXPECT_EQ(loader.SSCheck(box)->isEnabled(), !whole) << int(box);
        }
    };
    whenLoaderShown([&](options::LoadParam& loader) {
        // Ticked beforehand so that there is something for the whole content to clear.
        for (LoadParamBox box : {LoadParamBox::OptionWords, LoadParamBox::VatRate, LoadParamBox::HoursRates})
            loader.SSCheck(box)->click();
        testsupport::Ui().expectBox(Text(8348));
        loader.SSCheck(LoadParamBox::WholeContent)->click();
        // Goes through the boxes numbered below WholeContent, so a new box placed before it in the
        // enum is covered too.
        for (int box = 0; box < int(LoadParamBox::WholeContent); ++box) {
            const LoadParamBox b = LoadParamBox(box);
            if (b != LoadParamBox::Presentation && b != LoadParamBox::SpecialColumns) {
                EXPECT_FALSE(loader.SSCheck(b)->isChecked()) << box;
            }
        }
        expectLockedWithWholeContent(loader, true);
        loader.SSCheck(LoadParamBox::EstimateVariables)->click(); // other kinds may be ticked again
        EXPECT_TRUE(loader.SSCheck(LoadParamBox::EstimateVariables)->isChecked());

        // Unticking releases the two locked boxes but leaves alone what the user has ticked since,
        // here the estimate variables.
        loader.SSCheck(LoadParamBox::WholeContent)->click();
        expectLockedWithWholeContent(loader, false);
        EXPECT_TRUE(loader.SSCheck(LoadParamBox::EstimateVariables)->isChecked());
        loader.SSCheck(LoadParamBox::WholeContent)->click(); // the warning comes once per dialog
        expectLockedWithWholeContent(loader, true);
        loader.reject();
    });
    w.MinuteView().MnuVentilItem_Click(8);
    EXPECT_FALSE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
}

// Root; tasks 1, 2 and 3 without sub-tasks.
const std::vector<tasks::test::TaskSpec> LoaderFlatTree = {
    {tasks::RootKey, 0, QString()},
    {QStringLiteral("0101000000000000"), 1, QStringLiteral("Terrassement")},
    {QStringLiteral("0102000000000000"), 2, QStringLiteral("Maçonnerie")},
    {QStringLiteral("0103000000000000"), 3, QStringLiteral("Toiture")},
};

// The keys and labels of the task records of `db`, in key order.
QStringList LoaderTaskKeys(const dao::Database& db)
{
    // Key and label are joined into one string per record, and the query sorts by key. Two files
    // can then be compared as plain lists whatever order their records were written in.
    QStringList keys;
    dao::Recordset records =
        db.OpenRecordset(QStringLiteral("SELECT WPRIndex, WPRLabel FROM WordProc ORDER BY WPRIndex"));
    for (; !records.EOF_(); records.MoveNext())
        keys << records(u"WPRIndex").Value().toString() + records(u"WPRLabel").Value().toString();
    records.Close();
    return keys;
}

// The source has another task tree and a marked bordereau, while the target's environment carries
// two marked heading cells that must outlive the replacement.
TEST_F(PosteLoadParamTest, TheWholeContentReplacesTheTasksAndWorkbookAndKeepsTheEnvironmentHeading)
{
    Poste& w = open(test::SmallTree);
    const QString source = tasks::test::MakeEstimate(QStringLiteral("Source"), LoaderFlatTree);
    {
        const QString file = testsupport::Home() + QStringLiteral("source-tasks.tmp");
        // Based on the target's own workbook with one mark added in row 1, column 40, so that cell
        // shows which bordereau the target ends up with.
        w.EstimateBook().write(file);
        sheet::Workbook book;
        book.read(file);
        book.sheet(2).setText(1, 40, QStringLiteral("Marque source"));
        book.write(file);
        StoreTaskWorkbook(source, file);
    }
    dao::Database sourceDb = dao::DBEngine::DefaultWorkspace().OpenDatabase(source);
    // Taken before the load and with the file closed again at once, so the loader finds it free.
    const QStringList sourceKeys = LoaderTaskKeys(sourceDb);
    sourceDb.Close();
    // The two trees must differ to begin with, or the comparison after the load would prove
    // nothing.
    ASSERT_NE(LoaderTaskKeys(static_cast<estimatefile::EstimateFileWindow&>(w).EstimateDatabase()), sourceKeys);
    // Two cells at different places on the first environment sheet, so that keeping just one part
    // of the heading would not pass.
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(1).setText(1, 42, QStringLiteral("garde"));
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(1).setText(2, 46, QStringLiteral("fin"));
    whenLoaderShown([&](options::LoadParam& loader) {
        testsupport::Ui().expectOpenFiles({source}).expectBox(Text(8348));
        loader.Combo1()->showPopup();
        loader.SSCheck(LoadParamBox::WholeContent)->click();
        loader.Command1()->click();
    });
    w.MinuteView().MnuVentilItem_Click(8);

    ASSERT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    EXPECT_EQ(LoaderTaskKeys(static_cast<estimatefile::EstimateFileWindow&>(w).EstimateDatabase()), sourceKeys);
    // The tree in memory must match the file: one node for each task record, the root included.
    EXPECT_EQ(w.Tree.count(), int(sourceKeys.size()));
    EXPECT_EQ(w.EstimateBook().sheet(2).text(1, 40), QStringLiteral("Marque source"));
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(1).text(1, 42),
              QStringLiteral("garde"));
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(1).text(2, 46), QStringLiteral("fin"));

    EXPECT_FALSE(estimatefile::StoreSheetsInEnvironTable(
        w.WPRObject, static_cast<estimatefile::EstimateFileWindow&>(w).EnvironStore(), false));
    const QString target = startup::G().Estimates.EstimateFileNames[std::size_t(w.QuotationID)];
    sheet::Workbook stored;
    // Record 1 holds the tasks and bordereau, so this checks that the replaced workbook was saved
    // and not merely shown.
    ReadStoredEnvironment(target, stored, 1);
    EXPECT_EQ(stored.sheet(2).text(1, 40), QStringLiteral("Marque source"));
}

// A source whose bordereau has, from AA: a kind column headed in another language's word, a
// formula column, a hidden column; the target has an old special column in AD.
QString MakeSpecialColumnsSource(Poste& w)
{
    const QString source = tasks::test::MakeEstimate(QStringLiteral("Source"), test::SmallTree);
    const QString file = testsupport::Home() + QStringLiteral("source-tasks.tmp");
    w.EstimateBook().write(file);
    sheet::Workbook book;
    book.read(file);
    sheet::Sheet& bill = book.sheet(2);
    // Columns 27 to 30 are AA to AD. "MT-CR" is recognised as a kind heading only if the source's
    // own word list contains it, and that list is what separates the next two tests.
    bill.setText(1, 27, QStringLiteral("MT-CR"));
    bill.setText(2, 27, QStringLiteral("ID:1"));
    bill.setNumber(3, 27, 12);
    bill.setText(1, 28, QStringLiteral("Remarque"));
    bill.setText(3, 28, QStringLiteral("titre"));
    // Row 4 is the model for the fill-down: on Yes, row 5 must get B5, the same formula moved one
    // row. The text in row 3 is there to be cleared.
    bill.setFormula(4, 28, QStringLiteral("B4"));
    bill.setColWidth(28, 28, 2000);
    bill.setColHidden(29, 29, true);
    book.write(file);
    StoreTaskWorkbook(source, file);
    // Done after the workbook was written out, so this old column exists in the target but not in
    // the source, and the load has to clear it.
    w.EstimateBook().sheet(2).setText(1, 30, QStringLiteral("ancienne"));
    return source;
}

TEST_F(PosteLoadParamTest, TheSpecialColumnsOfTheSourceReplaceTheTargetsRenamedAndFilledDownOnYes)
{
    Poste& w = open(test::SmallTree);
    const QString source = MakeSpecialColumnsSource(w);
    // The source's list of kind words, separated by slashes. "MT-CR" stands first in it, and the
    // loader uses the list to replace the heading by the target's own word, entry 2915.
    setTextOption(source, QStringLiteral("TheString_7004"),
                  QStringLiteral("/MT-CR/MT-PV/MT-PF/MT-PP/LB-PF/MT-QT/LB-QT/LB-CR/LB-PV/MN-CR/MN-PV/LB-HR/"));
    loadSpecialColumns(w, source, ui::vbYes);

    ASSERT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    // Run on the open sheet and again on the stored one, so formats, widths and formulas have to
    // survive the save as well as the load.
    const auto expectLoaded = [](const sheet::Sheet& bill, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(bill.text(1, 27), Text(2915)) << "the source's word of FO-PR";
        // Row 5 was given no format by the source's set-up. A column recognised as a kind column
        // is formatted by the loader: grey fill, two decimals, unlocked, with a thin left border.
        const sheet::CellFormat& kind = bill.format(5, 27);
        EXPECT_EQ(kind.fill.pattern, 1);
        EXPECT_EQ(kind.fill.foreground, sheet::Color(0xE0E0E0));
        EXPECT_EQ(kind.numberFormat, QStringLiteral("0.00"));
        EXPECT_FALSE(kind.locked);
        EXPECT_EQ(kind.borders.left.style, sheet::LineStyle::Thin);
        EXPECT_EQ(bill.text(1, 28), QStringLiteral("Remarque"));
        EXPECT_EQ(bill.colWidthSetting(28), 2000);
        EXPECT_TRUE(bill.colHidden(29));
        EXPECT_EQ(bill.text(1, 30), QString()) << "the target's own special columns are cleared";
        EXPECT_EQ(bill.text(3, 28), QString()) << "Yes clears the values of row 3";
        EXPECT_EQ(bill.formula(5, 28), QStringLiteral("B5")) << "and copies row 4 down";
    };
    expectLoaded(w.EstimateBook().sheet(2), "loaded");
    EXPECT_FALSE(estimatefile::StoreSheetsInEnvironTable(
        w.WPRObject, static_cast<estimatefile::EstimateFileWindow&>(w).EnvironStore(), false));
    sheet::Workbook stored;
    ReadStoredEnvironment(startup::G().Estimates.EstimateFileNames[std::size_t(w.QuotationID)], stored, 1);
    expectLoaded(stored.sheet(2), "saved");
}

// The same source without the stored word list: the heading is then ordinary text, and answering
// No keeps the values as they are in the source.
TEST_F(PosteLoadParamTest, AFrenchSourceKeepsItsHeadingsAndNoLeavesTheColumnsAsCopied)
{
    Poste& w = open(test::SmallTree);
    const QString source = MakeSpecialColumnsSource(w);
    loadSpecialColumns(w, source, ui::vbNo);

    ASSERT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    const sheet::Sheet& bill = w.EstimateBook().sheet(2);
    EXPECT_EQ(bill.text(1, 27), QStringLiteral("MT-CR")) << "no word of the French list";
    EXPECT_NE(bill.format(5, 27).fill.pattern, 1) << "not a kind column";
    // The number in row 3 stays, and so does the text beside it. Row 5 has no formula, since the
    // copy down from row 4 was declined.
    EXPECT_DOUBLE_EQ(bill.number(3, 27), 12);
    EXPECT_EQ(bill.text(3, 28), QStringLiteral("titre"));
    EXPECT_FALSE(bill.hasFormula(5, 28));
}

// The first row of `bill` from row 3 whose column `col` begins with `text`, or 0.
int LoaderRowBeginning(const sheet::Sheet& bill, int col, const QString& text)
{
    // Rows count from 1 and the search starts at 3, so 0 cannot be mistaken for a found row. The
    // first match from the top wins.
    for (int row = 3; row <= bill.lastRow(); ++row)
        if (bill.text(row, col).startsWith(text))
            return row;
    return 0;
}

// Adds a totals block to the special columns source. loadTotalsBlock prepares the file and the
// dialog and notes the two rows; the test then makes the menu call and compares at those rows.
class PosteLoadParamTotalsTest : public PosteLoadParamTest {
protected:
    // A source made from the target's bordereau (with a row more after its totals line when
    // `extraRow`): a sum in AB of the totals line, a text in AD of the options heading.
    void loadTotalsBlock(Poste& w, bool extraRow)
    {
        const sheet::Sheet& bill = w.EstimateBook().sheet(2);
        // Both rows are looked up in the target before the source is made from the same workbook,
        // so they are valid for the two sheets until a row is inserted below. The totals line is
        // found by column B, the options heading by column A.
        totals = LoaderRowBeginning(bill, 2, Text(4795));
        ASSERT_GT(totals, 0);
        end = LoaderRowBeginning(bill, 1, Text(5139));
        ASSERT_GT(end, totals);
        const QString source = MakeSpecialColumnsSource(w);
        // The path that MakeSpecialColumnsSource has just written. The file is read again,
        // extended and stored a second time in place of the first version.
        const QString file = testsupport::Home() + QStringLiteral("source-tasks.tmp");
        sheet::Workbook book;
        book.read(file);
        // The row goes in under the totals line, so that line keeps its number and the heading
        // moves down by one. That is why the text further on is written at end + 1: with totals 10
        // and end 14, the source's distance becomes 5 against the target's 4.
        if (extraRow)
            book.sheet(2).insertRows(totals + 1, 1);
        book.sheet(2).setFormula(totals, 28, QStringLiteral("SUM(AB3:AB4)"));
        book.sheet(2).setText(end + int(extraRow), 30, QStringLiteral("fin du bloc"));
        book.write(file);
        StoreTaskWorkbook(source, file);
        // `source` is captured by value because the callback runs in the test's own menu call,
        // when this function has ended.
        whenLoaderShown([source](options::LoadParam& loader) {
            testsupport::Ui().expectOpenFiles({source}).expectBox(Text(915), ui::vbYes);
            loader.Combo1()->showPopup();
            loader.SSCheck(LoadParamBox::SpecialColumns)->click();
            loader.Command1()->click();
        });
    }
    // Row numbers in the target's bordereau, 0 until loadTotalsBlock has found them.
    int totals = 0;
    int end = 0;
};

TEST_F(PosteLoadParamTotalsTest, TheTotalsBlockOfTheSpecialColumnsComesFromABordereauOfTheSameShape)
{
    Poste& w = open(test::SmallTree);
    loadTotalsBlock(w, false);
    w.MinuteView().MnuVentilItem_Click(8);

    ASSERT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    const sheet::Sheet& bill = w.EstimateBook().sheet(2);
    // The source's sum covers rows 3 and 4 only. After Yes it must reach the row above the totals
    // line: with totals at 10 it becomes SUM(AB3:AB9).
    EXPECT_EQ(bill.formula(totals, 28), QStringLiteral("SUM(AB3:AB%1)").arg(totals - 1)) << "Yes: rows 3 to the total";
    EXPECT_EQ(bill.text(end, 30), QStringLiteral("fin du bloc"));
}

// One row more between the totals line and the options heading means the two blocks no longer
// match row for row, so the block is left out while the columns above it are still copied.
TEST_F(PosteLoadParamTotalsTest, ASourceWithAnotherDistanceToTheOptionsHeadingGivesNoTotalsBlock)
{
    Poste& w = open(test::SmallTree);
    loadTotalsBlock(w, true);
    w.MinuteView().MnuVentilItem_Click(8);

    ASSERT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    const sheet::Sheet& bill = w.EstimateBook().sheet(2);
    // The totals row is the same in both sheets, so a sum copied regardless of the shape would be
    // found here.
    EXPECT_FALSE(bill.formula(totals, 28).contains(QLatin1String("SUM")));
    EXPECT_NE(bill.text(end, 30), QStringLiteral("fin du bloc"));
    EXPECT_EQ(bill.text(1, 28), QStringLiteral("Remarque")) << "the columns are copied all the same";
}

} // namespace
} // namespace estimatewindow
