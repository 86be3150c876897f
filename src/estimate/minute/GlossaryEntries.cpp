/*
 * Stores glossary entries as ordinary lines of the buffer's Minute table, each entry under a task
 * key made from its code. A separate image key holds one line for each written code, numbered by
 * that code, from which the list of titles is read without opening the entries. Writing copies the
 * lines first and then refreshes the image; deleting removes the lines and blanks the image's
 * texts. Reading and deleting also take account of the older two-digit keys.
 */
#include "estimate/minute/GlossaryEntries.h"

#include "database/BufferDatabase.h"
#include "estimate/minute/MinuteBuffer.h"
#include "estimate/minute/MinuteClipboard.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "startup/Globals.h"

namespace minute {

namespace {

constexpr int OlderGlossaryLastCode = 99;
const QString GlossaryImageKey = QString::fromLatin1(database::kGlossaryImageKey);

// The fields an image line copies from its entry's first line: 2 to 95 but IndexForWholeMinute.
QStringList GlossaryImageFields()
{
    QStringList fields;
    // One list of names serves both the SELECT and the UPDATE, so the columns read and written
    // cannot drift apart. TaskIndex and LineNumber must stay out of it, since they identify the
    // image line.
    for (int slot = SlotDescription; slot < startup::MinuteFieldCount; ++slot)
        if (slot != SlotIndexForWholeMinute)
            fields << startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldName;
    return fields;
}

void WriteGlossaryImageLine(const dao::Database& buffer, const QString& key, int code)
{
    const QStringList fields = GlossaryImageFields();
    dao::Recordset first = buffer.OpenRecordset(
        QStringLiteral("SELECT [%1] FROM Minute WHERE TaskIndex = ? AND LineNumber = 1").arg(fields.join(u"], [")),
        {key}, dao::dbOpenSnapshot);
    if (first.EOF_())
        return;
    // The image line is created once and reused for later writes of the same code, so the UPDATE
    // below finds a row to fill.
    if (buffer
            .OpenRecordset(QStringLiteral("SELECT 1 FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
                           {GlossaryImageKey, code}, dao::dbOpenSnapshot)
            .EOF_())
        AddEmptyMinuteLine(buffer, GlossaryImageKey, code);
    QStringList assignments;
    QVariantList values;
    for (const QString& field : fields) {
        assignments << QLatin1Char('[') + field + QStringLiteral("] = ?");
        values << first(field).Value();
    }
    // The placeholders are filled in order: the field values first, then the key and code of the
    // WHERE clause.
    values << GlossaryImageKey << code;
    buffer.Execute(QStringLiteral("UPDATE Minute SET %1 WHERE TaskIndex = ? AND LineNumber = ?")
                       .arg(assignments.join(QStringLiteral(", "))),
                   values);
}

} // namespace

QString GlossaryEntryKey(int code)
{
    // Code 7 gives "GLOSSARY-----007".
    return QStringLiteral("GLOSSARY-----") + QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
}

QString OlderGlossaryEntryKey(int code)
{
    // Code 7 gives "GLOSSARY------07": one dash more and one digit less, so both forms are 16
    // characters long.
    return QStringLiteral("GLOSSARY------") + QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
}

std::vector<GlossaryEntry> ListGlossaryEntries(const dao::Database& buffer)
{
    std::vector<GlossaryEntry> entries;
    dao::Recordset images = buffer.OpenRecordset(
        QStringLiteral("SELECT LineNumber, Description, Reference FROM Minute WHERE TaskIndex = ? AND LineNumber "
                       ">= 1 AND LineNumber <= ? ORDER BY LineNumber"),
        {GlossaryImageKey, GlossaryLastCode}, dao::dbOpenSnapshot);
    for (; !images.EOF_(); images.MoveNext()) {
        GlossaryEntry entry{images(0).Value().toInt(), images(1).Value().toString(), images(2).Value().toString()};
        // A blanked image line marks a deleted entry and is left out, which makes its code appear
        // as free.
        if (!entry.Description.isEmpty() || !entry.Reference.isEmpty())
            entries.push_back(entry);
    }
    return entries;
}

int WriteGlossaryEntry(const dao::Database& estimate, const dao::Database& buffer, const QString& taskIndex, int first,
                       int last, int code, bool stripFlags, bool minuteInError)
{
    const QString key = GlossaryEntryKey(code);
    const int written = CopyLinesToBuffer(estimate, buffer, taskIndex, first, last, key, stripFlags, minuteInError);
    WriteGlossaryImageLine(buffer, key, code);
    return written;
}

QString GlossaryReadKey(const dao::Database& buffer, int code)
{
    // The three-digit key wins when both hold lines, so an entry written again hides its older
    // block.
    if (BufferBlockSize(buffer, GlossaryEntryKey(code)) > 0)
        return GlossaryEntryKey(code);
    if (code >= 1 && code <= OlderGlossaryLastCode && BufferBlockSize(buffer, OlderGlossaryEntryKey(code)) > 0)
        return OlderGlossaryEntryKey(code);
    return {};
}

void DeleteGlossaryEntry(const dao::Database& buffer, int code)
{
    DeleteMinuteRecords(buffer, GlossaryEntryKey(code));
    // Both blocks go, otherwise GlossaryReadKey would fall back to the older one and the deleted
    // entry would reappear.
    if (code <= OlderGlossaryLastCode)
        DeleteMinuteRecords(buffer, OlderGlossaryEntryKey(code));
    // The image row itself stays, ready for reuse; with both texts empty ListGlossaryEntries skips
    // it.
    buffer.Execute(QStringLiteral("UPDATE Minute SET Description = '', Reference = '' WHERE TaskIndex = ? AND "
                                  "LineNumber = ?"),
                   {GlossaryImageKey, code});
}

} // namespace minute
