/*
 * Drives the dialog that copies hours rates, currencies and supply kinds from another estimate
 * into the open one. A source estimate is prepared through SQL, a hook in place of the modal run
 * receives the dialog, and a menu click on the window then opens it. The results are checked
 * twice, in the global arrays at the window's QuotationID and in the target's own file, because
 * the two can hold different text. File choices and boxes are queued on the scripted UI, whose
 * queue must be empty at the end.
 */
#include "PosteFixture.h"

#include "options/LoadParam.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <functional>

namespace estimatewindow {
namespace {

using options::LoadParamBox;
using startup::Text;

class PosteLoadParamTest : public test::PosteFixture {
protected:
    // Another estimate whose rate 3, currencies 1 to 4 and supply kind 4 are set.
    static QString makeSource()
    {
        const QString path = tasks::test::MakeEstimate(QStringLiteral("Source"), test::SmallTree);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute(QStringLiteral("UPDATE HoursRates SET HoursRatesDescription = ?, HoursRatesUnit = ?, "
                                  "UnitPerHour = ?, HoursRatesValue = ? WHERE LineNumberHoursRates = 3"),
                   {QStringLiteral(" Electricien "), Text(3079), 8.0, 45.5});
        // The euro sign and the word euro name the same currency, so slots 2 and 3 collide once
        // loaded. Rates run 1.5, 2.5, 3.5, 4.5 for slots 1 to 4.
        const QStringList currencies{QStringLiteral("usd"), QStringLiteral("€"), QStringLiteral("euro"),
                                     QStringLiteral("ffr")};
        for (int i = 0; i < currencies.size(); ++i)
            db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = ?, KMoneyVersusBasis = ? "
                                      "WHERE LineNumberDouble = ?"),
                       {currencies[i], 1.5 + i, i + 1});
        db.Execute(QStringLiteral("UPDATE SupplyKind SET SupplyKindDescription = ? WHERE LineNumberSupplyKind = 4"),
                   {QStringLiteral("  Cables   ")});
        db.Close();
        return path;
    }
    // The field of record `n` of `table` in the target's file.
    static QVariant stored(Poste& w, const QString& table, const QString& index, int n, const QString& field)
    {
        // Opened as a table because setIndex and Seek work only on that type of recordset.
        dao::Recordset records = w.EstimateDatabase().OpenRecordset(table, dao::dbOpenTable);
        records.setIndex(index);
        records.Seek(u"=", {n});
        // A record that is not found gives an invalid QVariant, which reads as an empty string or
        // zero in the comparisons.
        const QVariant value = records.NoMatch() ? QVariant() : records(field).Value();
        records.Close();
        return value;
    }
    // The loader as the user drives it: `drive` on the dialog, which was accepted or not.
    void whenLoaderShown(const std::function<void(options::LoadParam&)>& drive)
    {
        // Must be set before the menu click, since the dialog is created and run inside that
        // click. `drive` is captured by copy because the reference may be gone by the time the
        // hook runs.
        database::G().RunModal = [this, drive](QDialog& dialog) {
            auto* loader = dynamic_cast<options::LoadParam*>(&dialog);
            // A failed assertion leaves only this lambda; accepted_ then keeps its false.
            ASSERT_NE(loader, nullptr);
            drive(*loader);
            accepted_ = dialog.result() == QDialog::Accepted;
        };
    }
    bool accepted_ = false;
};

TEST_F(PosteLoadParamTest, RatesCurrenciesAndSupplyKindsOfTheChosenEstimateReachTheTargetsArraysAndFile)
{
    const QString source = makeSource();
    Poste& w = open(test::SmallTree);
    showMinuteOf(w, 2);
    whenLoaderShown([&](options::LoadParam& loader) {
        for (int box = 0; box < options::LoadParamBoxCount; ++box) {
            // Boxes 1 to 3 are the only ones that can be ticked, and none starts out ticked.
            const bool built = box >= 1 && box <= 3;
            EXPECT_EQ(loader.SSCheck(LoadParamBox(box))->isEnabled(), built) << box;
            EXPECT_FALSE(loader.SSCheck(LoadParamBox(box))->isChecked()) << box;
        }
        // Opening the list asks for a file, so the answer is queued first.
        testsupport::Ui().expectOpenFiles({source});
        loader.Combo1()->showPopup();
        // A long path is shown as three dots and its last 27 characters, 30 in all.
        EXPECT_EQ(loader.Combo1()->currentText(), QStringLiteral("...") + source.right(27));
        for (LoadParamBox box : {LoadParamBox::HoursRates, LoadParamBox::Currencies, LoadParamBox::SupplyKinds})
            loader.SSCheck(box)->click();
        loader.Command1()->click();
    });
    w.MMnuVentilItem_Click(8);

    EXPECT_TRUE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    const auto& e = startup::G().Estimates;
    const auto s = std::size_t(w.QuotationID);
    EXPECT_EQ(e.HoursRateNames[s][3], QStringLiteral("Electricien"));
    EXPECT_EQ(e.HoursRateUnitNames[s][3], Text(3654)) << "8 units per hour: a day";
    EXPECT_EQ(e.HoursRateValues[s][3], 45.5);
    // The file keeps the blanks around the description, while the array above holds it trimmed.
    // Supply kinds differ: they are trimmed in both places.
    EXPECT_EQ(stored(w, "HoursRates", "HoursRatesIndex", 3, "HoursRatesDescription").toString(),
              QStringLiteral(" Electricien "));
    EXPECT_EQ(e.CurrencyCodes[s][2].text().trimmed(), QStringLiteral("EUR"));
    EXPECT_EQ(e.CurrencyCodes[s][3].text().trimmed(), QString()) << "a second EUR is cleared";
    EXPECT_EQ(e.CurrencyCodes[s][4].text().trimmed(), QStringLiteral("FRF"));
    EXPECT_EQ(e.CurrencyRates[s][4], 4.5);
    EXPECT_EQ(stored(w, "CurrencyTable", "CurrencyIndex", 4, "KMoneyVersusBasis").toDouble(), 4.5);
    // The file keeps the sign as it was typed in the source; only the array holds the code EUR.
    EXPECT_EQ(stored(w, "CurrencyTable", "CurrencyIndex", 2, "MoneyDescription").toString(), QStringLiteral("€"));
    EXPECT_EQ(e.SupplyKindNames[s][4], QStringLiteral("Cables"));
    EXPECT_EQ(stored(w, "SupplyKind", "SupplyKindIndex", 4, "SupplyKindDescription").toString(),
              QStringLiteral("Cables"));
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(w.F1Book1(2)->isEnabled());
}

TEST_F(PosteLoadParamTest, TheTargetItselfOrNoSourceIsRefusedAndTheDialogStaysOpenWithTheTargetUnchanged)
{
    Poste& w = open(test::SmallTree);
    w.MenuStrip(QStringLiteral("E"));
    const auto s = std::size_t(w.QuotationID);
    const QString before = startup::G().Estimates.SupplyKindNames[s][4];
    const QString target = startup::G().Estimates.EstimateFileNames[s];
    whenLoaderShown([&](options::LoadParam& loader) {
        // One box answers the choice of the target as its own source, the other the click on
        // Command1 while no source is chosen.
        testsupport::Ui().expectOpenFiles({target}).expectBox(Text(2571)).expectBox(Text(6869));
        loader.Combo1()->showPopup();
        EXPECT_EQ(loader.Combo1()->count(), 0);
        loader.SSCheck(LoadParamBox::SupplyKinds)->click();
        loader.Command1()->click();
        // Still enabled after the refusal, so the dialog has to be ended by reject, which leaves
        // accepted_ false.
        EXPECT_TRUE(loader.Command1()->isEnabled());
        loader.reject();
    });
    w.EMnuVentilItem_Click(8);

    EXPECT_FALSE(accepted_);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join(u'\n').toStdString();
    // The supply kind box was ticked, yet the name in the target's array is the one read before
    // the dialog.
    EXPECT_EQ(startup::G().Estimates.SupplyKindNames[s][4], before);
    EXPECT_TRUE(w.isEnabled());
}

} // namespace
} // namespace estimatewindow
