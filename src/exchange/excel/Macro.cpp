/*
 * Loads the slot names and the toolbar mask, lets the user change, run and define slots, and
 * stores names and mask again on closing. One index from 0 to 9 ties a slot together: its row of
 * controls, its bit in MacroToolbarMask and its tool ID_Macro<index + 1>. The global mask is
 * rebuilt from the boxes after a box click or an accepted definition, and the toolbar is then
 * refreshed. Names live in the labels until done() writes them, and tool captions change only
 * through Command3. MacroParms takes the slot from DialogValue2 and answers in DialogReply.
 */
#include "exchange/excel/Macro.h"

#include "database/DirectoryFiles.h"
#include "exchange/excel/MacroParms.h"
#include "exchange/excel/RunExcelMacro.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPushButton>

namespace excel {

namespace {

using startup::Text;

constexpr int DefaultMacroNameText = 4547;
// The default caption of tool ID_Macro<n + 1> when its slot is not shown.
constexpr std::array<int, MacroSlotCount> MacroToolDefaultTexts{3975, 3984, 3977, 3978, 3979,
                                                                3980, 3981, 3982, 3983, 3976};
constexpr int MacroWindowPosition = 300; // twips from the left and the top

// Indexes start at 0 but tool names at 1: slot 0 is "ID_Macro1" and slot 9 is "ID_Macro10".
QString MacroToolId(int index)
{
    return QStringLiteral("ID_Macro%1").arg(index + 1);
}

} // namespace

void MacroSlotLabel::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the press first, because the slot connected to clicked() opens a
    // modal dialog and the emit returns only when that has closed.
    QLabel::mousePressEvent(event);
    Q_EMIT clicked();
}

void MacroSlotLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    Q_EMIT clicked();
}

Macro::Macro(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QGridLayout(this);
    // The window follows the layout's size hint, so it grows when a longer name is put into a
    // label and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Label2 = new QLabel(this);
    layout->addWidget(Label2, 0, 3, Qt::AlignCenter);
    // Slot i sits in grid row i + 1, since row 0 holds the heading over the boxes. The lambdas
    // must capture i by value, as the loop variable is gone when they run.
    for (int i = 0; i < MacroSlotCount; ++i) {
        Label1[i] = new MacroSlotLabel(this);
        Label1[i]->setMinimumWidth(ui::TwipsToPixelsX(3000));
        Label1[i]->setFrameShape(QFrame::Panel);
        Label1[i]->setFrameShadow(QFrame::Sunken);
        Command1[i] = new QPushButton(this);
        Command2[i] = new QPushButton(this);
        Check1[i] = new QCheckBox(this);
        layout->addWidget(Label1[i], i + 1, 0);
        layout->addWidget(Command1[i], i + 1, 1);
        layout->addWidget(Command2[i], i + 1, 2);
        layout->addWidget(Check1[i], i + 1, 3, Qt::AlignCenter);
        connect(Label1[i], &MacroSlotLabel::clicked, this, [this, i] { Command2_Click(i); });
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        // clicked() is sent for the user's clicks but not for setChecked(), so filling the boxes
        // in Form_Load() does not come back through here.
        connect(Check1[i], &QCheckBox::clicked, this, [this, i] { Check1_Click(i); });
    }
    Command3 = new QPushButton(this);
    layout->addWidget(Command3, MacroSlotCount + 1, 0, 1, 4, Qt::AlignRight);
    connect(Command3, &QPushButton::clicked, this, &Macro::Command3_Click);
    Form_Load();
}

void Macro::Form_Load()
{
    setWindowTitle(Text(4548));
    Command3->setText(Text(244));
    Label2->setText(Text(899));
    for (int i = 0; i < MacroSlotCount; ++i) {
        Command2[i]->setText(Text(1994));
        Command1[i]->setText(Text(3987));
        Label1[i]->setText(Text(DefaultMacroNameText));
    }
    // A reference to the global: a stored mask replaces it, and without a file the boxes show the
    // mask already in force.
    int& mask = startup::G().MacroToolbarMask;
    if (const auto file = ReadMacroToolbarFile()) {
        mask = file->mask;
        // An empty stored name leaves the default name set above in place.
        for (int i = 0; i < MacroSlotCount; ++i)
            if (!file->names[i].isEmpty())
                Label1[i]->setText(file->names[i]);
    }
    // Bit i stands for slot i: a mask of 5 ticks the boxes of slots 0 and 2.
    for (int i = 0; i < MacroSlotCount; ++i)
        Check1[i]->setChecked((mask & (1 << i)) != 0);
    move(ui::TwipsToPixelsX(MacroWindowPosition), ui::TwipsToPixelsY(MacroWindowPosition));
    loading_ = false;
}

void Macro::Check1_Click(int /*index*/)
{
    if (loading_)
        return;
    // The mask is rebuilt from all boxes, which is why the index is not needed. With boxes 0 and 3
    // ticked it becomes 1 + 8 = 9.
    int mask = 0;
    for (int i = 0; i < MacroSlotCount; ++i)
        if (Check1[i]->isChecked())
            mask += 1 << i;
    startup::G().MacroToolbarMask = mask;
    // Redrawing is held back so that the tools change in one step. The model may be null, and the
    // tools are refreshed even then.
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    if (tools)
        tools->setRedraw(false);
    toolbars::ShowMacroTools();
    if (tools)
        tools->setRedraw(true);
}

void Macro::Command2_Click(int index)
{
    startup::Globals& g = startup::G();
    // Must be set before MacroParms is constructed, because its constructor already reads the
    // slot's record.
    g.DialogValue2 = index;
    MacroParms parms(this);
    database::RunModal(parms);
    // MacroParms empties the reply when it loads, so it is still empty after Cancel or the close
    // box, and the label keeps its name.
    if (g.DialogReply.isEmpty())
        return;
    Label1[index]->setText(g.DialogReply);
    Check1_Click(index);
}

void Macro::Command1_Click(int index)
{
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    Command3->setFocus();
    // With the rows disabled, no second run or definition can be started from them during this
    // one. The catch below makes sure that the pointer and the rows are restored after a failed
    // run.
    EnableRows(false);
    try {
        RunExcelMacro(index);
    } catch (const std::exception&) {
        // a failure of the run ends it; the window carries on
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    EnableRows(true);
    // Disabling Command3 took the focus from it, so the focus is set a second time.
    Command3->setFocus();
}

void Macro::EnableRows(bool enabled)
{
    for (int i = 0; i < MacroSlotCount; ++i) {
        Label1[i]->setEnabled(enabled);
        Command1[i]->setEnabled(enabled);
        Command2[i]->setEnabled(enabled);
    }
    Command3->setEnabled(enabled);
}

void Macro::Command3_Click()
{
    // A ticked slot gives its tool the slot's name, others get their default caption back. Tools
    // that the toolbar lacks are skipped.
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        for (int i = 0; i < MacroSlotCount; ++i)
            if (toolbar::Tool* tool = tools->tool(MacroToolId(i)))
                tool->setCaptionEverywhere(Check1[i]->isChecked() ? Label1[i]->text()
                                                                   : Text(MacroToolDefaultTexts[std::size_t(i)]));
    accept();
}

// accept() and reject() both end in this method, so saving here covers each way of closing. The
// labels are saved as shown: a slot without a name of its own is stored with the default text.
void Macro::done(int result)
{
    MacroToolbarFile file;
    file.mask = startup::G().MacroToolbarMask;
    for (int i = 0; i < MacroSlotCount; ++i)
        file.names[i] = Label1[i]->text().trimmed();
    WriteMacroToolbarFile(file);
    QDialog::done(result);
}

} // namespace excel
