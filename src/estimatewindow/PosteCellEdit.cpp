// The estimate window's cell-edit protocol: while a cell of one of its sheets is
// edited, the commands that must not run meanwhile are off; the end or the
// abandon of the edit gives the view its tools back.
#include "estimatewindow/Poste.h"

#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QTabBar>

namespace estimatewindow {

using startup::G;

namespace {

// Off while a cell is edited: editing, clipboard and view commands.
const char* const EditLockedTools[] = {"ID_Copy",
                                       "ID_ButtonCopy",
                                       "ID_Effacer",
                                       "ID_Paste",
                                       "ID_ButtonPaste",
                                       "ID_Cut",
                                       "ID_CopyCell",
                                       "ID_PasteCell",
                                       "ID_Inserer",
                                       "ID_Detruire",
                                       "ID_Gestionnairedeposte",
                                       "ID_Bordereau",
                                       "ID_Minutes",
                                       "ID_Reorganiser",
                                       "ID_Nomenclatures",
                                       "ID_Feuilled'environnement"};
const char* const TaskCreationTools[] = {"ID_Nouveauposte", "ID_Nouveausous-poste"};

} // namespace

void Poste::ConnectCellEdits()
{
    // Connected after the sheets' own edit handlers: the cancel flag is their last word.
    for (int i = 0; i < int(views_.size()); ++i) {
        sheet::SheetView* view = views_[std::size_t(i)];
        connect(view, &sheet::SheetView::StartEdit, this, [this, i](QString&, int& cancel) {
            if (cancel == 0)
                CellEditStarted(i);
        });
        connect(view, &sheet::SheetView::EndEdit, this, [this, i, view](QString&, int& cancel) {
            if (cancel == 0 && view->isEditing())
                CellEditEnded(i);
        });
        connect(view, &sheet::SheetView::CancelEdit, this, [this, i] { CellEditEnded(i); });
    }
}

void Poste::CellEditStarted(int index)
{
    G().SheetCursorMode = true;
    if (index == EstimateSheetIndex) {
        Keys.EditInProgress = true;
        Keys.EditStartRow = views_[0]->Row();
        Keys.EditStartColumn = views_[0]->Col();
    }
    toolbar::ToolBarModel* bar = toolbars::MainToolBarModel();
    if (bar) {
        for (const char* id : EditLockedTools)
            if (toolbar::Tool* tool = bar->tool(QLatin1String(id)))
                tool->setEnabled(false);
        if (index == EstimateSheetIndex)
            for (const char* id : TaskCreationTools)
                if (toolbar::Tool* tool = bar->tool(QLatin1String(id)))
                    tool->setEnabled(false);
    }
    tabStrip_->setEnabled(false);
    Keys.EditStartedByDoubleClick = false;
}

void Poste::CellEditEnded(int index)
{
    G().SheetCursorMode = false;
    if (index == EstimateSheetIndex) {
        Keys.EditInProgress = false;
        Keys.EditStartRow = 0;
        if (TheWhereAmIString == QLatin1String("B"))
            GlobalVarsWereAssigned = false;
    }
    // The view's own table knows which of its commands are built. A value typed in the minute
    // is often the last thing before the user leaves it: the table runs once the edit's command
    // is over, unless the view switch set the tools meanwhile.
    if (index == MinuteSheetIndex && TheWhereAmIString == QLatin1String("M"))
        toolbars::UpdateMenusForCurrentViewLater();
    else
        toolbars::UpdateMenusForCurrentView(0);
    tabStrip_->setEnabled(true);
}

} // namespace estimatewindow
