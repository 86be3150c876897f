/*
 * Checks how the lines of an estimate are refreshed from the article bases they came from. Each
 * test writes real bases and an estimate to disk, sets the options in `call`, runs
 * UpdateLineFromDatabase and reads the lines back with line(). Problems end up in `log` for a
 * whole-estimate run, or as message boxes and a LineUpdateOutcome for the interactive run. Lines
 * start at price 1 and unit "U", so an untouched line is recognised by those values. The estimate
 * must be closed and its file removed before a test makes another one.
 */
#include "transfer/LineUpdate.h"

#include "database/ArticleDatabase.h"
#include "database/DiscountDatabase.h"
#include "database/EstimateDatabase.h"
#include "database/FieldFiles.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "platform/zip/Zip.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/ShowRecord.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

const QString Task = QStringLiteral("0101000000000000");

// An article for makeBase. An empty `currency` is stored as null rather than as empty text.
struct BaseArticle {
    const char* description;
    const char* reference;
    double price;
    const char* currency;
};

// A line for makeEstimate. `source` is written as directory number, " - " and file name; the
// fourth character of `freeField` is the line's mark, which is why the marks below follow three
// spaces.
struct MinuteLine {
    int number;
    const char* description;
    const char* reference;
    const char* source;
    const char* freeField = "";
};

// Directory 1 holds ELECTRICITE.TRB; the estimate's task has one line per case.
class LineUpdate : public testing::Test {
protected:
    void SetUp() override
    {
        startup::Globals& g = startup::G();
        g.TheWorkspace = dao::DBEngine::DefaultWorkspace();
        g.TempFolder = testsupport::Home() + QStringLiteral("Temp/");
        QDir().mkpath(g.TempFolder);
        for (int d = 1; d <= 10; ++d) {
            g.DatabaseDirectories[std::size_t(d)] = testsupport::Home() + QStringLiteral("Bases%1/").arg(d);
            QDir().mkpath(g.DatabaseDirectories[std::size_t(d)]);
        }
        // UpdatedLineCount lives in these globals, so without the reset a count would carry over
        // from the test before.
        transfer::ResetGlobals();
        call.TaskKey = Task;
        call.TaskLabel = QStringLiteral("Poste 1");
        // Spelt differently from the file makeBase creates, so the tests also rely on base names
        // being compared without regard to case.
        call.ChosenBases = {QStringLiteral("01 - Electricite.trb")};
        // Everything is off except matching on description and reference and updating the price. A
        // test ticks the further boxes it needs, so any other field that changes is a failure.
        call.Choices.fill(QStringLiteral("N"));
        for (const int choice : {transfer::MatchDescription, transfer::MatchReference, transfer::UpdatePrice})
            call.Choices[std::size_t(choice)] = QStringLiteral("Y");
        // A currency is stored on the line as its index in this list: CHF gives 1 and EUR gives 2,
        // while 0 stands for none.
        call.Estimate.CurrencyCodes = {QString(), QStringLiteral("CHF"), QStringLiteral("EUR")};
    }

    // Creates the article base of directory 1. Its unit is "M" for each article, unlike the "U" of
    // the lines, so a copied unit can be told from a kept one.
    void makeBase(const std::vector<BaseArticle>& articles)
    {
        const QString folder = startup::G().DatabaseDirectories[1];
        ASSERT_FALSE(database::CreateArticleDatabase(folder, QStringLiteral("ELECTRICITE.TRB"), {}));
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + QStringLiteral("ELECTRICITE.TRB"));
        for (const BaseArticle& a : articles)
            base.Execute(QStringLiteral("INSERT INTO Articles (Description, Reference, HardPrice, Currencies, Unit) "
                                        "VALUES (?, ?, ?, ?, 'M')"),
                         {QString::fromUtf8(a.description), QString::fromUtf8(a.reference), a.price,
                          *a.currency ? QVariant(QString::fromUtf8(a.currency)) : QVariant()});
        base.Close();
    }

    // Creates the estimate and leaves it open in `estimate` for the run and for line().
    void makeEstimate(const std::vector<MinuteLine>& lines)
    {
        const QString path = testsupport::Home() + QStringLiteral("Update.DEV");
        database::CreateEstimateDatabase(path, true, true, false);
        estimate = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        estimate.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, FreeDouble2) VALUES (?, 0, 5)"),
                         {Task});
        for (const MinuteLine& l : lines)
            estimate.Execute(
                QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Reference, "
                               "DatabaseSource, FreeField, PricePerUnit, Unit) VALUES (?, ?, ?, ?, ?, ?, 1, 'U')"),
                {Task, l.number, QString::fromUtf8(l.description), QString::fromUtf8(l.reference),
                 QString::fromUtf8(l.source), QString::fromUtf8(l.freeField)});
    }

    // Reads one field of a line of the task as it now stands in the estimate. The field name goes
    // into the SQL text because a column cannot be a bound parameter; the line must exist, since
    // the record is read without an EOF test.
    QVariant line(int number, const char* field)
    {
        dao::Recordset r = estimate.OpenRecordset(
            QStringLiteral("SELECT %1 FROM Minute WHERE TaskIndex = ? AND LineNumber = ?").arg(QLatin1String(field)),
            {Task, number}, dao::dbOpenSnapshot);
        return r(0).Value();
    }

    transfer::LineUpdateCall call;
    dao::Database estimate;
    QStringList log;
};

// Builds the expected log entry of a line: the common text, the number padded to four digits (2
// becomes 0002), then the reason.
QString Logged(int line, const QString& text)
{
    return startup::Text(2528) + QStringLiteral(" %1 ").arg(line, 4, 10, QLatin1Char('0')) + text;
}

// Each line's fate: updated from its base, left alone, or logged.
TEST_F(LineUpdate, LinesOfChosenBasesTakeTheirArticlePriceAndTheOthersAreLeftOrLogged)
{
    makeBase({{"Cable 3G1.5", "C315", 4, "EUR"},
              {"Cable 3G2.5", "C325", 6, "USD"},
              {"Gaine ICTA", "G20", 2, ""},
              {"Prise", "P1", 9, ""}});
    const char* base = "01 - ELECTRICITE.TRB";
    makeEstimate({
        {1, "cable 3g1.5", "C315", base},                     // matched case-blind, currency 2
        {2, "Cable 3G2.5", "C325", base},                     // unknown currency: 99, logged, still written
        {3, "Gaine", "G20", base},                            // description differs: not found
        {4, "Prise (ancienne)", "P1", base, "   S"},          // a price request goes by its reference
        {5, "Prise", "P1", "02 - Autre.trb"},                 // base not chosen
        {6, "Prise", "P1", ""},                               // no base
        {7, "Prise", "P1", "01 - ../Bases1/Electricite.trb"}, // a path, never followed
        {8, "Prise", "P1", "01 - Absente.trb"},               // chosen, but not on disk
    });
    call.ChosenBases << QStringLiteral("01 - Absente.trb") << QStringLiteral("01 - ../Bases1/Electricite.trb");

    EXPECT_TRUE(transfer::UpdateLineFromDatabase(estimate, call, log));

    const struct {
        int line;
        double price;
        int currency;
    } expected[] = {{1, 4, 2}, {2, 6, 99}, {3, 1, 0}, {4, 9, 0}, {5, 1, 0}, {6, 1, 0}, {7, 1, 0}, {8, 1, 0}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.line);
        EXPECT_DOUBLE_EQ(line(e.line, "PricePerUnit").toDouble(), e.price);
        EXPECT_EQ(line(e.line, "LocalDouble").toInt(), e.currency);
    }
    // The line was written with the base in capitals; after the update it carries the spelling of
    // the chosen list.
    EXPECT_EQ(line(1, "DatabaseSource").toString(), QStringLiteral("01 - Electricite.trb"));
    EXPECT_EQ(line(4, "Description").toString(), QStringLiteral("Prise")); // every key of the article
    EXPECT_EQ(line(1, "Description").toString(), QStringLiteral("cable 3g1.5"));
    EXPECT_EQ(line(1, "Unit").toString(), QStringLiteral("U")); // not chosen
    EXPECT_EQ(transfer::G().UpdatedLineCount, 3);
    EXPECT_DOUBLE_EQ(line(0, "FreeDouble2").toDouble(), 0); // the header's workbooks to recalculate
    EXPECT_EQ(log, (QStringList{
                       QStringLiteral("Poste 1"),
                       Logged(2, startup::Text(591) + QStringLiteral(" USD ") + startup::Text(4870)),
                       Logged(3, startup::Text(587)),
                       Logged(8, startup::Text(592) + QStringLiteral(" Absente.trb ") + startup::Text(4871) +
                                     QLatin1Char(' ') + startup::G().DatabaseDirectories[1] + QLatin1Char('.')),
                   }));
}

// The lines are taken in turn, past the numbers the task lacks, and no further than its last.
TEST_F(LineUpdate, EveryLineOfTheTaskIsFoundPastTheMissingNumbers)
{
    makeBase({{"Prise", "P1", 9, ""}});
    const char* base = "01 - ELECTRICITE.TRB";
    makeEstimate({{2, "Prise", "P1", base}, {3, "Prise", "P1", base}, {5, "Prise", "P1", base}});
    estimate.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Reference, DatabaseSource, "
                                    "PricePerUnit) VALUES ('0102000000000000', 6, 'P1', ?, 1)"),
                     {QString::fromLatin1(base)});
    EXPECT_FALSE(transfer::UpdateLineFromDatabase(estimate, call, log));
    for (const int n : {2, 3, 5})
        EXPECT_DOUBLE_EQ(line(n, "PricePerUnit").toDouble(), 9) << n;
    EXPECT_EQ(transfer::G().UpdatedLineCount, 3);
    dao::Recordset other =
        estimate.OpenRecordset(QStringLiteral("SELECT PricePerUnit FROM Minute WHERE TaskIndex = '0102000000000000'"),
                               {}, dao::dbOpenSnapshot);
    EXPECT_DOUBLE_EQ(other(0).Value().toDouble(), 1);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(LineUpdate, ChosenFieldsAreWrittenAndKeptDescriptionsAreNot)
{
    makeBase({{"Cable 3G1.5 souple", "C315", 4, ""}});
    makeEstimate({{1, "Cable", "C315", "01 - Electricite.trb"}});
    // The line says "Cable" and the article "Cable 3G1.5 souple", so with description matching on,
    // the article would not be found.
    call.Choices[transfer::MatchDescription] = QStringLiteral("N");
    for (const int choice : {transfer::WriteDescription, transfer::UpdateUnit})
        call.Choices[std::size_t(choice)] = QStringLiteral("Y");
    // With descriptions kept, the unit stays too, although its box is ticked. The second call
    // differs only in this option, and both fields are then written.
    call.KeepDescriptions = true;
    EXPECT_FALSE(transfer::UpdateLineFromDatabase(estimate, call, log));
    EXPECT_EQ(line(1, "Description").toString(), QStringLiteral("Cable"));
    EXPECT_EQ(line(1, "Unit").toString(), QStringLiteral("U"));
    call.KeepDescriptions = false;
    EXPECT_FALSE(transfer::UpdateLineFromDatabase(estimate, call, log));
    EXPECT_EQ(line(1, "Description").toString(), QStringLiteral("Cable 3G1.5 souple"));
    EXPECT_EQ(line(1, "Unit").toString(), QStringLiteral("M"));
    EXPECT_TRUE(log.isEmpty());
}

// The progress shows at the start and every six lines; a stop ends the run before the line at
// hand, the lines written before it staying written.
TEST_F(LineUpdate, AStopSeenAtTheProgressEndsTheRunAndKeepsTheLinesWritten)
{
    makeBase({{"Prise", "P1", 9, ""}});
    std::vector<MinuteLine> lines;
    for (int n = 1; n <= 8; ++n)
        lines.push_back({n, "Prise", "P1", "01 - Electricite.trb"});
    makeEstimate(lines);
    QList<std::pair<int, int>> shown;
    // Returning true asks the run to stop. The lambda records each call first, so the call that
    // stops the run is in `shown` as well.
    call.Progress = [&](int line, int last) {
        shown << std::pair{line, last};
        return line == 6;
    };
    EXPECT_FALSE(transfer::UpdateLineFromDatabase(estimate, call, log));
    EXPECT_EQ(shown, (QList<std::pair<int, int>>{{0, 8}, {6, 8}}));
    for (int n = 1; n <= 8; ++n)
        EXPECT_DOUBLE_EQ(line(n, "PricePerUnit").toDouble(), n < 6 ? 9 : 1) << n;
    EXPECT_EQ(transfer::G().UpdatedLineCount, 5);
    // A run stopped this way still resets the header, unlike the interactive run ended by a No.
    EXPECT_DOUBLE_EQ(line(0, "FreeDouble2").toDouble(), 0);
}

// A supplier base of directory 9 with the discount header; `type` its DatabaseType.
void MakeSupplierBase(const QString& file, const char* type, double price)
{
    const QString folder = startup::G().DatabaseDirectories[9];
    ASSERT_FALSE(database::CreateArticleDatabase(folder, file, {.discountHeader = true}));
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + file);
    // The supplier code is in small letters here and in capitals in MakeDiscountBase, so finding
    // the rate depends on a comparison that ignores case.
    base.Execute(QStringLiteral("UPDATE Header SET DatabaseType = ?, DatabaseName = 'CABLES', SupplierCode = 'abc'"),
                 {QString::fromLatin1(type)});
    // The description is built from the file name without its four-character extension, so a line
    // shows which copy it was priced from. The article's own discount is 3, which must not be
    // confused with the discount base's rate.
    base.Execute(QStringLiteral("INSERT INTO Articles (Description, Reference, Familly, HardPrice, PriceOff) "
                                "VALUES (?, 'C1', 'F1', ?, 3)"),
                 {QStringLiteral("Cable ") + file.left(file.size() - 4), price});
    base.Close();
}

// Creates the discount base of directory 9, with `rate` as the current month's discount for
// supplier ABC and family F1, the family given to the articles of MakeSupplierBase.
void MakeDiscountBase(double rate)
{
    const QString path = startup::G().DatabaseDirectories[9] + QStringLiteral("remises.rem");
    database::CreateDiscountDatabase(path);
    dao::Database discounts = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    discounts.Execute(QStringLiteral("INSERT INTO Header (code_fab, DatabaseName) VALUES ('ABC', 'Cables')"));
    discounts.Execute(QStringLiteral("INSERT INTO remises (code_fab, fampr, CurrentMonth) VALUES ('ABC', 'F1', ?)"),
                      {rate});
    discounts.Close();
}

// A line of an old copy is priced from the newest copy of its family, with the rate of the
// discount base rather than the article's; a supplier base without the discount code is logged.
TEST_F(LineUpdate, ADatedSupplierLineTakesTheNewestCopyAndTheDiscountBaseRate)
{
    // The tag in brackets is month then year, so in a year ending in 31 the newest copy is "Cables
    // [0131].trb". January is used because it is never later than the day the test runs.
    const QString thisYear = QStringLiteral("%1").arg(QDate::currentDate().year() % 100, 2, 10, QChar('0'));
    const QString newest = QStringLiteral("Cables [01%1].trb").arg(thisYear);
    // The tags must be compared by year first: [1204] is older than [0105], although it comes
    // after it as text or as a number.
    MakeSupplierBase(QStringLiteral("Cables [1204].trb"), "CODE REMISE", 3);
    MakeSupplierBase(QStringLiteral("Cables [0105].trb"), "CODE REMISE", 5);
    MakeSupplierBase(newest, "CODE REMISE", 12);
    MakeSupplierBase(QStringLiteral("Gaines [0105].trb"), "TARIF", 7);
    MakeDiscountBase(20);
    makeEstimate({{1, "vieux cable", "C1", "09 - Cables [1204].trb"},
                  {2, "gaine", "C1", "09 - Gaines [0105].trb"},
                  {3, "sans reference", "", "09 - Cables [0105].trb"}});
    call.ChosenBases = {QStringLiteral("09 - ") + newest, QStringLiteral("09 - Gaines [0105].trb")};
    call.Choices[transfer::UpdateDiscount] = QStringLiteral("Y");

    EXPECT_TRUE(transfer::UpdateLineFromDatabase(estimate, call, log));

    EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), 12);
    // 20 comes from the discount base; 3 would mean the article's own rate was taken.
    EXPECT_DOUBLE_EQ(line(1, "PriceOff").toDouble(), 20);
    EXPECT_EQ(line(1, "DatabaseSource").toString().toUpper(), (QStringLiteral("09 - ") + newest).toUpper());
    // The line said "vieux cable", and neither that difference nor the unticked description box
    // prevents the rewrite: a line of a supplier base goes by its reference and takes the
    // article's description.
    EXPECT_EQ(line(1, "Description").toString(), QStringLiteral("Cable Cables [01%1]").arg(thisYear));
    EXPECT_DOUBLE_EQ(line(2, "PricePerUnit").toDouble(), 1);
    EXPECT_EQ(line(2, "DatabaseSource").toString(), QStringLiteral("09 - Gaines [0105].trb"));
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("Poste 1"), Logged(2, startup::Text(6848)), Logged(3, startup::Text(586))}));
}

// The panel of an interactive run says where each line's base comes from.
TEST_F(LineUpdate, TheInteractivePanelNamesTheKindOfEachLinesBase)
{
    const QString thisYear = QStringLiteral("%1").arg(QDate::currentDate().year() % 100, 2, 10, QChar('0'));
    const QString newest = QStringLiteral("Cables [01%1].trb").arg(thisYear);
    MakeSupplierBase(QStringLiteral("Cables [1204].trb"), "CODE REMISE", 3);
    MakeSupplierBase(newest, "CODE REMISE", 12);
    MakeDiscountBase(20);
    makeBase({{"Prise", "P1", 9, ""}});
    makeEstimate({{1, "vieux cable", "C1", "09 - Cables [1204].trb"}, {2, "Prise", "P1", "01 - Electricite.trb"}});
    call.SingleMinute = true;
    call.NeverAskForBase = true;
    call.FirstLine = 1;
    call.LastLine = 2;
    // What the panel shows each time the run lets events through.
    QStringList shown;
    // A timer of interval 0 fires whenever events are processed, so it looks at the panel from
    // inside the run without changing it. Only a text different from the last one is kept, so many
    // ticks on the same line count once.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<transfer::ShowRecord*>(widget); panel && panel->isVisible())
                if (const QString seen = panel->Label16->text() + QLatin1Char('/') + panel->Label18->text();
                    shown.isEmpty() || shown.back() != seen)
                    shown << seen;
    });
    watch.start(0);
    transfer::LineUpdateOutcome outcome;
    EXPECT_TRUE(transfer::UpdateLineFromDatabase(estimate, call, log, &outcome));
    EXPECT_EQ(shown, (QStringList{newest + QStringLiteral("/Internet"),
                                  QStringLiteral("Electricite.trb/") + startup::Text(4529)}));
    EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), 12);
    EXPECT_DOUBLE_EQ(line(2, "PricePerUnit").toDouble(), 9);
}

// Without the discount base the supplier's lines are left, and the log names the base expected.
TEST_F(LineUpdate, AMissingDiscountBaseIsLoggedWithItsPath)
{
    // "DISCOUNT CODE" is accepted as a type just like "CODE REMISE": the run gets as far as
    // looking for the discount base, which this test never creates.
    MakeSupplierBase(QStringLiteral("Cables [0105].trb"), "DISCOUNT CODE", 5);
    makeEstimate({{1, "cable", "C1", "09 - Cables [0105].trb"}});
    call.ChosenBases = {QStringLiteral("09 - Cables [0105].trb")};
    EXPECT_TRUE(transfer::UpdateLineFromDatabase(estimate, call, log));
    EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), 1);
    // Entry 0 is the task's label. value() gives an empty string when the entry is absent, so a
    // short log fails the comparison instead of stopping the program.
    EXPECT_EQ(log.value(1), Logged(1, startup::Text(4159) + QStringLiteral(" (") + startup::G().DatabaseDirectories[9] +
                                          QStringLiteral("remises.rem)")));
}

// An extended base hands its comment, the extended field of a ticked user column's caption, its
// coefficients (bounded to 1..5) and its documents only for the ticked boxes.
TEST_F(LineUpdate, TickedExtendedBoxesChangeTheirFieldsAndUntickedOnesDoNot)
{
    const QString folder = startup::G().DatabaseDirectories[1];
    ASSERT_FALSE(database::CreateArticleDatabase(folder, QStringLiteral("ETENDUE.TRB"), {.extended = true}));
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + QStringLiteral("ETENDUE.TRB"));
        // Gives extended field 30 the caption "Poids". The estimate's column 40 is called "POIDS",
        // so the two are paired by caption without regard to case.
        base.Execute(QStringLiteral("UPDATE XtendedFields SET FieldName = 'Poids' WHERE FieldPosition = 30"));
        base.Execute(QStringLiteral("UPDATE XtendedFields SET FutureUse = ' XX' WHERE FieldPosition = 28"));
        // The article is added through a table recordset because its fields are set by name and by
        // position. Nothing is stored until Update().
        dao::Recordset articles = base.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
        articles.AddNew();
        articles.Fields(u"Description").setValue(QStringLiteral("Coffret"));
        articles.Fields(u"Reference").setValue(QStringLiteral("K1"));
        articles.Fields(u"HardPrice").setValue(40);
        articles.Fields(u"Comment").setValue(QStringLiteral("Livré monté"));
        // One coefficient above the range and one below it: 7.5 must reach the line as 5, and -2
        // as 1.
        articles.Fields(u"CoeffMT").setValue(7.5);
        articles.Fields(u"CoeffWF").setValue(-2);
        articles.Fields(u"RealDotHeight").setValue(-1);
        articles.Fields(30).setValue(2.5);
        articles.Fields(u"DataTextString").setValue(QByteArray("un document Word assez long"));
        articles.Fields(u"SpreadSheet").setValue(QByteArray("un classeur assez long"));
        articles.Update();
        base.Close();
    }
    call.ChosenBases = {QStringLiteral("01 - Etendue.trb")};
    call.Estimate.ColumnNames = QStringList(96, QString());
    // Two columns have the caption of the extended field, so only the mask can decide which of
    // them receives 2.5.
    call.Estimate.ColumnNames[40] = QStringLiteral("POIDS");
    call.Estimate.ColumnNames[41] = QStringLiteral("Poids");
    // Thirty-nine blanks and an X make the 40th character the ticked one: the mask counts columns
    // from 1. Column 41 lies beyond its end and counts as not ticked.
    call.Estimate.ColumnMask = QString(39, QLatin1Char(' ')) + QLatin1Char('X');
    const QString column40 = QStringLiteral("FreeUSERNumField05"), column41 = QStringLiteral("FreeUSERNumField06");
    // The same line is updated with the four boxes off, then on. The price is expected to be 40
    // both times, which shows that the article was found and that only the boxes make the
    // difference.
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        makeEstimate({{1, "Coffret", "K1", "01 - Etendue.trb"}});
        for (const int box :
             {transfer::UpdateWorkbook, transfer::UpdateUserColumns, transfer::UpdateDocument, transfer::UpdateComment})
            call.Choices[std::size_t(box)] = ticked ? QStringLiteral("Y") : QStringLiteral("N");
        EXPECT_FALSE(transfer::UpdateLineFromDatabase(estimate, call, log));
        EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), 40);
        EXPECT_EQ(line(1, "FreeUSERTextField").toString(), ticked ? QStringLiteral("Livré monté") : QString());
        EXPECT_DOUBLE_EQ(line(1, column40.toLatin1().constData()).toDouble(), ticked ? 2.5 : 0);
        EXPECT_DOUBLE_EQ(line(1, column41.toLatin1().constData()).toDouble(), 0); // not ticked in the mask
        EXPECT_DOUBLE_EQ(line(1, "CoeffOnPrice").toDouble(), ticked ? 5 : 1);
        EXPECT_DOUBLE_EQ(line(1, "CoeffOnTime").toDouble(), 1);
        EXPECT_EQ(line(1, "DataTextString").toByteArray().isEmpty(), !ticked);
        // The ninth character of FreeField stays blank unless the boxes are ticked. The padding
        // makes at(8) valid when the field is shorter.
        EXPECT_EQ(line(1, "FreeField").toString().leftJustified(9).at(8) == QLatin1Char(' '), !ticked);
        // makeEstimate writes to the same path each time, so the file is closed and deleted before
        // the next pass.
        estimate.Close();
        QFile::remove(testsupport::Home() + QStringLiteral("Update.DEV"));
    }
    EXPECT_TRUE(log.isEmpty());
}

// The price, discount and request mark as the estimate's options and the line's mark say.
TEST_F(LineUpdate, PricesFollowTheNetOptionTheRequestMarksAndTheSubstituteColumn)
{
    makeBase({{"Gratuit", "Z0", 0, ""}, {"Prise", "P1", 200, ""}, {"Douille", "D1", 12.5, ""}});
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(startup::G().DatabaseDirectories[1] +
                                                                            QStringLiteral("ELECTRICITE.TRB"));
        // Every article gets a discount of 10, so a net import of the 200 article gives 180 with
        // no discount left, and a gross one gives 200 with 10.
        base.Execute(QStringLiteral("UPDATE Articles SET PriceOff = 10"));
        base.Close();
    }
    call.Choices[transfer::UpdateDiscount] = QStringLiteral("Y");
    const char* base = "01 - ELECTRICITE.TRB";
    // `substitute` is the number of the user column that takes the price in place of PricePerUnit,
    // or 0 for none; `mark` is the fourth character of FreeField expected afterwards.
    struct Case {
        const char* name;
        const char* reference;
        const char* freeField;
        double oldPrice;
        bool net;
        int substitute;
        double price, discount, column40;
        QChar mark;
    };
    // The price a line carries while its price is being asked for.
    const double request = 999999999.99;
    // An "R" line becomes "S" once the article has a price. If the article is free, an old price
    // of 7 is kept, but an old price of 0 is replaced by the request price; both stay "R". In the
    // last case 200 goes to column 40 and PricePerUnit keeps its 1.
    const Case cases[] = {
        {"net price", "P1", "", 1, true, 0, 180, 0, 0, ' '},
        {"gross price", "P1", "", 1, false, 0, 200, 10, 0, ' '},
        {"open request priced", "D1", "   R", 1, false, 0, 12.5, 10, 0, 'S'},
        {"open request still free keeps its price", "Z0", "   R", 7, false, 0, 7, 10, 0, 'R'},
        {"open request free at 0 is asked", "Z0", "   R", 0, false, 0, request, 10, 0, 'R'},
        {"substitute price column", "P1", "", 1, false, 40, 1, 10, 200, ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeEstimate({{1, "", c.reference, base, c.freeField}});
        // makeEstimate gives every line price 1, so the old price of the case is set afterwards.
        estimate.Execute(QStringLiteral("UPDATE Minute SET PricePerUnit = ? WHERE LineNumber = 1"), {c.oldPrice});
        call.Estimate.ImportWithNoPriceOff = c.net;
        call.Estimate.Substitutes.PricePerUnit = c.substitute;
        // The line has no description here, so it can only be found by its reference.
        call.Choices[transfer::MatchDescription] = QStringLiteral("N");
        EXPECT_FALSE(transfer::UpdateLineFromDatabase(estimate, call, log));
        EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), c.price);
        EXPECT_DOUBLE_EQ(line(1, "PriceOff").toDouble(), c.discount);
        EXPECT_DOUBLE_EQ(line(1, "FreeUSERNumField05").toDouble(), c.column40);
        EXPECT_EQ(line(1, "FreeField").toString().leftJustified(4).at(3), c.mark);
        estimate.Close();
        QFile::remove(testsupport::Home() + QStringLiteral("Update.DEV"));
    }
}

// A line marked "U" in a locked group is a price request while the lock holds: found by its
// reference, every key written, and a free article asks for its price; without the lock it is
// an ordinary line matched on its description too.
TEST_F(LineUpdate, ALockedGroupsUMarkMakesAPriceRequest)
{
    makeBase({{"Prise", "P1", 9, ""}, {"Gratuit", "Z0", 0, ""}});
    const char* base = "01 - ELECTRICITE.TRB";
    const struct {
        bool locked;
        const char* description1;
        double price1, price2;
        QChar mark2;
    } cases[] = {
        {false, "Prise (ancienne)", 1, 1, 'U'},
        {true, "Prise", 9, 999999999.99, 'R'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locked);
        makeEstimate({{1, "Prise (ancienne)", "P1", base, "   U"}, {2, "Offert", "Z0", base, "   U"}});
        call.Estimate.GroupChangeIsLocked = c.locked;
        transfer::UpdateLineFromDatabase(estimate, call, log);
        EXPECT_EQ(line(1, "Description").toString(), QString::fromUtf8(c.description1));
        EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), c.price1);
        EXPECT_DOUBLE_EQ(line(2, "PricePerUnit").toDouble(), c.price2);
        EXPECT_EQ(line(2, "FreeField").toString().leftJustified(4).at(3), c.mark2);
        estimate.Close();
        QFile::remove(testsupport::Home() + QStringLiteral("Update.DEV"));
    }
}

// The command on the minute's lines asks instead of logging: a line whose article is missing
// asks whether to go on, and No ends the run with the lines already written kept and the
// header left; the chosen-base list of the dialog keeps the other bases' lines as they are.
TEST_F(LineUpdate, TheInteractiveFormAsksAndANoEndsTheRun)
{
    makeBase({{"Prise", "P1", 9, ""}, {"Douille", "D1", 4, ""}});
    makeEstimate({{1, "Prise", "P1", "01 - Electricite.trb"},
                  {2, "Douille", "D1", ""},
                  {3, "Absente", "X9", "01 - Electricite.trb"},
                  {4, "Douille", "D1", "01 - Electricite.trb"}});
    call.SingleMinute = true;
    call.NeverAskForBase = true;
    call.FirstLine = 1;
    call.LastLine = 4;
    // The chosen bases as the dialog hands them over, without a file extension. This global
    // outlives the test, so it is emptied at the end.
    startup::G().DialogParam12 = QStringLiteral("DBTOREGISTER;01 - ELECTRICITE");
    testsupport::Ui().expectBox(startup::Text(3700), ui::vbNo);
    transfer::LineUpdateOutcome outcome;
    EXPECT_TRUE(transfer::UpdateLineFromDatabase(estimate, call, log, &outcome));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // A No to the missing article sets Ended, so the caller can tell this from a run that reached
    // its last line.
    EXPECT_TRUE(outcome.Ended);
    EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), 9);
    EXPECT_DOUBLE_EQ(line(2, "PricePerUnit").toDouble(), 1); // no base
    EXPECT_DOUBLE_EQ(line(4, "PricePerUnit").toDouble(), 1); // after the end
    // Still the 5 written by makeEstimate: the header is not reset when the user ends the run.
    EXPECT_DOUBLE_EQ(line(0, "FreeDouble2").toDouble(), 5);
    EXPECT_TRUE(log.isEmpty());

    // Searched in a given base by reference, the last line missing: a warning, nothing asked.
    call.GivenBase = QStringLiteral("01 - Electricite.trb");
    call.SearchText = QStringLiteral("D1");
    call.FirstLine = call.LastLine = 2;
    EXPECT_TRUE(transfer::UpdateLineFromDatabase(estimate, call, log, &outcome));
    EXPECT_DOUBLE_EQ(line(2, "PricePerUnit").toDouble(), 4);
    EXPECT_EQ(line(2, "DatabaseSource").toString(), QStringLiteral("01 - Electricite.trb"));
    // No article has this reference. With SilentSingleLine on, the miss is reported through
    // SilentMiss and a false result.
    call.SearchText = QStringLiteral("ZZ");
    call.SilentSingleLine = true;
    EXPECT_FALSE(transfer::UpdateLineFromDatabase(estimate, call, log, &outcome));
    EXPECT_TRUE(outcome.SilentMiss);
    startup::G().DialogParam12.clear();
}

// A price workbook whose price cell reads as no number: the command asks whether to go on
// (Yes writes the line without the workbook's values, No stops before the line), and the
// whole-estimate run logs it and writes the line.
// Gives the first article of the base a workbook whose first sheet holds `cells` (row, column, text).
void StoreArticleWorkbook(const std::vector<std::tuple<int, int, QString>>& cells)
{
    // The article field holds a zip archive with the workbook in it, so the cells are saved to a
    // file, packed, and only then stored.
    sheet::Workbook book;
    for (const auto& [row, col, text] : cells)
        book.sheet(1).setText(row, col, text);
    const QString file = testsupport::Home() + QStringLiteral("K1.VTS");
    sheet::WriteVts(book, file);
    const QString archive = testsupport::Home() + QStringLiteral("K1.zip");
    // An archive left by an earlier call would otherwise receive a further entry instead of
    // starting afresh.
    QFile::remove(archive);
    ASSERT_EQ(zip::AddFile(archive, file), zip::ZipOk);
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(startup::G().DatabaseDirectories[1] +
                                                                        QStringLiteral("ELECTRICITE.TRB"));
    dao::Recordset articles = base.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
    // A table recordset opens on its first record, so this edits the first article without a
    // search.
    articles.Edit();
    // An empty result means that the file was stored.
    EXPECT_EQ(database::StoreFileInField(articles.Fields(u"SpreadSheet"), archive), "");
    articles.Update();
    articles.Close();
    base.Close();
}

TEST_F(LineUpdate, AWorkbookWithUnreadableValuesAsksOrIsLogged)
{
    makeBase({{"Coffret", "K1", 40, ""}});
    // Row 1 holds the labels by which the values are found and row 2 the values. "sur devis" sits
    // under the first label, where a number is needed.
    StoreArticleWorkbook({{1, 1, startup::Text(3512)},
                          {1, 2, startup::Text(5756)},
                          {1, 3, startup::Text(6277)},
                          {2, 1, QStringLiteral("sur devis")}});
    const QString question = startup::Text(6565) + QStringLiteral("\r\rCoffret / K1");
    for (const auto& [answer, price] : {std::pair{ui::vbYes, 40.0}, std::pair{ui::vbNo, 1.0}}) {
        SCOPED_TRACE(answer);
        makeEstimate({{1, "Coffret", "K1", "01 - Electricite.trb"}, {2, "Coffret", "K1", "01 - Electricite.trb"}});
        call.SingleMinute = true;
        call.NeverAskForBase = true;
        call.FirstLine = 1;
        call.LastLine = 2;
        testsupport::Ui().expectBox(question, answer);
        if (answer == ui::vbYes)
            testsupport::Ui().expectBox(question, answer);
        transfer::LineUpdateOutcome outcome;
        transfer::UpdateLineFromDatabase(estimate, call, log, &outcome);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(testsupport::Ui().shownBoxes().constLast().title, startup::Text(2457));
        // Ended stays false even after the No, unlike the No given for a missing article.
        EXPECT_FALSE(outcome.Ended);
        EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), price);
        EXPECT_DOUBLE_EQ(line(2, "PricePerUnit").toDouble(), price);
        estimate.Close();
        QFile::remove(testsupport::Home() + QStringLiteral("Update.DEV"));
    }
    EXPECT_TRUE(log.isEmpty());

    makeEstimate({{1, "Coffret", "K1", "01 - Electricite.trb"}});
    // The same workbook in a whole-estimate run: no box is expected, and the line is written with
    // the article's price.
    call.SingleMinute = false;
    EXPECT_FALSE(transfer::UpdateLineFromDatabase(estimate, call, log));
    EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), 40);
    // The entry stands alone, without the task's label in front, and the run returns false
    // although it has logged something.
    EXPECT_EQ(log, QStringList{Logged(1, startup::Text(6565) + QStringLiteral(" Coffret / K1"))});
}

// A workbook giving its quantity alone (no price labels): the line takes that quantity,
// bounded, and keeps the article's price.
TEST_F(LineUpdate, AWorkbookGivingOnlyAQuantityGivesTheLineItsQuantity)
{
    makeBase({{"Coffret", "K1", 40, ""}});
    // Only column 4 is filled, with the quantity's label and a value of 1 followed by fifteen
    // zeros, beyond what a line may hold.
    StoreArticleWorkbook({{1, 4, startup::Text(5558)}, {2, 4, QStringLiteral("1000000000000000")}});
    makeEstimate({{1, "Coffret", "K1", "01 - Electricite.trb"}});
    EXPECT_FALSE(transfer::UpdateLineFromDatabase(estimate, call, log)); // nothing logged
    // The quantity is cut to fourteen nines, the upper bound, and not refused.
    EXPECT_DOUBLE_EQ(line(1, "Quantity").toDouble(), 99999999999999);
    EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), 40);
}

} // namespace
