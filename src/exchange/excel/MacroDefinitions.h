// The user's macro definitions, two text files of the user settings folder (lines ended
// by CR LF, numbers written " n "): TRXLMacrMain.INI holds ten records of fifteen lines,
// one per slot; TRXLMacrMain2.INI the toolbar mask and the ten slots' names.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace excel {

constexpr int MacroSlotCount = 10;

// One slot's record of TRXLMacrMain.INI.
struct MacroDefinition {
    int slot = 0;
    QString name;          // empty: the default name
    QString dataFile;      // the workbook a run writes the view's data into
    QString macroWorkbook; // the workbook holding the macro
    QString workingCopy;   // the copy of the macro workbook the office program opens
    bool NomTakeEnvirIntoAccount = false;
    bool NomRowMode = false;
    bool openInExcel = true;
    QString view; // the view letter at definition time, trimmed
    int TheKeyOne = 0;
    int TheKeyTwo = 0;
    int DisplayWhatInNoms = 0;
    int NomGroupTheRows = 0;
};

// The record whose first line reads as `slot`; nothing when the file is missing or holds
// no complete record for it.
std::optional<MacroDefinition> ReadMacroDefinition(int slot);
// Rewrites TRXLMacrMain.INI whole with `definition` in the record of its slot; the other
// records are kept, their first line renumbered by position. A missing file starts from
// ten default records. False when the file could not be written.
bool WriteMacroDefinition(const MacroDefinition& definition);

// TRXLMacrMain2.INI: the mask of the macro tools shown and the slots' names.
struct MacroToolbarFile {
    int mask = 0;
    QStringList names = QStringList(MacroSlotCount);
};
std::optional<MacroToolbarFile> ReadMacroToolbarFile();
bool WriteMacroToolbarFile(const MacroToolbarFile& file);

} // namespace excel
