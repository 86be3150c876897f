// The group window's answers to its composition, and the composition's tools.
#include "groups/GroupComposition.h"
#include "groups/GroupList.h"
#include "groups/GroupListModel.h"
#include "groups/ListGroupMatrix.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"

#include <QTableView>

namespace groups {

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

void ListGroupMatrix::UndoChanged()
{
    if (!SSActiveToolBars1 || !Composition)
        return;
    toolbar::Tool* cancel = SSActiveToolBars1->tool(QStringLiteral("ID_Cancel"));
    const bool can = Composition->CanUndo();
    cancel->setEnabled(can);
    cancel->setToolTip(can ? Composition->UndoText() : startup::Text(143));
}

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

} // namespace groups
