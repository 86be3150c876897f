/*
 * Gives one highlighter letter, or a blank, to the minute lines of a branch of tasks. ShowPosition
 * reads the current position from the task records into position_ when the dialog is built, and OK
 * later turns it into a sheet row and that row's key into a branch prefix. EraseMarkerLetters then
 * walks down the task sheet and hands each matching task without sub-tasks to MarkMinuteLines,
 * which edits the minute records. The colour tools hold the choice in their checked state, read
 * back by ChosenLetter when OK is pressed.
 */
#include "printing/EraseMarkers.h"

#include "database/DirectoryFiles.h"
#include "estimate/minute/MinuteLineAttributes.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "printing/MarkerColours.h"
#include "printing/PrintWindow.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

using startup::Text;

namespace {

// Offset between a position on the tree and its sheet row: position 0 is row 3, position 5 is row
// 8.
constexpr int FirstTaskRow = 3;
constexpr int KeyColumn = 10;
constexpr int TaskKeyLength = 16;

// The key of a task row on the task sheet; empty when the row holds none.
QString TaskKeyOfRow(const sheet::Sheet& tasks, int row)
{
    // Text of another length, an empty cell included, answers as no key, which ends the walk in
    // EraseMarkerLetters.
    const QString key = tasks.text(row, KeyColumn);
    return key.size() == TaskKeyLength ? key : QString();
}

QString PositionText(const sheet::Sheet& tasks, int row)
{
    return tasks.text(row, 1) + QStringLiteral(" - ") + tasks.text(row, 2);
}

// The letter written into character 8 of every line of the task's minute but line 0;
// answers whether a line changed.
bool MarkMinuteLines(dao::Recordset& lines, const QString& key, QChar letter)
{
    bool changed = false;
    lines.Seek(QStringLiteral("="), {key, 1});
    if (lines.NoMatch())
        return false;
    for (; !lines.EOF_(); lines.MoveNext()) {
        const QVariant task = lines(QStringLiteral("TaskIndex")).Value();
        // MoveNext runs on into the next task's lines, so a different or null TaskIndex ends the
        // loop.
        if (task.isNull() || task.toString() != key)
            break;
        const QString field = minute::AttributeText(lines(QStringLiteral("FreeField")).Value().toString());
        const QString marked = minute::WithMark(field, letter);
        // A line that already carries the letter is not rewritten, so repeating a colour does not
        // mark the estimate as needing to be saved.
        if (marked == field)
            continue;
        lines.Edit();
        lines(QStringLiteral("FreeField")).setValue(marked);
        lines.Update();
        changed = true;
    }
    return changed;
}

} // namespace

EraseMarkers::EraseMarkers(PrintWindow& window, QWidget* parent) : QDialog(parent), window_(window)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    auto* colours = new QHBoxLayout;
    // The group is exclusive by default, so at most one tool is checked; none is at opening, and
    // ChosenLetter then gives a blank.
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < MarkerColourCount; ++i) {
        ColourTools[i] = new QToolButton(this);
        // ClickColourTool finds a tool by this name.
        ColourTools[i]->setObjectName(QLatin1String(MarkerColours[i].id));
        ColourTools[i]->setCheckable(true);
        group->addButton(ColourTools[i]);
        colours->addWidget(ColourTools[i]);
        connect(ColourTools[i], &QToolButton::clicked, this, [this, i] { ColourTool_Click(i); });
    }
    for (std::size_t i = 0; i < MarkerColourCount; ++i) {
        const QColor shown = sheet::ToQColor(minute::HighlighterFill(QLatin1Char(MarkerColours[i].letter)));
        ColourTools[i]->setStyleSheet(QStringLiteral("background-color: %1").arg(shown.name()));
    }
    Command2 = new QPushButton(this);
    Command3 = new QPushButton(this);
    Command2->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label3);
    layout->addLayout(colours);
    layout->addWidget(Label2);
    layout->addLayout(buttons);
    connect(Command2, &QPushButton::clicked, this, &EraseMarkers::EraseMarkerLetters);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    SetEraseMarkersCaptions();
    ShowPosition();
}

void EraseMarkers::SetEraseMarkersCaptions()
{
    setWindowTitle(Text(8273));
    Command3->setText(Text(143));
    Command2->setText(Text(8271));
    Label2->setText(Text(3738));
    Label1->setText(Text(8270));
}

void EraseMarkers::ShowPosition()
{
    // A failed read and a negative position end alike: position_ becomes -1 and OK is disabled.
    const int failure = dao::ErrorNumberOf(
        [&] { position_ = window_.PrintTaskRecords()(QStringLiteral("WPRPosOnScreen")).Value().toInt(); });
    const sheet::Sheet& tasks = window_.PrintEstimateBook().sheet(1);
    if (failure != 0 || position_ < 0) {
        position_ = -1;
        Label3->setText(Text(2495));
        Label3->setStyleSheet(QStringLiteral("color: red"));
        Command2->setEnabled(false);
    } else if (position_ == 0) {
        Label3->setText(Text(4080));
    } else {
        const int text = window_.PrintTaskHasSubTasks(position_) ? 4028 : 4236;
        Label3->setText(Text(text) + QLatin1Char(' ') + PositionText(tasks, position_ + FirstTaskRow));
    }
}

void EraseMarkers::ColourTool_Click(std::size_t index)
{
    const MarkerColour& colour = MarkerColours[index];
    // A colour whose name is 0 brings back the caption the button opened with.
    Command2->setText(colour.name == 0 ? Text(8271) : Text(8272) + QLatin1Char(' ') + Text(colour.name));
}

void EraseMarkers::ClickColourTool(const QString& id)
{
    // click() goes the way of the mouse, so the checked state and the caption of Command2 both
    // follow; an id that no tool has changes nothing.
    for (QToolButton* tool : ColourTools)
        if (tool->objectName() == id)
            tool->click();
}

QChar EraseMarkers::ChosenLetter() const
{
    for (std::size_t i = 0; i < MarkerColourCount; ++i)
        if (ColourTools[i]->isChecked())
            return QLatin1Char(MarkerColours[i].letter);
    return QLatin1Char(' ');
}

void EraseMarkers::EraseMarkerLetters()
{
    // Events run inside the loop below, so both buttons are disabled first; a second click could
    // otherwise start another pass over the same records.
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    const QChar letter = ChosenLetter();
    const sheet::Sheet& tasks = window_.PrintEstimateBook().sheet(1);
    // On the eighth level the whole key is the prefix: the task is its own branch.
    const QString chosen = position_ < 0 ? QString() : TaskKeyOfRow(tasks, position_ + FirstTaskRow);
    const QString prefix = chosen.isEmpty() ? QString() : startup::TaskBranchPrefix(chosen);
    if (prefix.isEmpty()) {
        ui::Beep();
        return;
    }
    bool changed = false;
    {
        ui::BusyCursor busy;
        Label2->setText(Text(6390) + QLatin1Char(' '));
        dao::Recordset& lines = window_.PrintMinuteRecords();
        ui::EventPacer events(ui::EventPacer::ProgressDrawnEveryMs);
        for (int row = FirstTaskRow; row <= tasks.rowCount(); ++row) {
            const QString key = TaskKeyOfRow(tasks, row);
            if (key.isEmpty())
                break;
            // Keys outside the branch are passed over, not taken as its end, so the walk goes on
            // to the last task row.
            if (!key.startsWith(prefix) || window_.PrintTaskHasSubTasks(row - FirstTaskRow))
                continue;
            Label3->setText(Text(4236) + QLatin1Char(' ') + PositionText(tasks, row));
            events.LetEventsRun();
            // MarkMinuteLines has to stand first: with changed on the left, || would skip the call
            // for each task after the first one altered.
            changed = MarkMinuteLines(lines, key, letter) || changed;
        }
    }
    if (changed)
        window_.PrintBase().SetNeedToSave();
    accept();
}

void ShowEraseMarkersDialog(PrintWindow& window)
{
    // The base is not typed as a widget here, so the parent is found by a run-time cast; if that
    // fails the dialog opens without a parent.
    EraseMarkers dialog(window, dynamic_cast<QWidget*>(&window.PrintBase()));
    database::RunModal(dialog);
}

} // namespace reports
