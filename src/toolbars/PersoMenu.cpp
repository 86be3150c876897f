/*
 * Lets the user move toolbar tools between a shown and a hidden list, changing the live tools with
 * each move. Form_Load lists the eligible tools in ListView1, then FillHiddenToolsList shifts the
 * saved hidden ones to ListView2. The id in column TheID ties an entry to its tool throughout.
 * Command1_Click moves entries or closes; only a Yes to its question writes the list.
 * RefreshAfterClosing runs on either way out, and closingFromCode_ keeps reject from running it a
 * second time.
 */
#include "toolbars/PersoMenu.h"

#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/UserInterfaceSettings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace toolbars {

namespace {

constexpr int HiddenToolsRead = 1001;
constexpr int HeaderIndent = 20;

// Both lists need the same columns, since entries pass from one to the other whole.
QTreeWidget* MakeToolList(QWidget* parent, const QString& name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(4);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // These columns hold data for the code only; the id in TheID is what finds the tool again.
    for (const int column : {PersoMenu::Index, PersoMenu::IconIndex, PersoMenu::TheID})
        list->setColumnHidden(column, true);
    list->header()->setStretchLastSection(true);
    return list;
}

// The text a tool is listed under: its tooltip, else its name, trimmed.
QString ToolListText(const toolbar::Tool& tool)
{
    const QString tip = tool.toolTip().trimmed();
    return tip.isEmpty() ? tool.name().trimmed() : tip;
}

} // namespace

PersoMenu::PersoMenu(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    ListView1 = MakeToolList(this, QStringLiteral("ListView1"));
    ListView2 = MakeToolList(this, QStringLiteral("ListView2"));
    for (const int index : {0, 1, 4}) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(index));
        // The index is captured by value, so each button reports its own number.
        connect(button, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        Command1[std::size_t(index)] = button;
    }
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(Command1[0]);
    moves->addWidget(Command1[1]);
    moves->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(ListView2);
    lists->addLayout(moves);
    lists->addWidget(ListView1);
    auto* close = new QHBoxLayout;
    close->addStretch();
    close->addWidget(Command1[4]);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(close);
    // The filters turn focus on a list into the enabling of the button that moves entries out of
    // it.
    ListView1->installEventFilter(this);
    ListView2->installEventFilter(this);
    resize(640, 420);
    // Comes last because it fills the lists and sets the buttons created above.
    Form_Load();
}

void PersoMenu::SetPersoMenuCaptions()
{
    setWindowTitle(startup::Text(5299));
    ListView2->setHeaderLabels({QString(HeaderIndent, QLatin1Char(' ')) + startup::Text(4522)});
    ListView1->setHeaderLabels({QString(HeaderIndent, QLatin1Char(' ')) + startup::Text(4523)});
    Command1[0]->setText(startup::Text(598));
    Command1[1]->setText(startup::Text(127));
    Command1[4]->setText(startup::Text(244));
}

void PersoMenu::Form_Load()
{
    SetPersoMenuCaptions();
    ui::BusyCursor busy;
    for (QTreeWidget* list : {ListView1, ListView2}) {
        list->setEnabled(false);
        list->clear();
        // Sorting stays off while the lists fill: a sorted list would reposition entries as they
        // are added, and FillHiddenToolsList walks ListView1 by row number.
        list->setSortingEnabled(false);
    }
    Changed = false;
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(false);

    toolbar::ToolBarModel* model = MainToolBarModel();
    startup::G().MenusReady = false;
    if (model) {
        // Redraw is held back while the visibility of every tool changes, and must be turned on
        // again below.
        model->setRedraw(false);
        int pictures = 0;
        for (toolbar::Tool* tool : model->tools()) {
            // Done before the test below, so tools that are not listed are made visible too.
            tool->setVisible(true);
            if (!tool->customizable() || tool->name().isEmpty() ||
                tool->name().trimmed().toUpper().contains(QLatin1String("RECENTFILE")))
                continue;
            auto* entry = new QTreeWidgetItem(ListView1);
            QString text = ToolListText(*tool);
            // Only the first ampersand goes: "&Save" is shown as "Save". The Index column keeps
            // the text as it was.
            if (const auto amp = text.indexOf(QLatin1Char('&')); amp >= 0)
                text.remove(amp, 1);
            entry->setText(ShownText, text);
            entry->setText(Index, ToolListText(*tool));
            if (!tool->picture().isNull()) {
                // Numbers only the tools with a picture, as three digits starting from 2: the
                // first gets "002", the next "003".
                entry->setText(IconIndex, QStringLiteral("%1").arg(++pictures + 1, 3, 10, QLatin1Char('0')));
                entry->setIcon(ShownText, tool->picture());
            }
            entry->setText(TheID, tool->id());
        }
    }
    // Needs ListView1 complete, since it takes its entries from there.
    FillHiddenToolsList();
    startup::G().MenusReady = true;
    if (model)
        model->setRedraw(true);
    for (QTreeWidget* list : {ListView1, ListView2}) {
        list->setSortingEnabled(true);
        list->sortItems(ShownText, Qt::AscendingOrder);
        list->setEnabled(true);
    }
    if (ListView1->topLevelItemCount() > 0)
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
}

void PersoMenu::FillHiddenToolsList()
{
    QStringList listed = ReadHiddenToolsList();
    // Ids after the first 1001 are ignored, and their tools stay in the shown list.
    listed = listed.mid(0, HiddenToolsRead);
    // Compared exactly, letter case included.
    for (int row = ListView1->topLevelItemCount() - 1; row >= 0; --row) {
        // The walk goes from the last row up because taking an entry shifts the rows after it;
        // going down, the entry following a taken one would be skipped. Taking also releases
        // ownership, which ListView2 then assumes.
        QTreeWidgetItem* entry = ListView1->topLevelItem(row);
        if (listed.contains(entry->text(TheID), Qt::CaseSensitive))
            ListView2->addTopLevelItem(ListView1->takeTopLevelItem(row));
    }
}

bool PersoMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == ListView1)
            ListView1_GotFocus();
        else if (watched == ListView2)
            ListView2_GotFocus();
    }
    // The event is passed on, so the list still handles its focus itself.
    return QDialog::eventFilter(watched, event);
}

void PersoMenu::ListView1_GotFocus()
{
    // Focus moving on to the button changes nothing here, so the button is still enabled when it
    // is clicked.
    Command1[0]->setEnabled(true);
    Command1[1]->setEnabled(false);
}

void PersoMenu::ListView2_GotFocus()
{
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(true);
}

void PersoMenu::MoveSelected(QTreeWidget* from, QTreeWidget* to, bool hide)
{
    Changed = true;
    toolbar::ToolBarModel* model = MainToolBarModel();
    const QList<QTreeWidgetItem*> selected = from->selectedItems();
    for (QTreeWidgetItem* entry : selected) {
        // The target list gets a copy; the original stays valid for reading its id until all are
        // deleted at the end, which also removes them from `from`.
        to->addTopLevelItem(entry->clone());
        if (toolbar::Tool* tool = model ? model->tool(entry->text(TheID)) : nullptr) {
            tool->setVisible(!hide);
            // Tag 1 marks a tool hidden by the user; the empty string reads as 0 through toInt and
            // so counts as not hidden. Without a toolbar control only the lists change.
            tool->setTagVariant(hide ? QVariant(1) : QVariant(QString()));
        }
    }
    qDeleteAll(selected);
}

void PersoMenu::Command1_Click(int index)
{
    switch (index) {
    case 0: MoveSelected(ListView1, ListView2, true); break;
    case 1: MoveSelected(ListView2, ListView1, false); break;
    case 4:
        if (Changed) {
            const int answer =
                ui::MsgBox(startup::Text(3921) + QLatin1Char('\r') + startup::Text(6820),
                           ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton3, startup::Text(2387));
            // Yes saves and No closes without writing. Any other answer, Cancel being the default,
            // returns with the dialog open and Changed still set, so the question comes again.
            if (answer == ui::vbYes) {
                WriteHiddenToolsList();
                ApplyHiddenToolsList();
                Changed = false;
            } else if (answer != ui::vbNo) {
                return;
            }
        }
        RefreshAfterClosing();
        // The refreshes have just run; the flag tells reject to leave them out.
        closingFromCode_ = true;
        reject();
        break;
    default: break;
    }
}

void PersoMenu::WriteHiddenToolsList()
{
    QStringList ids;
    for (int row = 0; row < ListView2->topLevelItemCount(); ++row)
        ids << ListView2->topLevelItem(row)->text(TheID);
    // The qualified name is needed: inside the class, the plain name finds this member, which
    // takes no list.
    toolbars::WriteHiddenToolsList(ids);
}

// Rebuilds the marks from ListView2 in three passes: every tag to 0, the listed tools to 1, then
// the marked tools hidden. It shows nothing itself; MoveSelected has already made the tools moved
// back visible.
void PersoMenu::ApplyHiddenToolsList()
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    if (!model)
        return;
    for (toolbar::Tool* tool : model->tools())
        tool->setTagVariant(0);
    for (int row = 0; row < ListView2->topLevelItemCount(); ++row)
        if (toolbar::Tool* tool = model->tool(ListView2->topLevelItem(row)->text(TheID)))
            tool->setTagVariant(1);
    for (toolbar::Tool* tool : model->tools())
        if (tool->tagVariant().toInt() == 1)
            tool->setVisible(false);
}

void PersoMenu::RefreshAfterClosing()
{
    RefreshHiddenItemsAndRecentFiles();
    RebuildWindowListMenu();
    UpdateMenusForCurrentView(0);
}

void PersoMenu::reject()
{
    if (!closingFromCode_)
        RefreshAfterClosing();
    // Cleared so that a later close of the same dialog by Escape or the close box runs the
    // refreshes again.
    closingFromCode_ = false;
    QDialog::reject();
}

} // namespace toolbars
