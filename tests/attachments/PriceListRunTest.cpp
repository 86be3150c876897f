#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "attachments/PriceListFiles.h"
#include "attachments/SupplierUpdate.h"
#include "database/ArticleDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/ini/IniFile.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "platform/zip/Zip.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Article {
    QString reference;
    double price = 0;
    QString currency;
    int supplyKind = 0;
    QDate date;
    int printedWidth = 0;
    QString family;
    double priceOff = 0;
};

class PriceListRun : public testing::Test {
protected:
    void SetUp() override
    {
        startup::Globals& g = startup::G();
        g.WindowsFolder = testsupport::Home() + "Windows/";
        g.TempFolder = testsupport::Home() + "temp/";
        bases = testsupport::Home() + "bases9/";
        g.DatabaseDirectories[9] = bases;
        for (const QString& folder : {g.WindowsFolder, g.TempFolder, bases, testsupport::Home() + "prix/"})
            QDir().mkpath(folder);
        config = g.WindowsFolder + "TRV-ACME.INI";
        Ini("INSTALL", "program", testsupport::Home() + "configurateur");
        Ini("UPGRADE", "databasename", "ACME");
        Ini("UPGRADE", "localfilereferences", "REFERENCES.TXT");
        Ini("FIELDSPRICES", "fieldsseparator", ";");
        Ini("FIELDSPRICES", "decimalseparator", ",");
        Ini("FIELDSPRICES", "reference", "1");
        Ini("FIELDSPRICES", "priceperunit", "2");
        Ini("FIELDSREFERENCES", "fieldsseparator", ";");
        Ini("FIELDSREFERENCES", "decimalseparator", ",");
        Ini("FIELDSREFERENCES", "reference", "1");
        Ini("FIELDSREFERENCES", "label", "2");
        Ini("FIELDSREFERENCES", "priceperunit", "3");
        Ini("FIELDSREFERENCES", "family", "4");
        Ini("FIELDSREFERENCES", "currency", "EUR");
        Ini("FIELDSREFERENCES", "kindofsupply", "=1");
    }
    void Ini(const QString& section, const QString& key, const QString& value)
    {
        ini::WritePrivateProfileString(section, key, value, config);
    }

    // The supplier base of directory 9, by default AB-12 (price 10, supply kind 2) and CD-34.
    void MakeBase(const QList<std::pair<QString, int>>& references = {{"AB-12", 2}, {"CD-34", 3}})
    {
        database::ArticleDatabaseSwitches switches;
        ASSERT_FALSE(database::CreateArticleDatabase(bases, "ACME.TRB", switches));
        dao::Database base = dao::DBEngine::OpenDatabase(bases + "ACME.TRB");
        dao::Recordset articles = base.OpenRecordset("Articles", dao::dbOpenTable);
        for (const auto& [reference, kind] : references) {
            articles.AddNew();
            articles.Fields(u"Reference").setValue(reference);
            articles.Fields(u"HardPrice").setValue(10.0);
            articles.Fields(u"PriceOff").setValue(5.0);
            articles.Fields(u"Currencies").setValue(QString("EUR"));
            articles.Fields(u"SupplyKind").setValue(kind);
            articles.Update();
        }
        articles.Close();
        base.Close();
    }

    QList<Article> Articles(const QString& path)
    {
        QList<Article> result;
        dao::Database base = dao::DBEngine::OpenDatabase(path, false, true);
        dao::RowReader rows = base.ReadRows("SELECT Reference, HardPrice, Currencies, SupplyKind, AlterDate, "
                                            "PrintedWidth, Familly, PriceOff FROM Articles ORDER BY Reference");
        while (rows.Next())
            result.append({rows.Value(0).toString(), rows.Value(1).toDouble(), rows.Value(2).toString(),
                           rows.Value(3).toInt(), rows.Value(4).toDate(), rows.Value(5).toInt(),
                           rows.Value(6).toString(), rows.Value(7).toDouble()});
        base.Close();
        return result;
    }

    QString MatchMark(const QString& path)
    {
        dao::Database base = dao::DBEngine::OpenDatabase(path, false, true);
        dao::RowReader rows = base.ReadRows("SELECT JustForTest FROM MatchReference");
        const QString mark = rows.Next() ? rows.Value(0).toString() : QString();
        base.Close();
        return mark;
    }

    // Opens the update window as the update command does and lets its run end.
    int Update(const QString& reply, const QString& fileName = {})
    {
        startup::Globals& g = startup::G();
        g.DialogReply = reply;
        g.DialogParam1 = "TRV-ACME.INI";
        g.DialogParam2 = fileName.isEmpty() ? QString() : testsupport::Home() + "prix/";
        g.DialogParam3 = fileName;
        attachments::ConfigUpgrade window;
        const int result = window.exec();
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            window.grab().save(QStringLiteral("/tmp/PriceListUpdate.png"));
        return result;
    }

    QString PricesFile(const QByteArray& lines)
    {
        const QString name = "PRICES(USD0100)[01022024].TXT";
        testsupport::WriteFile(testsupport::Home() + "prix/" + name, lines);
        return name;
    }

    QString bases;
    QString config;
};

TEST(PriceListFiles, NameStampsGiveDateCurrencyAndDivisor)
{
    using attachments::PriceFileDate;
    const struct {
        const char* name;
        QDate date;
    } dates[] = {
        {"PRICES(USD0100)[01022024].TXT", QDate(2024, 2, 1)},
        {"PRICES[0102202].TXT", QDate(2000, 1, 1)},  // seven characters
        {"PRICES[31022024].TXT", QDate(2000, 1, 1)}, // no such day
        {"PRICES.TXT", QDate(2000, 1, 1)},
    };
    for (const auto& row : dates)
        EXPECT_EQ(PriceFileDate(row.name), row.date) << row.name;
    const auto units = attachments::PriceFileNameUnits("PRICES(usd0100)[01022024].TXT");
    ASSERT_TRUE(units);
    EXPECT_EQ(units->currency, "USD");
    EXPECT_EQ(units->divisor, 100);
    EXPECT_FALSE(attachments::PriceFileNameUnits("PRICES(USD010)[01022024].TXT"));
}

TEST(PriceListFiles, LinesFieldsAndValueMaps)
{
    QList<QStringView> fields;
    const QString line = "A;B;C";
    EXPECT_EQ(attachments::SplitPriceLine(line, ';', fields), 2);
    EXPECT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[1], u"B");
    EXPECT_EQ(attachments::PriceFileLines("a\r\nb\r\n"), (QStringList{"a", "b"}));
    EXPECT_EQ(attachments::PriceFileLines("a\r\n\r\n"), (QStringList{"a", ""}));
    EXPECT_EQ(attachments::PriceFileLines("caf\xe9\r\n"), (QStringList{QString::fromUtf8("café")}));

    attachments::ValueMap map;
    map.use = true;
    map.entries = {{"ACME ", "X"}, {"ACME", "XYZ"}};
    EXPECT_EQ(map.apply("ACME", 20), "XYZ");
    map.prefix = "FAB";
    EXPECT_EQ(map.apply("OTHER", 20), "FAB OTHER");
    EXPECT_EQ(map.apply("12345678901234567890", 20), "FAB 1234567890123456");

    EXPECT_EQ(attachments::ReadColumnKey("3").column, 3);
    EXPECT_EQ(attachments::ReadColumnKey("0").fixed, "0");
    EXPECT_EQ(attachments::ReadColumnKey("=3").column, 0);
    EXPECT_EQ(attachments::ReadColumnKey("=3").fixed, "3");
}

// A local prices file updates the prices of the references it names (letter case
// ignored) with its currency, divisor and date; the previous base stays as ..bak.
TEST_F(PriceListRun, LocalPricesFileUpdatesTheBase)
{
    MakeBase();
    const QString name = PricesFile("ab-12;1250,5;\r\nZZ-99;5;\r\n");
    EXPECT_EQ(Update("UPGFROMLOCAL", name), int(QDialog::Accepted));
    EXPECT_TRUE(testsupport::Ui().shownBoxes().isEmpty());
    const QList<Article> articles = Articles(bases + "ACME.TRB");
    ASSERT_EQ(articles.size(), 2);
    EXPECT_EQ(articles[0].reference, "AB-12");
    EXPECT_DOUBLE_EQ(articles[0].price, 12.505);
    EXPECT_EQ(articles[0].currency, "USD");
    EXPECT_EQ(articles[0].date, QDate(2024, 2, 1));
    EXPECT_EQ(articles[0].supplyKind, 2);
    EXPECT_DOUBLE_EQ(articles[0].priceOff, 5);
    EXPECT_DOUBLE_EQ(articles[1].price, 10);
    EXPECT_EQ(MatchMark(bases + "ACME.TRB"), "CONFIG");
    EXPECT_EQ(Articles(bases + "ACME..bak").at(0).price, 10);
    EXPECT_EQ(testsupport::ReadFile(bases + "ACME.LUD"),
              "Articles last upgrade\r\n0\r\nPrices last upgrade 01/02/2024\r\n45323\r\n");
    EXPECT_FALSE(QFileInfo::exists(bases + "checkdata.tmp"));
    EXPECT_FALSE(QFileInfo::exists(bases + "ACME.TRB.new"));
}

// A line with fewer fields than the columns read ends the run with its message and
// leaves directory 9 as it was.
TEST_F(PriceListRun, ShortLineLeavesTheBaseUntouched)
{
    MakeBase();
    const QByteArray before = testsupport::ReadFile(bases + "ACME.TRB");
    const QString name = PricesFile("AB-12;1250;\r\nCD-34\r\n");
    testsupport::Ui().expectBox(startup::Text(3749));
    EXPECT_EQ(Update("UPGFROMLOCAL", name), int(QDialog::Rejected));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::ReadFile(bases + "ACME.TRB"), before);
    EXPECT_EQ(testsupport::Files(bases), QStringList{"ACME.TRB"});
}

// A blank directory 9 ends the run before any file is copied.
TEST_F(PriceListRun, UnwritableDirectoryEndsTheRunFirst)
{
    startup::G().DatabaseDirectories[9].clear();
    const QString name = PricesFile("AB-12;1250;\r\n");
    testsupport::Ui().expectBox(startup::Text(3461));
    EXPECT_EQ(Update("UPGFROMLOCAL", name), int(QDialog::Rejected));
    EXPECT_TRUE(testsupport::Files(startup::G().TempFolder).isEmpty());
}

// A references file rebuilds the base: fixed values and value maps fill its fields,
// the previous base gives its own supply kinds and the prices the file leaves at 0,
// kept references stay marked 888, and a line whose value is too long is skipped
// with a message.
TEST_F(PriceListRun, ReferencesFileRebuildsAndMergesTheBase)
{
    MakeBase();
    Ini("UPGRADE", "keeppreviousrefs", "YES");
    Ini("FAMILY", "usevalues", "YES");
    Ini("FAMILY", "value001", "CAB:Câbles");
    const QString name = "REFERENCES[15032024].TXT";
    testsupport::WriteFile(testsupport::Home() + "prix/" + name,
                           "REF;LABEL;PRICE;FAMILY;\r\nAB-12;Câble;0;CAB;\r\nNEW-1;Neuf;2,5;X;\r\n"
                           "NEW-2;" +
                               QByteArray(300, 'x') + ";1;X;\r\n");
    Ini("FIELDSREFERENCES", "ignorefirstline", "YES");
    testsupport::Ui().expectBox(startup::Text(9256));
    EXPECT_EQ(Update("UPGFROMLOCAL", name), int(QDialog::Accepted));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_TRUE(testsupport::Ui().shownBoxes().last().prompt.endsWith("\r\n\r\n4"));
    const QList<Article> articles = Articles(bases + "ACME.TRB");
    ASSERT_EQ(articles.size(), 3);
    EXPECT_EQ(articles[0].reference, "AB-12");
    EXPECT_DOUBLE_EQ(articles[0].price, 10); // 0 in the file: the previous price
    EXPECT_EQ(articles[0].supplyKind, 2);
    EXPECT_EQ(articles[0].family, QString::fromUtf8("Câbles"));
    EXPECT_EQ(articles[0].date, QDate(2024, 3, 15));
    EXPECT_EQ(articles[1].reference, "CD-34");
    EXPECT_EQ(articles[1].printedWidth, 888);
    EXPECT_EQ(articles[2].reference, "NEW-1");
    EXPECT_DOUBLE_EQ(articles[2].price, 2.5);
    EXPECT_EQ(articles[2].supplyKind, 1);
    EXPECT_EQ(articles[2].currency, "EUR");
    EXPECT_EQ(testsupport::ReadFile(bases + "ACME.LUD"),
              "Articles last upgrade 15/03/2024\r\n45366\r\nPrices last upgrade\r\n0\r\n");
}

// A new article takes the values of the first previous one at or after it in the
// reference order (blind to letter case and accents) when their references differ
// only by letter case; the previous ones no new article took stay, marked.
TEST_F(PriceListRun, NewArticlesFindTheirPreviousOneByReference)
{
    MakeBase({{"elan", 2}, {QString::fromUtf8("ÉLAN"), 3}, {"ab", 4}, {"ZZ", 5}});
    Ini("UPGRADE", "keeppreviousrefs", "YES");
    const QString name = "REFERENCES[15032024].TXT";
    testsupport::WriteFile(testsupport::Home() + "prix/" + name, "ELAN;L;1;F;\r\nÉlan;L;1;F;\r\nAB;L;1;F;\r\n");
    EXPECT_EQ(Update("UPGFROMLOCAL", name), int(QDialog::Accepted));
    QMap<QString, std::pair<int, int>> found; // reference: supply kind, printed width
    for (const Article& article : Articles(bases + "ACME.TRB"))
        found.insert(article.reference, {article.supplyKind, article.printedWidth});
    const QMap<QString, std::pair<int, int>> expected{
        {"AB", {4, 0}},
        {"ELAN", {2, 0}},                      // "elan" comes first among the equal keys
        {QString::fromUtf8("Élan"), {1, 0}},   // "elan" differs by its accent: its own kind
        {QString::fromUtf8("ÉLAN"), {3, 888}}, // taken by nobody
        {"ZZ", {5, 888}},
    };
    EXPECT_EQ(found, expected);
}

// The web run reads the list page, joins the parts after the price-list link into
// one archive and applies the prices file it holds.
TEST_F(PriceListRun, WebRunFetchesThePartsAndUpdatesTheBase)
{
    MakeBase();
    const QString source = testsupport::Home() + "zip/PRICES(USD0100)[01022024].TXT";
    testsupport::WriteFile(source, "AB-12;1250,5;\r\n");
    const QString archive = testsupport::Home() + "zip/list.zip";
    ASSERT_EQ(zip::AddFile(archive, source), zip::ZipOk);
    const QByteArray bytes = testsupport::ReadFile(archive);
    testsupport::LocalHttpServer server;
    server.setPage("/list.html", "<html><a href='/about'>x</a><A HREF=\"/trpricelist01022024.htm\">list</a>"
                                 "<a href=\"/part1\">1</a><a href=/part2>2</a></html>");
    server.setPage("/part1", bytes.left(bytes.size() / 2));
    server.setPage("/part2", bytes.mid(bytes.size() / 2), 500);
    Ini("UPGRADE", "remotehttpaddress", server.url("/list.html"));
    // A part that fails twice ends the run.
    testsupport::Ui().expectBox("HTTP 500");
    EXPECT_EQ(Update("INTERNET"), int(QDialog::Rejected));
    EXPECT_EQ(server.requests("/part2"), 2);
    EXPECT_EQ(Articles(bases + "ACME.TRB").at(0).price, 10);

    server.setPage("/part2", bytes.mid(bytes.size() / 2));
    EXPECT_EQ(Update("ANYTHING"), int(QDialog::Accepted));
    const QList<Article> articles = Articles(bases + "ACME.TRB");
    EXPECT_DOUBLE_EQ(articles[0].price, 12.505);
    EXPECT_EQ(articles[0].currency, "USD");
    EXPECT_EQ(articles[0].date, QDate(2024, 2, 1));
    EXPECT_TRUE(QFileInfo::exists(bases + "ACME..bak"));
}

// Failures of the web: a list page that cannot be read, a part past the size
// limit (never cut), a page without the price-list link (nothing to unpack).
TEST_F(PriceListRun, WebFailuresEndTheRunWithTheirMessage)
{
    MakeBase();
    testsupport::LocalHttpServer server;
    Ini("UPGRADE", "remotehttpaddress", server.url("/missing.html"));
    testsupport::Ui().expectBox(startup::Text(735) + " " + server.url("/missing.html"));
    EXPECT_EQ(Update("INTERNET"), int(QDialog::Rejected));

    server.setPage("/list.html", "<a href='/trpricelist01022024'>l</a><a href='/big'>b</a>");
    server.setPage("/big", QByteArray(250001, 'x'));
    Ini("UPGRADE", "remotehttpaddress", server.url("/list.html"));
    testsupport::Ui().expectBox(startup::Text(9257));
    EXPECT_EQ(Update("INTERNET"), int(QDialog::Rejected));

    server.setPage("/list.html", "<a href='/other'>l</a>");
    testsupport::Ui().expectBox(startup::Text(3422));
    EXPECT_EQ(Update("INTERNET"), int(QDialog::Rejected));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::Files(bases), QStringList{"ACME.TRB"});
}

// A part that keeps the run waiting: after five minutes the user is asked each minute
// whether to wait on; declining ends the run with its message, without a second try.
TEST_F(PriceListRun, LongDownloadAsksWhetherToWaitOn)
{
    MakeBase();
    testsupport::LocalHttpServer server;
    server.setPage("/list.html", "<a href='/trpricelist01022024'>l</a><a href='/slow'>s</a>");
    server.holdPage("/slow");
    Ini("UPGRADE", "remotehttpaddress", server.url("/list.html"));
    const QString question = startup::Text(1366) + "\r\r" + startup::Text(6676);
    testsupport::Ui().expectBox(question, ui::vbYes).expectBox(question, ui::vbNo);
    testsupport::Ui().expectBox(startup::Text(6160));
    startup::Globals& g = startup::G();
    g.DialogReply = "INTERNET";
    g.DialogParam1 = "TRV-ACME.INI";
    attachments::ConfigUpgrade window;
    window.WaitTickMs = 10;
    EXPECT_EQ(window.exec(), int(QDialog::Rejected));
    EXPECT_EQ(window.WaitMinutes, 5);
    EXPECT_TRUE(window.GetAwayFromTimer);
    EXPECT_EQ(server.requests("/slow"), 1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::Files(bases), QStringList{"ACME.TRB"});
}

// A price workbook sets prices, currency, date and discount groups; a group code
// that is in no group ends the run before anything is committed.
TEST_F(PriceListRun, PriceWorkbookSetsPricesAndDiscountGroups)
{
    MakeBase();
    sheet::Workbook workbook;
    workbook.insertSheets(2, 1);
    sheet::Sheet& first = workbook.sheet(1);
    first.setText(5, 2, "usd");
    first.setNumber(6, 2, 100);
    first.setNumber(8, 2, 45323);
    first.setText(16, 1, "g1");
    first.setNumber(16, 2, 0.25);
    first.setText(17, 1, "G2");
    sheet::Sheet& prices = workbook.sheet(2);
    prices.setText(3, 1, "ab-12");
    prices.setNumber(3, 2, 1250);
    prices.setText(3, 3, "G1");
    prices.setText(4, 1, "CD-34");
    prices.setNumber(4, 2, 300);
    prices.setText(4, 3, "G2");
    workbook.write(testsupport::Home() + "prix/Tarif.XLS");
    EXPECT_EQ(Update("UPGFROMLOCAL", "Tarif.XLS"), int(QDialog::Accepted));
    QList<Article> articles = Articles(bases + "ACME.TRB");
    EXPECT_DOUBLE_EQ(articles[0].price, 12.5);
    EXPECT_DOUBLE_EQ(articles[0].priceOff, 25);
    EXPECT_EQ(articles[0].currency, "USD");
    EXPECT_DOUBLE_EQ(articles[1].price, 3);
    EXPECT_DOUBLE_EQ(articles[1].priceOff, 5); // a group without discount: the previous one
    EXPECT_EQ(articles[1].date, QDate(2024, 2, 1));

    prices.setText(4, 3, "G9");
    prices.setNumber(4, 2, 900);
    workbook.write(testsupport::Home() + "prix/Tarif.XLS");
    testsupport::Ui().expectBox(startup::Text(7822) + " G9");
    EXPECT_EQ(Update("UPGFROMLOCAL", "Tarif.XLS"), int(QDialog::Rejected));
    EXPECT_DOUBLE_EQ(Articles(bases + "ACME.TRB").at(1).price, 3);

    first.setNumber(6, 2, 50);
    workbook.write(testsupport::Home() + "prix/Tarif.XLS");
    testsupport::Ui().expectBox(startup::Text(7821));
    EXPECT_EQ(Update("UPGFROMLOCAL", "Tarif.XLS"), int(QDialog::Rejected));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace
