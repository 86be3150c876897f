/*
 * Walks the task rows once from top to bottom and gives tasks with equal comparison texts a common
 * link number, kept both in column AU of the task sheet and in the WPRBord fields of the task
 * records. The dialog gathers the choices and the branch; Command2_Click then locks the controls,
 * brings up view "A", calls RunAutoLinks inside a transaction and puts view and selection back.
 * The run works through one shared record cursor, so a field write must follow the seek for its
 * own row. CreateAutoLinks refuses to open the dialog while the WPRBord fields hold bordereau
 * coefficients.
 */
#include "estimate/bordereau/AutoLinks.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/TaskLinks.h"
#include "estimate/bordereau/TypedPrices.h"
#include "estimate/minute/MinuteBuffer.h"

#include "database/DirectoryFiles.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <set>
#include <vector>

namespace bordereau {

namespace {

using startup::Text;
using namespace columns;

// Joins the texts of the lines of a bordereau block.
const QString AutoLinkJoint = QStringLiteral("/\\");
// The ten lines are counted after the block's first one, so a block yields up to eleven texts.
constexpr int AutoLinkBlockLines = 10, AutoLinkLastRow = 65535;
// Choosing this key as the branch means the whole estimate: Command1_Click turns it into an empty
// prefix, not into "01".
const QString RootTaskKey = QStringLiteral("0100000000000000");

// A text met by the run and the task that had it first.
struct AutoLinkEntry {
    // Already folded to upper case unless case counts, with the unit joined on when units count.
    QString text;
    // The first task's key, written into the link fields of the whole group.
    QString key;
    int row = 0;
    double number = 0; // 0 until a second task matches
    // Stays empty when parent texts are not compared, as the heading does when headings are not.
    QString parent;
    QString heading;
};

// The key cut before its last pair that is not "00".
QString ParentPrefixOfKey(const QString& key)
{
    // Walks back two digits at a time: in "0102030000000000" the last pair other than "00" is "03"
    // at index 4, so the result is "0102". A top key such as "0100000000000000" gives an empty
    // prefix, and so does a key of zeros only.
    for (int pair = int(key.size()) - 2; pair >= 0; pair -= 2)
        if (key.mid(pair, 2) != QLatin1String("00"))
            return key.left(pair);
    return {};
}

// The bordereau text of block `row`: its line and the following ones (at most ten,
// while `more` accepts them), joined.
QString BordereauBlockText(const sheet::Sheet& bill, int row, const std::function<bool(int)>& more)
{
    QString text = bill.text(row, ColB).trimmed();
    // The first line that `more` refuses ends the block, even if a later one would be accepted.
    for (int next = row + 1; next <= std::min(row + AutoLinkBlockLines, AutoLinkLastRow) && more(next); ++next)
        text += AutoLinkJoint + bill.text(next, ColB).trimmed();
    return text;
}

// The text of the task-sheet row `row` as `choices` compare it.
QString AutoLinkTaskText(const sheet::Workbook& book, int row, bool bordereau, bool leaf)
{
    const sheet::Sheet& tasks = book.sheet(TaskSheetNumber);
    if (!bordereau)
        return tasks.text(row, ColB).trimmed();
    const sheet::Sheet& bill = book.sheet(BordereauSheetNumber);
    const int block = int(tasks.number(row, ColM));
    // Column M holds the task's bordereau row; a number above the first task row's place on the
    // sheet points to no block, so there is no text.
    if (block < FirstTaskSheetRow)
        return {};
    // A leaf's block runs on until a line with a full 16-digit key, passing over shorter entries
    // in column J; a parent's block ends at the first line with anything in J.
    return BordereauBlockText(bill, block, [&](int next) {
        return leaf ? bill.text(next, ColJ).size() != 16 : bill.text(next, ColJ).isEmpty();
    });
}

bool WantsHeading(HeadingLookup lookup, const QString& text)
{
    // Dash and dot are looked for after leading blanks, while the blank tests count those blanks,
    // so the caller must pass the text untrimmed. OneBlank also accepts a text that starts with
    // two or three blanks.
    switch (lookup) {
    case HeadingLookup::Always: return true;
    case HeadingLookup::Dash: return text.trimmed().startsWith(QLatin1Char('-'));
    case HeadingLookup::Dot: return text.trimmed().startsWith(QLatin1Char('.'));
    case HeadingLookup::OneBlank: return text.startsWith(QLatin1Char(' '));
    case HeadingLookup::TwoBlanks: return text.startsWith(QLatin1String("  "));
    case HeadingLookup::ThreeBlanks: return text.startsWith(QLatin1String("   "));
    }
    return false;
}

// The heading line above the task of task-sheet row `row`: the first line without a
// key and with a text, above its bordereau block, passing over its siblings' blocks.
QString AutoLinkHeading(const sheet::Workbook& book, int row, HeadingLookup lookup)
{
    const sheet::Sheet& tasks = book.sheet(TaskSheetNumber);
    const sheet::Sheet& bill = book.sheet(BordereauSheetNumber);
    const int block = int(tasks.number(row, ColM));
    if (block < FirstTaskSheetRow || !WantsHeading(lookup, bill.text(block, ColB)))
        return {};
    // Siblings share this prefix: "0102030000000000" and "0102040000000000" both give "0102".
    const QString parent = ParentPrefixOfKey(tasks.text(row, ColJ));
    for (int above = block - 1; above >= FirstTaskSheetRow; --above) {
        const QString key = bill.text(above, ColJ);
        // A full key under another parent means the walk has left the siblings, and a heading
        // found further up would belong to other tasks.
        if (key.size() == 16 && ParentPrefixOfKey(key) != parent)
            return {};
        if (key.isEmpty() && !bill.text(above, ColB).isEmpty())
            return bill.text(above, ColB).trimmed();
    }
    return {};
}

// Empties the link fields and bordereau coefficients 3 to 5 of the task under the records;
// its former link number, 0 when it had none.
double ClearAutoLinkFields(dao::Recordset& r)
{
    // Read before the edit below sets it to 0; the branch run needs the old number to find what is
    // left of the group.
    const double former = r(QStringLiteral("WPRBordValue01")).Value().toDouble();
    const QString empty(QLatin1String(""));
    r.Edit();
    for (const char* field : {"WPRBordText01", "WPRBordText02", "WPRBordText03", "WPRBordText04", "WPRBordText05"})
        r(QLatin1String(field)).setValue(empty);
    for (const char* field : {"WPRBordValue01", "WPRBordValue03", "WPRBordValue04", "WPRBordValue05"})
        r(QLatin1String(field)).setValue(0);
    r.Update();
    return former;
}

// The rows of the run: those of the branch (consecutive keys with its prefix), else every task.
std::pair<int, int> AutoLinkRange(const sheet::Sheet& tasks, const QString& prefix)
{
    // The first row with an empty key ends the task list, so a gap in column J would hide the rows
    // below it.
    int last = FirstTaskSheetRow;
    while (!tasks.text(last + 1, ColJ).isEmpty())
        ++last;
    if (prefix.isEmpty())
        return {FirstTaskSheetRow, last};
    int first = FirstTaskSheetRow;
    while (first <= last && !tasks.text(first, ColJ).startsWith(prefix))
        ++first;
    // Row 0 stands for "no such branch"; RunAutoLinks tests `first` for it.
    if (first > last)
        return {0, 0};
    // Relies on a branch's rows standing together: the range ends at the first key without the
    // prefix.
    int end = first;
    while (end < last && tasks.text(end + 1, ColJ).startsWith(prefix))
        ++end;
    return {first, end};
}

} // namespace

bool RunAutoLinks(PricingWindow& w, const AutoLinkChoices& choices, const std::function<void(int, int)>& progress)
{
    sheet::Workbook& book = w.PricingBook();
    sheet::Sheet& tasks = book.sheet(TaskSheetNumber);
    const auto [first, last] = AutoLinkRange(tasks, choices.branchPrefix);
    if (first == 0)
        return false;
    // The last link number given out; a new group takes the next one.
    double number = 0;
    if (choices.branchPrefix.isEmpty()) {
        tasks.clear(sheet::Range{FirstTaskSheetRow, ColAU, last, ColAU}, sheet::ClearKind::Contents);
    } else {
        // Links outside the branch stay, so numbering goes on from the highest of them: with 1 and
        // 4 in use outside, the first new group gets 5.
        for (int row = FirstTaskSheetRow; !tasks.text(row, ColJ).isEmpty(); ++row)
            if (row < first || row > last)
                number = std::max(number, tasks.number(row, ColAU));
    }
    const auto fold = [&](const QString& text) { return choices.caseSensitive ? text : text.toUpper(); };
    const dao::Database db = w.EstimateDatabase();
    dao::Recordset& r = w.TaskRecords();
    std::vector<AutoLinkEntry> entries;
    std::set<double> formerLinks;
    QString parentText;
    for (int row = first; row <= last; ++row) {
        // Drops the old number even if the record is not found below, so the later count of former
        // links sees no leftovers from the branch.
        tasks.setNumber(row, ColAU, 0);
        const QString key = tasks.text(row, ColJ);
        // The seek puts the shared records on this task; the clearing and the field reads that
        // follow depend on it.
        if (key.size() == 16 && SeekTaskOfRow(w, row)) {
            if (const double former = ClearAutoLinkFields(r); former > 0)
                formerLinks.insert(former);
            const QVariant byTotal = r(QStringLiteral("WPRByTotal")).Value();
            if (w.HasSubTasks(row - FirstTaskSheetRow)) {
                // Replaced at each parent row, so the leaves below are compared with the nearest
                // parent row above them in the sheet. The text is taken with the parent's rule for
                // where a block ends.
                if (choices.parentTexts)
                    parentText = fold(AutoLinkTaskText(book, row, choices.bordereauTexts, false));
            } else if (!byTotal.isNull() && !byTotal.toBool()) {
                // Reached only by a leaf whose WPRByTotal is present and false; with null or true
                // the old link is cleared and no new one is made.
                QString text = AutoLinkTaskText(book, row, choices.bordereauTexts, true);
                if (choices.units)
                    text += AutoLinkJoint + tasks.text(row, ColC).trimmed();
                text = fold(text).trimmed();
                const QString heading = choices.headings ? fold(AutoLinkHeading(book, row, choices.lookup)) : QString();
                // Takes the earliest entry that fits, so later tasks join the group of the first
                // one. Tasks without a text, or with only the joint because text and unit are both
                // empty, match nothing, otherwise blank tasks would all be linked together.
                const auto match = std::find_if(entries.begin(), entries.end(), [&](const AutoLinkEntry& e) {
                    return e.text == text && !text.isEmpty() && text != AutoLinkJoint &&
                           (!choices.parentTexts || e.parent == parentText) &&
                           (!choices.headings || e.heading == heading);
                });
                if (match == entries.end()) {
                    // Number 0 marks a task that is still alone; it gets a link only when a second
                    // one turns up.
                    entries.push_back({text, key, row, 0, parentText, heading});
                } else {
                    // With like tasks on rows 5, 9 and 12, row 5 is stored with 0, row 9 opens
                    // group 1 for both, and row 12 just takes number 1 without touching row 5
                    // again.
                    const bool newGroup = match->number == 0;
                    if (newGroup)
                        match->number = ++number;
                    tasks.setNumber(row, ColAU, match->number);
                    // Must come before the seek to the group's first task, because `r` still
                    // stands on the current row here.
                    WriteLinkFields(r, match->number, match->key);
                    // Called for the joining task only; the first task, whose key the group refers
                    // to, is not passed here.
                    EmptyLinkedMinute(db, key);
                    // Moves the shared records to the group's first task, which had no number
                    // until now.
                    if (newGroup && SeekTaskOfRow(w, match->row)) {
                        tasks.setNumber(match->row, ColAU, match->number);
                        WriteLinkFields(r, match->number, match->key);
                        RewriteTaskRow(w, match->row);
                    } else if (newGroup) {
                        ui::Beep();
                    }
                }
            }
            RewriteTaskRow(w, row);
        } else if (key.size() == 16) {
            ui::Beep();
        }
        progress(row - first + 1, last - first + 1);
    }
    // A group cut by the branch keeps no single task outside it.
    if (!choices.branchPrefix.isEmpty())
        for (const double former : formerLinks) {
            // Branch rows have lost their former numbers by now. If link 3 joined row 8 outside
            // with row 20 inside, only row 8 still has it, and a link of one task is removed. Two
            // or more rows left outside remain a group.
            std::vector<int> rows;
            for (int row = FirstTaskSheetRow; !tasks.text(row, ColJ).isEmpty(); ++row)
                if (tasks.number(row, ColAU) == former)
                    rows.push_back(row);
            if (rows.size() != 1 || !SeekTaskOfRow(w, rows.front()))
                continue;
            tasks.setNumber(rows.front(), ColAU, 0);
            ClearAutoLinkFields(r);
            RewriteTaskRow(w, rows.front());
        }
    return true;
}

// The widgets are created before Form_Load, which fills them and sets the starting choices.
AutoLinks::AutoLinks(PricingWindow& window, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      window_(window)
{
    setModal(true);
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Option1 = new QRadioButton(this);
    Option2 = new QRadioButton(this);
    Check3 = new QCheckBox(this);
    Check1 = new QCheckBox(this);
    Check4 = new QCheckBox(this);
    Label4 = new QLabel(this);
    Combo1 = new QComboBox(this);
    Check2 = new QCheckBox(this);
    Label2 = new QLabel(this);
    Text1 = new QLineEdit(this);
    // The name shown must agree with branchPrefix_, so it changes only through the branch choice.
    Text1->setReadOnly(true);
    Command1 = new QPushButton(this);
    Label3 = new QLabel(this);
    Label3->setFont(bold);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setForegroundRole(QPalette::Highlight);
    Command2 = new QPushButton(this);
    Command2->setDefault(true);
    Command3 = new QPushButton(this);
    auto* grid = new QGridLayout(this);
    int line = 0;
    for (QWidget* widget : std::initializer_list<QWidget*>{Label1, Option1, Option2, Check3, Check1, Check4})
        grid->addWidget(widget, line++, 0, 1, 2);
    grid->addWidget(Label4, line, 0);
    grid->addWidget(Combo1, line++, 1);
    grid->addWidget(Check2, line++, 0, 1, 2);
    grid->addWidget(Label2, line++, 0, 1, 2);
    grid->addWidget(Text1, line, 0);
    grid->addWidget(Command1, line++, 1);
    grid->addWidget(Label3, line++, 0, 1, 2);
    grid->addWidget(Command2, line, 0);
    grid->addWidget(Command3, line, 1);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    // `clicked` comes from the user, not from setChecked, which is why Form_Load and EnableChoices
    // call Check4_Click themselves.
    connect(Check4, &QCheckBox::clicked, this, [this] { Check4_Click(); });
    Form_Load();
}

void AutoLinks::Form_Load()
{
    setWindowTitle(Text(1874));
    Label1->setText(Text(4480));
    Option1->setText(Text(4915));
    Option2->setText(Text(1666));
    Check3->setText(Text(5439));
    Check1->setText(Text(5441));
    Check4->setText(Text(7843));
    Label4->setText(Text(7844));
    // The order must follow HeadingLookup, since Command2_Click casts the list index to that type.
    for (int text : {7850, 7845, 7846, 7847, 7848, 7849})
        Combo1->addItem(Text(text));
    Check2->setText(Text(5440));
    Label2->setText(Text(5343));
    Text1->setText(Text(6363));
    Command1->setText(Text(427));
    Command2->setText(Text(201));
    Command3->setText(Text(143));
    Option1->setChecked(true);
    Check3->setChecked(true);
    Check4_Click();
}

void AutoLinks::Check4_Click()
{
    Combo1->setEnabled(Check4->isChecked());
    Label4->setEnabled(Check4->isChecked());
}

void AutoLinks::Command1_Click()
{
    QString name;
    QString key;
    // Giving up the choice keeps the branch chosen before.
    if (!window_.ChooseLinkBranch(name, key))
        return;
    Text1->setText(name);
    branchPrefix_.clear();
    if (key != RootTaskKey) {
        branchPrefix_ = key;
        // Cuts the empty levels: "0102000000000000" becomes "0102", which its subtasks' keys also
        // start with.
        while (branchPrefix_.endsWith(QLatin1String("00")))
            branchPrefix_.chop(2);
    }
}

void AutoLinks::EnableChoices(bool on)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{Option1, Option2, Check3, Check1, Check4, Check2, Label1,
                                                           Label2, Command1, Command2, Command3})
        widget->setEnabled(on);
    // Gives the list and its label the state that Check4 calls for, as switching everything on
    // must not enable them while headings are off; during a run they are switched off regardless.
    Check4_Click();
    if (!on) {
        Combo1->setEnabled(false);
        Label4->setEnabled(false);
    }
}

void AutoLinks::Command2_Click()
{
    // "No" is the default button, so pressing Enter by habit does not start the run.
    if (ui::MsgBox(Text(7174) + QLatin1Char('\n') + Text(7175) + QLatin1Char('\n') + Text(7176) +
                       QStringLiteral("\n\n") + Text(7177),
                   ui::vbYesNo | ui::vbDefaultButton2, Text(7178)) != ui::vbYes) {
        Command1->setFocus();
        return;
    }
    startup::EstimateWindowBase& window = window_.Base();
    window_.Pricing().InternalQTIsOk = false;
    // Set before any events can run, since closeEvent relies on it.
    running_ = true;
    EnableChoices(false);
    sheet::Workbook& book = window_.PricingBook();
    book.sheet(TaskSheetNumber).setText(1, ColAU, QStringLiteral("Links"));
    // View and selection are noted before the switch to "A" and restored in the same order
    // afterwards: first the view, then the selection.
    const QString view = window.TheWhereAmIString;
    const sheet::Selection selection = book.current().selection();
    if (view != QLatin1String("A"))
        window.MenuStrip(QStringLiteral("A"));
    startup::EnableEstimateWindows(false);
    window_.Base().FindOrDefault<startup::TaskRecordsService>().ForgetNomenclatureBranch();
    estimatefile::ShowStatusPanel(Text(6527));
    // Filled by position, so the order must match the fields of AutoLinkChoices; two swapped flags
    // would still compile. An index of -1, nothing selected, becomes Always.
    const AutoLinkChoices choices{Option2->isChecked(),
                                  Check3->isChecked(),
                                  Check1->isChecked(),
                                  Check4->isChecked(),
                                  HeadingLookup(std::max(0, Combo1->currentIndex())),
                                  Check2->isChecked(),
                                  branchPrefix_};
    bool ran = false;
    {
        const ui::BusyCursor busy;
        minute::Transaction transaction(window_.EstimateWorkspace());
        ui::EventPacer events(ui::EventPacer::ProgressDrawnEveryMs);
        // Events are let in after a row's work, which keeps the progress text moving but also lets
        // user input arrive in the middle of the run.
        ran = RunAutoLinks(window_, choices, [this, &events](int done, int count) {
            Label3->setText(Text(5353) + QLatin1Char(' ') + QString::number(done) + QStringLiteral(" / ") +
                            QString::number(count));
            events.LetEventsRun();
        });
        // Commits before the recalculation marks below are written, and also when the branch held
        // no task.
        transaction.Commit();
    }
    if (ran) {
        window.FindOrDefault<startup::TaskRecordsService>().WriteRecalcInAllWPRRecords();
        startup::SetGlobalPVIsWrong(window, true);
        window.SetNeedToSave();
    }
    startup::EnableEstimateWindows(true);
    estimatefile::ShowStatusPanel(QString());
    if (view != QLatin1String("A"))
        window.MenuStrip(view);
    book.current().setSelection(selection);
    window_.Base().FindOrDefault<startup::TaskRecordsService>().RefreshSheetSelection();
    running_ = false;
    // Without a task in the branch the dialog stays open with its controls back on, so another
    // branch can be chosen; after a real run it closes instead.
    if (!ran) {
        ui::Beep();
        EnableChoices(true);
        return;
    }
    accept();
}

void AutoLinks::closeEvent(QCloseEvent* event)
{
    // The title bar's close button can be pressed while the run lets events through; the request
    // is dropped until the run ends.
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void CreateAutoLinks(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    // Links and coefficients share the same WPRBord fields, so a run would overwrite the
    // coefficients of the tasks.
    if (BordFieldsHoldCoefficients(w.PricingOptions().EnvirWord)) {
        ui::MsgBox(Text(8032), ui::vbExclamation);
        return;
    }
    {
        // The inner block destroys the dialog before the sheet is read for the link marks.
        AutoLinks dialog(w, dynamic_cast<QWidget*>(&window));
        database::RunModal(dialog);
    }
    window.SetNeedToSave();
    const sheet::Workbook& book = w.PricingBook();
    const int row = ActiveTaskRow(w.PricingBook());
    // Read after the dialog, so it is the number the run has just given; 0 means the active task
    // has no link or no task row is active.
    const double link = row >= FirstTaskSheetRow ? book.sheet(TaskSheetNumber).number(row, ColAU) : 0;
    if (link > 0)
        w.ShowLinkMarksLater(row, link);
}

} // namespace bordereau
