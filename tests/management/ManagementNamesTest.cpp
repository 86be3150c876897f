#include "database/EstimateDatabase.h"
#include "management/ManagementNames.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using startup::Text;

// An estimate's own management record published into two workbooks.
class ManagementNames : public testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(testsupport::Home() + "jobs");
        const QString path = testsupport::Home() + "jobs/Names.DEV";
        database::CreateEstimateDatabase(path, false, true, false);
        estimate = dao::DBEngine::OpenDatabase(path);
    }
    void TearDown() override
    {
        estimate.Close();
        startup::G().ManagementDisabled = false;
        startup::G().ChineseLanguage = false;
    }

    void Record(const QString& title, const QString& address, const QVariant& state)
    {
        estimate.Execute("DELETE FROM ManagementQuotationTable");
        estimate.Execute("INSERT INTO ManagementQuotationTable ([QUO-ClientNumber], [QUO-Title], [QUO-Address], "
                         "[QUO-StoredState], [QUO-Company], [QUO-Comments], [QUO-BoundDate], [QUO-BoundTime]) "
                         "VALUES ('C01', ?, ?, ?, '', ?, '12.03.2025', '10:30')",
                         {title, address, state, QString(400, QChar('x'))});
    }
    void Publish() { management::WriteManagementDataNames({&environ, &tasks}, estimate); }
    // The text a name holds in both workbooks; "(none)" when a workbook lacks it.
    QString Named(int label, const QString& suffix = {}) const
    {
        QString name = Text(7085) + Text(label) + suffix;
        name.replace(' ', '_');
        const QString first = environ.nameDefinition(name);
        if (first != tasks.nameDefinition(name))
            return "(differs)";
        if (first.isEmpty())
            return "(none)";
        return first.mid(1, first.size() - 2);
    }

    dao::Database estimate;
    sheet::Workbook environ;
    sheet::Workbook tasks;
};

TEST_F(ManagementNames, TheRecordIsPublishedInBothWorkbooks)
{
    Record("Ecole\r\nAile nord\n\nPréau\rCour\r\nSalle 6\r\nSalle 7", "1 rue Haute | 75001 | Paris", 27);
    estimate.Execute("INSERT INTO ManagementVersionTable ([VS-VersionNumber], [VS-QualityNumber], [VS-Currency]) "
                     "VALUES (2, '7', 'CHF'), (3, '12', 'EUR')");
    Publish();
    EXPECT_EQ(Named(5084), "C01");
    EXPECT_EQ(Named(871), "1 rue Haute");
    EXPECT_EQ(Named(6991), "75001");
    EXPECT_EQ(Named(6715), "Paris");
    EXPECT_EQ(Named(5879), "AA");
    EXPECT_EQ(Named(5086), "0003");
    EXPECT_EQ(Named(5095), "0012");
    EXPECT_EQ(Named(4761), "EUR");
    EXPECT_EQ(Named(1931), "12.03.2025 10:30");
    EXPECT_EQ(Named(1656), QString(255, QChar('x')));
    // The title's first five lines; a break of two characters is one break.
    const QStringList lines = {"Ecole", "Aile nord", "", "Préau", "Cour"};
    for (int line = 1; line <= 5; ++line)
        EXPECT_EQ(Named(4459, QString("_%1").arg(line, 3, 10, QChar('0'))), lines[line - 1]) << line;
    EXPECT_EQ(Named(6037, "_001"), ""); // an empty company defines no lines: they stay emptied

    // A shorter title leaves no line of the longer one; one "|" leaves the town empty.
    Record("Gymnase", "Place du Marché | 1200", 651);
    Publish();
    EXPECT_EQ(Named(4459, "_001"), "Gymnase");
    EXPECT_EQ(Named(4459, "_002"), "");
    EXPECT_EQ(Named(871), "Place du Marché");
    EXPECT_EQ(Named(6991), "1200");
    EXPECT_EQ(Named(6715), "");
    EXPECT_EQ(Named(5879), Text(1565));
}

TEST_F(ManagementNames, VersionLettersFollowTheStoredState)
{
    const std::pair<QVariant, QString> cases[] = {
        {0, "A"}, {1, "A"}, {26, "Z"}, {27, "AA"}, {53, "BA"}, {650, "XZ"}, {9999, Text(1565)}, {QVariant(), ""},
    };
    for (const auto& [state, letters] : cases) {
        Record("T", "", state);
        Publish();
        EXPECT_EQ(Named(5879), letters) << state.toString().toStdString();
    }
}

// Without a record every item is defined empty; in simple mode the versions are not read;
// in Chinese mode the last six labels are English; a value holding a double quote is not
// defined and keeps what it had.
TEST_F(ManagementNames, EmptyRecordSimpleModeAndChineseLabels)
{
    Publish();
    EXPECT_EQ(Named(5084), "");
    EXPECT_EQ(Named(5879), "");

    Record("Le \"Grand\" Hall", "", 1);
    estimate.Execute("INSERT INTO ManagementVersionTable ([VS-VersionNumber], [VS-Currency]) VALUES (1, 'CHF')");
    startup::G().ManagementDisabled = true;
    startup::G().ChineseLanguage = true;
    Publish();
    EXPECT_EQ(tasks.nameDefinition(Text(7085) + "Currency"), "\"\"");
    EXPECT_EQ(Named(4459), ""); // kept from before
    EXPECT_EQ(Named(4459, "_001"), "Le Grand Hall");
    EXPECT_EQ(Named(5084), "C01");
}

} // namespace
