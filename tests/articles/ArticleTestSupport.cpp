/*
 * Builds the surroundings the article window tests run in: folders and globals, article bases on
 * disk, and an estimate the window can talk to. SetUpArticleFolders comes first, because the other
 * functions use its directories and the window factory it installs. MakeArticleBase then writes a
 * base and returns its path, which OpenWindow turns into a window that the fixture closes again.
 */
#include "ArticleTestSupport.h"

#include "articles/ListArtMatrix.h"
#include "database/ArticleDatabase.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QDir>

#include <gtest/gtest.h>

namespace articletest {

// Ends with a slash, so callers append the file name directly. Directory 3 gives "Bases/03/" under
// the test's home.
QString DirectoryPath(int directory)
{
    return testsupport::Home() + QStringLiteral("Bases/%1/").arg(directory, 2, 10, QLatin1Char('0'));
}

void SetUpArticleFolders()
{
    startup::Globals& g = startup::G();
    // The index is the directory number itself, so entry 0 is left untouched.
    for (int d = 1; d <= 10; ++d) {
        g.DatabaseDirectories[std::size_t(d)] = DirectoryPath(d);
        QDir().mkpath(DirectoryPath(d));
    }
    g.TempFolder = testsupport::Home() + QStringLiteral("Temp/");
    g.UserSettingsFolder = testsupport::Home() + QStringLiteral("Settings/");
    QDir().mkpath(g.TempFolder);
    QDir().mkpath(g.UserSettingsFolder);
    g.TheWorkspace = dao::DBEngine::DefaultWorkspace();
    // Tests of the rights file depend on this name.
    g.CurrentUserName = QStringLiteral("ALICE");
    g.DecimalSeparator = QStringLiteral(",");
    g.BaseWindowRefreshInterval = 45;
    // Reset first and the factory set afterwards, so that the reset cannot undo it.
    transfer::ResetGlobals();
    transfer::G().CreateArticleWindow = [](QWidget* owner) -> QWidget* { return new articles::ListArtMatrix(owner); };
}

void ArticleWindowFixture::TearDown()
{
    for (QPointer<articles::ListArtMatrix>& w : windows)
        if (w) {
            w->Busy = false;
            w->close();
        }
    // Lets events queued by the closing run before the next test sets the globals anew.
    QCoreApplication::processEvents();
}

// Works on the first article with this reference, which must exist. The callback runs between Edit
// and Update, so it only sets fields.
void EditArticle(const QString& path, const QString& reference, const std::function<void(dao::Recordset&)>& edit)
{
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    dao::Recordset record =
        base.OpenRecordset(QStringLiteral("SELECT * FROM Articles WHERE Reference = ?"), {reference});
    record.Edit();
    edit(record);
    record.Update();
    record.Close();
    base.Close();
}

QString MakeArticleBase(int directory, const QString& fileName, const std::vector<Article>& articles, bool extended)
{
    database::ArticleDatabaseSwitches switches;
    switches.extended = extended;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_FALSE(database::CreateArticleDatabase(DirectoryPath(directory), fileName, switches));
    const QString path = DirectoryPath(directory) + fileName;
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    // One transaction around all rows, so that bases with hundreds of articles are written
    // quickly.
    dao::DBEngine::DefaultWorkspace().BeginTrans();
    dao::Recordset table = base.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
    for (const Article& a : articles) {
        table.AddNew();
        table(QStringLiteral("Description")).setValue(a.description);
        table(QStringLiteral("Reference")).setValue(a.reference);
        table(QStringLiteral("Familly")).setValue(a.family);
        table(QStringLiteral("UserDefinedField")).setValue(a.userField);
        table(QStringLiteral("Supplier")).setValue(a.supplier);
        table(QStringLiteral("Unit")).setValue(QStringLiteral("U"));
        table(QStringLiteral("HardPrice")).setValue(a.price);
        table(QStringLiteral("PriceOff")).setValue(a.discount);
        table.Update();
    }
    dao::DBEngine::DefaultWorkspace().CommitTrans();
    table.Close();
    base.Close();
    return path;
}

// Article 7 is "GAINE 00007" with reference ART00007, family F0 and price 7. The words repeat
// every five articles, so sorting by description gives another order than sorting by reference.
std::vector<Article> NumberedArticles(int count)
{
    static const char* const words[] = {"CABLE", "DISJONCTEUR", "GAINE", "PRISE", "TUBE"};
    std::vector<Article> list;
    for (int i = 1; i <= count; ++i)
        list.push_back({QStringLiteral("%1 %2").arg(QLatin1String(words[i % 5])).arg(i, 5, 10, QLatin1Char('0')),
                        QStringLiteral("ART%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("F%1").arg(i % 7),
                        QString(), QStringLiteral("SUP"), double(i), 0});
    return list;
}

// Null when nothing opened, and also when the window found on the path is of another type.
articles::ListArtMatrix* OpenWindow(const QString& path, int directory)
{
    if (!transfer::OpenArticleWindowOn(path, directory, nullptr))
        return nullptr;
    return qobject_cast<articles::ListArtMatrix*>(transfer::ArticleWindowShowing(path));
}

// Takes slot 0 and makes it the current estimate, so only one of these may live at a time.
EstimateStandIn::EstimateStandIn(const QString& letter)
{
    TheWhereAmIString = letter;
    startup::EstimateSlotArrays& e = startup::G().Estimates;
    e.EstimateWindows[0] = this;
    e.EstimateSlotInUse[0] = true;
    startup::G().CurrentQuotationID = 0;
}

// Frees the slot so the globals keep no pointer to a dead object. A local of a test ends before
// TearDown, so the windows close without an estimate in slot 0.
EstimateStandIn::~EstimateStandIn()
{
    startup::EstimateSlotArrays& e = startup::G().Estimates;
    e.EstimateWindows[0] = nullptr;
    e.EstimateSlotInUse[0] = false;
}

} // namespace articletest
