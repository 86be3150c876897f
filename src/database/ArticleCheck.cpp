/*
 * Decides whether an article database can be used and widens its Articles table when the first two
 * fields are too narrow. CheckArticleDatabase gathers the error numbers of opening and measuring,
 * closes the base, and then judges them. A narrow table that holds rows goes to
 * RebuildArticlesTable, which opens the file exclusively, converts an old format first and swaps
 * in a new table within one transaction. The check has to let go of the file before that, or its
 * own handle would stand in the way of the exclusive opening.
 */
#include "database/ArticleCheck.h"

#include "database/ArticleDatabase.h"
#include "database/DatabaseCreation.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

namespace database {

namespace {

using startup::Text;

// Without `error` only the general text appears; with it the number is padded to six digits, so
// 3051 shows as 003051.
void ShowStructureUpdateError(const dao::Error* error = nullptr)
{
    QString text = Text(4027);
    if (error)
        text += QStringLiteral("\n\n") + Text(2536) + QStringLiteral("%1").arg(error->Number(), 6, 10, QLatin1Char('0')) +
                QLatin1Char('\n') + error->Description();
    ui::MsgBox(text, ui::vbCritical);
}

// Articles renamed to ArticlesBefore, a new Articles whose fields copy the old
// ones with Description 255 and Reference 50 wide, the rows copied over and
// the old table dropped.
void WidenArticles(const dao::Database& database)
{
    // The rename frees the name for the new table, while `before` still gives access to the old
    // fields. This must run inside the caller's transaction, since a stop halfway would leave the
    // base without its Articles table.
    dao::TableDef before = database.TableDefs()[QStringLiteral("Articles")];
    before.setName(QStringLiteral("ArticlesBefore"));
    dao::TableDef table = database.CreateTableDef(QStringLiteral("Articles"));
    const dao::FieldCollection oldFields = before.Fields();
    for (int i = 0; i < oldFields.Count(); ++i) {
        const dao::Field old = oldFields[i];
        int size = old.Size();
        if (old.Name().compare(u"Description", Qt::CaseInsensitive) == 0)
            size = 255;
        else if (old.Name().compare(u"Reference", Qt::CaseInsensitive) == 0)
            size = 50;
        // A length is passed for text fields only; the other types have their size from the type
        // itself.
        dao::Field field = table.CreateField(old.Name(), old.Type(), old.Type() == dao::dbText ? size : 0);
        field.setAttributes(old.Attributes());
        field.setDefaultValue(old.DefaultValue());
        // Not taken over from the old field, so that a Null in an old row cannot stop the copying.
        field.setRequired(false);
        if (old.Type() == dao::dbText || old.Type() == dao::dbMemo)
            field.setAllowZeroLength(old.AllowZeroLength());
        table.Fields().Append(field);
    }
    database.TableDefs().Append(table);
    AppendIndexes(database, QStringLiteral("Articles"), ArticleIndexes());
    // SELECT * relies on the new table having the same field names in the same order, as the loop
    // above builds it.
    database.Execute(QStringLiteral("INSERT INTO Articles SELECT * FROM ArticlesBefore;"));
    database.TableDefs().Delete(QStringLiteral("ArticlesBefore"));
}

} // namespace

void RebuildArticlesTable(const QString& path, bool& failed)
{
    failed = false;
    ui::BusyCursor busy;
    // A workspace of its own: a transaction pending in the shared one must
    // not hold the rebuild.
    dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("ArticleWidening"));
    dao::Database database;
    if (dao::ErrorNumberOf([&] { database = workspace.OpenDatabase(path, true); }) != 0) {
        ShowStructureUpdateError();
        failed = true;
        return;
    }
    const QString version = database.Version();
    // The first character decides: "3.0" gives 3 and goes straight to the widening, "2.0" gives 2
    // and is converted first.
    if (version.left(1).toInt() > 2) {
        ui::MsgBox(Text(3799), ui::vbExclamation);
    } else {
        ui::MsgBox(Text(3782) + QLatin1Char(' ') + version + QLatin1Char(' ') + Text(5969), ui::vbExclamation,
                   Text(6700));
        // Set ahead of the conversion so that both early returns report failure; it is cleared
        // once the converted file is open again. The base is closed first because the conversion
        // replaces the file at this path.
        failed = true;
        database.Close();
        if (!ConvertToJet3(path))
            return;
        if (dao::ErrorNumberOf([&] { database = workspace.OpenDatabase(path, true); }) != 0) {
            ShowStructureUpdateError();
            return;
        }
        failed = false;
    }

    dao::Error failure(0, QString());
    const int error = dao::ErrorNumberOf(
        [&] {
            workspace.BeginTrans();
            WidenArticles(database);
            workspace.CommitTrans();
        },
        &failure);
    if (error != 0) {
        // The rollback may fail in turn, for instance when BeginTrans was the step that failed.
        // Its error is dropped, and the message shows the first one, kept in `failure`.
        dao::ErrorNumberOf([&] { workspace.Rollback(); });
        ShowStructureUpdateError(&failure);
        failed = true;
    }
    dao::ErrorNumberOf([&] { database.Close(); });
    workspace.Close();
}

bool CheckArticleDatabase(const QString& path)
{
    std::vector<int> errors;
    // Errors are collected rather than ending the check, so one failed opening can add several
    // numbers; the tests below look for particular ones among them.
    const auto note = [&errors](int error) {
        if (error != 0)
            errors.push_back(error);
    };
    dao::Database database;
    dao::Recordset articles;
    bool empty = false;
    bool narrow = false;
    {
        ui::BusyCursor busy;
        dao::Workspace& workspace = startup::G().TheWorkspace;
        const int opened = dao::ErrorNumberOf([&] { database = workspace.OpenDatabase(path, false, false); });
        // Error 3051 is not noted but answered with a read-only opening, and then only that second
        // attempt's error counts.
        if (opened == 3051)
            note(dao::ErrorNumberOf([&] { database = workspace.OpenDatabase(path, false, true); }));
        else
            note(opened);
        note(dao::ErrorNumberOf(
            [&] { articles = database.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable); }));
        note(dao::ErrorNumberOf([&] {
            empty = articles.RecordCount() <= 0;
            // Fields are taken by position: 0 is Description and 1 is Reference in the layout of
            // ArticlesTable. The rebuilt widths of 255 and 50 pass this test, so a widened base is
            // not rebuilt again.
            narrow = articles.Fields(0).Size() < 250 || articles.Fields(1).Size() < 50;
        }));
        dao::ErrorNumberOf([&] { articles.Close(); });
        dao::ErrorNumberOf([&] { database.Close(); });
    }

    // The particular numbers are tested before the general case, which would otherwise take them
    // all with its one message.
    if (AnyErrorAmong(errors, {3356, 3049, 3045})) {
        ui::MsgBox(Text(3759), ui::vbExclamation, Text(1228));
        return false;
    }
    if (AnyErrorAmong(errors, {3050})) {
        ui::MsgBox(Text(3761) + QLatin1Char('\n') + Text(1731), ui::vbExclamation, Text(5807));
        return false;
    }
    if (!errors.empty()) {
        ui::MsgBox(Text(4181), ui::vbExclamation, Text(2939));
        return false;
    }
    // An empty table is accepted however narrow it is; only one with rows is rebuilt.
    if (empty || !narrow)
        return true;
    bool failed = false;
    RebuildArticlesTable(path, failed);
    return !failed;
}

} // namespace database
