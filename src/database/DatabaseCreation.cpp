/*
 * Builds database files from schema descriptions: AppendTable turns a TableSpec into a table
 * through AppendField and then adds its indexes through AppendIndexes. Two functions make a whole
 * file around a `build` callback that fills the open database. CreateDatabaseOrShowError works
 * directly at the destination and reports a failure in a box and by its result, while
 * CreateDatabaseReplacing works in a temporary folder and leaves errors to its caller.
 * ConvertToJet3 stands apart and converts an existing file by way of a backup.
 */
#include "database/DatabaseCreation.h"

#include "platform/dao/DatabaseFiles.h"
#include "platform/shell/FileLock.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace database {

namespace {

// The engine's expression for a text: the text between double quotes.
QString QuotedText(QString text)
{
    // Inner quotes are doubled so that they do not end the expression: 5" pipe becomes "5"" pipe",
    // and an empty text becomes "".
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// These two types take the zero-length setting and need their default quoted; the other types get
// neither.
bool IsTextType(dao::DataType type)
{
    return type == dao::dbText || type == dao::dbMemo;
}

// The error box of a failed step on the file at `path`.
void ShowFileStepError(const QString& path, const QString& description)
{
    ui::MsgBox(startup::Text(3389) + QLatin1Char(' ') + path + QStringLiteral("\n\n") + startup::Text(1087) +
                   QStringLiteral("\n\n") + description,
               ui::vbCritical, startup::Text(1783));
}

} // namespace

bool ConvertToJet3(const QString& path)
{
    const QString backup =
        startup::GetFolderPart(path) + startup::Text(984) + QLatin1Char(' ') + startup::GetFileNamePart(path);
    // An older backup has to go first, because QFile::rename does not overwrite an existing file.
    if (QFile::exists(backup) && !QFile::remove(backup)) {
        ShowFileStepError(path, QFile(backup).errorString());
        return false;
    }
    QFile original(path);
    if (!original.rename(backup)) {
        ShowFileStepError(path, original.errorString());
        return false;
    }
    dao::Error failure(0, QString());
    // The backup is the source and the original path the destination, so the backup remains after
    // a successful conversion.
    if (dao::ErrorNumberOf([&] { dao::DBEngine::CompactDatabase(backup, path, {}, dao::dbVersion30); }, &failure) !=
        0) {
        // A partly written result must be removed before the backup can be renamed to its old
        // place.
        QFile::remove(path);
        QFile::rename(backup, path);
        ShowFileStepError(path, failure.Description());
        return false;
    }
    return true;
}

void AppendNumberedFields(std::vector<FieldSpec>& fields, const QString& prefix, int first, int last, int digits,
                          dao::DataType type, int size, const QVariant& defaultValue)
{
    // With prefix "Extended", 1 to 3 and two digits this gives Extended01, Extended02 and
    // Extended03. A number with more digits is written in full, and nothing is added when first is
    // greater than last.
    for (int number = first; number <= last; ++number)
        fields.push_back(
            {prefix + QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0')), type, size, defaultValue});
}

void AppendField(const dao::TableDef& table, const FieldSpec& spec)
{
    // The size counts for dbText only; for other types, memo included, 0 is passed whatever the
    // spec says.
    dao::Field field = table.CreateField(spec.name, spec.type, spec.type == dao::dbText ? spec.size : 0);
    field.setRequired(false);
    if (IsTextType(spec.type))
        field.setAllowZeroLength(spec.allowZeroLength);
    // An invalid QVariant means no default. An empty string is a valid one, so it sets the default
    // to the empty text.
    if (spec.defaultValue.isValid()) {
        if (IsTextType(spec.type))
            field.setDefaultValue(QuotedText(spec.defaultValue.toString()));
        else
            field.setDefaultValue(spec.defaultValue);
    }
    table.Fields().Append(field);
}

QStringList FieldNames(const dao::Database& database, const QString& table)
{
    const dao::FieldCollection fields = database.TableDefs()[table].Fields();
    QStringList names;
    for (int i = 0; i < fields.Count(); ++i)
        names << fields[i].Name();
    return names;
}

void AppendTable(const dao::Database& database, const TableSpec& table)
{
    dao::TableDef definition = database.CreateTableDef(table.name);
    for (const FieldSpec& spec : table.fields)
        AppendField(definition, spec);
    // The table must be appended before its indexes are made, because AppendIndexes looks it up by
    // name in the database.
    database.TableDefs().Append(definition);
    AppendIndexes(database, table.name, table.indexes);
}

void AppendIndexes(const dao::Database& database, const QString& table, const std::vector<IndexSpec>& indexes)
{
    // The table's definition is read from its schema: not for nothing.
    if (indexes.empty())
        return;
    dao::TableDef definition = database.TableDefs()[table];
    for (const IndexSpec& spec : indexes) {
        dao::Index index = definition.CreateIndex(spec.name);
        index.setPrimary(spec.primary);
        index.setUnique(spec.unique);
        // The order of the names in the spec becomes the key order of the index, and the fields
        // are all in place before the index is appended.
        for (const QString& key : spec.fields)
            index.Fields().Append(index.CreateField(key));
        definition.Indexes().Append(index);
    }
}

dao::Database CreateDatabaseFile(const QString& path, bool useJet3)
{
    dao::Workspace own = dao::DBEngine::CreateWorkspace(QStringLiteral("DatabaseCreation"));
    return own.CreateDatabase(path, dao::dbLangGeneral, useJet3 ? dao::dbVersion30 : dao::dbVersion20);
}

bool CreateDatabaseOrShowError(const QString& path, bool useJet3, int leadText,
                               const std::function<void(const dao::Database&)>& build)
{
    ui::BusyCursor hourglass;
    // Declared outside the lambda so that it can still be closed after a failure part way through.
    dao::Database database;
    dao::Error failure(0, QString());
    // Creating, building and closing run under one guard, so an engine error in any of them leads
    // to the same box and a true result.
    const int error = dao::ErrorNumberOf(
        [&] {
            database = CreateDatabaseFile(path, useJet3);
            build(database);
            database.Close();
        },
        &failure);
    if (error == 0)
        return false;
    ShowCreationErrorBox(leadText, path, failure);
    // An error from this second close is ignored; the first failure has already been shown.
    dao::ErrorNumberOf([&] { database.Close(); });
    return true;
}

void CreateDatabaseReplacing(const QString& path, const std::function<void(const dao::Database&)>& build)
{
    const QFileInfo target(path);
    // A missing folder, or a folder standing at the path itself, is refused before anything is
    // written.
    if (!QFileInfo(target.absolutePath()).isDir() || target.isDir())
        dao::Fail(3044, {path});
    // An early test that spares the build when the file is in use; the lock taken below is the one
    // that protects the replacement.
    if (target.exists() && shell::FileLock::IsLockedByOther(path))
        dao::Fail(3045, {path});

    // The work folder lies beside the target so that the final rename stays within one file
    // system. QTemporaryDir deletes it, with anything left inside, when it goes out of scope.
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.XXXXXX.new"));
    if (!work.isValid())
        dao::Fail(3051, {path});
    const QString made = work.path() + QLatin1Char('/') + target.fileName();
    {
        // The new file is complete and closed before the old one is touched, so an error in
        // `build` leaves the old file as it was.
        dao::Database database = CreateDatabaseFile(made);
        build(database);
        database.Close();
    }

    // Nobody may open the old file while it is replaced; the journal files it
    // may have left belong to it, never to the new file.
    shell::FileLock hold;
    if (target.exists()) {
        if (!hold.lock(path, shell::FileLock::Mode::Exclusive))
            dao::Fail(3045, {path});
        for (const QString& sidecar : dao::SidecarPaths(path))
            QFile::remove(sidecar);
    }
    // On POSIX systems std::rename replaces an existing target in one step, whereas QFile::rename
    // would refuse. The lock in `hold` is kept until the function ends.
    if (std::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()) != 0)
        dao::Fail(3051, {path});
}

void ShowCreationErrorBox(int leadText, const QString& path, const dao::Error& error)
{
    using startup::Text;
    ui::MsgBox(Text(leadText) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(4925) + QLatin1Char('\n') +
                   Text(6681) + QStringLiteral("\n\n") +
                   startup::ErrorNumberText({error.Number(), error.Description()}),
               ui::vbCritical, QString());
}

bool AnyErrorAmong(const std::vector<int>& errors, std::initializer_list<int> numbers)
{
    // One match is enough, and repeated errors make no difference; if either list is empty the
    // result is false.
    return std::any_of(errors.begin(), errors.end(), [&numbers](int error) {
        return std::find(numbers.begin(), numbers.end(), error) != numbers.end();
    });
}

} // namespace database
