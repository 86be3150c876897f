// The band "Editing" of the group window, shown in edit mode: printing, the
// clipboard commands of the composition sheet, and the format and dialog tools
// of a calculation group's sheet (the shared sheet tools).
#include "groups/GroupWorkbook.h"
#include "groups/ListGroupMatrix.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"
#include "platform/ui/Twips.h"
#include "sheetdialogs/SheetTools.h"
#include "startup/Globals.h"

#include <QFontDatabase>
#include <QToolBar>

#include <algorithm>

namespace groups {

using startup::Text;

namespace {

// The band "Editing", the calculation sheet's band below it, or the format menu there.
enum class Place { Band, SheetBand, FormatMenu };

// One entry of the table that drives both the building of the tools and their enabling. The
// defaults describe a plain button on the first band that is available for any group in edit mode.
struct EditingTool {
    const char* id;
    int tip;     // 0: a separator
    int caption; // 0: its picture
    toolbar::ToolKind kind = toolbar::ToolKind::Button;
    Place place = Place::Band;
    bool calcSheetOnly = false; // enabled while a calculation sheet is in front
    int width = 0;              // combos, pixels
};

constexpr auto StateButton = toolbar::ToolKind::StateButton;
constexpr auto ComboBox = toolbar::ToolKind::ComboBox;
constexpr int FormatMenuCaption = 9046;
const QString FormatMenuId = QStringLiteral("ID_FormatMenu");

// The order here is the order on the bands and in the menu. ID_Zoom must come before the first
// FormatMenu entry, because the menu is inserted at the position ID_Zoom already has. Place and
// calcSheetOnly are independent: ID_FindReplace sits on the sheet band, yet it is enabled by the
// edit mode and the presence of a group, not by the sheet in front.
const EditingTool EditingTools[] = {
    {"ID_PrintArea", 2007, 9124},
    {"ID_PrintPreview", 6717, 6717},
    {"ID_Print", 3541, 9048},
    {"ID_PageSetup", 2003, 9049},
    {"", 0, 0},
    {"ID_Couper", 1831, 1831},
    {"ID_Copier", 1809, 9127},
    {"ID_Coller", 1622, 9128},
    {"ID_Erase", 2309, 2309},
    {"ID_Cancel", 143, 143},
    {"ID_FindReplace", 5685, 9125, toolbar::ToolKind::Button, Place::SheetBand},
    {"ID_WriteVar", 3589, 9126, toolbar::ToolKind::Button, Place::SheetBand},
    {"ID_Font", 1538, 1538, ComboBox, Place::SheetBand, true, 118},
    {"ID_Size", 6229, 6229, ComboBox, Place::SheetBand, true, 40},
    {"ID_Bold", 5280, 0, StateButton, Place::SheetBand, true},
    {"ID_Italic", 3639, 0, StateButton, Place::SheetBand, true},
    {"ID_Underline", 6117, 0, StateButton, Place::SheetBand, true},
    {"ID_AlignLeft", 970, 0, StateButton, Place::SheetBand, true},
    {"ID_Center", 1377, 0, StateButton, Place::SheetBand, true},
    {"ID_AlignRight", 969, 0, StateButton, Place::SheetBand, true},
    {"ID_Fusionneretcentrer", 2967, 0, StateButton, Place::SheetBand, true},
    {"ID_Zoom", 955, 955, ComboBox, Place::SheetBand, true, 55},
    {"ID_Filling", 1824, 1824, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_CharColor", 1821, 1821, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_Alignment", 2004, 2004, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_Border", 1285, 1285, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_NumberFormat", 1999, 1999, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_Hauteurdeligne...", 2000, 2000, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_Largeurdescolonnes...", 2001, 2001, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_CellsProtection", 2010, 2010, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_GridSettings", 2006, 2006, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_InsertRows", 3593, 3593, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_InsertCols", 3591, 3591, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_RemoveRows", 2163, 2163, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_RemoveCols", 2162, 2162, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_InsertCheckBox", 3599, 3599, toolbar::ToolKind::Button, Place::FormatMenu, true},
    {"ID_InsertListBox", 3602, 3602, toolbar::ToolKind::Button, Place::FormatMenu, true},
};

constexpr int FontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};
// Cell fonts store their size in twentieths of a point, so a stored 240 is shown as 12.
constexpr int TwentiethsPerPoint = 20;
constexpr int PaletteBelowTool = 320, PaletteRightOfTool = 20; // twips

// Below the three rows of the window's tools.
constexpr int EditingRow = 3;
const QString SheetBandName = QStringLiteral("EditingSheet");

// What the shared sheet tools ask of the group window: its composition sheet, its undo step.
class CompositionSheetTools : public sheetcommands::SheetToolHost {
public:
    // Keeps references to the composition and the window, so it must not outlive them.
    // RunEditingTool makes one on the stack for each call.
    CompositionSheetTools(GroupComposition& composition, QWidget& window, QPoint palette)
        : composition_(composition), window_(window), palette_(palette)
    {
    }
    sheet::SheetView& ToolView() override { return *composition_.F1BookGROUP1; }
    QWidget* ToolOwner() override { return &window_; }
    // Commits the sheet step in progress before a new one begins under this label, so each tool's
    // change can be undone separately.
    void SheetUndoPoint(const QString& label) override { composition_.CommitAndBeginSheetTrans(label); }
    // Only a real change marks the composition as changed; the sheet is repainted either way.
    void SheetToolDone(bool changed) override
    {
        if (changed)
            composition_.MarkChanged();
        composition_.F1BookGROUP1->update();
    }
    QString NameDestination() const override { return QStringLiteral("INGROUPS"); }
    QPoint ColorPalettePlace() const override { return palette_; }

private:
    GroupComposition& composition_;
    QWidget& window_;
    QPoint palette_;
};

} // namespace

// Creates the two bands and their tools from the table, then fills the three combos. It has to run
// before the methods that set tool states, since they look the tools up by id.
void ListGroupMatrix::BuildEditingBand()
{
    toolbar::Band* band = SSActiveToolBars1->addBand(QStringLiteral("Editing"), toolbar::BandKind::ToolBar);
    band->setDock(toolbar::DockArea::Top, EditingRow, 0);
    toolbar::Band* sheetBand = SSActiveToolBars1->addBand(SheetBandName, toolbar::BandKind::ToolBar);
    sheetBand->setDock(toolbar::DockArea::Top, EditingRow + 1, 0);
    toolbar::Tool* formatMenu = nullptr;
    for (const EditingTool& t : EditingTools) {
        // Separators go to the first band whatever their entry says, and their empty id is never
        // registered as a tool.
        if (t.tip == 0) {
            band->appendSeparator();
            continue;
        }
        const QString id = QString::fromLatin1(t.id);
        toolbar::Tool* tool = SSActiveToolBars1->addTool(id, t.kind);
        // An entry without a caption uses its tip as the caption and also gets a picture. ID_Bold,
        // for example, has caption 0, so text 5280 serves as both caption and tooltip.
        tool->setCaption(Text(t.caption == 0 ? t.tip : t.caption));
        tool->setToolTip(Text(t.tip));
        if (t.caption == 0)
            tool->setPicture(sheetcommands::FormatToolIcon(id, Text(t.tip)));
        if (t.width > 0) {
            tool->setWidth(t.width);
            tool->setEditable(true);
        }
        if (t.place != Place::FormatMenu) {
            (t.place == Place::Band ? band : sheetBand)->appendTool(id);
            continue;
        }
        // The menu is created at the first entry that belongs in it, and placed just before the
        // zoom combo. Later entries are only appended to its band.
        if (!formatMenu) {
            formatMenu = SSActiveToolBars1->addTool(FormatMenuId, toolbar::ToolKind::Menu);
            formatMenu->setCaption(Text(FormatMenuCaption));
            formatMenu->setToolTip(Text(FormatMenuCaption));
            sheetBand->insertTool(sheetBand->indexOf(QStringLiteral("ID_Zoom")), FormatMenuId);
        }
        formatMenu->menuBand()->appendTool(id);
    }
    toolbar::Tool* fonts = SSActiveToolBars1->tool(QStringLiteral("ID_Font"));
    for (const QString& family : QFontDatabase::families())
        fonts->addItem(family);
    toolbar::Tool* sizes = SSActiveToolBars1->tool(QStringLiteral("ID_Size"));
    for (const int size : FontSizes)
        sizes->addItem(QString::number(size));
    toolbar::Tool* zoom = SSActiveToolBars1->tool(QStringLiteral("ID_Zoom"));
    // There is one item for each whole percent, without gaps, so an item's index is its percentage
    // minus FirstZoomEntry. UpdateSheetFormatTools relies on this to select the current zoom.
    for (int percent = sheetcommands::FirstZoomEntry; percent <= sheetcommands::LastZoomEntry; ++percent)
        zoom->addItem(QStringLiteral("%1 %").arg(percent));
}

// True only for a group with IntelliGroup set, a shown index above zero, and the calculation sheet
// as the workbook's current sheet. The format tools and the row tools both depend on this test.
bool ListGroupMatrix::CalcSheetInFront() const
{
    return Composition->IntelliGroup && Composition->ShownGroupIndex() > 0 &&
           F1BookComposition->workbook().currentSheet() == CalcSheet;
}

// Sets the tools that do not depend on which sheet is in front, then leaves the others to
// EnableCalcSheetTools. Separators are skipped because no tool exists for them.
void ListGroupMatrix::SetEditingToolStates(bool hasGroup)
{
    const bool edit = SharedModeEdit == EditMode;
    for (const EditingTool& t : EditingTools)
        if (t.tip != 0 && !t.calcSheetOnly)
            SSActiveToolBars1->tool(QString::fromLatin1(t.id))->setEnabled(edit && hasGroup);
    EnableCalcSheetTools();
}

// Enables the format tools when the calculation sheet is in front and the row tools when it is
// not, so the two sets are never enabled together. It ends by refreshing the pressed states and
// combos.
void ListGroupMatrix::EnableCalcSheetTools()
{
    const bool calcSheet = CalcSheetInFront();
    for (const EditingTool& t : EditingTools)
        if (t.calcSheetOnly)
            SSActiveToolBars1->tool(QString::fromLatin1(t.id))->setEnabled(calcSheet);
    SSActiveToolBars1->tool(FormatMenuId)->setEnabled(calcSheet);
    // The row tools serve the rows of the group shown.
    const bool edit = SharedModeEdit == EditMode;
    const bool rowTools = edit && !EmptyDatabase && Composition->ShownGroupIndex() > 0 && !calcSheet;
    toolbar::Tool* killRow = SSActiveToolBars1->tool(QStringLiteral("ID_KillArticles"));
    toolbar::Tool* virtualRow = SSActiveToolBars1->tool(QStringLiteral("ID_InsertVirtualArticle"));
    killRow->setVisible(edit);
    killRow->setEnabled(rowTools);
    virtualRow->setVisible(edit);
    // A virtual row needs an IntelliGroup as well as the conditions for the other row tool.
    virtualRow->setEnabled(rowTools && Composition->IntelliGroup);
    UpdateSheetFormatTools();
}

// Makes the format tools show the formatting of the current selection. It and EnableCalcSheetTools
// call each other: the enabled state of ID_Bold stands for the whole set, and once it agrees with
// the sheet in front the calls stop.
void ListGroupMatrix::UpdateSheetFormatTools()
{
    if (toolbarBusy_ || closing_)
        return;
    // Another sheet in front changes which tools serve.
    if (SSActiveToolBars1->tool(QStringLiteral("ID_Bold"))->enabled() != CalcSheetInFront())
        return EnableCalcSheetTools();
    if (SharedModeEdit != EditMode || !CalcSheetInFront())
        return;
    // Setting states and combo entries can lead back into this method; the flag makes such a
    // nested call return at once. It has to be cleared at the end, or the tools would no longer
    // follow the selection.
    toolbarBusy_ = true;
    const sheet::CellFormat& format = sheetcommands::SelectionFormat(F1BookComposition->sheet());
    const auto press = [this](const QString& id, bool on) { SSActiveToolBars1->tool(id)->setState(on ? 1 : 0); };
    press(QStringLiteral("ID_Bold"), format.font.bold);
    press(QStringLiteral("ID_Italic"), format.font.italic);
    press(QStringLiteral("ID_Underline"), format.font.underline);
    // The four alignment buttons act as a group: the one equal to the cell's alignment is pressed
    // and the others are released. With any other alignment all four are released.
    for (const sheet::HAlign alignment :
         {sheet::HAlign::Left, sheet::HAlign::Center, sheet::HAlign::Right, sheet::HAlign::CenterAcross})
        press(sheetcommands::AlignmentToolId(alignment), format.alignment.horizontal == alignment);
    toolbar::Tool* fonts = SSActiveToolBars1->tool(QStringLiteral("ID_Font"));
    toolbar::Tool* sizes = SSActiveToolBars1->tool(QStringLiteral("ID_Size"));
    // Font names are compared without regard to case, so a sheet's "arial" still selects the
    // installed "Arial".
    const auto found = std::find_if(fonts->items().begin(), fonts->items().end(), [&](const QString& family) {
        return family.compare(format.font.name, Qt::CaseInsensitive) == 0;
    });
    // For a font that is not installed, both combos go to their first entry, and the cell's real
    // size is not shown.
    if (found == fonts->items().end()) {
        fonts->setListIndex(0);
        sizes->setListIndex(0);
    } else {
        fonts->setListIndex(int(found - fonts->items().begin()));
        // The size is set as text, not by index, because a cell may have a size the list lacks:
        // 260 twentieths gives 13, which is not in FontSizes.
        sizes->setText(QString::number(format.font.size / TwentiethsPerPoint));
    }
    // Turns the view scale into an item index. Clamping comes first, so a scale below the range
    // selects the first item and one above it selects the last, never an index outside the list.
    SSActiveToolBars1->tool(QStringLiteral("ID_Zoom"))
        ->setListIndex(
            std::clamp(F1BookComposition->ViewScale(), sheetcommands::FirstZoomEntry, sheetcommands::LastZoomEntry) -
            sheetcommands::FirstZoomEntry);
    toolbarBusy_ = false;
}

// Returns true when the id belongs to these tools, even if the command was ignored because the
// calculation sheet is not in front. False means that nothing was done and the id is still to be
// handled elsewhere.
bool ListGroupMatrix::RunEditingTool(const QString& id)
{
    const auto is = [&id](const char* name) { return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // The color palette opens just below the format menu's button. If the toolbar gives no valid
    // rectangle for that button, the window's top left corner is the starting point instead. The
    // offsets are in twips and are converted to pixels for each axis.
    QPoint palette = mapToGlobal(QPoint(0, 0));
    if (const QRect tool = toolbarView_->toolRect(SheetBandName, FormatMenuId); tool.isValid())
        palette = frame_->mapToGlobal(tool.bottomLeft());
    palette += QPoint(ui::TwipsToPixelsX(PaletteRightOfTool), ui::TwipsToPixelsY(PaletteBelowTool));
    CompositionSheetTools host(*Composition, *this, palette);
    if (is("ID_Couper")) {
        Composition->CutInCompositionSheet();
    } else if (is("ID_Copier")) {
        Composition->CopyInCompositionSheet();
    } else if (is("ID_Coller")) {
        Composition->PasteInCompositionSheet();
    } else if (is("ID_Erase")) {
        Composition->EraseInCompositionSheet();
    } else if (is("ID_Font") || is("ID_Size") || is("ID_Zoom")) {
        if (!CalcSheetInFront())
            return true;
        const QString text = SSActiveToolBars1->tool(id)->text();
        if (is("ID_Font")) {
            sheetcommands::ApplyFontName(host, text);
        } else if (is("ID_Size")) {
            sheetcommands::ApplyFontSize(host, text);
        } else {
            // Zooming gets the workbook view and not the host, so the undo step is started here,
            // with an empty label.
            Composition->CommitAndBeginSheetTrans(QString());
            sheetcommands::ApplyZoomText(*F1BookComposition, text);
        }
    } else if (sheetcommands::IsSheetTool(id)) {
        // The print tools serve every group; the others its calculation sheet.
        const bool printing = is("ID_PrintArea") || is("ID_PrintPreview") || is("ID_Print") || is("ID_PageSetup");
        if (!printing && !CalcSheetInFront())
            return true;
        // The tool's state is passed along so that a state button such as ID_Bold can be applied
        // or removed; 1 means pressed.
        sheetcommands::RunSheetTool(host, id, SSActiveToolBars1->tool(id)->state() == 1);
        // Sets the sheet's protection from the edit mode again after each tool, whatever the tool
        // did to it: unprotected in edit mode, protected otherwise.
        F1BookComposition->sheet().setProtected(SharedModeEdit != EditMode);
    } else {
        return false;
    }
    // Gives the keyboard back to the sheet after a click on the toolbar or a choice in a combo, so
    // that typing goes to the cells.
    F1BookComposition->setFocus();
    return true;
}

} // namespace groups
