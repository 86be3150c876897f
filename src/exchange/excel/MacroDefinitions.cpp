/*
 * Converts macro definitions and the toolbar state to lines of text and back. The main file has no
 * keys or separators to search for: records are found by counting fifteen lines at a time, and a
 * field by its place in the record. MacroRecordLinesOf() and MacroDefinitionOf() must therefore
 * agree line by line, and DefaultMacroRecord() must have the same length. Writing a definition
 * reads the old file first and puts out all ten records again.
 */
#include "exchange/excel/MacroDefinitions.h"

#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"

namespace excel {

namespace {

// Five text lines, nine more for settings and the closing row of dashes. A change of this number
// makes existing files unreadable, as each later record would start at the wrong line.
constexpr int MacroRecordLines = 15;
const QString MacroRecordEnd(18, QLatin1Char('-'));

QString MacroSettingsFile(const char* name)
{
    return startup::KnownUserSettingsFolder() + QLatin1String(name);
}

// A number as the settings files hold it: a blank (or the minus sign) before the digits, a blank after.
QString MacroNumberLine(int value)
{
    return (value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value)) + QLatin1Char(' ');
}

// Trimming removes the blanks that MacroNumberLine() adds, as in " 7 ". Empty or non-numeric text
// gives 0, so a damaged first line reads as slot 0.
int MacroLineNumber(const QString& line)
{
    return line.trimmed().toInt();
}

QStringList DefaultMacroRecord(int slot)
{
    QStringList record{QString::number(slot), {}, {}, {}, {}};
    for (const int value : {0, 0, 0, 1, 0, 0, 0, 0, 0})
        record << MacroNumberLine(value);
    record << MacroRecordEnd;
    return record;
}

QStringList MacroRecordLinesOf(const MacroDefinition& d)
{
    return {QString::number(d.slot),
            d.name,
            d.dataFile,
            d.macroWorkbook,
            d.workingCopy,
            QString(),
            MacroNumberLine(d.NomTakeEnvirIntoAccount ? -1 : 0),
            MacroNumberLine(d.NomRowMode ? -1 : 0),
            MacroNumberLine(d.openInExcel ? 1 : 0),
            d.view.trimmed(),
            MacroNumberLine(d.TheKeyOne),
            MacroNumberLine(d.TheKeyTwo),
            MacroNumberLine(d.DisplayWhatInNoms),
            MacroNumberLine(d.NomGroupTheRows),
            MacroRecordEnd};
}

MacroDefinition MacroDefinitionOf(const QStringList& record)
{
    // Expects a complete record, as the indexes are not checked; ReadMacroDefinition() passes only
    // full ones. The paths are taken over untrimmed.
    MacroDefinition d;
    d.slot = MacroLineNumber(record[0]);
    d.name = record[1].trimmed();
    d.dataFile = record[2];
    d.macroWorkbook = record[3];
    d.workingCopy = record[4];
    d.NomTakeEnvirIntoAccount = MacroLineNumber(record[6]) != 0;
    d.NomRowMode = MacroLineNumber(record[7]) != 0;
    d.openInExcel = MacroLineNumber(record[8]) != 0;
    d.view = record[9].trimmed();
    d.TheKeyOne = MacroLineNumber(record[10]);
    d.TheKeyTwo = MacroLineNumber(record[11]);
    d.DisplayWhatInNoms = MacroLineNumber(record[12]);
    d.NomGroupTheRows = MacroLineNumber(record[13]);
    return d;
}

} // namespace

std::optional<MacroDefinition> ReadMacroDefinition(int slot)
{
    const auto lines = startup::ReadTextLines(MacroSettingsFile("TRXLMacrMain.INI"));
    if (!lines)
        return std::nullopt;
    // An incomplete record at the end is passed over: with 40 lines, those at 0 and 15 are tried
    // and the rest is left. The number in the first line decides, not the position, and the first
    // match wins.
    for (qsizetype first = 0; first + MacroRecordLines <= lines->size(); first += MacroRecordLines)
        if (MacroLineNumber(lines->at(first)) == slot)
            return MacroDefinitionOf(lines->mid(first, MacroRecordLines));
    return std::nullopt;
}

bool WriteMacroDefinition(const MacroDefinition& definition)
{
    // A missing file gives an empty list, so every position below falls back to a default record.
    const QStringList old = startup::ReadTextLines(MacroSettingsFile("TRXLMacrMain.INI")).value_or(QStringList());
    std::vector<QStringList> records;
    int edited = -1;
    for (int position = 0; position < MacroSlotCount; ++position) {
        const qsizetype first = qsizetype(position) * MacroRecordLines;
        QStringList record = first + MacroRecordLines <= old.size() ? old.mid(first, MacroRecordLines)
                                                                     : DefaultMacroRecord(position);
        // The stored number has to be compared before the next statement replaces it with the
        // position.
        if (edited < 0 && MacroLineNumber(record[0]) == definition.slot)
            edited = position;
        record[0] = QString::number(position);
        records.push_back(record);
    }
    // No stored record carries the slot's number, so the slot itself serves as the position. It
    // must be from 0 to 9 to reach the file.
    if (edited < 0)
        edited = definition.slot;
    QStringList lines;
    for (int position = 0; position < MacroSlotCount; ++position)
        lines << (position == edited ? MacroRecordLinesOf(definition) : records[std::size_t(position)]);
    return startup::WriteTextLines(MacroSettingsFile("TRXLMacrMain.INI"), lines,
                                   MacroSettingsFile("TRXLMacrMain.TMP"));
}

std::optional<MacroToolbarFile> ReadMacroToolbarFile()
{
    const auto lines = startup::ReadTextLines(MacroSettingsFile("TRXLMacrMain2.INI"));
    if (!lines || lines->isEmpty())
        return std::nullopt;
    MacroToolbarFile file;
    file.mask = MacroLineNumber(lines->front());
    for (int i = 0; i < MacroSlotCount; ++i)
        file.names[i] = lines->value(i + 1).trimmed();
    return file;
}

bool WriteMacroToolbarFile(const MacroToolbarFile& file)
{
    QStringList lines{MacroNumberLine(file.mask)};
    // value() fills in for missing names, so the file gets eleven lines even from a shorter list.
    for (int i = 0; i < MacroSlotCount; ++i)
        lines << file.names.value(i).trimmed();
    return startup::WriteTextLines(MacroSettingsFile("TRXLMacrMain2.INI"), lines);
}

} // namespace excel
