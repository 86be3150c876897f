// The base prefixes window: the rows of every directory with the newest dated
// copy of each base, the prefix rules, DatePrefix.ini and the discount base's
// supplier codes standing in for it.
#include "ChooserTestSupport.h"
#include "TestSupport.h"

#include "database/DiscountDatabase.h"
#include "database/Prefix.h"
#include "startup/Globals.h"

#include <QFile>
#include <QTreeWidget>

using database::Prefix;
using startup::Text;

namespace {

class Prefixes : public choosertest::DirectoriesTest {
protected:
    // Fires the window's timer by hand, so that the opening is complete without an event loop
    // running.
    std::unique_ptr<Prefix> Open()
    {
        auto window = std::make_unique<Prefix>();
        window->Timer1_Timer();
        return window;
    }
};

// Rows as "prefix|base|date|full name|value|icon".
QStringList Rows(const Prefix& window)
{
    QStringList rows;
    for (int i = 0; i < window.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = window.ListView1->topLevelItem(i);
        rows << QStringList{row->text(0), row->text(1), row->text(2), row->text(4), row->text(5),
                            QString::number(Prefix::RowIcon(row))}
                    .join('|');
    }
    return rows;
}

// Plays an in-place edit of a row's prefix. The handler may change the text or set cancel; the
// text goes into the row just when cancel stays 0, and kept returns what the handler made of the
// typed text.
int Edit(Prefix& window, int row, const QString& typed, QString* kept = nullptr)
{
    window.ListView1->setCurrentItem(window.ListView1->topLevelItem(row));
    int cancel = 0;
    QString text = typed;
    window.ListView1_AfterLabelEdit(cancel, text);
    if (cancel == 0)
        window.ListView1->topLevelItem(row)->setText(0, text);
    if (kept)
        *kept = text;
    return cancel;
}

} // namespace

TEST_F(Prefixes, NewestDatedCopyOfDirectories9And10)
{
    // The four digits in brackets are month and year. Of two copies the later one wins, so [0106]
    // beats [0104] and gives the value 2006 * 10000 + 1 = 20060001. [1305] has month 13: its row
    // stays, dated error 2005 with the value 20050013. Directory 3 gets no such grouping and lists
    // both of its Steel copies.
    Touch(9, {"Steel [0104].TRB", "Steel [0106].TRB", "Old [0130].TRB", "Old [0125].TRB", "Odd [1305].TRB"});
    Touch(3, {"Steel [0104].TRB", "Steel [0106].TRB", "Kits.GRP"});
    auto window = Open();
    const QString undated = Text(4910);
    EXPECT_EQ(Rows(*window).join('\n').toStdString(),
              QStringList({"|03 - Steel [0104].trb|" + undated + "|03 - Steel [0104].trb|0|1",
                           "|03 - Steel [0106].trb|" + undated + "|03 - Steel [0106].trb|0|1",
                           "|03 - Kits.grp|" + undated + "|03 - Kits.grp|0|5",
                           "|09 - Odd.trb|error 2005|09 - Odd [1305].trb|20050013|2",
                           "|09 - Old.trb|" + Text(3649) + " 2030|09 - Old [0130].trb|20300001|2",
                           "|09 - Steel.trb|" + Text(3649) + " 2006|09 - Steel [0106].trb|20060001|2"})
                  .join('\n')
                  .toStdString());
    EXPECT_TRUE(window->Command1->isEnabled());
}

TEST_F(Prefixes, PrefixRules)
{
    Touch(3, {"A.TRB", "B.TRB"});
    auto window = Open();
    QString kept;
    EXPECT_EQ(Edit(*window, 0, " ab1 ", &kept), 0);
    EXPECT_EQ(kept, "AB1");
    // A prefix has exactly three characters: two and four are refused with one message, while AB-,
    // of the right length, is refused with another for its character.
    for (const char* wrong : {"AB", "ABCD"}) {
        testsupport::Ui().expectBox(Text(6541));
        EXPECT_EQ(Edit(*window, 1, wrong), 1);
    }
    testsupport::Ui().expectBox(Text(6540));
    EXPECT_EQ(Edit(*window, 1, "AB-"), 1);

    // A prefix already in use can be moved to another row. No cancels the edit; Yes accepts it and
    // empties the prefix of the row that had it.
    testsupport::Ui().expectBox(Text(4246) + " AB1 " + Text(2583) + " 03 - A.trb !", ui::vbNo);
    EXPECT_EQ(Edit(*window, 1, "ab1"), 1);
    testsupport::Ui().expectBox(Text(4246), ui::vbYes);
    EXPECT_EQ(Edit(*window, 1, "ab1"), 0);
    EXPECT_EQ(window->ListView1->topLevelItem(0)->text(0), "");
    EXPECT_EQ(window->ListView1->topLevelItem(1)->text(0), "AB1");
}

TEST_F(Prefixes, DatePrefixFileRoundTrips)
{
    Touch(3, {"A.TRB", "B.TRB"});
    Touch(10, {"Steel [0105].TRB"});
    auto window = Open();
    Edit(*window, 1, "XY9");
    Edit(*window, 2, "ST1");
    window->Command1_Click();
    // Each line is the prefix, blank-filled to three characters, a space, the kind digit and the
    // name in capitals. ST1 310 - STEEL.TRB thus splits into ST1, kind 3 and 10 - STEEL.TRB. The
    // date [0105] is left out, which lets a newer copy find its prefix again.
    EXPECT_EQ(testsupport::ReadFile(database::DatePrefixFilePath()),
              "    103 - A.TRB\r\nXY9 103 - B.TRB\r\nST1 310 - STEEL.TRB\r\n");
    const std::vector<database::BasePrefix> read = database::ReadDatePrefixFile();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].prefix, "ST1");
    EXPECT_EQ(read[2].kind, 3);
    EXPECT_EQ(read[2].file, "10 - STEEL.TRB");

    Touch(10, {"Steel [0206].TRB"}); // a newer copy keeps the base's prefix
    auto reopened = Open();
    QStringList prefixes;
    for (const QString& row : Rows(*reopened))
        prefixes << row.section('|', 0, 0);
    EXPECT_EQ(prefixes, QStringList({"", "XY9", "ST1"}));
}

TEST_F(Prefixes, WithoutTheFileSupplierCodesOfTheDiscountBaseStandIn)
{
    database::CreateDiscountDatabase(Dir(9) + "remises.rem");
    {
        dao::Database discounts = dao::DBEngine::OpenDatabase(Dir(9) + "remises.rem");
        // Supplier name and code are in small letters here, but the row of Acme must still be
        // found and shown as AC1.
        discounts.Execute("INSERT INTO Header (SupplierCode, SupplierName, code_fab) VALUES ('ac1', 'acme', 'A')");
    }
    Touch(9, {"Acme [0105].TRB", "Other [0105].TRB", "Plain.TRB"});
    testsupport::WriteFile(database::DatePrefixFilePath(), "ZZZ 109 - PLAIN.TRB\r\n");
    auto window = Open();
    EXPECT_EQ(window->ListView1->topLevelItem(0)->text(0), "ZZZ");

    testsupport::Ui().expectBox(Text(2675), ui::vbYes);
    // Command3 deletes the file after a Yes and the rows follow: ZZZ is gone, and the supplier
    // code appears on Acme, whose name is in the discount base. The other two rows stay blank.
    window->Command3_Click();
    EXPECT_FALSE(QFile::exists(database::DatePrefixFilePath()));
    QStringList prefixes;
    for (const QString& row : Rows(*window))
        prefixes << row.section('|', 0, 1);
    EXPECT_EQ(prefixes, QStringList({"|09 - Plain.trb", "AC1|09 - Acme.trb", "|09 - Other.trb"}));
}
