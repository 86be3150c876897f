/*
 * Runs the dialog in which the user picks one task from the estimate's tree. The constructor lays
 * out the widgets and starts a timer, whose tick fills the tree from the task recordset and only
 * then enables the buttons. OK turns the selected node into a row of the task sheet, reads the key
 * and texts there, and stores the choice for the caller to read through the accessors. The screen
 * position ties the two sources together: position plus TaskSheetFirstRow is the sheet row.
 */
#include "estimate/tasks/SelectTree.h"

#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTree.h"
#include "platform/dao/Error.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tasks {

namespace {

constexpr int TreeBuildDelayMs = 250;
constexpr int ChooserKeyColumn = 10;
constexpr int ChooserLabelColumn = 1;
constexpr int ChooserDescriptionColumn = 2;

// The tree of the chooser: the estimate's tasks, annotated, a leaf priced
// forced (8) or by total (9) showing it.
TaskTree ChooserTree(dao::Recordset& records)
{
    TaskTree tree;
    if (records.RecordCount() == 0)
        return tree;
    for (records.MoveFirst(); !records.EOF_() && tree.count() < MaxTreeNodes; records.MoveNext()) {
        const int position = records("WPRPosOnScreen").Value().toInt();
        // Timer1_Timer has set the index by screen position, so the first position out of range
        // ends the walk.
        if (position >= MaxTreeNodes)
            break;
        tree.add(position, records("WPRIndex").Value().toString(),
                 AnnotatedText(records("WPRLabel").Value(), records("WPRThirdLines").Value()).chopped(1),
                 records("WPRIsAnOption").Value().toInt());
        TaskNode& added = tree.nodes.back();
        // Forced mode wins when both columns are set. Nodes of depth 1 or less keep the image that
        // the tree gave them.
        if (added.depth > 1 && records("WPRForcedMode").Value().toInt() != 0)
            added.image = 8;
        else if (added.depth > 1 && records("WPRByTotal").Value().toInt() != 0)
            added.image = 9;
    }
    return tree;
}

// The description as the choice shows it: cut to `keep` characters and "..." beyond `longest`.
QString ShortDescription(const QString& text, int keep, int longest)
{
    // With 12 and 15, a text of 15 characters stays whole and one of 16 becomes 12 characters and
    // the dots, so the result is no longer than 15.
    return text.size() > longest ? text.left(keep) + QStringLiteral("...") : text;
}

} // namespace

// The recordset and the sheet are held by reference and must outlive the dialog. Form_Load comes
// last because it uses the buttons and the timer set up before it.
SelectTree::SelectTree(dao::Recordset& tasks, const sheet::Sheet& taskSheet, bool forLinks, QWidget* parent)
    : QDialog(parent), tasks_(tasks), taskSheet_(taskSheet), forLinks_(forLinks)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setHeaderHidden(true);
    layout->addWidget(TreeView1);
    auto* buttons = new QHBoxLayout;
    Command3 = new QPushButton(this);
    Command2 = new QPushButton(this);
    Command1 = new QPushButton(this);
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    layout->addLayout(buttons);
    resize(420, 480);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    Timer1.setSingleShot(true);
    Timer1.setInterval(TreeBuildDelayMs);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Form_Load();
}

// Leaves the dialog waiting, with the buttons off and the hourglass on, until Timer1_Timer ends
// that state.
void SelectTree::Form_Load()
{
    using startup::Text;
    setWindowTitle(Text(5920));
    Command3->setText(Text(206));
    Command2->setText(Text(143));
    Command1->setText(QStringLiteral("&Ok"));
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    EnableButtons(false);
    Timer1.start();
}

void SelectTree::EnableButtons(bool on)
{
    for (QPushButton* button : {Command1, Command2, Command3})
        button->setEnabled(on);
}

void SelectTree::Timer1_Timer()
{
    Timer1.stop();
    TreeView1->clear();
    const QString index = tasks_.Index();
    QByteArray bookmark;
    try {
        // A bookmark needs a current record; without one, none is taken and none is set back.
        if (tasks_.RecordCount() > 0 && !tasks_.EOF_() && !tasks_.BOF())
            bookmark = tasks_.Bookmark();
        tasks_.setIndex(QStringLiteral("ScreenIndex"));
        ShowTaskTree(*TreeView1, ChooserTree(tasks_), true);
        // The index goes back before the bookmark, so the record is found again under the index it
        // was taken with.
        tasks_.setIndex(index);
        if (!bookmark.isEmpty())
            tasks_.setBookmark(bookmark);
    } catch (const std::exception& error) {
        ui::SetMousePointer(ui::MousePointer::Default);
        ui::MsgBox(startup::Text(6754) + QStringLiteral("\r\n\r\n") + dao::DescriptionOf(error), ui::vbCritical,
                   startup::Text(2440));
        // The buttons are still off here, so the dialog ends as cancelled and does not stay open
        // without a tree.
        reject();
        return;
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    EnableButtons(true);
}

void SelectTree::Command3_Click()
{
    TreeView1->setEnabled(false);
    TreeView1->expandAll();
    // Expanding shifts the rows, so the current one is scrolled back into view.
    if (QTreeWidgetItem* selected = TreeView1->currentItem())
        TreeView1->scrollToItem(selected);
    TreeView1->setEnabled(true);
    TreeView1->setFocus();
}

void SelectTree::Command1_Click()
{
    using startup::Text;
    const QTreeWidgetItem* selected = TreeView1->currentItem();
    // For links a node without children is turned down and the dialog stays open for another pick;
    // the root passes when it has children.
    if (forLinks_ && (!selected || selected->childCount() == 0)) {
        ui::MsgBox(QStringLiteral("Impossible de lier une minute. Vous devez sélectionner une branche !"),
                   ui::vbExclamation, QStringLiteral("Lien impossible"));
        TreeView1->setFocus();
        return;
    }
    TreeView1->setEnabled(false);
    EnableButtons(false);
    // No selection gives -1 and shares the path of a negative position: a message, then a rejected
    // dialog with chosen_ still false.
    const int position = selected ? NodePosition(selected->data(0, NodeKeyRole).toString()) : -1;
    if (position < 0) {
        ui::MsgBox(Text(5925), ui::vbCritical, QString());
        reject();
        return;
    }
    const int row = position + TaskSheetFirstRow;
    chosenKey_ = taskSheet_.text(row, ChooserKeyColumn);
    const QString description = forLinks_ ? ShortDescription(taskSheet_.text(row, ChooserDescriptionColumn), 32, 35)
                                          : ShortDescription(taskSheet_.text(row, ChooserDescriptionColumn), 12, 15);
    // The root leaves filterKey_ empty, which means no filter, while chosenKey_ holds its key. It
    // gets a name only when the choice is not for links.
    if (selected != TreeView1->topLevelItem(0)) {
        branchName_ = Text(5353) + QLatin1Char(' ') + taskSheet_.text(row, ChooserLabelColumn) + QStringLiteral(" [") +
                      description + QLatin1Char(']');
        filterKey_ = chosenKey_;
    } else if (!forLinks_) {
        branchName_ = Text(2177);
    }
    chosen_ = true;
    accept();
}

// The enabled state of Command1 doubles as the ready flag, so EnableButtons also decides whether
// the window can be closed.
void SelectTree::closeEvent(QCloseEvent* event)
{
    // Refused while the tree is being built.
    if (!Command1->isEnabled())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace tasks
