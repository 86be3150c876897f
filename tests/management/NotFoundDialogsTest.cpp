#include "ManagementFixture.h"

#include "database/DirectoryFiles.h"
#include "management/NotFoundDialogs.h"
#include "management/QuotationsList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

using namespace management;
using startup::G;
using startup::Text;
using testsupport::Ui;

class NotFoundDialogsTest : public ManagementTest {
protected:
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        ManagementTest::TearDown();
    }
    // The dialog's buttons clicked in turn by the modal hook; the answer.
    QString AnswerOfNoBaseFound(int button)
    {
        database::G().RunModal = [&](QDialog& dialog) {
            auto& shown = dynamic_cast<NoBaseFound&>(dialog);
            EXPECT_EQ(shown.Label1[1]->text(), path);
            EXPECT_TRUE(shown.Label1[1]->font().bold());
            EXPECT_TRUE(G().DialogReply.isEmpty());
            if (button < 0)
                shown.reject(); // the close box
            else
                shown.Command1[button]->click();
        };
        return AskNoBaseFound(path, nullptr);
    }
    // The picker answers the quotation in `row` (none when negative).
    void PickRow(int row)
    {
        database::G().RunModal = [row](QDialog& dialog) {
            auto& picker = dynamic_cast<QuotationsList&>(dialog);
            if (row < 0)
                return picker.Command2->click();
            picker.TDBGrid1->setCurrentCell(row, 0);
            picker.Command1->click();
        };
    }
};

TEST_F(NotFoundDialogsTest, NoBaseFoundAnswersByItsButtons)
{
    EXPECT_EQ(AnswerOfNoBaseFound(0), "LOOKAHEAD");
    EXPECT_EQ(AnswerOfNoBaseFound(1), "OPENANYWAY");
    EXPECT_EQ(AnswerOfNoBaseFound(2), "");
    EXPECT_EQ(AnswerOfNoBaseFound(-1), "");
}

TEST_F(NotFoundDialogsTest, NoEstimateAnswersAndAnEmptyBaseHasNothingToReplace)
{
    QLineEdit number("D-9");
    const std::pair<int, const char*> answers[] = {
        {0, "APPENDQUOTE"}, {3, "OTHERDATABASE"}, {4, "OPENANYWAY"}, {2, ""}};
    for (const auto& [button, answer] : answers) {
        database::G().RunModal = [button](QDialog& dialog) {
            dynamic_cast<NoEstimate&>(dialog).Command1[button]->click();
        };
        EXPECT_EQ(AskNoEstimate(path, db, number, "Villa", nullptr), QLatin1String(answer)) << button;
    }
    // Against an empty base the replacement warns and the dialog stays; closed afterwards
    // by its close box it answers the replacement.
    G().DialogReply = path;
    NoEstimate dialog(db, number, "Villa");
    EXPECT_EQ(dialog.Label2->text(), path);
    Ui().expectBox(Text(4121) + " " + path + " " + Text(4917));
    dialog.Command1[1]->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.reject();
    EXPECT_EQ(G().DialogReply, "REPLACEQUOTE");
}

TEST_F(NotFoundDialogsTest, ReplacingAQuotationDeletesItWithItsVersionsAndMayTakeItsNumber)
{
    AddQuotation(45000.5, "C1", "d-0001", "Ecole");
    AddQuotation(45001.5, "C2", "f-0002", "Mairie");
    db.Execute("INSERT INTO VersionTable ([VS-VirtualNumber], [VS-VersionNumber]) VALUES (45000.5, 1), "
               "(45001.5, 1)");
    QLineEdit number("D-0003");
    G().DialogReply = path;
    NoEstimate dialog(db, number, " Villa ");

    // Nothing picked, then No to the replacement: the dialog stays and nothing is deleted.
    PickRow(-1);
    dialog.Command1[1]->click();
    PickRow(0); // by number: d-0001
    Ui().expectBox(Text(2646) + " D-0001 (Ecole" + Text(530) + "Villa) ?", ui::vbNo);
    dialog.Command1[1]->click();
    // Yes, then Cancel on the number: still nothing.
    Ui().expectBox(Text(2646), ui::vbYes).expectBox(Text(6058) + " D-0001 ?", ui::vbCancel);
    dialog.Command1[1]->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Column("SELECT [QUO-QuotationNumber] FROM Quotation ORDER BY 1").size(), 2);

    // Yes, Yes: the picked quotation goes with its versions and lends its number.
    Ui().expectBox(Text(2646), ui::vbYes).expectBox(Text(6058), ui::vbYes);
    dialog.Command1[1]->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(G().DialogReply, "APPENDQUOTE");
    EXPECT_EQ(number.text(), "d-0001");
    EXPECT_EQ(Column("SELECT [QUO-QuotationNumber] FROM Quotation"), QStringList{"f-0002"});
    EXPECT_EQ(Column("SELECT [VS-VirtualNumber] FROM VersionTable"), QStringList{"45001.5"});

    // Yes, No: the window keeps its number.
    G().DialogReply = path;
    NoEstimate second(db, number, "Villa");
    PickRow(0);
    Ui().expectBox(Text(2646), ui::vbYes).expectBox(Text(6058), ui::vbNo);
    second.Command1[1]->click();
    EXPECT_EQ(G().DialogReply, "APPENDQUOTE");
    EXPECT_EQ(number.text(), "d-0001");
    EXPECT_TRUE(Column("SELECT [QUO-QuotationNumber] FROM Quotation").isEmpty());
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
}

} // namespace
