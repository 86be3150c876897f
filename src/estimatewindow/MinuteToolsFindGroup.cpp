// Find Source on a line that came from a group: the group's rows selected in
// the minute, and the group shown in its base's window, with the calculation
// workbook the line keeps when the user takes the group back.
#include "estimatewindow/MinuteToolsPart.h"

#include "attachments/LineAttachments.h"
#include "attachments/SpreadMinutes.h"
#include "database/FieldFiles.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/GroupWindowBase.h"

#include <QFile>
#include <QWidget>

#include <cmath>

namespace estimatewindow {

using startup::Text;
using namespace detail;

namespace {

constexpr int UnreadableWorkbookText = 7532;
constexpr int RetrieveQuestionText = 7659;
constexpr int RetrieveChoicesText = 7660;
constexpr int RetrieveQuestionTitle = 7661;
constexpr int EditModeRefusalText = 7662;
// A row counts as a minute line in the flag scan below only when its key cell holds exactly this
// many characters.
constexpr int TaskKeyLength = 16;
constexpr int LastGroupColumn = 256;
// FreeField: the free group marks (position 3) and the lock marks (position 4), 0-based.
constexpr int FreeGroupFlag = 2;
constexpr int LockedGroupFlag = 3;

// Flag texts may be shorter than the position asked for. A missing character reads as a space,
// which matches none of the letters tested here, and upper-casing lets the callers compare with
// capitals only.
QChar FlagAt(const QString& flags, int position)
{
    return flags.size() > position ? flags.at(position).toUpper() : QLatin1Char(' ');
}

} // namespace

// Reads the line MinuteRecordset stands on, so the caller must have positioned it. FindOnly means
// there is no workbook of kind Z or X, or the user declined it; FindAlone means the workbook is
// not a group calculation; Stop means a failure or Cancel. Once the workbook has been extracted,
// it stays on disk only for Retrieve, where the group window needs it.
MinuteToolsPart::GroupLineSearch MinuteToolsPart::AskToRetrieveGroup()
{
    QString flags;
    QByteArray memo;
    Quietly([&] {
        dao::Recordset& line = session_.Minute.MinuteRecordset;
        flags = line("FreeField").Value().toString();
        database::ReadFieldBytes(line("DataTextString"), memo);
    });
    const QChar kind = FlagAt(flags, attachments::AttachmentKindPosition);
    if (kind != QLatin1Char('Z') && kind != QLatin1Char('X'))
        return GroupLineSearch::FindOnly;
    const QString file = transfer::RetrievedGroupWorkbookFile();
    // A workbook left by an earlier search has to go before the new one is written under the same
    // name. A true result from the deletion ends the search, and the extraction is then not tried.
    if (startup::DeleteFileIfExists(file, true) ||
        !attachments::ExtractLineAttachment(memo, flags, attachments::AttachedFile::Workbook, file))
        return GroupLineSearch::Stop;
    sheet::Workbook book;
    try {
        book.read(file);
    } catch (const std::exception&) {
        QFile::remove(file);
        ui::MsgBox(Text(UnreadableWorkbookText), ui::vbCritical);
        return GroupLineSearch::Stop;
    }
    // The line carries some other workbook, so there is nothing to give back to the group;
    // ShowSourceOfLine then also leaves the minute's selection as it is.
    if (!attachments::IsGroupCalcWorkbook(book)) {
        QFile::remove(file);
        return GroupLineSearch::FindAlone;
    }
    const int answer = ui::MsgBox(Text(RetrieveQuestionText) + QStringLiteral("\r\r") + Text(RetrieveChoicesText),
                                  ui::vbYesNoCancel | ui::vbQuestion, Text(RetrieveQuestionTitle));
    if (answer == ui::vbYes)
        return GroupLineSearch::Retrieve;
    // No and Cancel both drop the extracted file, but No still goes on to show the group.
    QFile::remove(file);
    return answer == ui::vbNo ? GroupLineSearch::FindOnly : GroupLineSearch::Stop;
}

// Looks the flags up by the key and line number shown in the row, so scanning many rows does not
// depend on where MinuteRecordset stands. An empty result reads as blanks through FlagAt and makes
// the row neither header nor member.
QString MinuteToolsPart::FlagsOfRow(int row)
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    QString flags;
    Quietly([&] {
        flags = FlagsOfLine(session_.WPRObject, sheet.text(row, minute::TaskKeyColumn),
                            int(sheet.number(row, minute::LineNumberSheetColumn)));
    });
    return flags;
}

// Finds the group's last row in one of two ways: by the level column when the group structure is
// displayed, otherwise by the flag letters of each row. The active row must be the group's header;
// from a member row of the flag scan nothing is selected.
void MinuteToolsPart::SelectGroupOfCurrentRow()
{
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int row = sheet.activeCell().row;
    const int lastRow = sheet.lastRow();
    int last = row;
    const auto& map = session_.Minute.Map;
    if (map.SHAREDFieldGroupStructure > 0 && map.SHAREDColGroupStructure > 0) {
        // The cell gives a floating-point number; rounding makes 2.9999 a level 3, where a plain
        // conversion would give 2.
        const auto levelOf = [&](int r) { return int(std::lround(sheet.number(r, map.SHAREDColGroupStructure))); };
        const int level = levelOf(row);
        if (level < 1 || level > HighestStructureLevel)
            return;
        // The group runs while the levels stay deeper than the header's. With levels 2, 3, 3, 2
        // from row 10 on, end stops at 13 and last becomes 12. If no row closes the run before the
        // sheet ends, last stays on the header and nothing is selected.
        int end = row + 1;
        while (end <= lastRow && levelOf(end) > level)
            ++end;
        last = end <= lastRow ? end - 1 : row;
    } else {
        // The option decides which pair of marks counts: V for a header and U for a member in the
        // fourth position, or F and G in the third.
        const bool locked = session_.Options.GroupChangeIsLocked;
        const auto isHeader = [&](const QString& flags) {
            return locked ? FlagAt(flags, LockedGroupFlag) == QLatin1Char('V')
                          : FlagAt(flags, FreeGroupFlag) == QLatin1Char('F');
        };
        const auto isMember = [&](const QString& flags) {
            return locked ? FlagAt(flags, LockedGroupFlag) == QLatin1Char('U')
                          : FlagAt(flags, FreeGroupFlag) == QLatin1Char('G');
        };
        if (!isHeader(FlagsOfRow(row)))
            return;
        // With this bit set, a header met further down is taken as a heading inside the group.
        // Without it, the next header ends the group, which keeps two adjacent groups apart.
        const bool subHeadings = (session_.Options.SecondEnvirWord & SubGroupHeadingsBit) != 0;
        for (int next = row + 1; next <= lastRow; ++next) {
            const QString flags = FlagsOfRow(next);
            if (sheet.text(next, minute::TaskKeyColumn).size() != TaskKeyLength ||
                !(isMember(flags) || (subHeadings && isHeader(flags))))
                break;
            last = next;
        }
    }
    // A header with no rows under it leaves the user's selection untouched.
    if (last == row)
        return;
    sheet::Workbook& book = *session_.Workbooks[2];
    // The earlier repaint state is put back rather than simply switched on, so a caller that had
    // turned painting off keeps it off.
    const bool repaint = book.repaint();
    book.setRepaint(false);
    sheet.setSelection(sheet::Range{row, 1, last, LastGroupColumn});
    book.setRepaint(repaint);
    MinuteView().AssignSelLines();
}

// True means the request has been dealt with, even by a refusal, and the caller must stop. False
// means that open is null or not a group window; the cast gives null in both cases.
bool MinuteToolsPart::FindGroupInOpenWindow(QWidget* open, bool retrieve)
{
    auto* groups = dynamic_cast<transfer::GroupWindowBase*>(open);
    if (groups == nullptr)
        return false;
    startup::Globals& g = startup::G();
    // A group being edited cannot take the workbook back, so the extracted file and the request
    // are both dropped here. A plain search is still allowed in edit mode.
    if (retrieve && groups->InEditMode()) {
        QFile::remove(transfer::RetrievedGroupWorkbookFile());
        ui::MsgBox(Text(EditModeRefusalText), ui::vbExclamation);
        g.DialogParam10.clear();
        window_.GiveFocusTOActiveControl();
        return true;
    }
    // The request is passed through this global only for the length of MatchTheGroup. Clearing it
    // right after keeps a later search from being taken for a retrieval.
    g.DialogParam10 = retrieve ? QLatin1String(transfer::RetrieveTheGroupRequest) : QString();
    bool import = false;
    groups->MatchTheGroup(g.DialogParam3, g.DialogParam4, import, false);
    g.DialogParam10.clear();
    open->raise();
    open->activateWindow();
    return true;
}

} // namespace estimatewindow
