/*
 * Loads a workbook or delimited file into a sheet view, puts a row of field labels above its data
 * and passes the selected rows to the transfer code. The constructor starts a short timer whose
 * handler reads the file and prepares sheet 1; when the file's own heading row names the fields,
 * the import follows at once. Otherwise the user corrects row 1 through the label list or the
 * Delete key and presses the import button. Selection changes prepare another sheet when it
 * becomes current and switch between whole rows below row 1 and cells within it. The labels live
 * in the cells of row 1 themselves, from which they are read, saved and imported.
 */
#include "exchange/excel/RowsImportWindow.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "startup/WindowSlots.h"
#include "transfer/ExcelRowsImport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace excel {

using startup::G;
using startup::Text;

namespace {

constexpr int MappingRowNumber = 1;
// Row 1 is the inserted mapping row and row 2 the file's own first row, pushed down by it; data
// begins in row 3 when row 2 holds recognised headings.
constexpr int FirstDataRow = 3;
// This is both the span scanned for labels and the number of lines a saved columns order must
// have.
constexpr int MappingColumns = 256;
constexpr int ImportRowLimit = 65536;
constexpr int MappingRowHeight = 1500;
constexpr int DeleteKeyCode = 46;
constexpr sheet::Color MappingRowGrey = 0xC0C0C0;
constexpr int MappingFontSize = 200; // 10 points
constexpr int MappingColumnWidth = 1600;

// The label of each column of the mapping row, columns 1 to the last labelled one.
QStringList MappingRowLabels(const sheet::Sheet& sheet)
{
    QStringList labels;
    for (int col = 1; col <= MappingColumns; ++col)
        labels << sheet.text(MappingRowNumber, col);
    // Only trailing empty labels go, so the list's size is the last labelled column: labels in
    // columns 1 and 3 give three entries, the second one empty.
    while (!labels.isEmpty() && labels.back().isEmpty())
        labels.removeLast();
    return labels;
}

// The mapping row's look over columns 1 to `count`, each wide enough for a label on two lines.
void FormatMappingRow(sheet::Sheet& sheet, int count)
{
    sheet.modifyFormat(sheet::Range{MappingRowNumber, 1, MappingRowNumber, count}, [](sheet::CellFormat& f) {
        f.fill.pattern = 1;
        f.fill.foreground = MappingRowGrey;
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = true;
        f.font.name = QStringLiteral("Arial");
        f.font.size = MappingFontSize;
        f.font.bold = false;
        f.font.italic = false;
        for (sheet::BorderLine* line : {&f.borders.left, &f.borders.right, &f.borders.top, &f.borders.bottom})
            line->style = sheet::LineStyle::Thin;
    });
    // A column the file already made wider keeps its width.
    for (int col = 1; col <= count; ++col)
        sheet.setColWidth(col, col, std::max(sheet.colWidthSetting(col), MappingColumnWidth));
}

} // namespace

// Returned by reference because the window itself sets and clears the flag through this function.
bool& ExcelImportWindowOpen()
{
    static bool open = false;
    return open;
}

QString ColumnsOrderPath()
{
    return G().UserSettingsFolder + QStringLiteral("XLColsOrder.TMP");
}

std::optional<QStringList> ReadColumnsOrder()
{
    std::optional<QStringList> lines = startup::ReadTextLines(ColumnsOrderPath());
    // A short file is refused as a whole; in a longer one the lines after the 256th are ignored.
    if (!lines || lines->size() < MappingColumns)
        return std::nullopt;
    return lines->mid(0, MappingColumns);
}

// One non-empty cell that matches no known label rejects the whole row, so a first row of ordinary
// data is not mistaken for headings.
std::optional<QStringList> RecogniseHeadings(const QStringList& cells, const QStringList& known)
{
    QStringList labels;
    bool any = false;
    for (const QString& cell : cells) {
        const QString heading = cell.trimmed();
        // The empty entry goes in first so that entry i stays in step with column i + 1; a match
        // then overwrites it.
        labels << QString();
        if (heading.isEmpty())
            continue;
        if (!heading.contains(QLatin1Char('[')) || !heading.contains(QLatin1Char(']')))
            return std::nullopt;
        const auto match = std::find_if(known.begin(), known.end(), [&](const QString& label) {
            // A heading may stop at the closing bracket. For a label "Price [P] net" the bracket
            // is at index 8, so left(9) gives "Price [P]", and the cell "price [p]" matches it.
            // The first matching label in `known` wins.
            const qsizetype close = label.indexOf(QLatin1Char(']'));
            return heading.compare(label, Qt::CaseInsensitive) == 0 ||
                   (close >= 0 && heading.compare(label.left(close + 1), Qt::CaseInsensitive) == 0);
        });
        if (match == known.end())
            return std::nullopt;
        labels.back() = *match;
        any = true;
    }
    // A row of empty cells counts as not recognised; otherwise it would replace the saved or
    // default mapping with nothing.
    return any ? std::optional<QStringList>(labels) : std::nullopt;
}

// `lastFile` and `minute` are held by reference and must outlive the window.
GetXLArticles::GetXLArticles(QString& lastFile, transfer::ExcelRowsMinute& minute, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), lastFile_(lastFile), minute_(minute)
{
    ExcelImportWindowOpen() = true;
    setWindowTitle(Text(3239));
    F1Book1 = new sheet::SheetView(this);
    book_ = &F1Book1->workbook();
    Command1 = new QPushButton(Text(280), this);
    Command2 = new QPushButton(Text(143), this);
    Command3 = new QPushButton(Text(168), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(F1Book1, 1);
    F1Book1->hide();
    F1Book1->setShowEditBar(false);
    EnableButtons(false);
    // The label list stays unavailable until PrepareSheet has put a mapping row in place.
    Command3->setEnabled(false);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Unload(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(F1Book1, &sheet::SheetView::SelChange, this, [this] { F1Book1_SelChange(); });
    // Every in-place edit is cancelled, which leaves the label list and the Delete key as the
    // user's ways to change the mapping row.
    connect(F1Book1, &sheet::SheetView::StartEdit, this, [](QString&, int& cancel) { cancel = 1; });
    connect(F1Book1, &sheet::SheetView::KeyDown, this, [this](int& keyCode, int&) { MappingKeyDown(keyCode); });
    // A double click on the mapping row stands for the label button and obeys its enabled state.
    connect(F1Book1, &sheet::SheetView::DblClick, this, [this](int row, int) {
        F1Book1->cancelDoubleClickEdit();
        if (row == MappingRowNumber && Command3->isEnabled())
            Command3_Click();
    });
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + ui::TwipsToPixelsX(200), area.top() + ui::TwipsToPixelsY(500),
                    area.width() - ui::TwipsToPixelsX(400), area.height() - ui::TwipsToPixelsY(1000));
    }
    // Single shot: the file is loaded once, from the event loop, after the constructor has
    // returned.
    Timer1.setSingleShot(true);
    Timer1.setInterval(250);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1.start();
}

GetXLArticles::~GetXLArticles()
{
    // closeEvent clears the flag too, because a closed widget may live on; this covers a window
    // destroyed without being closed.
    ExcelImportWindowOpen() = false;
}

// The state of Command2 is also what closeEvent looks at, so disabling the buttons keeps the user
// from closing the window by other means as well.
void GetXLArticles::EnableButtons(bool enabled)
{
    Command1->setEnabled(enabled);
    Command2->setEnabled(enabled);
}

bool GetXLArticles::ReadImportFile(const QString& path)
{
    // Five characters are enough for ".XLSX"; the shorter endings are tested with endsWith on the
    // same text.
    const QString ending = path.right(5).toUpper();
    try {
        if (ending.endsWith(QLatin1String(".CSV"))) {
            // Delimited text is read through its tab-separated copy.
            const QString tabbed = startup::DetectColumnSeparator(path);
            if (tabbed.isEmpty())
                return false;
            sheet::ReadCsv(*book_, tabbed, QLatin1Char('\t'));
        } else {
            book_->read(path);
        }
        return true;
    } catch (const std::exception&) {
        // Any failure of the reader becomes false, which lets Timer1_Timer try again before it
        // tells the user.
        return false;
    }
}

void GetXLArticles::Timer1_Timer()
{
    // The path comes from the global dialog parameter, which must be set before the timer fires;
    // an empty one closes the window without a message.
    const QString path = G().DialogParam8;
    if (path.isEmpty()) {
        Unload();
        return;
    }
    lastFile_ = path;
    const QString ending = path.right(5).toUpper();
    const bool known = ending.endsWith(QLatin1String(".XLS")) || ending == QLatin1String(".XLSX") ||
                       ending.endsWith(QLatin1String(".CSV"));
    if (!known) {
        ui::Beep();
        Unload();
        return;
    }
    bool read = false;
    {
        // The inner block ends the busy cursor before the message box below can appear.
        ui::BusyCursor busy;
        read = ReadImportFile(path);
        if (!read) {
            // A failed read gets one more try after a second, and the second result decides.
            startup::WaitSeconds(1);
            read = ReadImportFile(path);
        }
    }
    if (!read) {
        // What the file engine says stays out of the message.
        ui::MsgBox(Text(3458) + QLatin1Char(' ') + path + QStringLiteral("\n\n") + Text(3501) +
                       QStringLiteral("\n\n") + Text(1075),
                   ui::vbCritical);
        Unload();
        return;
    }
    // PrepareSheet works on the current sheet, so sheet 1 has to be made current first.
    book_->setCurrentSheet(1);
    const bool recognised = PrepareSheet();
    // Tells F1Book1_SelChange that this sheet is done; it prepares a sheet when the current number
    // differs from this one.
    preparedSheet_ = 1;
    sheet::Sheet& sheet = book_->current();
    // The rows must be selected before the Command1_Click below, which imports whatever is
    // selected.
    if (recognised)
        SelectDataRows(sheet);
    else
        sheet.setSelection(sheet::Range::cell(1, 1));
    ShowSheet();
    if (recognised)
        Command1_Click();
}

// Selects from row 3 to the last row with text in a labelled column; columns without a label do
// not count. With labelled columns filled down to rows 12 and 15, rows 3 to 15 are selected, even
// if an unlabelled column goes on to row 20.
void GetXLArticles::SelectDataRows(sheet::Sheet& sheet)
{
    // With no text below row 3 in the labelled columns, row 3 alone is selected.
    int last = FirstDataRow;
    const int lastUsed = sheet.lastRow();
    for (int col = 1; col <= MappingColumns; ++col) {
        if (sheet.text(MappingRowNumber, col).isEmpty())
            continue;
        // The search runs upwards and stops at the best row so far, since a lower number could not
        // change the result.
        for (int row = lastUsed; row > last; --row) {
            if (!sheet.text(row, col).isEmpty()) {
                last = row;
                break;
            }
        }
    }
    SetWholeRows(true);
    sheet.setSelection(sheet::Range::rows(FirstDataRow, last));
}

void GetXLArticles::ShowSheet()
{
    F1Book1->show();
    F1Book1->setEnabled(true);
    F1Book1->setFocus();
    EnableButtons(true);
}

void GetXLArticles::SetWholeRows(bool on)
{
    // F1Book1_SelChange uses this flag to notice the move from whole rows back into the mapping
    // row.
    wholeRows_ = on;
}

void GetXLArticles::WriteMappingRow(sheet::Sheet& sheet, const QStringList& labels)
{
    // Columns past the end of `labels` are written empty, so nothing of an earlier mapping stays
    // behind.
    for (int col = 1; col <= MappingColumns; ++col)
        sheet.setText(MappingRowNumber, col, col <= labels.size() ? labels[col - 1] : QString());
}

// The row insertion happens once per sheet number, while the sizes, the heading check and the
// button state are redone at each call.
bool GetXLArticles::PrepareSheet()
{
    sheet::Sheet& sheet = book_->current();
    const int number = book_->currentSheet();
    QStringList known = transfer::RowsImportLabels(minute_.RowsWindowSlot());
    F1Book1->setRepaint(false);
    // Bounds the sheet to its used rows and one spare: 100 used rows give 101, an empty sheet
    // gives 2, and 65536 is the ceiling.
    sheet.setRowCount(std::min(std::max(sheet.lastRow(), 1) + 1, ImportRowLimit));
    // On the first call this counts the file's own columns, as the mapping row is not written yet.
    int colCount = std::max(sheet.lastCol(), 1);
    // Without this flag a return to the sheet would insert a second mapping row above the first.
    if (!prepared_[std::size_t(std::clamp(number, 0, 256))]) {
        prepared_[std::size_t(std::clamp(number, 0, 256))] = true;
        sheet.insertRows(MappingRowNumber, 1);
        sheet.setRowHeight(MappingRowNumber, MappingRowNumber, MappingRowHeight);
        // The user's saved order comes first and the default mapping stands in for it; recognised
        // headings below overwrite either.
        WriteMappingRow(sheet, ReadColumnsOrder().value_or(transfer::DefaultRowsMapping()));
        FormatMappingRow(sheet, std::max<int>(colCount, int(MappingRowLabels(sheet).size())));
        sheet.setRowCount(std::min(sheet.rowCount() + 1, ImportRowLimit));
    }
    QStringList headings;
    // The row under the mapping row is the file's original first row.
    for (int col = 1; col <= colCount; ++col)
        headings << sheet.text(MappingRowNumber + 1, col);
    const std::optional<QStringList> recognised = RecogniseHeadings(headings, known);
    if (recognised) {
        WriteMappingRow(sheet, *recognised);
        SetWholeRows(true);
    } else {
        SetWholeRows(false);
        sheet.setSelection(sheet::Range::cell(1, 1));
    }
    Command3->setEnabled(true);
    sheet.setProtected(false);
    F1Book1->setRepaint(true);
    // Labels may reach beyond the data: five data columns with a label in column 8 give eight
    // columns. This comes after the mapping row has its final labels.
    sheet.setColCount(std::max<int>(colCount, int(MappingRowLabels(sheet).size())));
    return recognised.has_value();
}

void GetXLArticles::F1Book1_SelChange()
{
    // The setSelection calls below can raise this event again; the flag makes such a nested call
    // return at once.
    if (inSelChange_)
        return;
    inSelChange_ = true;
    // The user has moved to another sheet, which gets its mapping row before its selection is
    // judged.
    if (book_->currentSheet() != preparedSheet_) {
        EnableButtons(false);
        PrepareSheet();
        preparedSheet_ = book_->currentSheet();
        book_->current().setSelection(sheet::Range::cell(1, 1));
        ShowSheet();
    }
    sheet::Sheet& sheet = book_->current();
    const int row = sheet.activeCell().row;
    if (row > MappingRowNumber) {
        // Below the mapping row the selection takes whole rows.
        SetWholeRows(true);
        sheet::Selection whole = sheet.selection();
        // Cells B5 to C7 become rows 5 to 7, the form Command1_Click insists on.
        for (sheet::Range& area : whole.areas)
            area = sheet::Range::rows(area.row1, area.row2);
        // The selection is set only when widening changed it.
        if (!(whole.areas == sheet.selection().areas))
            sheet.setSelection(whole);
        // A label can be chosen only while the active cell lies in the mapping row, as FieldsList
        // writes to the active column.
        Command3->setEnabled(false);
    } else if (wholeRows_) {
        SetWholeRows(false);
        const int col = sheet.activeCell().col;
        // Coming back from whole rows, the selection shrinks to the single mapping cell of the
        // active column.
        sheet.setSelection(sheet::Range::cell(MappingRowNumber, std::max(col, 1)));
        Command3->setEnabled(true);
    } else {
        Command3->setEnabled(true);
    }
    inSelChange_ = false;
}

void GetXLArticles::MappingKeyDown(int& keyCode)
{
    sheet::Sheet& sheet = book_->current();
    if (keyCode != DeleteKeyCode || sheet.activeCell().row != MappingRowNumber)
        return;
    sheet.setText(MappingRowNumber, sheet.activeCell().col, QString());
    // The key code is passed by reference; it is zeroed once the label has been cleared here.
    keyCode = 0;
}

void GetXLArticles::Command3_Click()
{
    // The window gives up its place on top while the modal list is open, so that it does not cover
    // the list.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    FieldsList list(book_->current(), transfer::RowsImportLabels(minute_.RowsWindowSlot()), this);
    database::RunModal(list);
    F1Book1->setFocus();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Qt hides a window whose flags change, so it has to be shown again.
    show();
}

void GetXLArticles::WriteColumnsOrder() const
{
    const sheet::Sheet& sheet = book_->current();
    QStringList lines;
    // Empty labels are written as empty lines too, because ReadColumnsOrder refuses a file of
    // fewer than 256 lines.
    for (int col = 1; col <= MappingColumns; ++col)
        lines << sheet.text(MappingRowNumber, col);
    startup::WriteTextLines(ColumnsOrderPath(), lines); // a mapping not kept does not stop the import
}

// Imports the selected rows under the labels of row 1. The selection must consist of whole rows
// and leave out the mapping row; otherwise the user is told and nothing changes.
void GetXLArticles::Command1_Click()
{
    sheet::Sheet& sheet = book_->current();
    const sheet::Selection& selection = sheet.selection();
    const bool wholeRows = std::all_of(selection.areas.begin(), selection.areas.end(),
                                       [](const sheet::Range& area) { return area.isWholeRows(); });
    if (!wholeRows) {
        ui::MsgBox(Text(3178), ui::vbExclamation);
        return;
    }
    const bool mappingTaken = std::any_of(selection.areas.begin(), selection.areas.end(),
                                          [](const sheet::Range& area) { return area.row1 <= MappingRowNumber; });
    if (mappingTaken) {
        ui::MsgBox(Text(3895), ui::vbExclamation);
        return;
    }
    // With Command2 disabled, closeEvent ignores a close request that arrives while the rows are
    // being inserted.
    EnableButtons(false);
    Command3->setEnabled(false);
    F1Book1->setEnabled(false);
    // Saved before the import, so the user's mapping is kept even when the rows are refused.
    WriteColumnsOrder();
    hide();
    // The transfer returns true when the rows were not taken; the window then comes back with its
    // mapping and selection for another try.
    const bool refused =
        transfer::InsertExcelRowsIntoMinute(transfer::WholeRowsSelectionText(selection), sheet, minute_);
    if (!refused) {
        Unload();
        return;
    }
    show();
    raise();
    EnableButtons(true);
    // The selection still consists of rows below the mapping row, so the label button stays off.
    Command3->setEnabled(false);
    F1Book1->setEnabled(true);
    F1Book1->setFocus();
}

void GetXLArticles::Unload()
{
    // Needed because Command2 may be disabled at this point, as after a failed read, and
    // closeEvent would then ignore the request.
    unloading_ = true;
    close();
}

void GetXLArticles::closeEvent(QCloseEvent* event)
{
    // A close by the user counts only while the close button is enabled.
    if (!unloading_ && !Command2->isEnabled()) {
        event->ignore();
        return;
    }
    ExcelImportWindowOpen() = false;
    event->accept();
}

void GetXLArticles::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        ui::MsgBox(Text(1414), ui::vbExclamation);
        // Clears the minimised bit alone, so a maximised window stays maximised.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
}

// `importSheet` is held by reference and must stay alive until the dialog has closed.
FieldsList::FieldsList(sheet::Sheet& importSheet, const QStringList& labels, QWidget* parent)
    : QDialog(parent), importSheet_(importSheet)
{
    setWindowTitle(Text(2085));
    List1 = new QListWidget(this);
    List1->addItems(labels);
    Command1 = new QPushButton(Text(340), this);
    Command2 = new QPushButton(Text(143), this);
    Command1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { Command1_Click(); });
    connect(List1, &QListWidget::itemActivated, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void FieldsList::Command1_Click()
{
    const QListWidgetItem* item = List1->currentItem();
    // A double click can raise both itemDoubleClicked and itemActivated; once the first has
    // accepted the dialog, the second does nothing.
    if (!item || result() == QDialog::Accepted)
        return;
    const QString chosen = item->text();
    importSheet_.setProtected(false);
    // A label names one column: the column that had it loses it.
    for (int col = 1; col <= MappingColumns; ++col) {
        // Case and surrounding blanks are ignored. Choosing for column 6 a label that stands in
        // column 3 empties column 3 before column 6 is written.
        if (importSheet_.text(MappingRowNumber, col).trimmed().toUpper() == chosen.trimmed().toUpper())
            importSheet_.setText(MappingRowNumber, col, QString());
    }
    importSheet_.setText(MappingRowNumber, std::max(importSheet_.activeCell().col, 1), chosen);
    importSheet_.setProtected(true);
    QCoreApplication::processEvents();
    accept();
}

} // namespace excel
