// The group window's answers to its composition, and the composition's tools.
#include "database/DatabaseCreation.h"
#include "groups/GroupComposition.h"
#include "groups/GroupList.h"
#include "groups/GroupListModel.h"
#include "groups/ListGroupMatrix.h"
#include "platform/dao/Dao.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QTableView>

namespace groups {

using startup::Text;

namespace {

// A Groups table this narrow predates documents and locks.
constexpr int OldGroupsFieldCount = 9;

} // namespace

// A group counts as marked when its row in the list holds a non-empty quantity. A shown group that
// is not in the list gives a negative row and so counts as unmarked.
bool ListGroupMatrix::ShownGroupMarked() const
{
    const int row = list_.findIndex(Composition->ShownGroupIndex());
    return row >= 0 && !list_.row(row).quantity.isEmpty();
}

bool ListGroupMatrix::ShownGroupLocked() const
{
    const int row = list_.findIndex(Composition->ShownGroupIndex());
    return row >= 0 && list_.row(row).group.locked;
}

// Matches ID_Cancel to the composition's undo state: the tooltip names the step that would be
// undone, or falls back to the plain text 143 when there is none. Does nothing while the toolbar
// or the composition does not exist.
void ListGroupMatrix::UndoChanged()
{
    if (!SSActiveToolBars1 || !Composition)
        return;
    toolbar::Tool* cancel = SSActiveToolBars1->tool(QStringLiteral("ID_Cancel"));
    const bool can = Composition->CanUndo();
    cancel->setEnabled(can);
    cancel->setToolTip(can ? Composition->UndoText() : startup::Text(143));
}

// Replaces the listed groups but keeps the current sort order. The list is filled before the model
// is reset, so the view rereads the new rows. The search pattern is dropped and each row is
// unhidden, so no earlier filtering carries over to the new list.
void ListGroupMatrix::ListOnlyGroups(const std::vector<GroupRecord>& groups)
{
    list_.setGroups(groups, list_.order());
    ThePattern.clear();
    model_->reset();
    for (int row = 0; row < list_.count(); ++row)
        F1BookGROUP->setRowHidden(row, false);
    ShowCount(list_.count());
    SetCurrentRow(0);
    ShowCurrentGroup();
}

// Returns false when the table has more than nine fields and needs no upgrade. Otherwise returns
// true, whether the user declined, the upgrade failed or it succeeded. Four fields are appended,
// so a nine-field table ends with 13 and passes the first test next time.
bool ListGroupMatrix::UpgradeGroupsTable()
{
    int fields = 0;
    dao::ErrorNumberOf([&] { fields = base_.TableDefs()[QStringLiteral("Groups")].Fields().Count(); });
    if (fields > OldGroupsFieldCount)
        return false;
    const QString question = Text(3788) + QLatin1Char('\r') + Text(5992) + QLatin1Char('\r') + Text(4564) +
                             QStringLiteral("\r\r") + Text(6825);
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, Text(1453)) != ui::vbYes)
        return true;
    // The shown group is recorded while the base is still open. The window's own connection must
    // then be closed, because the upgrade opens the same file exclusively (the second argument of
    // OpenDatabase).
    RecordTheCurrentGroupShown(true);
    CloseBase();
    dao::Error failure(0, QString());
    const int error = dao::ErrorNumberOf(
        [&] {
            dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(ZeFullBaseName, true);
            const dao::TableDef groups = base.TableDefs()[QStringLiteral("Groups")];
            database::AppendField(groups, {QStringLiteral("WinWord"), dao::dbMemo});
            database::AppendField(groups, {QStringLiteral("LockTheGroup"), dao::dbInteger});
            database::AppendField(groups, {QStringLiteral("FreeOne"), dao::dbText, 10});
            database::AppendField(groups, {QStringLiteral("FreeTwo"), dao::dbText, 10});
            base.Close();
        },
        &failure);
    if (error != 0)
        ui::MsgBox(failure.Description(), ui::vbCritical, Text(2754));
    else
        ui::MsgBox(Text(3971), ui::vbInformation);
    // The window closes after a failed upgrade as well as a successful one, since its base was
    // closed above.
    CloseMe();
    return true;
}

} // namespace groups
