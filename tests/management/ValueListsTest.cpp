/*
 * Exercises the quotation management against the fixture's database: adding a value to a selection
 * list, copying an earlier quotation, picking one from a grid, and filling one from a text file of
 * labelled values. Inputs and message boxes are queued on Ui() before the call that asks for them.
 * Results come back as return values, in the database, or, for the picker, in the shared startup
 * globals.
 */
#include "ManagementFixture.h"

#include "management/QuotationData.h"
#include "management/QuotationsList.h"
#include "management/ValueLists.h"
#include "startup/TextFiles.h"

#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

using namespace management;
using testsupport::Home;
using testsupport::Ui;

TEST_F(ManagementTest, ListValuesAreAddedOnceAndCutToTheirWidth)
{
    AddListEntry("WhoQuote", 1, "ABC");
    // The typed value is trimmed and compared without regard to case, so it meets the stored ABC:
    // a box is shown, nothing is added and the answer is empty.
    Ui().expectInput("Chiffreur", "  abc ").expectBox(startup::Text(2714));
    EXPECT_EQ(AddListValue(db, ValueList::WhoQuote, "Chiffreur"), "");

    const double before = dao::DateToSerial(QDateTime::currentDateTime());
    // The leading blank goes before the cut to 50 characters; cutting first would leave only 49 x.
    Ui().expectInput("Type", " " + QString(60, 'x'));
    EXPECT_EQ(AddListValue(db, ValueList::ProjectKind, "Type"), QString(50, 'x'));
    Ui().expectInput("Type", "", true);
    EXPECT_EQ(AddListValue(db, ValueList::ProjectKind, "Type"), "");

    dao::Recordset rs = db.OpenRecordset("SELECT [ProjectKindString], [ProjectKindNumber] FROM ProjectKindTable", {},
                                         dao::dbOpenSnapshot);
    ASSERT_FALSE(rs.EOF_());
    EXPECT_EQ(rs.Fields(0).Value().toString(), QString(50, 'x'));
    const double number = rs.Fields(1).Value().toDouble();
    // An entry's number is the moment it was added, counted in days: the tolerance is five seconds
    // of 1/86400 day each. It is held to six decimals, steps of about 0.09 second.
    EXPECT_NEAR(number, before, 1.0 / 86400 * 5);
    EXPECT_DOUBLE_EQ(number, std::round(number * 1e6) / 1e6);
    EXPECT_EQ(Column("SELECT [WhoQuoteString] FROM WhoQuoteTable"), QStringList{"ABC"});
}

TEST_F(ManagementTest, AnotherQuotationIsCopiedAsTheWindowShowsIt)
{
    EXPECT_FALSE(ReadQuotationToCopy(db, 45000));
    AddListEntry("ProjectKind", 3, "Bureau");
    AddQuotation(45000.5, "C1", "Q-1", "Ecole");
    db.Execute("UPDATE Quotation SET [QUO-EstimatedPrice] = 1234.5, [QUO-BoundDate] = ?, [QUO-DelayedDate] = 0, "
               "[QUO-ProjectKindNumber] = 3, [QUO-LastManageNumber] = 9, [QUO-Comments] = ?",
               {QDateTime(QDate(2024, 5, 7), QTime(14, 30)), QString(200, 'c')});
    // Added after the UPDATE, which has no WHERE and would have given this quotation the same
    // price and dates. Its price therefore stays unset, and its copy shows an empty text.
    AddQuotation(45001.5, "", "Q-2", "Mairie");

    startup::G().DecimalSeparator = ",";
    const auto copy = ReadQuotationToCopy(db, 45001.0); // the last key at or below
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->number, "Q-1");
    EXPECT_EQ(copy->estimatedPrice, "1234,50");
    EXPECT_EQ(copy->dueDate, "07.05.2024");
    EXPECT_EQ(copy->dueTime, "14:30");
    // A stored 0 stands for no date: the fields show the blank date and time masks, at the same
    // width as filled ones.
    EXPECT_EQ(copy->delayedDate, "  .  .    ");
    EXPECT_EQ(copy->delayedTime, "  :  ");
    EXPECT_EQ(copy->projectKind, "Bureau");
    EXPECT_FALSE(copy->whoManages);
    EXPECT_EQ(copy->comments, QString(200, 'c')); // as stored, not padded
    EXPECT_EQ(copy->clientNumber, "C1");
    EXPECT_EQ(ReadQuotationToCopy(db, 45002)->estimatedPrice, "");
}

TEST_F(ManagementTest, ThePickerListsQuotationsByNumberOrTitle)
{
    AddQuotation(45000.5, "", "Q-2", "Alpha");
    AddQuotation(45001.5, "", "Q-1", "Zeta");
    // A quotation without a number is left out of the list, whether ordered by number or by title.
    AddQuotation(45002.5, "", "", "Unnumbered");
    QuotationsList picker(db);
    const auto firstColumn = [&](int col) {
        QStringList values;
        for (int row = 0; row < picker.TDBGrid1->rowCount(); ++row)
            values << picker.TDBGrid1->item(row, col)->text();
        return values;
    };
    EXPECT_EQ(firstColumn(1), (QStringList{"Q-1", "Q-2"}));
    picker.TDBGrid1->horizontalHeader()->sectionClicked(6);
    EXPECT_EQ(firstColumn(6), (QStringList{"Alpha", "Zeta"}));
    picker.TDBGrid1->horizontalHeader()->sectionClicked(0); // nothing changes
    EXPECT_EQ(firstColumn(6), (QStringList{"Alpha", "Zeta"}));
    // Row 1 is Zeta in the title order still in force, so the picker must hand back the key of
    // Q-1, 45001.5.
    picker.TDBGrid1->setCurrentCell(1, 0);
    picker.Command1->click();
    EXPECT_EQ(startup::G().DialogValue3, 45001.5);
}

TEST_F(ManagementTest, TessalineValuesFillTheQuotationAndClient)
{
    startup::G().UserSettingsFolder = Home() + "settings/";
    QDir().mkpath(startup::G().UserSettingsFolder);
    std::array<QString, 19> values;
    // No file has been written yet, which has its own message; a file that is too short gets
    // another one.
    Ui().expectBox(startup::Text(7932));
    EXPECT_FALSE(ReadTessalineValues(values));

    // Two heading lines, then a label and a value for each of 18 fields, then a last label: 2 + 36
    // + 1 = 39 lines, the fewest accepted.
    QStringList lines{"Tessaline", "export"};
    for (int n = 1; n <= 18; ++n)
        lines << QString("Label %1").arg(n) << QString("V%1").arg(n);
    lines << "Label 19";
    ASSERT_EQ(lines.size(), 39);
    const QString file = TessalineFilePath();
    ASSERT_TRUE(startup::WriteTextLines(file, lines.mid(0, 38)));
    Ui().expectBox(startup::Text(9859));
    EXPECT_FALSE(ReadTessalineValues(values));

    ASSERT_TRUE(startup::WriteTextLines(file, lines));
    ASSERT_TRUE(ReadTessalineValues(values));
    EXPECT_EQ(values[0], "V1");
    EXPECT_EQ(values[17], "V18");
    EXPECT_EQ(values[18], "");
    // What follows the last label is one value of several lines, joined with carriage returns;
    // with nothing there it is empty, as above.
    ASSERT_TRUE(startup::WriteTextLines(file, lines + QStringList{"a", "b"}));
    ASSERT_TRUE(ReadTessalineValues(values));
    EXPECT_EQ(values[18], "a\rb");

    // The known client fills first; the file's values then replace what it filled.
    AddClient("V3", "Stored", "Rue | 1000 | Ville", "Dupont Jean");
    values[7] = startup::Text(4549);
    ImportedQuotation fields;
    fields.number = "kept";
    // The third value, V3, is the number the client was stored under, so the lookup finds a client
    // before the file's values go in.
    ApplyTessalineValues(values, &db, false, fields);
    EXPECT_EQ(fields.number, "kept"); // a recorded quotation keeps its number
    EXPECT_EQ(fields.title, "V15");
    EXPECT_EQ(fields.client.Client[6], "V3");
    EXPECT_EQ(fields.client.Client[0], "V4");
    EXPECT_EQ(fields.client.Client[8], "V7");
    EXPECT_EQ(fields.client.Sex, startup::Text(4549));
    EXPECT_EQ(fields.client.Client[5], "V12");

    values[7] = "Baron"; // no civility of the list: the lookup's stays
    ApplyTessalineValues(values, &db, true, fields);
    EXPECT_EQ(fields.number, "V1");
    EXPECT_EQ(fields.client.Sex, startup::Text(4775));
}
