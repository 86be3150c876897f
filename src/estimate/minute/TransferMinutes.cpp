#include "estimate/minute/TransferMinutes.h"

#include "estimate/minute/MinuteWindow.h"

#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace minute {

namespace {

using startup::Text;

constexpr int TransferItemColumn = 1, TransferLabelColumn = 2, TransferUnitColumn = 3, TransferPriceColumn = 5,
              TransferSellingColumn = 8, TransferKeyColumn = 10;
// The last row is just an upper limit; the walk ends at the first row without a 16-character key.
constexpr int TransferFirstRow = 3, TransferLastRow = 65536;

// Trimming makes a cell of blanks arrive as an empty text, which the emptiness test in
// WriteFirstLines would again see as empty.
QString TransferredText(const QString& text)
{
    return startup::ReplaceQuotesWithApostrophes(text).trimmed();
}

// "item - label" of task-sheet row `row` after the wording `text`.
QString TaskCaption(const sheet::Sheet& tasks, int row, int text)
{
    return Text(text) + QLatin1Char(' ') + tasks.text(row, TransferItemColumn) + QStringLiteral(" - ") +
           tasks.text(row, TransferLabelColumn);
}

} // namespace

TransferMinutes::TransferMinutes(MinuteWindow& window, startup::EstimateWindowBase& base, int position, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      window_(window), base_(base), position_(position)
{
    setModal(true);
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Label3->setForegroundRole(QPalette::Highlight);
    Check3 = new QCheckBox(this);
    Check1 = new QCheckBox(this);
    Check2 = new QCheckBox(this);
    Command1 = new QPushButton(this);
    Command2 = new QPushButton(this);
    Command3 = new QPushButton(this);
    // Enter triggers Command2 unless another button has the focus.
    Command2->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {Command1, Command2, Command3})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : std::initializer_list<QWidget*>{Label1, Label2, Label3, Check3, Check1, Check2})
        layout->addWidget(widget);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { reject(); });
    Form_Load();
}

void TransferMinutes::Form_Load()
{
    setWindowTitle(Text(1812));
    Label1->setText(Text(1422));
    Label2->setText(Text(3738));
    Check3->setText(Text(8208));
    Check1->setText(Text(8206));
    Check2->setText(Text(8207));
    Command1->setText(Text(455));
    Command2->setText(Text(4949));
    Command3->setText(Text(143));
    const sheet::Sheet& tasks = window_.TaskBook().sheet(1);
    const int row = position_ + TransferFirstRow;
    // The negative position is tested first, so TaskNodeExists is not asked about it. Command3
    // stays enabled here, which lets closeEvent accept the close.
    if (position_ < 0 || !window_.TaskNodeExists(position_)) {
        QPalette red = Label3->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        Label3->setPalette(red);
        // The constructor gave the label the Highlight role, so the red set for WindowText would
        // not show without changing the role too.
        Label3->setForegroundRole(QPalette::WindowText);
        Label3->setText(Text(2495));
        Command1->setEnabled(false);
        Command2->setEnabled(false);
    } else if (position_ == 0) {
        Label3->setText(Text(4080));
    } else {
        // The wording depends on whether the task has children, as the transfer then covers the
        // tasks below it and not the task itself.
        Label3->setText(TaskCaption(tasks, row, window_.TaskNodeHasChildren(position_) ? 4028 : 4236));
    }
}

void TransferMinutes::closeEvent(QCloseEvent* event)
{
    // Command1 and Command3 are both disabled just while a transfer runs. Form_Load may disable
    // Command1 but leaves Command3 alone, so testing both tells the two cases apart.
    if (!Command1->isEnabled() && !Command3->isEnabled())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TransferMinutes::Transfer(bool overwrite)
{
    // Prices are not copied while the estimate is flagged as needing recalculation. The dialog
    // stays open, so the user can clear both boxes and go on without prices.
    if ((Check1->isChecked() || Check2->isChecked()) && base_.GlobalPVIsWrong) {
        ui::MsgBox(Text(7942), ui::vbExclamation);
        return;
    }
    // The default answer is the second one, and anything but Yes closes the dialog with nothing
    // written.
    if (overwrite &&
        ui::MsgBox(Text(2636), ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2, Text(5771)) != ui::vbYes) {
        reject();
        return;
    }
    // Done before the walk because it lets events run: a second click could otherwise start
    // another transfer inside this one.
    for (QPushButton* button : {Command1, Command2, Command3})
        button->setEnabled(false);
    const QString key = window_.TaskBook().sheet(1).text(position_ + TransferFirstRow, TransferKeyColumn);
    // The prefix is shared by the task and those below it. A key of another length gives an empty
    // branch and ends the command, since an empty prefix would match every task.
    const QString branch = key.size() == 16 ? startup::TaskBranchPrefix(key) : QString();
    if (branch.isEmpty()) {
        ui::Beep();
        reject();
        return;
    }
    int count = 0;
    {
        const ui::BusyCursor busy;
        Label2->setText(Text(6390) + QLatin1Char(' '));
        count = WriteFirstLines(branch, overwrite);
    }
    ui::MsgBox(Text(5122) + QStringLiteral("\r\n\r\n") + QString::number(count) + QLatin1Char(' ') + Text(4490),
               ui::vbOKOnly);
    accept();
}

// Goes through the whole task list and not just the branch, so rows outside it are skipped without
// ending the loop. Returns the number that Transfer shows in its closing message.
int TransferMinutes::WriteFirstLines(const QString& branch, bool overwrite)
{
    const sheet::Sheet& tasks = window_.TaskBook().sheet(1);
    const dao::Database db = window_.MinuteDatabase();
    int count = 0;
    ui::EventPacer events(ui::EventPacer::ProgressDrawnEveryMs);
    for (int row = TransferFirstRow; row <= TransferLastRow; ++row) {
        const QString key = tasks.text(row, TransferKeyColumn);
        if (key.size() != 16)
            break;
        // Tasks with children are passed over; the node position is the row less 3, so row 3 is
        // node 0.
        if (!key.startsWith(branch) || window_.TaskNodeHasChildren(row - TransferFirstRow))
            continue;
        Label3->setText(TaskCaption(tasks, row, 4236));
        // Gives the window a chance to draw the new caption while the loop is still running.
        events.LetEventsRun();
        dao::Recordset line = db.OpenRecordset(
            QStringLiteral("SELECT Description, Unit, Quantity FROM Minute WHERE TaskIndex = ? AND LineNumber = 1"),
            {key}, dao::dbOpenSnapshot);
        if (line.EOF_())
            continue;
        // A line counts as empty when description and unit are blank and the quantity is 0. A line
        // with just a quantity of 2 is therefore kept unless overwriting was chosen.
        const bool empty = line(0).Value().toString().trimmed().isEmpty() &&
                           line(1).Value().toString().trimmed().isEmpty() && line(2).Value().toDouble() == 0;
        line.Close();
        if (!overwrite && !empty)
            continue;
        // Each entry of fields has its value at the same index in values. Quantity must stay
        // third, because the price step below changes it through values[2].
        QStringList fields{QStringLiteral("Description = ?"), QStringLiteral("Unit = ?"),
                           QStringLiteral("Quantity = ?")};
        QVariantList values{TransferredText(tasks.text(row, TransferLabelColumn)),
                            TransferredText(tasks.text(row, TransferUnitColumn)), 1};
        if (Check3->isChecked()) {
            fields << QStringLiteral("Reference = ?");
            values << TransferredText(tasks.text(row, TransferItemColumn));
        }
        // A negative price goes in as its absolute value with a quantity of -1.
        const auto price = [&](bool wanted, const char* field, int col) {
            if (!wanted)
                return;
            const double value = tasks.number(row, col);
            fields << QLatin1String(field) + QStringLiteral(" = ?");
            values << std::abs(value);
            if (value < 0)
                values[2] = -1;
        };
        price(Check1->isChecked(), "FreeDouble2", TransferSellingColumn);
        price(Check2->isChecked(), "PricePerUnit", TransferPriceColumn);
        // The key goes in last because its question mark, in the WHERE clause, follows those of
        // all the fields.
        values << key;
        dao::ErrorNumberOf([&] {
            db.Execute(QStringLiteral("UPDATE Minute SET ") + fields.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE TaskIndex = ? AND LineNumber = 1"),
                       values);
        });
        ++count;
    }
    return count;
}

} // namespace minute
