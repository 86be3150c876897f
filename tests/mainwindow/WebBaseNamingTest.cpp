// A web article base is named from the data-file chooser: its New and the
// rename of a dated copy ask the base's name, month and year.
#include "MainWindowTestSupport.h"

#include "database/AnyDatafile.h"
#include "database/ArticleDatabase.h"
#include "database/GetDataF.h"
#include "database/Globals.h"
#include "mainwindow/CommandDispatcher.h"
#include "mainwindow/NameAWebBase.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using namespace mainwindow;
using namespace mainwindowtest;
using startup::Text;

namespace {

class WebBaseNaming : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startup::Globals& g = startup::G();
        g.MenusReady = true;
        folder = testsupport::Home() + "Bases/09/";
        QDir().mkpath(folder);
        g.DatabaseDirectories[9] = folder;
        g.CurrentDatabaseDirectory = 9;
    }
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        MainWindowTest::TearDown();
    }
    // The data tool with no estimate open: `inChooser` acts in the chooser, the New asks
    // for a web base, and `naming` acts in the naming dialog.
    void AccessData(const std::function<void(database::GetDataF&)>& inChooser,
                    const std::function<void(NameAWebBase&)>& naming)
    {
        database::G().RunModal = [&](QDialog& dialog) {
            if (auto* chooser = qobject_cast<database::GetDataF*>(&dialog)) {
                chooser->Timer1_Timer();
                inChooser(*chooser);
                dialog.reject();
            } else if (auto* kinds = qobject_cast<database::AnyDatafile*>(&dialog)) {
                const auto& texts = database::AnyDatafile::KindTexts();
                kinds->List1->setCurrentRow(int(std::find(texts.begin(), texts.end(), 7253) - texts.begin()));
                kinds->Command1_Click();
            } else if (auto* name = qobject_cast<NameAWebBase*>(&dialog)) {
                ++namings;
                naming(*name);
            }
        };
        DispatchToolClick(frame, {"ID_AccessData", {}, {}});
    }
    static void Choose(NameAWebBase& dialog, const QString& name, int month, const QString& year)
    {
        dialog.Text1->setText(name);
        dialog.Combo1->setCurrentIndex(month - 1);
        dialog.Combo2->setCurrentText(year);
        dialog.OKButton->click();
    }
    static QTreeWidgetItem* RowOfFile(const database::GetDataF& chooser, const QString& file)
    {
        for (int i = 0; i < chooser.ListView1->topLevelItemCount(); ++i)
            if (chooser.ListView1->topLevelItem(i)->text(database::GetDataF::ColFile) == file)
                return chooser.ListView1->topLevelItem(i);
        return nullptr;
    }

    MDITR frame;
    QString folder;
    int namings = 0;
};

// The New of a web base asks its name (refused empty) and its month and year, creates
// the base under the dated name and selects it.
TEST_F(WebBaseNaming, NewWebBaseAsksItsNameMonthAndYear)
{
    QString selected;
    AccessData(
        [&](database::GetDataF& chooser) {
            chooser.ButtonNew->click();
            if (const QTreeWidgetItem* row = chooser.SelectedRow())
                selected = row->text(database::GetDataF::ColFile);
        },
        [&](NameAWebBase& dialog) {
            EXPECT_EQ(dialog.windowTitle(), Text(7268));
            EXPECT_EQ(dialog.Text1->text(), "");
            dialog.OKButton->click();
            EXPECT_EQ(dialog.result(), 0) << "an empty name keeps the dialog open";
            Choose(dialog, "  Acme ", 3, "2010");
        });
    EXPECT_EQ(namings, 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "Acme [0310].TRB"));
    EXPECT_EQ(selected, "Acme [0310].TRB");
}

// F2 on a dated copy of a web base asks the new month and year, shown from its name,
// and renames the file once the user confirms.
TEST_F(WebBaseNaming, DatedCopyRenameAsksTheNewMonthAndYear)
{
    database::ArticleDatabaseSwitches web;
    web.forcedPrice = web.discountHeader = true;
    ASSERT_FALSE(database::CreateArticleDatabase(folder, "Acme [0105].TRB", web));
    testsupport::Ui().expectBox(Text(2637), ui::vbYes);
    AccessData(
        [&](database::GetDataF& chooser) {
            QTreeWidgetItem* row = RowOfFile(chooser, "Acme [0105].TRB");
            ASSERT_NE(row, nullptr);
            chooser.ListView1->setCurrentItem(row);
            QTest::keyClick(chooser.ListView1, Qt::Key_F2);
            EXPECT_NE(RowOfFile(chooser, "Acme [0606].TRB"), nullptr);
        },
        [&](NameAWebBase& dialog) {
            EXPECT_EQ(dialog.Text1->text(), "Acme");
            EXPECT_EQ(dialog.Combo1->currentText(), Text(3649));
            EXPECT_EQ(dialog.Combo2->currentText(), "2005");
            Choose(dialog, "Acme", 6, "2006");
        });
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(namings, 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "Acme [0606].TRB"));
    EXPECT_FALSE(QFileInfo::exists(folder + "Acme [0105].TRB"));
}

// The name given splits into the name, the month and the year; OK writes them back in
// the dated form, Cancel leaves the hand-over values as they came.
TEST_F(WebBaseNaming, TheGivenNameSplitsIntoNameMonthAndYear)
{
    struct Case {
        const char* given;
        const char* name;
        int monthText;
        const char* year;
        const char* named;
    };
    const Case cases[] = {
        {"Catalogue [0310].TRB", "Catalogue", 4597, "2010", "Catalogue [0310].TRB"},
        {"Old base [2010].TRB", "Old base", 3649, "2010", "Old base [0110].TRB"}, // "20" is no month
        {"Catalogue.TRB", "Catalogue.TRB", 3649, "2000", "Catalogue.TRB [0100].TRB"},
    };
    startup::Globals& g = startup::G();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        g.DialogReply = c.given;
        g.DialogParam1 = "before";
        {
            NameAWebBase dialog;
            EXPECT_EQ(dialog.Text1->text(), c.name);
            EXPECT_EQ(dialog.Combo1->currentText(), Text(c.monthText));
            EXPECT_EQ(dialog.Combo2->currentText(), c.year);
            dialog.CancelButton->click();
        }
        EXPECT_EQ(g.DialogReply, c.given);
        EXPECT_EQ(g.DialogParam1, "before");
        NameAWebBase dialog;
        dialog.OKButton->click();
        EXPECT_EQ(g.DialogReply, c.named);
        EXPECT_EQ(g.DialogParam1, Text(c.monthText) + " " + c.year);
    }
}

} // namespace
