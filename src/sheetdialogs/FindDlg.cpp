/*
 * Holds two dialogs over a sheet: one searches cell values with a walk of its own, the other finds
 * and replaces through the sheet library. FindDlg gathers its controls into a SheetSearch, and
 * SearchSheet walks once round the sheet from the active cell, polling a callback that lets events
 * run and reports a stop request. The result decides whether the dialog closes, and a hit is
 * selected and scrolled into view. FindReplace keeps no search position: each click starts from
 * the sheet's active cell.
 */
#include "sheetdialogs/FindDlg.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kFindTitleText = 5682; // "Rechercher un texte"
constexpr int kSearchOrderText = 9855;
constexpr int kByRowsText = 5213;
constexpr int kByColumnsText = 5210;
constexpr int kLookInText = 6441;
constexpr int kTextCellsText = 6304;
constexpr int kNumberCellsText = 5022;
constexpr int kMatchCaseText = 6664;
constexpr int kEntireCellText = 1371;
constexpr int kFindText = 433;
constexpr int kCloseText = 244;
constexpr int kStopText = 429;
constexpr int kSearchingText = 5680;
constexpr int kNothingFoundText = 5257;
constexpr int kEmptySheetText = 5258;
constexpr int kFindTextLength = 100;
constexpr int kEstimateBookColumns = 9; // a search by columns from these stays in them
constexpr qint64 kEventsEveryMs = 20;

constexpr int kReplaceTitleText = 5685; // "Rechercher et remplacer un texte"
constexpr int kFindWhatText = 9760;
constexpr int kReplaceWithText = 9761;
constexpr int kReplaceMatchCaseText = 9762;
constexpr int kWholeCellText = 9763;
constexpr int kFindNextText = 9764;
constexpr int kReplaceText = 9765;
constexpr int kReplaceAllText = 9766;
constexpr int kNotFoundText = 9767;
constexpr int kReplacedCountText = 9768;

// Two numbers alike to the hundredth, each rounded down after a nudge of a thousandth.
bool SameHundredths(double a, double b)
{
    // The nudge absorbs binary rounding: 0.29 * 100 comes out just under 29 and would be floored
    // to 28, while (0.29 + 0.001) * 100 floors to 29. Further decimals are ignored, so 12.34
    // matches 12.345, since both give 1234.
    return std::floor((a + 0.001) * 100) == std::floor((b + 0.001) * 100);
}

// A cell of the type looked in whose value (a formula's result) matches.
bool CellMatches(const sheet::Cell* cell, const SheetSearch& search, double number)
{
    if (!cell)
        return false;
    const sheet::Value& value = cell->value;
    // A number search returns here, so the case and entire-cell options have no effect on it.
    if (search.inNumbers)
        return value.isNumber() && SameHundredths(value.asNumber(), number);
    if (!value.isText())
        return false;
    const Qt::CaseSensitivity sensitivity = search.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (search.entireCell)
        return value.asText().compare(search.text, sensitivity) == 0;
    // An empty search text is contained in every text, so it matches the first visible text cell
    // met.
    return value.asText().contains(search.text, sensitivity);
}

bool IsHidden(const std::vector<bool>& hidden, int index)
{
    // An index beyond the vector counts as visible. This matters when the walk starts below the
    // last used row, for which no flag was stored.
    return std::size_t(index) < hidden.size() && hidden[std::size_t(index)];
}

// One pass over a sheet: line after line (columns, or rows), each walked cell by cell. The end
// cell lies inside the walk, and a hidden line holding it ends the pass as the cell itself would.
class SearchWalk {
public:
    // The end cell is the start clamped to the used area: from row 50, column 3, in a sheet of 20
    // rows and 8 columns, it is row 20, column 3. Without the clamp the walk would never meet its
    // end and would loop for ever. Members are initialised in declaration order, so lastRow_ and
    // lastCol_ must stay declared before end_.
    SearchWalk(const sheet::Sheet& s, const SheetSearch& search, sheet::CellRef from,
               const std::function<bool()>& stopRequested)
        : sheet_(s), search_(search), from_(from), stop_(stopRequested), lastRow_(s.lastRow()),
          lastCol_(s.lastCol()), end_{std::min(from.row, lastRow_), std::min(from.col, lastCol_)},
          number_(search.inNumbers ? startup::ParseLocalNumber(search.text) : 0)
    {
        // Rows and columns count from 1, so slot 0 is unused and the size is one more. The flags
        // are read once, so hiding a row while events run during the search does not affect this
        // pass.
        hiddenRows_.resize(std::size_t(lastRow_) + 1);
        for (int row = 1; row <= lastRow_; ++row)
            hiddenRows_[std::size_t(row)] = s.rowHidden(row);
        hiddenCols_.resize(std::size_t(sheet::MaxCols) + 1);
        for (int col = 1; col <= sheet::MaxCols; ++col)
            hiddenCols_[std::size_t(col)] = s.colHidden(col);
    }

    SearchResult run() const
    {
        // With no used rows or columns there is no end cell to reach, so the loop below must not
        // start.
        if (lastRow_ == 0 || lastCol_ == 0)
            return {SearchEnd::EmptySheet, {}};
        const bool byColumns = search_.byColumns;
        // The estimate book's limit applies only by columns and only when the start lies within
        // it: from column 4 the walk wraps after column 9, while from column 12 it goes on to the
        // last used column and then wraps to 1.
        const int lineLimit = !byColumns                                                  ? lastRow_
                              : search_.estimateBook && from_.col <= kEstimateBookColumns ? kEstimateBookColumns
                                                                                          : lastCol_;
        const int lastInLine = byColumns ? lastRow_ : lastCol_;
        const std::vector<bool>& hiddenLines = byColumns ? hiddenCols_ : hiddenRows_;
        const std::vector<bool>& hiddenAcross = byColumns ? hiddenRows_ : hiddenCols_;
        const int endLine = byColumns ? end_.col : end_.row;
        const int endInLine = byColumns ? end_.row : end_.col;
        int line = byColumns ? from_.col : from_.row;
        // Starts just after the active cell. By columns from row 5, column 3, in 20 rows and 8
        // columns, the walk takes rows 6 to 20 of column 3, columns 4 to 8, then 1 and 2, and
        // finally rows 1 to 4 of column 3.
        int inLine = (byColumns ? from_.row : from_.col) + 1;
        for (;;) {
            // Polled once per line rather than per cell, so a stop takes effect when the current
            // line is finished. An empty function means the search cannot be stopped.
            if (stop_ && stop_())
                return {SearchEnd::Stopped, {}};
            if (IsHidden(hiddenLines, line)) {
                // On the first visit inLine is already past the end position, so a hidden starting
                // line is skipped; on the return visit inLine is 1 and the pass ends.
                if (line == endLine && inLine <= endInLine)
                    return {SearchEnd::NotFound, {}};
            } else {
                for (; inLine <= lastInLine; ++inLine) {
                    // Tested before the hidden check and the comparison, so the pass ends even if
                    // the end cell is hidden, and that cell is never reported as a match.
                    if (line == endLine && inLine == endInLine)
                        return {SearchEnd::NotFound, {}};
                    const sheet::CellRef cell = byColumns ? sheet::CellRef{inLine, line} : sheet::CellRef{line, inLine};
                    if (!IsHidden(hiddenAcross, inLine) &&
                        CellMatches(sheet_.cellAt(cell.row, cell.col), search_, number_))
                        return {SearchEnd::Found, cell};
                }
            }
            // Only the first line starts partway; later ones start at their first cell.
            inLine = 1;
            line = line >= lineLimit ? 1 : line + 1;
        }
    }

private:
    // The sheet, the search and the stop function are held by reference, so they must outlive the
    // walk; SearchSheet builds and runs it in one expression.
    const sheet::Sheet& sheet_;
    const SheetSearch& search_;
    const sheet::CellRef from_;
    const std::function<bool()>& stop_;
    const int lastRow_;
    const int lastCol_;
    const sheet::CellRef end_;
    const double number_;
    std::vector<bool> hiddenRows_;
    std::vector<bool> hiddenCols_;
};

} // namespace

SearchResult SearchSheet(const sheet::Sheet& s, const SheetSearch& search, sheet::CellRef from,
                         const std::function<bool()>& stopRequested)
{
    return SearchWalk(s, search, from, stopRequested).run();
}

void ShowFoundCell(sheet::SheetView& view, sheet::CellRef cell)
{
    sheet::Sheet& s = view.sheet();
    s.setSelection(sheet::Range::cell(cell.row, cell.col));
    int x = 0, y = 0, width = 0, height = 0;
    view.RangeToTwips(cell.row, cell.col, cell.row, cell.col, x, y, width, height);
    const int top = view.HdrHeight();
    const int left = view.HdrWidth();
    // The cell must fit entirely between the headers and the far edges; a partly visible one
    // counts as not shown.
    const bool shown = y >= top && x >= left && y + height <= view.Height() && x + width <= view.Width();
    if (!shown)
        s.setTopLeft(std::max(1, cell.row - 1), std::max(1, cell.col - 1));
}

QString& LastFindText()
{
    // One static string shared by all dialogs, so the text outlives the dialog that stored it and
    // fills the next one.
    static QString text;
    return text;
}

FindDlg::FindDlg(sheet::SheetView& target, bool estimateBook, bool& runningRecall, QWidget* parent)
    : QDialog(parent), target_(target), estimateBook_(estimateBook), runningRecall_(runningRecall),
      opened_(target.sheet().activeCell())
{
    setWindowTitle(Text(kFindTitleText));
    FindText = new QLineEdit(LastFindText(), this);
    FindText->setMaxLength(kFindTextLength);
    FindText->installEventFilter(this);
    Label2 = new QLabel(Text(kSearchOrderText), this);
    SearchCombo = new QComboBox(this);
    // search() relies on this order: index 1 means by columns here and numbers in LookCombo.
    SearchCombo->addItems({Text(kByRowsText), Text(kByColumnsText)});
    SearchCombo->setCurrentIndex(1);
    Label3 = new QLabel(Text(kLookInText), this);
    LookCombo = new QComboBox(this);
    LookCombo->addItems({Text(kTextCellsText), Text(kNumberCellsText)});
    LookCombo->setCurrentIndex(0);
    MatchCase = new QCheckBox(Text(kMatchCaseText), this);
    EntireCell = new QCheckBox(Text(kEntireCellText), this);
    FindButton = new QPushButton(Text(kFindText), this);
    FindButton->setDefault(true);
    CloseButton = new QPushButton(Text(kCloseText), this);
    Command1 = new QPushButton(Text(kStopText), this);
    Label1 = new QLabel(Text(kSearchingText), this);

    auto* fields = new QFormLayout;
    fields->addRow(FindText);
    fields->addRow(Label2, SearchCombo);
    fields->addRow(Label3, LookCombo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(MatchCase);
    layout->addWidget(EntireCell);
    layout->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(FindButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    Label1->hide();
    Command1->hide();
    connect(FindButton, &QPushButton::clicked, this, &FindDlg::FindButton_Click);
    connect(CloseButton, &QPushButton::clicked, this, &FindDlg::reject);
    // Only raises the flag; the running walk notices it at its next poll and returns Stopped.
    connect(Command1, &QPushButton::clicked, this, [this] { stop_ = true; });
}

bool FindDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Deferred to the next turn of the event loop, because the mouse press that gave the focus is
    // still to be handled and would clear the selection.
    if (watched == FindText && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, FindText, &QLineEdit::selectAll);
    if (watched == FindText && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Search();
            // Consuming the key keeps it from reaching the dialog, which would click the default
            // Find button and search a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

SheetSearch FindDlg::search() const
{
    SheetSearch search;
    search.text = FindText->text();
    search.byColumns = SearchCombo->currentIndex() == 1;
    search.inNumbers = LookCombo->currentIndex() == 1;
    search.matchCase = MatchCase->isChecked();
    search.entireCell = EntireCell->isChecked();
    search.estimateBook = estimateBook_;
    return search;
}

void FindDlg::FindButton_Click()
{
    // Enter in the text field goes straight to Search(), so the text is stored only when the
    // button is used.
    LastFindText() = FindText->text();
    Search();
}

void FindDlg::showSearching(bool searching)
{
    for (QWidget* control : std::initializer_list<QWidget*>{FindText, Label2, SearchCombo, Label3, LookCombo, MatchCase,
                                                            EntireCell, FindButton, CloseButton})
        control->setVisible(!searching);
    Label1->setVisible(searching);
    Command1->setVisible(searching);
    // reject() reads this flag to tell a request to stop from a request to close.
    searching_ = searching;
}

void FindDlg::Search()
{
    SearchResult result;
    {
        // Raised for the length of the search and lowered before any message box appears, so the
        // owner of the flag can tell that a search is in progress.
        runningRecall_ = true;
        ui::BusyCursor busy;
        // Cleared before any event can run, so a stop left from an earlier search is forgotten
        // while a new click on Stop still counts.
        stop_ = false;
        showSearching(true);
        // Pending events run now and then, often enough for the stop button to answer at once.
        ui::EventPacer events(kEventsEveryMs);
        events.LetEventsRun();
        const auto stopRequested = [this, &events] {
            events.LetEventsRun();
            return stop_;
        };
        // The options are read once, and this local stays alive for the whole walk, which refers
        // to it.
        const SheetSearch wanted = search();
        if (SearchStarting)
            SearchStarting(wanted);
        result = SearchSheet(target_.sheet(), wanted, target_.sheet().activeCell(), stopRequested);
        showSearching(false);
        if (result.end == SearchEnd::Found)
            ShowFoundCell(target_, result.cell);
        runningRecall_ = false;
    }
    // The inner block has ended, so the busy cursor object and the event pacer are destroyed
    // before a message box opens or the dialog closes.
    switch (result.end) {
    case SearchEnd::EmptySheet:
        ui::MsgBox(Text(kEmptySheetText));
        // done() is called rather than reject(), so the active cell is not set back to the one
        // saved at opening.
        done(Rejected);
        break;
    // The one outcome that leaves the dialog open, so the user can change the text or options and
    // try again.
    case SearchEnd::NotFound: ui::MsgBox(Text(kNothingFoundText), ui::vbExclamation); break;
    case SearchEnd::Found: done(Accepted); break;
    case SearchEnd::Stopped: done(Rejected); break;
    }
}

void FindDlg::reject()
{
    // Escape while a search runs stops it.
    if (searching_) {
        stop_ = true;
        return;
    }
    // Cancelling returns the active cell to where it was when the dialog opened, even if it was
    // moved in the meantime.
    target_.sheet().setActiveCell(opened_.row, opened_.col);
    QDialog::reject();
}

FindReplace::FindReplace(sheet::Sheet& s, QWidget* parent) : QDialog(parent), sheet_(s)
{
    setWindowTitle(Text(kReplaceTitleText));
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Check1 = new QCheckBox(Text(kReplaceMatchCaseText), this);
    Check2 = new QCheckBox(Text(kWholeCellText), this);
    Command1 = new QPushButton(Text(kFindNextText), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(Text(kCloseText), this);
    Command3 = new QPushButton(Text(kReplaceText), this);
    Command4 = new QPushButton(Text(kReplaceAllText), this);
    auto* fields = new QFormLayout;
    fields->addRow(Text(kFindWhatText), Text1);
    fields->addRow(Text(kReplaceWithText), Text2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(Check1);
    layout->addWidget(Check2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command4);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &FindReplace::Command1_Click);
    // Close accepts rather than rejects, as replacements are made in the sheet at once and there
    // is nothing to cancel.
    connect(Command2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command3, &QPushButton::clicked, this, &FindReplace::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &FindReplace::Command4_Click);
}

sheet::FindOptions FindReplace::options() const
{
    sheet::FindOptions options;
    options.matchCase = Check1->isChecked();
    options.wholeCell = Check2->isChecked();
    return options;
}

bool FindReplace::Command1_Click()
{
    const QString what = Text1->text();
    // An empty text is ignored without a message.
    if (what.isEmpty())
        return false;
    // The start is read afresh, so moving the active cell between clicks changes where the next
    // search begins.
    const sheet::CellRef from = sheet_.activeCell();
    const std::optional<sheet::CellRef> found = sheet::FindNext(sheet_, what, from.row, from.col, options());
    if (!found) {
        ui::MsgBox(Text(kNotFoundText), ui::vbInformation);
        return false;
    }
    sheet_.setSelection(sheet::Range::cell(found->row, found->col));
    return true;
}

void FindReplace::Command3_Click()
{
    const sheet::CellRef at = sheet_.activeCell();
    // Replaces in the active cell and counts it only if the call reports a change. The search then
    // moves on either way, so a first click on a cell that does not match simply goes to the first
    // hit.
    if (!Text1->text().isEmpty() &&
        sheet::ReplaceInCell(sheet_, at.row, at.col, Text1->text(), Text2->text(), options()))
        ++replaced_;
    Command1_Click();
}

void FindReplace::Command4_Click()
{
    if (Text1->text().isEmpty())
        return;
    const int changed = sheet::ReplaceAll(sheet_, Text1->text(), Text2->text(), options());
    // replaced_ adds up single and bulk replacements, while the message gives this run alone:
    // after two single ones, a run changing 5 cells reports 5 and raises the total by 5. A run
    // that changes nothing still reports 0.
    replaced_ += changed;
    ui::MsgBox(Text(kReplacedCountText).arg(changed), ui::vbInformation);
}

} // namespace sheetcommands
