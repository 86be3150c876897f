// The environment view's delimited-text import tool, from the main window's toolbar.
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "exchange/ImportCSV.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/UserSettingsFolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace mainwindowtest;

namespace {

using startup::Text;

constexpr int FreeSheet = 25;

class CsvImportCommand : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
    }
    // Selects `block` of the free sheet and clicks the tool; `use` works the dialog.
    void clickImport(estimatewindow::Poste& w, const sheet::Range& block,
                     const std::function<void(exchange::ImportCSV&)>& use)
    {
        sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
        book.setCurrentSheet(FreeSheet);
        book.sheet(FreeSheet).setSelection(block);
        bool shown = false;
        database::G().RunModal = [&](QDialog& dialog) {
            shown = true;
            auto* import = dynamic_cast<exchange::ImportCSV*>(&dialog);
            ASSERT_NE(import, nullptr);
            use(*import);
        };
        EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_ImportCSV"));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
    // Lines 92 and 93 of the settings file on disk: the last file and the separator kind.
    static QStringList RememberedOnDisk()
    {
        const QString path = startup::KnownUserSettingsFolder() + startup::SettingsFileName;
        const QString text = QString::fromUtf8(testsupport::ReadFile(path));
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
        return lines.mid(91, 2);
    }
};

TEST_F(CsvImportCommand, TheToolFillsTheSelectionAndTheDialogRemembersFileAndSeparator)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "E");
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(FreeSheet);
    page.setText(8, 2, QStringLiteral("sous le bloc"));
    page.setText(6, 4, QStringLiteral("ancien"));
    const QString decimal = page.workbook().formatSettings().decimalSeparator;
    const QString csv = testsupport::Home() + QStringLiteral("un dossier au nom assez long/prix.csv");
    QDir().mkpath(QFileInfo(csv).path());
    testsupport::WriteFile(csv, ("\"Tube, cuivre\",125,m,en trop\n\n\"Vis \"\"6\"\"\"\nDernier\n"));

    // Quoted fields keep their separators; an empty line empties its row; the block ends the file.
    w.NeedToSave = false;
    clickImport(w, {5, 2, 7, 4}, [&](exchange::ImportCSV& dialog) {
        testsupport::Ui().expectOpenFiles({csv});
        QTest::keyClick(dialog.Combo1, Qt::Key_Down);
        dialog.Option1[0]->click();
        testsupport::Ui().expectBox(Text(7531), ui::vbYes);
        dialog.Command1->click();
    });
    EXPECT_EQ(page.text(5, 2), QStringLiteral("Tube, cuivre"));
    EXPECT_DOUBLE_EQ(page.number(5, 3), 125);
    EXPECT_EQ(page.text(5, 4), QStringLiteral("m"));
    EXPECT_TRUE(page.text(6, 4).isEmpty());
    EXPECT_EQ(page.text(7, 2), QStringLiteral("Vis \"6\""));
    EXPECT_EQ(page.text(8, 2), QStringLiteral("sous le bloc"));
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_EQ(RememberedOnDisk(), QStringList({csv, QStringLiteral("1")}));

    // Opened again: the file and the separator as left; a tab file with a decimal number.
    testsupport::WriteFile(csv, ("Colle\t12" + decimal + "5\n").toUtf8());
    clickImport(w, {5, 2, 6, 3}, [&](exchange::ImportCSV& dialog) {
        EXPECT_EQ(dialog.Combo1->currentText(), QStringLiteral("...") + csv.right(27));
        EXPECT_TRUE(dialog.Option1[0]->isChecked());
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
            dialog.show();
            dialog.grab().save(QStringLiteral("/tmp/ImportCSV.png"));
        }
        dialog.Option1[2]->click();
        testsupport::Ui().expectBox(Text(7531), ui::vbYes);
        dialog.Command1->click();
    });
    EXPECT_EQ(page.text(5, 2), QStringLiteral("Colle"));
    EXPECT_DOUBLE_EQ(page.number(5, 3), 12.5);
    EXPECT_TRUE(page.text(6, 2).isEmpty());
    EXPECT_EQ(RememberedOnDisk(), QStringList({csv, QStringLiteral("0")}));
}

// Refusals in the dialog say why in French and leave the block as it was.
TEST_F(CsvImportCommand, AMissingFileOrACellThatRefusesItsValueIsToldInFrench)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "E");
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(FreeSheet);
    page.setText(5, 2, QStringLiteral("avant"));
    const QString missing = testsupport::Home() + QStringLiteral("parti.csv");
    testsupport::WriteFile(missing, "Tube;3\n");

    // No file yet, then a file removed after it was chosen: no question, nothing changed.
    w.NeedToSave = false;
    clickImport(w, {5, 2, 6, 3}, [&](exchange::ImportCSV& dialog) {
        testsupport::Ui().expectBox(Text(7529));
        dialog.Command1->click();
        testsupport::Ui().expectOpenFiles({missing});
        dialog.Combo1->showPopup();
        QFile::remove(missing);
        testsupport::Ui().expectBox(Text(9480) + QLatin1Char(' ') + missing);
        dialog.Command1->click();
        dialog.Command2->click();
    });
    EXPECT_EQ(page.text(5, 2), QStringLiteral("avant"));
    EXPECT_FALSE(w.NeedToSave);

    // A field typed as a broken formula: the engine's own words stay out of the message.
    const QString broken = testsupport::Home() + QStringLiteral("formule.csv");
    testsupport::WriteFile(broken, "Tube;=SOMME(\n");
    clickImport(w, {5, 2, 6, 3}, [&](exchange::ImportCSV& dialog) {
        testsupport::Ui().expectOpenFiles({broken});
        dialog.Combo1->showPopup();
        dialog.Option1[1]->click();
        testsupport::Ui().expectBox(Text(7531), ui::vbYes);
        testsupport::Ui().expectBox(Text(9882) + QLatin1Char(' ') + Text(9482) + QStringLiteral(" C5"));
        dialog.Command1->click();
        dialog.Command2->click();
    });
    EXPECT_EQ(page.text(5, 2), QStringLiteral("Tube"));
}

} // namespace
