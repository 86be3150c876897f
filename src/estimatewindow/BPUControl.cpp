/*
 * Lets the user pick a group base and a coefficient, then runs the contract prices over the tasks
 * without children, either applying or removing them. The base label and the coefficient text live
 * in the global settings, which are saved as soon as either changes. Run does the work for both
 * buttons: it checks the input, locks the controls, opens the base when applying, hands the tasks
 * of LeafTasks to RunContractPrices and shows its progress. Once the controls are locked, every
 * path goes through the same closing steps.
 */
#include "estimatewindow/BPUControl.h"

#include "database/GetDataF.h"
#include "estimate/bordereau/ContractPrices.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/MainSettings.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace estimatewindow {

using namespace detail;
using startup::G;
using startup::Text;

namespace {

// Room for one digit, the separator and the four decimals Run writes back, as in 1.5000.
constexpr int CoefficientLength = 6;
constexpr int ShownPathLength = 30;
constexpr int PathTail = 27;
constexpr int EndPauseSeconds = 2;

QString ShownPath(const QString& path)
{
    // A path of 45 characters becomes three dots and its last 27, 30 in all. The end is kept
    // because it holds the deepest task of the path.
    return path.size() > ShownPathLength ? QStringLiteral("...") + path.right(PathTail) : path;
}

} // namespace

BPUControl::BPUControl(EstimateSession& session, std::function<void()> markAllForRecalc, QWidget* parent)
    : QDialog(parent), session_(session), markAllForRecalc_(std::move(markAllForRecalc))
{
    setWindowTitle(Text(7983));
    auto* layout = new QVBoxLayout(this);
    auto* frame1 = new QGroupBox(Text(1257), this);
    auto* baseRow = new QHBoxLayout(frame1);
    Label1 = new QLabel(G().BpuCheckGroupBase, frame1);
    Label1->setFrameShape(QFrame::Panel);
    Label1->setFrameShadow(QFrame::Sunken);
    baseRow->addWidget(Label1, 1);
    Command2 = new QPushButton(Text(323), frame1);
    baseRow->addWidget(Command2);
    layout->addWidget(frame1);
    auto* frame2 = new QGroupBox(Text(5756), this);
    auto* coefficientRow = new QHBoxLayout(frame2);
    coefficientRow->addWidget(new QLabel(Text(1603), frame2));
    Text2 = new QLineEdit(G().BpuCheckValue.trimmed(), frame2);
    Text2->setMaxLength(CoefficientLength);
    // Sends the key presses and the loss of focus of Text2 through eventFilter.
    Text2->installEventFilter(this);
    coefficientRow->addWidget(Text2);
    layout->addWidget(frame2);
    auto* frame3 = new QGroupBox(Text(2696), this);
    SSFrame3 = frame3;
    auto* progress = new QGridLayout(frame3);
    progress->addWidget(new QLabel(Text(5356), frame3), 0, 0);
    Label3 = new QLabel(frame3);
    progress->addWidget(Label3, 0, 1);
    progress->addWidget(new QLabel(Text(3067), frame3), 1, 0);
    Label6 = new QLabel(QStringLiteral("00000"), frame3);
    progress->addWidget(Label6, 1, 1);
    SSFrame3->hide();
    layout->addWidget(SSFrame3);
    auto* buttons = new QHBoxLayout;
    // The order of the captions must match the indexes Command1_Click tests: 0 applies, 1 removes,
    // 2 closes.
    const int captions[] = {122, 442, 143};
    for (int index = 0; index < 3; ++index) {
        Command1[std::size_t(index)] = new QPushButton(Text(captions[index]), this);
        buttons->addWidget(Command1[std::size_t(index)]);
        connect(Command1[std::size_t(index)], &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
    }
    layout->addLayout(buttons);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    Command1[0]->setDefault(true);
    Command1[0]->setFocus();
}

bool BPUControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Text2)
        return false;
    // Returning false lets the edit box handle the loss of focus as well.
    if (event->type() == QEvent::FocusOut) {
        Text2_LostFocus();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    // Digits, Backspace, Tab and keys without printable text go on to the edit box. Anything else
    // is either turned into the separator below or refused with a beep.
    if (typed.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || typed.at(0).isDigit() ||
        !typed.at(0).isPrint())
        return false;
    // A comma or a point types the decimal separator, once.
    const QString separator = G().DecimalSeparator;
    if ((typed == QLatin1String(",") || typed == QLatin1String(".")) && !Text2->text().contains(separator)) {
        // With a comma as separator, a typed point inserts a comma. Returning true then stops the
        // key itself from being typed too. A second separator falls through to the beep.
        Text2->insert(separator);
        return true;
    }
    ui::Beep();
    return true;
}

void BPUControl::Text2_LostFocus()
{
    // The text is stored as typed; whether it is a usable coefficient is only tested in Run.
    G().BpuCheckValue = Text2->text().trimmed();
    startup::SaveMainSettings();
}

void BPUControl::Command2_Click()
{
    startup::Globals& g = G();
    if (database::ChooseLockedDataFile(this, QStringLiteral("GRP"))) {
        // Run reads this label back from Label1 and derives the path of the base from it, so its
        // form must stay one that ContractBasePath can read.
        g.BpuCheckGroupBase = g.DialogParam2 + QStringLiteral(" - ") + g.DialogReply.trimmed();
        startup::SaveMainSettings();
        Label1->setText(g.BpuCheckGroupBase);
    }
}

void BPUControl::Command1_Click(int index)
{
    if (index == 2) {
        accept();
        return;
    }
    Run(index == 0);
}

std::vector<bordereau::ContractTask> BPUControl::LeafTasks() const
{
    std::vector<bordereau::ContractTask> tasks;
    const auto& items = session_.items_;
    // The tree is reached through the first node. Without one the tasks are still listed, with
    // empty paths.
    const QTreeWidget* tree = items.empty() || !items.front() ? nullptr : items.front()->treeWidget();
    Quietly([&] {
        dao::Recordset r = session_.WPRObject.OpenRecordset(
            QStringLiteral("SELECT WPRIndex, WPRPosOnScreen FROM WordProc WHERE WPRPosOnScreen > 0 ORDER BY "
                           "WPRPosOnScreen"),
            {}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext()) {
            const QString key = r(0).Value().toString();
            const int position = r(1).Value().toInt();
            // The screen position indexes the node list, so a position beyond its end must be
            // skipped before the lookup.
            if (key.startsWith(QLatin1String("FF")) || position >= int(items.size()))
                continue;
            const QTreeWidgetItem* node = items[std::size_t(position)];
            // Only a node with children excludes a task; a position whose node is null still
            // counts as a task without sub-tasks.
            if (node && node->childCount() > 0)
                continue;
            tasks.push_back(
                {key, tree ? startup::GetTaskPathWithoutCodes(*tree, position, QStringLiteral(" / ")) : QString()});
        }
    });
    return tasks;
}

void BPUControl::Run(bool applying)
{
    Label3->setText(QStringLiteral("..."));
    Label6->setText(QStringLiteral("00000"));
    bordereau::ContractPriceRun run;
    run.baseLabel = Label1->text();
    // Removing needs no coefficient, so run.coefficient stays unset and the text is not checked.
    // The base label is required in both cases.
    if (applying) {
        run.coefficient = bordereau::ReadContractCoefficient(Text2->text());
        if (!run.coefficient) {
            ui::MsgBox(Text(1606), ui::vbCritical);
            Text2->setFocus();
            return;
        }
        Text2->setText(QString::number(*run.coefficient, 'f', 4).replace(QLatin1Char('.'), G().DecimalSeparator));
    }
    if (run.baseLabel.trimmed().isEmpty()) {
        ui::MsgBox(Text(3776), ui::vbCritical);
        Command2->setFocus();
        return;
    }
    // Hiding the apply and remove buttons keeps a second run from being started while progress is
    // shown, and the base and coefficient cannot be edited meanwhile.
    const auto busy = [&](bool on) {
        Command1[0]->setVisible(!on);
        Command1[1]->setVisible(!on);
        Command2->setEnabled(!on);
        Text2->setEnabled(!on);
        SSFrame3->setVisible(on);
    };
    busy(true);
    // Declared outside the checks because RunContractPrices receives its address when applying.
    // When removing, a null pointer is passed instead.
    dao::Database base;
    bool usable = true;
    if (applying) {
        const QString path = bordereau::ContractBasePath(run.baseLabel);
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            ui::MsgBox(Text(3774) + QLatin1Char(' ') + (path.isEmpty() ? run.baseLabel : path) + QLatin1Char(' ') +
                           Text(2600),
                       ui::vbCritical);
            // No return here: the controls are already locked, and only the end of the method
            // unlocks them.
            usable = false;
        } else if (!Completes([&] {
                       // Opening Groups and selecting its index shows, before any task is handled,
                       // that the chosen file has the table and index. The recordset itself is
                       // dropped at once.
                       base = G().TheWorkspace.OpenDatabase(path);
                       dao::Recordset groups = base.OpenRecordset(QStringLiteral("Groups"), dao::dbOpenTable);
                       groups.setIndex(QStringLiteral("IndexOnGroupReference"));
                   })) {
            ui::MsgBox(Text(4183), ui::vbCritical);
            usable = false;
        }
    }
    if (usable) {
        const std::vector<bordereau::ContractTask> tasks = LeafTasks();
        run.askToGoOn = [](const QString& question) {
            return ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion) == ui::vbYes;
        };
        run.progress = [this](const QString& path, int lines) {
            Label3->setText(ShownPath(path));
            // Padded to five digits, so 42 lines show as 00042.
            Label6->setText(QStringLiteral("%1").arg(lines, 5, 10, QLatin1Char('0')));
            Pump();
        };
        dao::Error failure(0, QString());
        const int error = dao::ErrorNumberOf(
            [&] {
                const bordereau::ContractPriceResult result =
                    bordereau::RunContractPrices(session_.WPRObject, applying ? &base : nullptr, tasks, run);
                // A run that wrote no line leaves this flag as it was.
                if (result.linesWritten > 0)
                    startup::SetGlobalPVIsWrong(*session_.Window, true);
            },
            &failure);
        // The error number is padded to six digits: 3021 would read 003021.
        if (error != 0)
            ui::MsgBox(Text(6600) + QStringLiteral("\r") + Text(2161) + QStringLiteral("\r\r") + Text(2537) +
                           QLatin1Char(' ') + QStringLiteral("%1").arg(error, 6, 10, QLatin1Char('0')) +
                           QStringLiteral("\r") + failure.Description(),
                       ui::vbExclamation);
    }
    // Keeps the last task and line count readable for two seconds, since busy(false) hides the
    // panel.
    ui::WaitSeconds(EndPauseSeconds);
    busy(false);
    // Also reached when no base was opened, as on a removal or when the file is missing.
    Quietly([&] { base.Close(); });
    // A column below the first field column means the sheet does not show this field among its
    // columns; the message comes after the run and changes nothing in it.
    if (session_.Minute.Map.GetTheColFromField(minute::SlotFreeDouble2) < minute::FirstFieldColumn)
        ui::MsgBox(Text(3828), ui::vbExclamation);
    // Done after each run that got past the two input checks, even one that failed or found no
    // usable base.
    markAllForRecalc_();
}

} // namespace estimatewindow
