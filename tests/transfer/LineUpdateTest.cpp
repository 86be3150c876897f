#include "transfer/LineUpdate.h"

#include "database/ArticleDatabase.h"
#include "database/EstimateDatabase.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/Globals.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString Task = QStringLiteral("0101000000000000");

struct BaseArticle {
    const char* description;
    const char* reference;
    double price;
    const char* currency;
};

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
        for (int d = 1; d <= 2; ++d) {
            g.DatabaseDirectories[std::size_t(d)] = testsupport::Home() + QStringLiteral("Bases%1/").arg(d);
            QDir().mkpath(g.DatabaseDirectories[std::size_t(d)]);
        }
        transfer::ResetGlobals();
        call.TaskKey = Task;
        call.TaskLabel = QStringLiteral("Poste 1");
        call.ChosenBases = {QStringLiteral("01 - Electricite.trb")};
        call.Choices.fill(QStringLiteral("N"));
        for (const int choice : {transfer::MatchDescription, transfer::MatchReference, transfer::UpdatePrice})
            call.Choices[std::size_t(choice)] = QStringLiteral("Y");
        call.CurrencyCodes = {QString(), QStringLiteral("CHF"), QStringLiteral("EUR")};
    }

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

TEST_F(LineUpdate, ChosenFieldsAreWrittenAndKeptDescriptionsAreNot)
{
    makeBase({{"Cable 3G1.5 souple", "C315", 4, ""}});
    makeEstimate({{1, "Cable", "C315", "01 - Electricite.trb"}});
    call.Choices[transfer::MatchDescription] = QStringLiteral("N");
    for (const int choice : {transfer::WriteDescription, transfer::UpdateUnit})
        call.Choices[std::size_t(choice)] = QStringLiteral("Y");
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
    call.Progress = [&](int line, int last) {
        shown << std::pair{line, last};
        return line == 6;
    };
    EXPECT_FALSE(transfer::UpdateLineFromDatabase(estimate, call, log));
    EXPECT_EQ(shown, (QList<std::pair<int, int>>{{0, 8}, {6, 8}}));
    for (int n = 1; n <= 8; ++n)
        EXPECT_DOUBLE_EQ(line(n, "PricePerUnit").toDouble(), n < 6 ? 9 : 1) << n;
    EXPECT_EQ(transfer::G().UpdatedLineCount, 5);
    EXPECT_DOUBLE_EQ(line(0, "FreeDouble2").toDouble(), 0);
}

} // namespace
