/*
 * Edits one group's calculation workbook in a modal dialog and carries out the commands that
 * create, remove and open such a workbook. RunGroupCalcTool records the composition on screen,
 * then acts on the base or runs the dialog, and at the end reloads the composition so that it
 * shows the outcome. The dialog loads its workbook while it is being constructed, so a caller has
 * to test Loaded() before exec(). From then on a change flag, set by the workbook's own signal,
 * decides whether closing must store the workbook first.
 */
#include "groups/GroupWorkbookWindow.h"

#include "groups/GroupComposition.h"
#include "groups/GroupSettings.h"
#include "groups/GroupWorkbook.h"
#include "groups/ListGroupMatrix.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace groups {

using startup::Text;

namespace {

constexpr int SaveToolText = 9074;
// Text numbers of the labels, top to bottom: the entry at position n goes to row n + 1 of the
// result area, so their count must match its seven rows.
constexpr int ResultLabels[] = {6608, 5561, 4446, 8016, 8014, 8017, 8015};
constexpr int ResultLabelColumn = 26;         // Z
constexpr int ResultValueColumn = 27;         // AA
// The lowest byte is red and the highest blue: 0xFF is 255, 0xE0 is 224 and 0xC0 is 192.
constexpr sheet::Color ResultFill = 0xC0E0FF; // red 255, green 224, blue 192
constexpr sheet::Color WhiteFill = 0xFFFFFF;

// Gives 0 when no row is current; the caller takes that as "no group".
int CurrentGroupIndex(ListGroupMatrix& window)
{
    const int row = window.CurrentRow();
    return row < 0 ? 0 : window.List().row(row).group.index;
}

} // namespace

GroupWorkbookWindow::GroupWorkbookWindow(ListGroupMatrix& window, int groupIndex, const QString& groupName, bool marked)
    : QDialog(&window), Book(std::make_unique<sheet::Workbook>()), window_(window), index_(groupIndex), marked_(marked)
{
    setWindowTitle(Text(2379) + QStringLiteral(" - ") + groupName);
    Editing = new QToolBar(QStringLiteral("Editing"), this);
    ID_Save = Editing->addAction(Text(SaveToolText));
    ID_Save->setObjectName(QStringLiteral("ID_Save"));
    ID_UnitQtyShown = Editing->addAction(Text(5573));
    ID_UnitQtyShown->setObjectName(QStringLiteral("ID_UnitQtyShown"));
    ID_UnitQtyShown->setEnabled(window.SharedModeEdit == EditMode);
    connect(ID_Save, &QAction::triggered, this, [this] { RecordTheSpreadsheet(); });
    connect(ID_UnitQtyShown, &QAction::triggered, this, &GroupWorkbookWindow::WriteGroupCalcResultArea);
    F1BookGROUP = new sheet::SheetView(Book.get(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Editing);
    layout->addWidget(F1BookGROUP, 1);
    resize(900, 560);
    QString error;
    loaded_ = LoadGroupCalcWorkbook(window.Base(), window.ZeFullBaseName, index_, *Book, error);
    if (!loaded_)
        ui::MsgBox(error, ui::vbCritical);
    // Connected after the loading, so that filling the workbook does not count as a change by the
    // user.
    connect(Book.get(), &sheet::Workbook::cellsChanged, this, [this] { changed_ = true; });
}

GroupWorkbookWindow::~GroupWorkbookWindow() = default;

bool GroupWorkbookWindow::RecordTheSpreadsheet()
{
    if (window_.SharedModeEdit != EditMode) {
        KeepGroupCalcInCache(window_.ZeFullBaseName, index_, marked_, *Book);
        changed_ = false;
        return true;
    }
    const QString failure = StoreGroupCalcInBase(window_.Base(), index_, *Book);
    if (!failure.isEmpty()) {
        ui::MsgBox(failure, ui::vbCritical, Text(2379));
        return false;
    }
    // Cleared on success alone: after a failure the workbook still counts as changed, and the next
    // close tries again.
    changed_ = false;
    return true;
}

// A failed store leaves the dialog open, so the edits are not lost. The test of loaded_ keeps a
// workbook that could not be read from being stored on closing.
void GroupWorkbookWindow::done(int result)
{
    if (changed_ && loaded_ && !RecordTheSpreadsheet())
        return;
    QDialog::done(result);
}

void GroupWorkbookWindow::WriteGroupCalcResultArea()
{
    sheet::Sheet& calc = Book->sheet(CalcSheet);
    // First row, first column, last row, last column.
    const sheet::Range area{1, ResultLabelColumn, 7, ResultValueColumn};
    sheet::BorderSpec thin;
    thin.outline = thin.insideVertical = thin.insideHorizontal = int(sheet::LineStyle::Thin);
    thin.color = 0;
    calc.setBorders(area, thin);
    // Colours both columns; the label column is turned white again below, so this has to come
    // first.
    calc.modifyFormat(area, [](sheet::CellFormat& f) { f.fill = {1, ResultFill, ResultFill}; });
    // Sheet rows count from 1 and the array from 0: row 1 takes text 6608 and row 7 takes text
    // 8015.
    for (int row = 1; row <= int(std::size(ResultLabels)); ++row)
        calc.setText(row, ResultLabelColumn, Text(ResultLabels[row - 1]) + QLatin1Char(' '));
    calc.modifyFormat({1, ResultLabelColumn, 7, ResultLabelColumn}, [](sheet::CellFormat& f) {
        f.fill = {1, WhiteFill, WhiteFill};
        f.alignment.horizontal = sheet::HAlign::Right;
        f.alignment.wrap = false;
    });
    calc.setColWidth(ResultValueColumn, ResultValueColumn, 2500);
    calc.setColWidth(ResultLabelColumn, ResultLabelColumn, 10000);
    Book->setCurrentSheet(CalcSheet);
    calc.setActiveCell(1, ResultValueColumn);
    ui::MsgBox(Text(5361) + QLatin1Char(' ') + Text(1725), ui::vbInformation, Text(5573));
}

bool CurrentGroupHoldsCalc(ListGroupMatrix& window)
{
    const int index = CurrentGroupIndex(window);
    return index != 0 && HoldsGroupCalc(window.Base(), index);
}

// True means that the tool was recognised, even when nothing was done: no current row, browse
// mode, a workbook that exists already, or a refusal by the user.
bool RunGroupCalcTool(ListGroupMatrix& window, const QString& id)
{
    const auto is = [&id](const char* name) { return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (!is("ID_CreateCalcul") && !is("ID_KillCalcul") && !is("ID_CalcEditor"))
        return false;
    const int row = window.CurrentRow();
    if (row < 0)
        return true;
    // A copy, so that the index and name stay valid whatever the recording below does to the list.
    const GroupRecord group = window.List().row(row).group;
    // The composition shown goes first, and shows the result afterwards.
    window.RecordTheCurrentGroupShown(false);
    QString failure;
    if (is("ID_CreateCalcul")) {
        if (window.SharedModeEdit != EditMode || HoldsGroupCalc(window.Base(), group.index))
            return true;
        failure = CreateGroupCalc(window.Base(), group.index);
    } else if (is("ID_KillCalcul")) {
        // The second button, No, is the default, so pressing Enter by habit removes nothing.
        if (window.SharedModeEdit != EditMode ||
            ui::MsgBox(Text(2653), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes)
            return true;
        failure = KillGroupCalc(window.Base(), group.index);
        DeleteGroupCalcCaches(window.ZeFullBaseName);
    } else {
        // A group counts as marked when its row has a quantity; in browse mode this decides what
        // becomes of the cache file.
        GroupWorkbookWindow editor(window, group.index, group.name, !window.List().row(row).quantity.isEmpty());
        if (editor.Loaded())
            editor.exec();
        window.Composition->ReloadComposition();
        return true;
    }
    if (!failure.isEmpty())
        ui::MsgBox(failure, ui::vbCritical, Text(2379));
    window.Composition->ReloadComposition();
    window.FillInTheGroupBook();
    return true;
}

} // namespace groups
