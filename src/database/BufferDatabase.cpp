/*
 * Opens the buffer file, or builds a new one when the existing file is missing, damaged or of an
 * older shape. OpenBufferDatabase decides by the engine's error number and by
 * IsBufferDatabaseUsable, and returns an exclusive connection either way. EmptyBufferMinuteTable
 * works separately, on a connection of its own that it closes again.
 */
#include "database/BufferDatabase.h"

#include "database/DatabaseCreation.h"
#include "database/EstimateDatabase.h"
#include "startup/Globals.h"

#include <QFileInfo>

namespace database {

namespace {

void AddGlossaryImageLines(const dao::Database& buffer)
{
    dao::Recordset lines = buffer.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    for (int line = 1; line <= GlossaryImageLineCount; ++line) {
        lines.AddNew();
        lines("TaskIndex").setValue(QString::fromLatin1(kGlossaryImageKey));
        lines("LineNumber").setValue(line);
        lines.Update();
    }
    lines.Close();
}

} // namespace

QString BufferDatabasePath()
{
    return startup::G().UserSettingsFolder + QStringLiteral("GLBUFFER.TMP");
}

bool IsBufferDatabaseUsable(const dao::Database& buffer)
{
    dao::Recordset tasks = buffer.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    // One field fewer than the current WordProc layout still passes, whereas Minute below needs
    // its full count.
    const bool tasksUsable = tasks.Fields().Count() >= WordProcFieldCount - 1;
    tasks.Close();
    if (!tasksUsable)
        return false;
    dao::Recordset lines = buffer.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    const bool usable = lines.Fields().Count() > MinuteFieldCount - 1 && lines.Fields(19).Size() >= 50;
    lines.Close();
    return usable;
}

dao::Database OpenBufferDatabase()
{
    const QString path = BufferDatabasePath();
    if (QFileInfo::exists(path)) {
        dao::Database buffer;
        dao::Error failure(0, QString());
        const int error =
            dao::ErrorNumberOf([&] { buffer = startup::G().TheWorkspace.OpenDatabase(path, true); }, &failure);
        // A damaged file, or one that is not a database of ours, is made anew
        // like an outdated one; any other failure (a file in use) stays the caller's.
        if (error != 0 && error != 3049)
            throw failure;
        if (error == 0) {
            bool usable = false;
            // The test throws when a table or field is missing; swallowing that leaves `usable`
            // false and leads to a rebuild.
            dao::ErrorNumberOf([&] { usable = IsBufferDatabaseUsable(buffer); });
            if (usable)
                return buffer;
            // The exclusive connection must be released first, or it would itself block the
            // replacement of the file.
            buffer.Close();
        }
    }
    CreateDatabaseReplacing(path, [](const dao::Database& buffer) {
        BuildEstimateTables(buffer, true, true);
        AddGlossaryImageLines(buffer);
    });
    return startup::G().TheWorkspace.OpenDatabase(path, true);
}

void EmptyBufferMinuteTable()
{
    dao::Database buffer;
    if (dao::ErrorNumberOf([&] { buffer = startup::G().TheWorkspace.OpenDatabase(BufferDatabasePath()); }) != 0)
        return;
    // One delete per leading digit, with patterns "0*" to "F*". GLOSSARY-IMAGE-X begins with G, so
    // none of them matches it. Each delete has its own guard, so one failure does not stop the
    // others.
    for (const QChar digit : QStringLiteral("0123456789ABCDEF")) {
        dao::ErrorNumberOf([&] {
            buffer.Execute(QStringLiteral("DELETE FROM Minute WHERE JETLIKE(TaskIndex, ?)"),
                           {QString(digit) + QLatin1Char('*')});
        });
    }
    dao::ErrorNumberOf([&] { buffer.Close(); });
}

} // namespace database
