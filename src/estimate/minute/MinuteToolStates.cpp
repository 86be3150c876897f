/*
 * Derives the font checks and attachment tool states of one line from plain facts, touching
 * neither window nor database. Fonts are settled first, then successive early returns switch the
 * attachment tools off for no line, several rows or a locking status. What remains is decided by
 * data size and by the attachment letter's row in a table.
 */
#include "estimate/minute/MinuteToolStates.h"

#include <algorithm>

namespace minute {

namespace {

constexpr qsizetype FreeFieldCellLength = 10;
constexpr qsizetype StatusPosition = 4;
constexpr qsizetype FirstFontPosition = 5;
constexpr qsizetype AttachmentKindPosition = 9;

struct AttachmentRow {
    QChar Kind;
    std::array<bool, AttachmentToolCount> Enabled;
    bool ArrayCalcShown;
};

// Edit/kill row text, create row text, create array, edit array, edit array calc, kill array.
constexpr std::array<AttachmentRow, 6> AttachmentRows{{
    {QChar(u' '), {true, true, false, true, false, false, false}, false},
    {QChar(u'W'), {true, true, false, true, false, false, false}, false},
    {QChar(u'X'), {false, false, true, false, true, false, true}, false},
    {QChar(u'V'), {false, false, true, false, false, true, true}, true},
    {QChar(u'Z'), {true, true, false, false, true, false, true}, false},
    {QChar(u'Y'), {true, true, false, false, false, true, true}, true},
}};

// Writes a definite false into each attachment tool, unlike an empty optional, and keeps the font
// checks already read.
MinuteToolStates WithAttachmentToolsOff(MinuteToolStates states)
{
    states.Enabled.fill(false);
    states.ArrayCalcShown = false;
    return states;
}

} // namespace

MinuteToolStates ToolStatesOfMinuteLine(const MinuteLineFacts& line)
{
    MinuteToolStates states;
    if (!line.HasLine)
        return WithAttachmentToolsOff(states);
    // A font character that cannot be read counts as set.
    for (qsizetype i = 0; i < qsizetype(states.FontChecked.size()); ++i) {
        // Positions count from 1, so the fonts sit at indexes 4 to 6. A five-character field
        // yields a real italic state, while bold and underline count as set.
        const qsizetype at = FirstFontPosition - 1 + i;
        states.FontChecked[std::size_t(i)] = at >= line.FreeField.size() || line.FreeField.at(at) == u'X';
    }
    if (line.SeveralRowsSelected)
        return WithAttachmentToolsOff(states);
    // Padding and cutting to ten characters keeps the reads below in range. The fonts are read
    // from the unpadded field, since a blank would clear them.
    const QString cell = line.FreeField.leftJustified(FreeFieldCellLength, u' ', true);
    const QChar status = cell.at(StatusPosition - 1);
    if (status == u'S' || status == u'T' || status == u'R' || (status == u'U' && line.GroupChangeIsLocked))
        return WithAttachmentToolsOff(states);
    const bool lockedInGroup = status == u'V' && line.GroupChangeIsLocked;
    // At 99 bytes the line offers only the two create tools; at 100 the attachment letter decides.
    if (line.DataTextBytes <= AttachmentDataThreshold) {
        states = WithAttachmentToolsOff(states);
        states.Enabled[CreateRowTextTool] = !lockedInGroup;
        states.Enabled[CreateArrayTool] = !lockedInGroup;
        return states;
    }
    const QChar kind = cell.at(AttachmentKindPosition - 1);
    for (const AttachmentRow& row : AttachmentRows)
        if (row.Kind == kind) {
            // A letter without a row copies nothing, so the tools stay as they are unless the
            // group lock below applies.
            std::copy(row.Enabled.begin(), row.Enabled.end(), states.Enabled.begin());
            states.ArrayCalcShown = row.ArrayCalcShown;
        }
    // The lock stops creating and deleting but not editing: with letter V, ID_CreateRowText and
    // ID_KillArray go off while ID_EditArrayCalc stays on.
    if (lockedInGroup)
        for (const AttachmentTool tool : {KillRowTextTool, CreateRowTextTool, CreateArrayTool, KillArrayTool})
            states.Enabled[tool] = false;
    return states;
}

} // namespace minute
