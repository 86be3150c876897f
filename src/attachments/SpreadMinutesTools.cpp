// The editing tools of the calculation workbook window: clipboard, rows, columns
// and sheets, the Excel import and export, and one level of undo; the format,
// dialog and print tools are the shared sheet tools.
#include "attachments/SpreadMinutes.h"

#include "attachments/SheetSteps.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/OfficeExport.h"
#include "sheetdialogs/PasteSpecial.h"
#include "sheetdialogs/WorkbookDesigner.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace attachments {

using startup::Text;

namespace {

constexpr int UndoTipText = 143;
// ID_Cancel carries this value. Any other one would make the click handler replace the snapshot
// before the cancel branch could restore it.
constexpr int NoUndoCall = -1; // the tool leaves the undo as it is
constexpr int ClearsUndo = 0;  // the tool leaves nothing to undo
// Cell font sizes are held in twips here, so a size of 240 shows as 12 in the size list.
constexpr int TwipsPerPoint = 20;
constexpr int PaletteBelowTool = 320, PaletteRightOfTool = 20; // twips
constexpr int ClearContentsLabel = 2314, ClearFailedText = 3129;
constexpr int TaskHeaderText = 5353, LineHeaderText = 7391, SheetHeaderText = 7390;
const QString ImportBackupFile = QStringLiteral("TRXPTXL.TMP");
const QString ExportFile = QStringLiteral("XLTempArt.xlsx");
const QStringList FontSizes{QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                            QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                            QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("28"), QStringLiteral("36"),
                            QStringLiteral("48"), QStringLiteral("72")};

// Always tools keep their enabled state whatever the state of the workbook. The two other kinds
// are both switched by EnableEditingTools, which makes no difference between them.
enum class ToolKind { Edit, Always, EditAndImport };

// Where a tool stands: on the first bar, in one of its menus, or on the format bar.
enum class ToolPlace { Bar, EditMenu, CellsMenu, SheetsMenu, PrintMenu, FormatMenu, FormatBar };

// One row describes one tool. The loops that build and enable the tools run over these rows, so a
// new tool needs a row here and either a branch in the click handler or a place among the shared
// sheet tools.
struct ToolSpec {
    // Serves as object name, as key in tools_ and as the text compared in the click handler, so
    // the spelling must agree in all three.
    const char* id;
    int tip;
    // Read only for tools that IsSheetTool does not claim, because the click handler returns
    // before this step for the shared ones.
    int undoLabel; // a text number, ClearsUndo or NoUndoCall
    ToolKind kind;
    ToolPlace place = ToolPlace::Bar;
    bool checkable = false;
};

// The menus of the first bar and their captions.
constexpr std::pair<ToolPlace, int> ToolMenus[] = {{ToolPlace::EditMenu, 9153},
                                                   {ToolPlace::CellsMenu, 9154},
                                                   {ToolPlace::SheetsMenu, 9155},
                                                   {ToolPlace::PrintMenu, 9156},
                                                   {ToolPlace::FormatMenu, 9046}};

// In the order of the toolbar.
constexpr ToolSpec EditingTools[] = {
    {"ID_Cancel", 991, NoUndoCall, ToolKind::Always},
    {"ID_New", 7207, ClearsUndo, ToolKind::Edit},
    {"ID_ImportExcel", 7209, ClearsUndo, ToolKind::EditAndImport},
    {"ID_ExportExcel", 7208, NoUndoCall, ToolKind::Always},
    {"ID_Couper", 1831, 1831, ToolKind::Edit, ToolPlace::EditMenu},
    {"ID_Copier", 1809, 1809, ToolKind::Edit, ToolPlace::EditMenu},
    {"ID_Coller", 1622, 1622, ToolKind::Edit, ToolPlace::EditMenu},
    {"ID_Erase", 2309, 2320, ToolKind::Edit, ToolPlace::EditMenu},
    {"ID_FindReplace", 5681, NoUndoCall, ToolKind::Edit, ToolPlace::EditMenu},
    {"ID_PasteName", 1620, NoUndoCall, ToolKind::Edit, ToolPlace::EditMenu},
    {"ID_InsertRows", 3593, 3615, ToolKind::Edit, ToolPlace::CellsMenu},
    {"ID_InsertCols", 3591, 3607, ToolKind::Edit, ToolPlace::CellsMenu},
    {"ID_RemoveRows", 2163, 2152, ToolKind::Edit, ToolPlace::CellsMenu},
    {"ID_RemoveCols", 2162, 2128, ToolKind::Edit, ToolPlace::CellsMenu},
    {"ID_Hauteurdeligne...", 2000, NoUndoCall, ToolKind::Edit, ToolPlace::CellsMenu},
    {"ID_Largeurdescolonnes...", 2001, NoUndoCall, ToolKind::Edit, ToolPlace::CellsMenu},
    {"ID_InsertSheet", 7210, 7218, ToolKind::Edit, ToolPlace::SheetsMenu},
    {"ID_KillSheet", 7211, 7219, ToolKind::Edit, ToolPlace::SheetsMenu},
    {"ID_CalcEditor", 2287, NoUndoCall, ToolKind::Edit, ToolPlace::SheetsMenu},
    {"ID_GridSettings", 2006, NoUndoCall, ToolKind::Edit, ToolPlace::SheetsMenu},
    {"ID_CellsProtection", 2010, NoUndoCall, ToolKind::Edit, ToolPlace::SheetsMenu},
    {"ID_InsertCheckBox", 3599, NoUndoCall, ToolKind::Edit, ToolPlace::SheetsMenu},
    {"ID_InsertListBox", 3602, NoUndoCall, ToolKind::Edit, ToolPlace::SheetsMenu},
    {"ID_PrintArea", 2007, NoUndoCall, ToolKind::Always, ToolPlace::PrintMenu},
    {"ID_RemPrintArea", 7401, 6992, ToolKind::Always, ToolPlace::PrintMenu},
    {"ID_PrintPreview", 6717, NoUndoCall, ToolKind::Always, ToolPlace::PrintMenu},
    {"ID_Print", 3541, NoUndoCall, ToolKind::Always, ToolPlace::PrintMenu},
    {"ID_PageSetup", 2003, NoUndoCall, ToolKind::Always, ToolPlace::PrintMenu},
    {"ID_FormatCells", 2930, NoUndoCall, ToolKind::Edit, ToolPlace::FormatMenu},
    {"ID_NumberFormat", 1999, NoUndoCall, ToolKind::Edit, ToolPlace::FormatMenu},
    {"ID_Alignment", 2004, NoUndoCall, ToolKind::Edit, ToolPlace::FormatMenu},
    {"ID_Border", 1285, NoUndoCall, ToolKind::Edit, ToolPlace::FormatMenu},
    {"ID_Filling", 1824, NoUndoCall, ToolKind::Edit, ToolPlace::FormatMenu},
    {"ID_CharColor", 1821, NoUndoCall, ToolKind::Edit, ToolPlace::FormatMenu},
    {"ID_Bold", 5280, NoUndoCall, ToolKind::Edit, ToolPlace::FormatBar, true},
    {"ID_Italic", 3639, NoUndoCall, ToolKind::Edit, ToolPlace::FormatBar, true},
    {"ID_Underline", 6117, NoUndoCall, ToolKind::Edit, ToolPlace::FormatBar, true},
    {"ID_AlignLeft", 970, NoUndoCall, ToolKind::Edit, ToolPlace::FormatBar, true},
    {"ID_Center", 1377, NoUndoCall, ToolKind::Edit, ToolPlace::FormatBar, true},
    {"ID_AlignRight", 969, NoUndoCall, ToolKind::Edit, ToolPlace::FormatBar, true},
    {"ID_Fusionneretcentrer", 2967, NoUndoCall, ToolKind::Edit, ToolPlace::FormatBar, true},
};

// Gives null for an id without a row, which the click handler takes as nothing to do.
const ToolSpec* SpecOf(const QString& id)
{
    for (const ToolSpec& spec : EditingTools)
        if (id == QLatin1String(spec.id))
            return &spec;
    return nullptr;
}

void Warn(int text)
{
    ui::MsgBox(Text(text), ui::vbExclamation);
}

// The bar owns the combo box. Because the box is editable, its text need not be one of the list
// entries, so the apply methods read the current text and not an index.
QComboBox* AddCombo(QToolBar& bar, const char* id, int tip)
{
    auto* combo = new QComboBox(&bar);
    combo->setObjectName(QLatin1String(id));
    combo->setEditable(true);
    combo->setToolTip(Text(tip));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar.addWidget(combo);
    return combo;
}

} // namespace

// Builds the menus first, then one action for each row of EditingTools, then the three combo
// boxes. The signals and the first refresh come last, since they use the finished controls. It
// relies on the two bars and F1Book1 being there already.
void SpreadMinutes::CreateEditingTools()
{
    Editing->addSeparator();
    // Each menu place used in EditingTools needs an entry in ToolMenus. For a place without one,
    // the lookup further down would insert a null menu and then call through it.
    std::map<ToolPlace, QMenu*> menus;
    for (const auto& [place, caption] : ToolMenus) {
        auto* button = new QToolButton(Formatting);
        button->setText(Text(caption));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        menus[place] = new QMenu(button);
        button->setMenu(menus[place]);
        Formatting->addWidget(button);
    }
    Formatting->addSeparator();
    for (const ToolSpec& spec : EditingTools) {
        auto* action = new QAction(Text(spec.tip), this);
        action->setObjectName(QLatin1String(spec.id));
        action->setToolTip(Text(spec.tip));
        action->setCheckable(spec.checkable);
        const QString id = QLatin1String(spec.id);
        // The id is captured by value, because the handler outlives this pass of the loop.
        connect(action, &QAction::triggered, this, [this, id] { SSActiveToolBars1_ToolClick(id); });
        tools_[id] = action;
        if (spec.place == ToolPlace::Bar) {
            Editing->addAction(action);
        } else if (spec.place == ToolPlace::FormatBar) {
            action->setIcon(sheetcommands::FormatToolIcon(id, action->text()));
            Formatting->addAction(action);
        } else {
            menus[spec.place]->addAction(action);
        }
    }
    // Replaces the caption from the table. SetUndoPoint later changes only the tool tip and the
    // enabled state, so this text stays.
    tools_[QStringLiteral("ID_Cancel")]->setText(Text(UndoTipText));
    // Reaches the buttons that the bar makes for its actions. The menu buttons were added as
    // widgets and keep their own text-only style.
    Formatting->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Formatting->addSeparator();
    ID_Font = AddCombo(*Formatting, "ID_Font", 1538);
    ID_Size = AddCombo(*Formatting, "ID_Size", 6229);
    ID_Zoom = AddCombo(*Formatting, "ID_Zoom", 955);
    ID_Font->addItems(QFontDatabase::families());
    ID_Size->addItems(FontSizes);
    // The position in the list is the zoom minus FirstZoomEntry, and RefreshFormatTools computes
    // its index that way. If the first entry were 10, a zoom of 100 would stand at index 90.
    for (int zoom = sheetcommands::FirstZoomEntry; zoom <= sheetcommands::LastZoomEntry; ++zoom)
        ID_Zoom->addItem(QStringLiteral("%1 %").arg(zoom));
    // A choice in a list, or a text typed and confirmed, applies.
    const auto onChange = [this](QComboBox* combo, void (SpreadMinutes::*apply)()) {
        // The activated signal comes from a user's choice and not from setCurrentIndex. The flag
        // additionally keeps the handlers quiet while RefreshFormatTools fills the boxes.
        connect(combo, &QComboBox::activated, this, [this, apply] {
            if (!ToolEventsSuppressed)
                (this->*apply)();
        });
    };
    onChange(ID_Font, &SpreadMinutes::ApplyFontNameFromCombo);
    onChange(ID_Size, &SpreadMinutes::ApplyFontSizeFromCombo);
    onChange(ID_Zoom, &SpreadMinutes::ApplyZoomFromCombo);
    connect(F1Book1, &sheet::SheetView::SelChange, this, &SpreadMinutes::RefreshFormatTools);
    // Needs the ID_Cancel action in tools_, so it can run only after the loop above. The empty
    // label starts the window with nothing to undo.
    SetUndoPoint(QString());
    EnableEditingTools();
}

// Looks up without inserting, unlike the index operator on tools_, so an unknown id gives null and
// leaves the map as it is.
QAction* SpreadMinutes::Tool(const QString& id) const
{
    const auto found = tools_.find(id);
    return found == tools_.end() ? nullptr : found->second;
}

// Brings the tools in line with WorkbookIsLocked and EditModeIsOff, so it has to be called again
// after either of them changes. Either one alone is enough to switch editing off.
void SpreadMinutes::EnableEditingTools()
{
    const bool editing = !WorkbookIsLocked && !EditModeIsOff;
    for (const ToolSpec& spec : EditingTools)
        if (spec.kind != ToolKind::Always)
            tools_[QLatin1String(spec.id)]->setEnabled(editing);
    for (QComboBox* combo : {ID_Font, ID_Size, ID_Zoom})
        combo->setEnabled(editing);
    // Returns at once when editing is off, so the ticks and lists then keep what they showed last.
    RefreshFormatTools();
}

// Takes the first area only: with several areas selected, cutting, erasing and clearing leave the
// others untouched. The selection must hold at least one area, since front() on an empty list is
// undefined.
sheet::Range SpreadMinutes::SelectedRange() const
{
    return Book->current().selection().areas.front().normalized();
}

void SpreadMinutes::GiveFocusToSheet()
{
    F1Book1->setFocus();
}

// For changes confined to the current sheet. Steps that replace the whole workbook or remove a
// sheet call RefreshReturnCells directly, whichever sheet is current.
void SpreadMinutes::RefreshReturnCellsOnFirstSheet()
{
    if (Book->currentSheet() == 1)
        RefreshReturnCells();
}

// Copies the whole workbook, so it must be called before the change that it is to undo. There is
// one snapshot: a new call replaces it, and an empty label or a locked workbook drops it and
// leaves ID_Cancel disabled.
void SpreadMinutes::SetUndoPoint(const QString& label)
{
    // The old snapshot goes first, so the early return below leaves no undo behind, and two copies
    // of a large workbook are not held at once.
    undo_.reset();
    QAction* cancel = tools_[QStringLiteral("ID_Cancel")];
    cancel->setEnabled(false);
    cancel->setToolTip(Text(UndoTipText));
    if (WorkbookIsLocked || label.isEmpty())
        return;
    undo_ = std::make_unique<sheet::Workbook>();
    undo_->copyFrom(*Book);
    cancel->setEnabled(true);
    cancel->setToolTip(Text(UndoTipText) + QLatin1Char(' ') + label);
}

// Puts the snapshot back and then drops it, so a second click has nothing to restore and the undo
// itself cannot be undone.
void SpreadMinutes::ID_Cancel_Click()
{
    if (undo_) {
        Book->copyFrom(*undo_);
        // The whole workbook was replaced, so the return cells are read again even when the first
        // sheet is not the current one.
        RefreshReturnCells();
    }
    SetUndoPoint(QString());
    GiveFocusToSheet();
}

// Runs one tool by its id. Shared sheet tools go to RunSheetTool and report back through
// SheetUndoPoint and SheetToolDone. The window's own tools set their undo point here, before the
// branch that changes the workbook, and most paths end by giving the focus back to the sheet.
void SpreadMinutes::SSActiveToolBars1_ToolClick(const QString& id)
{
    if (ToolEventsSuppressed)
        return;
    const ToolSpec* spec = SpecOf(id);
    if (!spec)
        return;
    if (sheetcommands::IsSheetTool(id)) {
        if (WorkbookIsLocked && (id == QLatin1String("ID_FindReplace")))
            return ui::Beep();
        // A checkable action has already switched when it is triggered, so isChecked() is the
        // state the user wants, not the former one. Tool(id) cannot be null here, because each row
        // of the table got an action.
        sheetcommands::RunSheetTool(*this, id, Tool(id)->isChecked());
        return;
    }
    // NoUndoCall has to be ruled out first, since it is not a text number. ClearsUndo becomes an
    // empty label, which drops the snapshot; a label such as 1831 takes a new one under that text.
    if (spec->undoLabel != NoUndoCall)
        SetUndoPoint(spec->undoLabel == ClearsUndo ? QString() : Text(spec->undoLabel));
    // Refers to the sheet that is current at the click. The branches that clear, import or delete
    // sheets do not use it afterwards, as it may then no longer exist.
    sheet::Sheet& sheet = Book->current();
    const sheet::Range range = SelectedRange();
    // Returns true when it has refused, after a beep, so the caller has only to leave.
    const auto refusedWhenLocked = [this] {
        if (!WorkbookIsLocked)
            return false;
        ui::Beep();
        return true;
    };
    if (id == QLatin1String("ID_Cancel")) {
        ID_Cancel_Click();
    } else if (id == QLatin1String("ID_New")) {
        if (ui::MsgBox(Text(7205), ui::vbYesNo | ui::vbQuestion, Text(7206)) == ui::vbYes) {
            Book->clear();
            DefineWorkbookNames();
            RefreshReturnCells();
        }
    } else if (id == QLatin1String("ID_ImportExcel")) {
        ImportExcelWorkbook();
    } else if (id == QLatin1String("ID_ExportExcel")) {
        ExportWorkbookToExcel();
    } else if (id == QLatin1String("ID_Couper")) {
        if (refusedWhenLocked())
            return;
        // Done returns whether the step succeeded. A failure gives a message, and the return cells
        // are refreshed in both cases.
        if (!Done([&] { sheet::EditCut(sheet, range); }))
            Warn(6922);
        RefreshReturnCellsOnFirstSheet();
    } else if (id == QLatin1String("ID_Copier")) {
        Done([&] { sheet::EditCopy(sheet, range); });
    } else if (id == QLatin1String("ID_Coller")) {
        if (refusedWhenLocked())
            return;
        // No value means that no kind of paste was chosen, and the sheet stays unchanged.
        const std::optional<sheet::PasteKind> kind = sheetcommands::AskPasteKind(this, true);
        if (!kind)
            return GiveFocusToSheet();
        // Only the top left cell of the selection is passed on, as the place where the paste
        // begins.
        if (!Done([&] { sheet::EditPaste(sheet, range.row1, range.col1, *kind); }))
            Warn(6919);
        Book->recalc();
        RefreshReturnCellsOnFirstSheet();
    } else if (id == QLatin1String("ID_Erase")) {
        if (refusedWhenLocked())
            return;
        if (!Done([&] { sheet.clear(range, sheet::ClearKind::All); }))
            Warn(6923);
        RefreshReturnCellsOnFirstSheet();
    } else if (id == QLatin1String("ID_InsertSheet")) {
        // The new sheet is asked for directly behind the current one: from sheet 2 it is to become
        // sheet 3.
        if (!Done([&] { Book->insertSheet(Book->currentSheet() + 1); }))
            ui::MsgBox(Text(7212), ui::vbExclamation, Text(7213));
    } else if (id == QLatin1String("ID_KillSheet")) {
        if (ui::MsgBox(Text(7214), ui::vbYesNo | ui::vbQuestion, Text(7215)) == ui::vbYes) {
            if (!Done([&] { Book->deleteSheets(Book->currentSheet()); }))
                ui::MsgBox(Text(7216), ui::vbExclamation, Text(7217));
            // Deleting can make another sheet the first one, so the refresh does not depend on the
            // current sheet number.
            RefreshReturnCells();
        }
    } else if (id == QLatin1String("ID_RemPrintArea")) {
        sheet.pageSetup().printArea = sheet::Range{};
    } else if (id == QLatin1String("ID_CalcEditor")) {
        ShowWorkbookDesigner();
    }
    GiveFocusToSheet();
}

sheet::SheetView& SpreadMinutes::ToolView()
{
    return *F1Book1;
}

QWidget* SpreadMinutes::ToolOwner()
{
    return this;
}

// Lets a shared tool set its own undo point, since the click handler hands over before it reaches
// its own SetUndoPoint call.
void SpreadMinutes::SheetUndoPoint(const QString& label)
{
    SetUndoPoint(label);
}

// The shared tools end here. The protection is set again from the two state flags even when
// nothing changed, and the format tools are refreshed after that.
void SpreadMinutes::SheetToolDone(bool changed)
{
    if (changed)
        RefreshReturnCellsOnFirstSheet();
    // The print tools lift the protection in every state.
    Book->current().setProtected(WorkbookIsLocked || EditModeIsOff);
    RefreshFormatTools();
    GiveFocusToSheet();
}

QString SpreadMinutes::NameDestination() const
{
    return QStringLiteral("INMINUTESHEET");
}

// A workbook of a minute line prints its task, line and sheet in the page header.
void SpreadMinutes::BeforePrint()
{
    // A workbook that does not belong to a minute keeps the header it has.
    if (!line_.fromMinute)
        return;
    sheet::Sheet& s = Book->current();
    // "&" starts a header code: a literal one is doubled.
    const auto literal = [](QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); };
    // The doubling is applied to the complete text, so captions and sheet names are covered as
    // well as the task: a task "A&B" is written as "A&&B". Only the current sheet's header is set.
    s.pageSetup().header =
        literal(startup::Text(TaskHeaderText) + QLatin1Char(' ') + line_.task + QStringLiteral("  ") +
                startup::Text(LineHeaderText) + QLatin1Char(' ') + line_.lineNumber + QStringLiteral("  ") +
                startup::Text(SheetHeaderText) + QLatin1Char(' ') + s.name());
}

// Gives a place in screen coordinates: below the widget last tied to the colour tool if that is
// visible, otherwise from the window's top left corner. A menu that has already closed counts as
// not visible.
QPoint SpreadMinutes::ColorPalettePlace() const
{
    const QAction* tool = Tool(QStringLiteral("ID_CharColor"));
    QWidget* shown =
        tool->associatedObjects().isEmpty() ? nullptr : qobject_cast<QWidget*>(tool->associatedObjects().last());
    const QPoint at =
        shown && shown->isVisible() ? shown->mapToGlobal(QPoint(0, shown->height())) : mapToGlobal(QPoint(0, 0));
    // The offsets are twips, so they follow the screen resolution: at 96 dots per inch a pixel is
    // 15 twips, and 320 twips are about 21 pixels.
    return at + QPoint(ui::TwipsToPixelsX(PaletteRightOfTool), ui::TwipsToPixelsY(PaletteBelowTool));
}

void SpreadMinutes::ShowWorkbookDesigner()
{
    // After an accepted design the older snapshot is dropped, and the names are defined before the
    // return cells are read. A cancelled one skips all three steps.
    if (sheetcommands::DesignWorkbook(*Book, this)) {
        SetUndoPoint(QString());
        DefineWorkbookNames();
        RefreshReturnCells();
    }
    Book->current().setProtected(false);
}

// Removes the contents only, whereas ID_Erase clears with ClearKind::All. The lock is tested
// before the undo point is set, because SetUndoPoint on a locked workbook would drop the existing
// snapshot.
void SpreadMinutes::C_Clear()
{
    if (WorkbookIsLocked) {
        ui::Beep();
        return;
    }
    SetUndoPoint(Text(ClearContentsLabel));
    if (!Done([&] { Book->current().clear(SelectedRange(), sheet::ClearKind::Contents); }))
        Warn(ClearFailedText);
    RefreshReturnCellsOnFirstSheet();
}

// Shows the format of the top left cell of the first selected area, even when the other cells
// differ. ToolEventsSuppressed is raised meanwhile so that setting the controls applies nothing to
// the cells. An early return added in between would have to lower it again, or the tools would
// stop answering.
void SpreadMinutes::RefreshFormatTools()
{
    if (WorkbookIsLocked || EditModeIsOff || ToolEventsSuppressed)
        return;
    ToolEventsSuppressed = true;
    const sheet::Range range = SelectedRange();
    const sheet::CellFormat& format = Book->current().format(range.row1, range.col1);
    tools_[QStringLiteral("ID_Bold")]->setChecked(format.font.bold);
    tools_[QStringLiteral("ID_Italic")]->setChecked(format.font.italic);
    tools_[QStringLiteral("ID_Underline")]->setChecked(format.font.underline);
    // Each of these tools is ticked for its own alignment only, so at most one is ticked, and none
    // when the cell has some other alignment.
    for (const sheet::HAlign alignment :
         {sheet::HAlign::Left, sheet::HAlign::Center, sheet::HAlign::Right, sheet::HAlign::CenterAcross})
        tools_[sheetcommands::AlignmentToolId(alignment)]->setChecked(format.alignment.horizontal == alignment);
    // The match ignores case. A font missing from the list gives -1, which the next line turns
    // into the first entry; the size then shows its first entry too, not the cell's own size.
    const int font = ID_Font->findText(format.font.name, Qt::MatchFixedString);
    ID_Font->setCurrentIndex(std::max(font, 0));
    if (font >= 0)
        ID_Size->setCurrentText(QString::number(format.font.size / TwipsPerPoint));
    else
        ID_Size->setCurrentIndex(0);
    // A scale outside the list is drawn to the nearest end. With entries from 10 to 400, a scale
    // of 5 would become 10 and select index 0.
    ID_Zoom->setCurrentIndex(
        std::clamp(F1Book1->ViewScale(), sheetcommands::FirstZoomEntry, sheetcommands::LastZoomEntry) -
        sheetcommands::FirstZoomEntry);
    ToolEventsSuppressed = false;
}

// Drops any undo point before the scale changes. The two font methods pass the whole window
// instead, so the shared code can reach SheetUndoPoint.
void SpreadMinutes::ApplyZoomFromCombo()
{
    SetUndoPoint(QString());
    sheetcommands::ApplyZoomText(*F1Book1, ID_Zoom->currentText());
    GiveFocusToSheet();
}

void SpreadMinutes::ApplyFontNameFromCombo()
{
    sheetcommands::ApplyFontName(*this, ID_Font->currentText());
    GiveFocusToSheet();
}

void SpreadMinutes::ApplyFontSizeFromCombo()
{
    sheetcommands::ApplyFontSize(*this, ID_Size->currentText());
    GiveFocusToSheet();
}

// Reads the chosen file over the open workbook. The click handler has already dropped the undo
// point, so the backup written here is the only way back when reading fails.
void SpreadMinutes::ImportExcelWorkbook()
{
    if (WorkbookIsLocked) {
        ui::Beep();
        return;
    }
    ui::FileDialogRequest request;
    request.title = Text(3256);
    request.filter = Text(2871);
    request.defaultSuffix = QStringLiteral("XLS");
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty() || chosen.first().trimmed().isEmpty())
        return;
    const QString file = chosen.first().trimmed();
    // Remembered so that the user returns to the same sheet after the backup is read.
    const int current = Book->currentSheet();
    const QString backup = startup::G().TempFolder + ImportBackupFile;
    // An older backup must not survive: if the write below failed, the recovery would otherwise
    // load a former workbook over the current one.
    QFile::remove(backup);
    bool read = Done([&] { Book->write(backup, sheet::FileFormat::Vts); });
    // Without a backup the chosen file is not read at all, so the open workbook is not put at
    // risk.
    if (read) {
        read = Done([&] { Book->read(file); });
        if (!read) {
            // A second try after one second helps when the file was only briefly held by another
            // program.
            ui::WaitSeconds(1);
            read = Done([&] { Book->read(file); });
        }
    }
    if (!read) {
        ui::MsgBox(Text(3458) + QLatin1Char(' ') + file, ui::vbCritical);
        // The workbook comes back as it was.
        Done([&] { Book->read(backup); });
        Done([&] { Book->setCurrentSheet(current); });
        // Automatic calculation is switched on after success and failure alike, so both paths must
        // keep this call.
        Book->setAutoRecalc(true);
        Book->recalcAll();
        return;
    }
    Book->setAutoRecalc(true);
    RefreshReturnCells();
    DefineWorkbookNames();
}

void SpreadMinutes::ExportWorkbookToExcel()
{
    // The file name is fixed, so each export aims at the same file in the temporary folder.
    sheetcommands::OpenCopyInSpreadsheetProgram(*Book, startup::G().TempFolder + ExportFile);
}

} // namespace attachments
