/*
 * Builds ten empty database directories and the global settings the chooser reads, then opens a
 * chooser on them and reads its list back. The order is SetUp, then Touch for the files of a test,
 * then Open, since the chooser takes its kind, preselection and lock from globals. Rows, RowOfFile
 * and Select work on the list it has filled, where column 2 holds the file name that identifies a
 * row.
 */
#include "ChooserTestSupport.h"

#include "TestSupport.h"

#include "database/Globals.h"
#include "startup/Globals.h"

#include <QDir>
#include <QTreeWidget>

namespace choosertest {

void DirectoriesTest::SetUp()
{
    database::ResetGlobals();
    startup::Globals& s = startup::G();
    s.TheWorkspace = dao::DBEngine::DefaultWorkspace();
    s.UserSettingsFolder = testsupport::Home() + "settings/";
    s.TempFolder = testsupport::Home() + "temp/";
    QDir().mkpath(s.UserSettingsFolder);
    QDir().mkpath(s.TempFolder);
    for (int n = 1; n <= 10; ++n) {
        // Directory numbers serve directly as indexes, so slot 0 is not set here.
        s.DatabaseDirectories[std::size_t(n)] = Dir(n);
        QDir().mkpath(Dir(n));
    }
    s.CurrentDatabaseDirectory = 3;
    s.CurrentUserName = "Paul";
}

void DirectoriesTest::TearDown()
{
    database::ResetGlobals();
}

QString DirectoriesTest::Dir(int n) const
{
    return testsupport::Home() + QStringLiteral("bases%1/").arg(n);
}

void DirectoriesTest::Touch(int n, const QStringList& names) const
{
    for (const QString& name : names)
        testsupport::WriteFile(Dir(n) + name, "");
}

std::unique_ptr<database::GetDataF> DirectoriesTest::Open(const QString& kind, const QString& preselect,
                                                          const QString& lock) const
{
    database::G().DataFileKindFilter = kind;
    startup::G().DialogParam8 = preselect;
    startup::G().DialogParam13 = lock;
    auto chooser = std::make_unique<database::GetDataF>();
    // Called by hand so that the list is filled on return, without waiting for the timer.
    chooser->Timer1_Timer();
    return chooser;
}

QStringList Rows(const database::GetDataF& chooser)
{
    QStringList rows;
    for (int i = 0; i < chooser.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = chooser.ListView1->topLevelItem(i);
        rows << row->text(0) + "|" + row->text(1) + "|" + row->text(2) + "|" +
                    QString::number(database::GetDataF::RowIcon(row));
    }
    return rows;
}

QTreeWidgetItem* RowOfFile(const database::GetDataF& chooser, const QString& fileName)
{
    for (int i = 0; i < chooser.ListView1->topLevelItemCount(); ++i) {
        if (chooser.ListView1->topLevelItem(i)->text(2) == fileName)
            return chooser.ListView1->topLevelItem(i);
    }
    return nullptr;
}

void Select(database::GetDataF& chooser, const QString& fileName)
{
    QTreeWidgetItem* row = RowOfFile(chooser, fileName);
    // A failed ASSERT leaves Select alone; the calling test goes on with the selection it had.
    ASSERT_NE(row, nullptr) << qPrintable(fileName);
    chooser.ListView1->clearSelection();
    chooser.ListView1->setCurrentItem(row);
    row->setSelected(true);
}

} // namespace choosertest
