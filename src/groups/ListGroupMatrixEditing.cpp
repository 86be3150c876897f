// The band "Editing" of the group window, shown in edit mode: the print area
// and the print preview of the composition, and its clipboard commands.
#include "database/DirectoryFiles.h"
#include "groups/ListGroupMatrix.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetPrint.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"

#include <QDialog>

namespace groups {

using startup::Text;

namespace {

struct EditingTool {
    const char* id;
    int tip; // 0: a separator
    int caption;
};

const EditingTool EditingTools[] = {
    {"ID_PrintArea", 2007, 9124},   {"ID_PrintPreview", 6717, 6717}, {"", 0, 0},
    {"ID_Couper", 1831, 1831},      {"ID_Copier", 1809, 9127},       {"ID_Coller", 1622, 9128},
    {"ID_Erase", 2309, 2309},       {"ID_Cancel", 143, 143},         {"", 0, 0},
    {"ID_FindReplace", 5685, 9125}, {"ID_WriteVar", 3589, 9126},
};

// Below the three rows of the window's tools.
constexpr int EditingRow = 3;

} // namespace

void ListGroupMatrix::BuildEditingBand()
{
    toolbar::Band* band = SSActiveToolBars1->addBand(QStringLiteral("Editing"), toolbar::BandKind::ToolBar);
    band->setDock(toolbar::DockArea::Top, EditingRow, 0);
    for (const EditingTool& t : EditingTools) {
        if (t.tip == 0) {
            band->appendSeparator();
            continue;
        }
        toolbar::Tool* tool = SSActiveToolBars1->addTool(QString::fromLatin1(t.id), toolbar::ToolKind::Button);
        tool->setCaption(Text(t.caption));
        tool->setToolTip(Text(t.tip));
        band->appendTool(tool->id());
    }
}

void ListGroupMatrix::SetEditingToolStates(bool hasGroup)
{
    const bool edit = SharedModeEdit == EditMode;
    for (const EditingTool& t : EditingTools)
        if (t.tip != 0)
            SSActiveToolBars1->tool(QString::fromLatin1(t.id))->setEnabled(edit && hasGroup);
}

bool ListGroupMatrix::RunEditingTool(const QString& id)
{
    const auto is = [&id](const char* name) { return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("ID_PrintArea")) {
        sheet::Sheet& rows = Composition->Rows();
        if (!rows.selection().areas.empty())
            rows.pageSetup().printArea = rows.selection().areas.front();
    } else if (is("ID_PrintPreview")) {
        sheet::PreviewSheet(Composition->Rows(), this, [](QDialog& dialog) { database::RunModal(dialog); });
    } else if (is("ID_Couper")) {
        Composition->CutInCompositionSheet();
    } else if (is("ID_Copier")) {
        Composition->CopyInCompositionSheet();
    } else if (is("ID_Coller")) {
        Composition->PasteInCompositionSheet();
    } else if (is("ID_Erase")) {
        Composition->EraseInCompositionSheet();
    } else {
        return false;
    }
    F1BookComposition->setFocus();
    return true;
}

} // namespace groups
