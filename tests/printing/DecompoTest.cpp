/*
 * Drives the breakdown dialog as a user would, with clicks, keys and drags, and checks both its
 * widgets and the files it writes. A replaced modal hook hands the shown dialog to each test's
 * function, so no event loop waits for input. The dialog starts from the settings file in the
 * temporary folder, or from the default layout when there is none, and takes the names of the
 * kinds from the estimate of the window that opened it. Message boxes and file dialogs are
 * announced before the click that raises them.
 */
#include "PrintWindowFixture.h"

#include "printing/BreakdownLayout.h"
#include "printing/Decompo.h"
#include "startup/MainSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>

using namespace printingtest;

namespace {

using reports::Decompo;
using startup::Text;

QStringList Entries(const QListWidget& list)
{
    QStringList entries;
    for (int row = 0; row < list.count(); ++row)
        entries << list.item(row)->text();
    return entries;
}

// A number as the user sees it, with the program's decimal separator.
QString Local(const char* number)
{
    return QString::fromLatin1(number).replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

// Two estimates open in slots 1 and 2, whose kinds have different names; the separators
// of the machine's locale, as the program takes them at start-up.
class DecompoTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        startup::Globals& g = startup::G();
        g.TempFolder = testsupport::Home() + "temp/";
        QDir().mkpath(g.TempFolder);
        startup::SetSystemSeparators(startup::FormatSamples(QLocale()));
        // Slots 1 and 2 need three entries, because index 0 is not used by either window.
        g.Estimates.resize(3);
        g.Estimates.HoursRateNames[1][1] = "Électricien";
        // A rate with this name is listed with its code but without a name, as the default layout
        // test shows with "MO 02 - ".
        g.Estimates.HoursRateNames[1][2] = "Taux non utilisé";
        g.Estimates.SupplyKindNames[1][3] = "Câbles";
        g.Estimates.HoursRateNames[2][1] = "Plombier";
        g.Estimates.SupplyKindNames[2][3] = "Tubes";
        // The number selects the slot, and so whose kind names the dialog shows.
        first.QuotationID = 1;
        second.QuotationID = 2;
    }

    // Opens the dialog of `window` and lets `user` work in it; the dialog's result.
    int Open(FakePrintWindow& window, const std::function<void(Decompo&)>& user)
    {
        // Stays -1 if the dialog is never run, which matches neither Accepted nor Rejected.
        int result = -1;
        database::G().RunModal = [&](QDialog& dialog) {
            // The cast throws if some other dialog is run, so a test cannot go on with the wrong
            // one.
            auto& decompo = dynamic_cast<Decompo&>(dialog);
            decompo.show();
            user(decompo);
            // Read after the user's actions. A dialog that is still open gives 0, the same as
            // Rejected.
            result = decompo.result();
        };
        reports::ShowDecompo(window, nullptr);
        return result;
    }

    // Asks for the path on each call, so it follows a test that changes the temporary folder.
    static QString Settings() { return reports::BreakdownSettingsFile(); }

    FakePrintWindow first;
    FakePrintWindow second;
};

TEST_F(DecompoTest, WithoutSettingsItShowsAndWritesTheDefaultLayout)
{
    const int result = Open(first, [](Decompo& d) {
        EXPECT_EQ(d.List1[0]->count(), 99);
        EXPECT_EQ(d.List1[3]->count(), 100);
        // Lists 1 and 2 start empty: labour is in list 0 and supplies are in list 3.
        EXPECT_EQ(d.List1[1]->count() + d.List1[2]->count(), 0);
        const QStringList labour = Entries(*d.List1[0]);
        EXPECT_EQ(labour.mid(0, 3), (QStringList{"MO 01 - Électricien", "MO 02 - ", "MO 03 - "}));
        const QStringList supplies = Entries(*d.List1[3]);
        // Supply kind 0 has a text of its own instead of a code, which makes 100 entries against
        // 99 for labour.
        EXPECT_EQ(supplies.mid(0, 4), (QStringList{Text(2906), "FO 01 - ", "FO 02 - ", "FO 03 - Câbles"}));
        EXPECT_EQ(d.List1[3]->currentRow(), 0);
        const QStringList shown{d.Text1->text(), d.Text2->text(), d.Text3->text(), d.Text4->text()};
        EXPECT_EQ(shown, (QStringList{"45", "10", "5", "7"}));
        EXPECT_FALSE(d.SSCheck1[0]->isChecked());
        EXPECT_FALSE(d.SSCheck1[1]->isChecked());
        EXPECT_TRUE(d.Label3->text().isEmpty());
        QTest::mouseClick(d.Command1[4], Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const QStringList lines = FileLines(Settings());
    ASSERT_EQ(lines.size(), 99 + 100 + 6);
    EXPECT_EQ(lines.mid(0, 99).filter(QRegularExpression("^0#MO \\d\\d$")).size(), 99);
    EXPECT_EQ(lines.mid(99, 100).filter(QRegularExpression("^3#FO \\d\\d$")).size(), 100);
    EXPECT_EQ(lines[99], "3#FO 00");
    EXPECT_EQ(lines.mid(199), (QStringList{"# 45", "# 10", "# 5", "# 7", "#0", "#0"}));
}

TEST_F(DecompoTest, PercentagesOutOfBoundsAreRefusedWithTheFocusOnTheirBox)
{
    struct Case {
        const char *split, *addOn1, *addOn2, *markup;
        int error; // 0: accepted
    };
    // The split may reach 90, and the two add-ons and the markup together 95: 10 + 5 + 80 passes
    // and 80.01 is refused. The last case also adds up to 95, from decimals that have no exact
    // binary form, so the comparison must not fail on a rounding error. It leaves the split box
    // empty as well, which is accepted.
    for (const Case& c :
         {Case{"90.5", "10", "5", "7", 4339}, Case{"90", "10", "5", "7", 0}, Case{"45", "10", "5", "80", 0},
          Case{"45", "10", "5", "80.01", 3957}, Case{"", "64.01", "0.01", "30.98", 0}}) {
        // An accepted case leaves a file behind, which would spoil the check for existence below
        // and the starting values of the next case.
        QFile::remove(Settings());
        if (c.error != 0)
            testsupport::Ui().expectBox(Text(c.error), ui::vbOK);
        const int result = Open(first, [&](Decompo& d) {
            d.Text1->setText(Local(c.split));
            d.Text2->setText(Local(c.addOn1));
            d.Text3->setText(Local(c.addOn2));
            d.Text4->setText(Local(c.markup));
            QTest::mouseClick(d.Command1[4], Qt::LeftButton);
            if (c.error != 0) {
                // A split that is too high puts the focus on its own box, a sum that is too high
                // on the first add-on.
                EXPECT_EQ(d.focusWidget(), c.error == 4339 ? d.Text1 : d.Text2);
            }
        });
        EXPECT_EQ(result, c.error == 0 ? QDialog::Accepted : QDialog::Rejected) << c.split << " " << c.markup;
        EXPECT_EQ(QFile::exists(Settings()), c.error == 0) << c.split << " " << c.markup;
    }
}

TEST_F(DecompoTest, PercentBoxesTakeDigitsAndOneSeparatorOfTheUser)
{
    struct Case {
        const char* typed;
        const char* shown; // "." stands for the user's separator
        int beeps;
    };
    // Comma and point both produce the user's separator. In "1,2.3" the second separator is
    // dropped with a beep; in "7a-%" three characters are. Beyond five characters the box just
    // stops taking input, without a beep.
    for (const Case& c : {Case{"2,5", "2.5", 0}, Case{"2.5", "2.5", 0}, Case{"1,2.3", "1.23", 1}, Case{"7a-%", "7", 3},
                          Case{"0001234", "00012", 0}}) {
        const int beeps = testsupport::Ui().beeps();
        Open(first, [&](Decompo& d) {
            // The box opens with the value stored by the previous case, so it is emptied before
            // typing.
            d.Text3->clear();
            // Real key events are needed here, because text set directly would not pass through
            // the handling of typed characters.
            QTest::keyClicks(d.Text3, QString::fromLatin1(c.typed));
            EXPECT_EQ(d.Text3->text(), Local(c.shown)) << c.typed;
            QTest::mouseClick(d.Command1[4], Qt::LeftButton);
        });
        // The counter runs on through the cases, so only the difference counts.
        EXPECT_EQ(testsupport::Ui().beeps() - beeps, c.beeps) << c.typed;
        const QString stored = QString::number(QString::fromLatin1(c.shown).toDouble()); // locale-free
        // After 199 kind lines, index 199 is the split, 200 the first add-on and 201 the second,
        // which Text3 holds.
        EXPECT_EQ(FileLines(Settings())[201], "# " + stored) << c.typed;
    }
}

// Press on an entry, wait past the drag delay, move and release over a list. The release
// goes to the list under the mouse, or, as while the pressed list holds the mouse, to that list.
enum class ReleaseTo { Target, Source };
// The default wait of 300 ms is long enough to start a drag; a test passes 50 to get a plain
// click. The row must be visible, since the press goes to the middle of its rectangle in the
// viewport.
void DragEntry(Decompo& d, int from, int row, int to, int waitMs = 300, ReleaseTo receiver = ReleaseTo::Target)
{
    QWidget* source = d.List1[std::size_t(from)]->viewport();
    QWidget* target = d.List1[std::size_t(to)]->viewport();
    const QPoint at = d.List1[std::size_t(from)]->visualItemRect(d.List1[std::size_t(from)]->item(row)).center();
    QTest::mousePress(source, Qt::LeftButton, {}, at);
    QTest::qWait(waitMs);
    QWidget* receiving = receiver == ReleaseTo::Target ? target : source;
    // The point is the middle of the target list in the coordinates of the widget that gets the
    // event. With Source it lies outside that widget, so the dialog has to work out which list is
    // under it.
    const QPoint over = receiving->mapFromGlobal(target->mapToGlobal(target->rect().center()));
    QTest::mouseMove(receiving, over);
    QTest::mouseRelease(receiving, Qt::LeftButton, {}, over);
}

TEST_F(DecompoTest, DraggingMovesAnEntryToAnotherListOnly)
{
    Open(first, [](Decompo& d) {
        DragEntry(d, 3, 3, 1, 50); // released before the delay: a click
        EXPECT_EQ(d.List1[1]->count(), 0);
        EXPECT_EQ(d.List1[3]->currentItem()->text(), "FO 03 - Câbles");

        const int beeps = testsupport::Ui().beeps();
        // Dropping an entry on its own list only beeps; the list keeps its 100 entries.
        DragEntry(d, 3, 3, 3);
        EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
        EXPECT_EQ(d.List1[3]->count(), 100);

        DragEntry(d, 3, 3, 1);
        DragEntry(d, 0, 0, 2);
        // Row 0 is MO 02 by now, because the line before moved MO 01 away.
        DragEntry(d, 0, 0, 2, 300, ReleaseTo::Source);
        EXPECT_EQ(Entries(*d.List1[1]), QStringList{"FO 03 - Câbles"});
        EXPECT_EQ(Entries(*d.List1[2]), (QStringList{"MO 01 - Électricien", "MO 02 - "}));
        EXPECT_EQ(d.List1[3]->count(), 99);
        EXPECT_EQ(d.List1[0]->count(), 97);
        QTest::mouseClick(d.Command1[4], Qt::LeftButton);
    });
    const QStringList lines = FileLines(Settings());
    // Lines are written list by list. The 97 entries left in list 0 fill indexes 0 to 96, then
    // come list 1 with one and list 2 with two, so list 3 starts at 100.
    EXPECT_EQ(lines.mid(97, 3), (QStringList{"1#FO 03", "2#MO 01", "2#MO 02"}));
    EXPECT_EQ(lines[100], "3#FO 00");
}

TEST_F(DecompoTest, ASettingsFileSavedFromOneEstimateShowsTheKindNamesOfAnother)
{
    const QString file = testsupport::Home() + "Lots/chantier.DCP";
    QDir().mkpath(testsupport::Home() + "Lots");
    testsupport::Ui().expectSaveFile(file);
    Open(first, [&](Decompo& d) {
        d.SSCheck1[1]->click();
        // Ticking one option disables the other, so line selling prices and fitting to the task's
        // price cannot be chosen together.
        EXPECT_FALSE(d.SSCheck1[0]->isEnabled());
        d.Text4->setText("12");
        QTest::mouseClick(d.Command1[1], Qt::LeftButton);
        // Saving to a chosen file keeps the dialog open and shows the path; the next button closes
        // it.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Label3->text(), file);
        QTest::mouseClick(d.Command1[3], Qt::LeftButton);
    });
    // Closing with this button leaves the settings file unwritten, though the layout was saved
    // elsewhere and the window remembers that path.
    EXPECT_FALSE(QFile::exists(Settings()));
    EXPECT_EQ(first.dcpFile, file);
    EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().title, Text(2393));

    testsupport::Ui().expectOpenFiles({file});
    Open(second, [&](Decompo& d) {
        EXPECT_TRUE(d.SSCheck1[0]->isEnabled());
        QTest::mouseClick(d.Command1[0], Qt::LeftButton);
        // The file holds only codes, so the names come from the second estimate.
        EXPECT_EQ(Entries(*d.List1[0]).mid(0, 2), (QStringList{"MO 01 - Plombier", "MO 02 - "}));
        EXPECT_EQ(Entries(*d.List1[3]).mid(0, 4), (QStringList{Text(2906), "FO 01 - ", "FO 02 - ", "FO 03 - Tubes"}));
        EXPECT_EQ(d.Text4->text(), "12");
        EXPECT_TRUE(d.SSCheck1[1]->isChecked());
        EXPECT_FALSE(d.SSCheck1[0]->isEnabled());
        EXPECT_EQ(d.Label3->text(), file);
        d.SSCheck1[1]->click();
        EXPECT_TRUE(d.SSCheck1[0]->isEnabled());
    });
    EXPECT_EQ(second.dcpFile, file);
    const ui::FileDialogRequest& load = testsupport::Ui().shownFileDialogs().last();
    EXPECT_EQ(load.title, Text(1503));
    EXPECT_EQ(load.filter, Text(2864));
    // The second window had no file yet when the dialog was asked for, so no name was proposed.
    EXPECT_TRUE(load.fileName.isEmpty());

    // The estimate's last file seeds the dialog; an unreadable one keeps the lists.
    first.dcpFile = testsupport::Home() + "Lots/absent.DCP";
    // The chosen file does not exist, so the failed read must raise a box and leave the lists and
    // the label as they were.
    testsupport::Ui().expectOpenFiles({first.dcpFile}).expectBox(Text(4171));
    Open(first, [](Decompo& d) {
        QTest::mouseClick(d.Command1[0], Qt::LeftButton);
        EXPECT_EQ(d.List1[0]->item(0)->text(), "MO 01 - Électricien");
        EXPECT_TRUE(d.Label3->text().isEmpty());
    });
    // The remembered path is split into a folder and a name for the file dialog.
    EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().folder, testsupport::Home() + "Lots/");
    EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().fileName, "absent.DCP");
}

TEST_F(DecompoTest, OpensWithTheSettingsOfDecompTmpAndOlderFiles)
{
    // Only three kinds are listed. Loading replaces the default layout instead of adding to it, so
    // the other kinds appear in no list.
    testsupport::WriteFile(Settings(), "2#MO 04\r\n1#FO 03\r\n3#Sans \r\n# 2,5\r\n# 10\r\n# 5\r\n# 7\r\n#0\r\n#1\r\n");
    Open(second, [](Decompo& d) {
        EXPECT_EQ(Entries(*d.List1[2]), QStringList{"MO 04 - "});
        EXPECT_EQ(Entries(*d.List1[1]), QStringList{"FO 03 - Tubes"});
        EXPECT_EQ(Entries(*d.List1[3]), QStringList{Text(2906)});
        EXPECT_EQ(d.List1[0]->count(), 0);
        EXPECT_EQ(d.Text1->text(), Local("2.5"));
        EXPECT_TRUE(d.SSCheck1[0]->isChecked());
        // The exclusion also works from a loaded file: the last line ticks the fitting, which
        // disables the line prices.
        EXPECT_FALSE(d.SSCheck1[1]->isEnabled());

        QTest::mouseClick(d.Command1[2], Qt::LeftButton); // the default layout keeps the options
        EXPECT_EQ(d.List1[0]->count(), 99);
        // The percentages go back to the defaults with the lists, here from 2.5 to 45.
        EXPECT_EQ(d.Text1->text(), "45");
        EXPECT_TRUE(d.SSCheck1[0]->isChecked());
    });
}

TEST_F(DecompoTest, AFailedWriteIsReportedAndTheDialogStaysOpen)
{
    // SetUp created only the "temp/" folder, so writing to this one fails.
    startup::G().TempFolder = testsupport::Home() + "missing/";
    testsupport::Ui().expectBox(Text(3307));
    const int result = Open(first, [](Decompo& d) {
        QTest::mouseClick(d.Command1[4], Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_NE(result, QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(Settings()));
}

} // namespace
