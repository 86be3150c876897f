// The scribe import tool of the main window: a scribe exchange file reviewed,
// one block left out, becomes a new estimate that opens.
#include "EstimateFilesFixture.h"

#include "../exchange/scribe/ScribeTestSupport.h"
#include "database/Globals.h"
#include "exchange/scribe/DisplayScribe.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/ScriptedUi.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace mainwindowtest;

namespace {

using startup::Text;

class ScribeImportCommand : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        QDir().mkpath(testsupport::Home() + "jobs");
        // The review excludes the block of its row 4; the import window runs to its end.
        database::G().RunModal = [](QDialog& dialog) {
            dialog.show();
            auto* review = dynamic_cast<scribe::DisplayScribe*>(&dialog);
            if (!review) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000));
                return;
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return review->F1Book1->isEnabled(); }, 5000));
            review->F1Book1->sheet().setSelection(sheet::Range::cell(4, 12));
            review->Command3->click();
            review->Command5->click();
        };
    }
    static QStringList Column(const dao::Database& db, const QString& sql, const QVariantList& values = {})
    {
        QStringList found;
        dao::Recordset r = db.OpenRecordset(sql, values, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        r.Close();
        return found;
    }
};

} // namespace

TEST_F(ScribeImportCommand, AScribeFileWithABlockLeftOutBecomesTheOpenedEstimate)
{
    QDir().mkpath(testsupport::Home() + "scribe");
    const QString file = scribetest::WriteScribeFile("scribe/job.TRS", scribetest::TwoLots);
    testsupport::Ui().expectOpenFiles({file});
    testsupport::Ui().expectBox(Text(1113));
    testsupport::Ui().expectSaveFile(testsupport::Home() + "jobs/job.DEV");
    ASSERT_EQ(OpenCount(), 0);
    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_Importerscribe")->enabled());

    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Importerscribe"));

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    ASSERT_EQ(OpenCount(), 1);
    estimatewindow::Poste* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(
        estimatefile::SameFile(UserFile(startup::G().CurrentQuotationID), testsupport::Home() + "jobs/job.DEV"));
    const dao::Database& db = window->WPRObject;
    EXPECT_EQ(Column(db, "SELECT WPRIndex || ' ' || WPRLabel FROM WordProc ORDER BY WPRIndex"),
              (QStringList{"0100000000000000 ", "0101000000000000 1", "0102000000000000 2"}));
    EXPECT_EQ(Column(db, "SELECT Reference || '|' || Description || '|' || Unit || '|' || printf('%g', Quantity) "
                         "FROM Minute WHERE LineNumber > 0 ORDER BY TaskIndex, LineNumber"),
              (QStringList{"|||0", "B1|Plafonnier 'LED'|u|4.5"}));
    EXPECT_EQ(Column(db, "SELECT OptionTextValue FROM OptionsTextTable WHERE OptionTextLabel IN "
                         "('SCRIBE_FileName', 'SCRIBE_PathName') ORDER BY OptionTextLabel"),
              (QStringList{"jobDET.TXT", testsupport::Home() + "scribe/"}));
    EXPECT_TRUE(QFileInfo::exists(testsupport::Home() + "scribe/job.QSB"));
}

TEST_F(ScribeImportCommand, ACancelledChoiceOpensNothing)
{
    testsupport::Ui().expectOpenFiles({});
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Importerscribe"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_FALSE(startup::G().WindowsDisabled);
}
