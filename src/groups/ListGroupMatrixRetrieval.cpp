// A minute line's calculation workbook shown with the group it came from,
// until another group is selected.
#include "groups/ListGroupMatrix.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "transfer/GroupWindowBase.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace groups {

namespace {

constexpr int UnreadableWorkbookText = 7532;

} // namespace

// Shows the workbook file in place of the group's own and blocks editing while it is up. The two
// flags are set only if the show succeeds.
void ListGroupMatrix::ShowRetrievedWorkbook()
{
    const QString file = transfer::RetrievedGroupWorkbookFile();
    if (!QFileInfo::exists(file))
        return;
    QString error;
    if (Composition->ShowRetrievedWorkbook(file, error)) {
        ShowingRetrievedWorkbook = true;
        RetrievedWorkbookBlocksEdit = true;
        SetGroupToolStates();
    } else {
        ui::MsgBox(startup::Text(UnreadableWorkbookText) + QStringLiteral("\n\n") + error, ui::vbCritical);
    }
    // The file goes whether or not it could be shown, so it serves one request only.
    QFile::remove(file);
}

// Returns false only if the caller wants to keep the workbook and the current row is still the
// group shown; true means no retrieved workbook stands any more.
bool ListGroupMatrix::LeaveRetrievedWorkbook(bool keepSame)
{
    if (!ShowingRetrievedWorkbook)
        return true;
    const int row = CurrentRow();
    const bool same = row >= 0 && row < list_.count() && list_.row(row).group.index == Composition->ShownGroupIndex();
    if (keepSame && same)
        return false;
    ShowingRetrievedWorkbook = false;
    if (std::exchange(RetrievedWorkbookBlocksEdit, false))
        SetGroupToolStates();
    return true;
}

} // namespace groups
