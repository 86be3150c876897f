// The states the minute view gives the font and attachment tools for its
// current line, read from the line's flag field FreeField and the size of its
// attachment data (DataTextString).
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace minute {

// The attachment tools in the order of AttachmentToolIds.
enum AttachmentTool : int {
    EditRowTextTool,
    KillRowTextTool,
    CreateRowTextTool,
    CreateArrayTool,
    EditArrayTool,
    EditArrayCalcTool,
    KillArrayTool,
    AttachmentToolCount
};

inline constexpr std::array<const char*, AttachmentToolCount> AttachmentToolIds{
    "ID_EditRowText", "ID_KillRowText",   "ID_CreateRowText", "ID_CreateArray",
    "ID_EditArray",   "ID_EditArrayCalc", "ID_KillArray"};
inline constexpr std::array<const char*, 3> FontToolIds{"ID_Italic", "ID_Bold", "ID_Underline"};

// Line data above this many bytes carries attachments.
constexpr qsizetype AttachmentDataThreshold = 99;

// What one look at the current line gives; an empty optional leaves the tool as it is.
struct MinuteToolStates {
    std::array<bool, 3> FontChecked{}; // italic, bold, underline
    std::array<std::optional<bool>, AttachmentToolCount> Enabled{};
    // True shows ID_EditArrayCalc and hides ID_EditArray; false the reverse.
    std::optional<bool> ArrayCalcShown;
};

struct MinuteLineFacts {
    bool HasLine = false;        // the current row is a line of the minute
    QString FreeField;           // its flag field
    qsizetype DataTextBytes = 0; // size of its attachment data
    bool SeveralRowsSelected = false;
    bool GroupChangeIsLocked = false;
};

MinuteToolStates ToolStatesOfMinuteLine(const MinuteLineFacts& line);

} // namespace minute
