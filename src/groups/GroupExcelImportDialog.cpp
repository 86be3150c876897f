/*
 * Serves two import tools of the group window. RunFrameImport deletes the old transfer file, lets
 * GetXLGroups map columns and convert the selected rows, then takes the file's presence, not the
 * dialog's result, as the sign that there is something to import; ImportGroupsFromTransferFile
 * turns its blocks into marked list rows. RunSheetImport skips the dialog and stores a workbook in
 * the current group, as rows or as its calculation. The dialog edits the loaded workbook in
 * memory, where a heading row pushes the data of each visited sheet down by one.
 */
#include "groups/GroupExcelImportDialog.h"

#include "groups/GroupExcelImport.h"
#include "groups/GroupSettings.h"
#include "groups/GroupWorkbook.h"
#include "groups/ListGroupMatrix.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace groups {

using startup::Text;

namespace {

constexpr int MappingRowHeight = 1500; // twips
// Compared with >=, so a selection of 99 rows is the largest that converts.
constexpr int MaxConvertedRows = 100;
constexpr int MaxFrameGroups = 5000; // groups taken from one frame
constexpr sheet::Color MappingFill = 0xC0C0C0;

// Gives the first file chosen, or an empty text when the user cancels. A full path in `start` is
// split into folder and file name so that the dialog opens on that file.
QString AskForWorkbook(int title, const QString& start = {})
{
    ui::FileDialogRequest request;
    request.title = Text(title);
    request.filter = Text(2871);
    request.defaultSuffix = QStringLiteral("XLS");
    request.folder = start.isEmpty() ? QString() : QFileInfo(start).absolutePath();
    request.fileName = start.isEmpty() ? QString() : QFileInfo(start).fileName();
    const QStringList files = ui::GetOpenFileNames(request);
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

// A failed read still leaves a constructed dialog, but with no prepared sheet and loaded_ false,
// so the caller has to ask Loaded() before exec().
GetXLGroups::GetXLGroups(const QString& path, QWidget* parent)
    : QDialog(parent), Book(std::make_unique<sheet::Workbook>())
{
    setWindowTitle(QFileInfo(path).fileName() + Text(3224));
    Command1 = new QPushButton(Text(281), this);
    Command2 = new QPushButton(Text(143), this);
    Command3 = new QPushButton(Text(168), this);
    F1Book1 = new sheet::SheetView(Book.get(), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(F1Book1, 1);
    resize(900, 560);
    connect(Command1, &QPushButton::clicked, this, &GetXLGroups::Convert);
    connect(Command2, &QPushButton::clicked, this, &GetXLGroups::reject);
    connect(Command3, &QPushButton::clicked, this, &GetXLGroups::ShowFieldChooser);
    connect(F1Book1, &sheet::SheetView::SelChange, this, &GetXLGroups::SelectionMoved);
    // A double click in the heading row opens the chooser in place of the cell editor, hence the
    // edit is cancelled first; other rows keep normal editing.
    connect(F1Book1, &sheet::SheetView::DblClick, this, [this](int row, int) {
        if (row == 1 && Command3->isEnabled()) {
            F1Book1->cancelDoubleClickEdit();
            ShowFieldChooser();
        }
    });
    try {
        Book->read(path);
        loaded_ = true;
    } catch (const std::exception& e) {
        ui::MsgBox(Text(3458) + QLatin1Char(' ') + path + QStringLiteral("\n\n") + Text(1083), ui::vbCritical);
        return;
    }
    // Sheets are numbered from 1, so index 0 stays unused: three sheets need four flags.
    prepared_.assign(std::size_t(Book->sheetCount()) + 1, false);
    Book->setCurrentSheet(1);
    PrepareImportSheet();
}

GetXLGroups::~GetXLGroups() = default;

// Runs again at each change of sheet, but the flag lets the heading row in just once; a second
// insertion would push the first heading row into the data and reset the labels the user had
// chosen.
void GetXLGroups::PrepareImportSheet()
{
    const int number = Book->currentSheet();
    sheet::Sheet& s = Book->current();
    s.setProtected(false);
    if (!prepared_.at(std::size_t(number))) {
        prepared_[std::size_t(number)] = true;
        s.insertRows(1, 1);
        const QStringList mapping = ReadFrameMapping();
        for (int col = 1; col <= mapping.size(); ++col)
            s.setText(1, col, mapping.at(col - 1));
        s.setRowHeight(1, 1, MappingRowHeight);
        const int lastCol = std::max(s.lastCol(), 1);
        s.modifyFormat({1, 1, 1, lastCol}, [](sheet::CellFormat& f) {
            f.fill = {1, MappingFill, MappingFill};
            f.alignment.horizontal = sheet::HAlign::Center;
            f.alignment.vertical = sheet::VAlign::Center;
            f.alignment.wrap = true;
        });
        sheet::BorderSpec borders;
        borders.outline = int(sheet::LineStyle::Thick);
        borders.insideVertical = int(sheet::LineStyle::Thin);
        s.setBorders({1, 1, 1, lastCol}, borders);
        // Leaves one row below the last used one: data down to row 40 gives 41 rows.
        s.setRowCount(std::max(s.lastRow(), 1) + 1);
    }
    s.setActiveCell(1, 1);
    shownSheet_ = number;
    Command3->setEnabled(true);
}

// The view reports a change of sheet as a selection move, recognised here by a number other than
// shownSheet_. The flags grow first when the sheet's number is beyond those known at loading, as
// at() in PrepareImportSheet would throw.
void GetXLGroups::SelectionMoved()
{
    if (Book->currentSheet() != shownSheet_) {
        if (std::size_t(Book->currentSheet()) >= prepared_.size())
            prepared_.resize(std::size_t(Book->currentSheet()) + 1, false);
        PrepareImportSheet();
        return;
    }
    Command3->setEnabled(Book->current().activeCell().row == 1);
}

// Keeps a label on one column at most, compared without case or outer blanks. Clearing comes
// before writing because `col` may hold the label already. With the label in column 3 and `col` 5,
// column 3 ends empty; an empty label clears `col` alone.
void GetXLGroups::ChooseField(int col, const QString& label)
{
    sheet::Sheet& s = Book->current();
    for (int c = 1; c <= sheet::MaxCols; ++c)
        if (!label.isEmpty() && s.text(1, c).trimmed().compare(label.trimmed(), Qt::CaseInsensitive) == 0)
            s.setText(1, c, QString());
    s.setText(1, col, label);
}

void GetXLGroups::ShowFieldChooser()
{
    GroupsList chooser(this);
    if (chooser.exec() == QDialog::Accepted)
        ChooseField(Book->current().activeCell().col, chooser.Chosen());
}

// Each refusal returns without closing the dialog, so the user can correct the selection and try
// again.
void GetXLGroups::Convert()
{
    const sheet::Sheet& s = Book->current();
    std::vector<std::pair<int, int>> rows;
    int count = 0;
    for (const sheet::Range& area : s.selection().areas) {
        // A block of cells is refused even if it covers all the data: each area must span every
        // column.
        if (area.col1 != 1 || area.col2 != sheet::MaxCols) {
            ui::MsgBox(Text(3178), ui::vbExclamation);
            return;
        }
        // Row 1 holds the mapping labels and is no group.
        if (area.row1 <= 1 || area.row2 <= 1) {
            ui::MsgBox(Text(3895), ui::vbExclamation);
            return;
        }
        rows.emplace_back(area.row1, area.row2);
        // Areas are summed as selected: rows 2 to 51 and 60 to 108 give 50 + 49 = 99 and pass, one
        // row more is refused. A row lying in two areas counts twice.
        count += area.row2 - area.row1 + 1;
    }
    if (rows.empty() || count >= MaxConvertedRows) {
        ui::MsgBox(Text(rows.empty() ? 5271 : 3325), ui::vbExclamation);
        return;
    }
    if (const QString failure = ConvertFrameRows(s, rows); !failure.isEmpty()) {
        ui::MsgBox(Text(2551) + QLatin1Char(' ') + FrameTransferFile() + QStringLiteral("\n\n") + failure,
                   ui::vbCritical, Text(3328));
        return;
    }
    accept();
}

GroupsList::GroupsList(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(2085));
    List1 = new QListWidget(this);
    List1->addItems(FrameFieldLabels());
    auto* ok = new QPushButton(Text(340), this);
    auto* cancel = new QPushButton(Text(143), this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1, 1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(List1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Accepting with no current item gives an empty text, which makes ChooseField clear the column's
// label.
QString GroupsList::Chosen() const
{
    return List1->currentItem() ? List1->currentItem()->text() : QString();
}

// Works in two passes: first every block is looked up in the list as it stands, then the list is
// replaced by the groups found. Replacing it earlier would take away the rows that later blocks
// are searched in.
bool ImportGroupsFromTransferFile(ListGroupMatrix& window)
{
    const std::vector<FrameBlock> blocks = ReadFrameFile(FrameTransferFile());
    GroupList& list = window.List();
    bool missing = false;
    // The groups found, in the frame's order, with their blocks.
    std::vector<GroupRecord> groups;
    // Points into `blocks`, which must therefore stay unchanged until the marking loop is done.
    // Entry k belongs to groups[k].
    std::vector<const FrameBlock*> found;
    for (const FrameBlock& block : blocks) {
        const int row = FindFrameGroup(list, block);
        if (row < 0) {
            missing = true;
            const int answer =
                ui::MsgBox(Text(4193) + QLatin1Char(' ') + block.name + QStringLiteral(" / ") + block.reference +
                               QLatin1Char(' ') + Text(2593) + QStringLiteral("\n\n") + Text(6801),
                           ui::vbYesNoCancel | ui::vbQuestion, Text(3057));
            // Yes skips this block and goes on; No or Cancel stops the search, yet the groups
            // found so far are still imported.
            if (answer != ui::vbYes)
                break;
            continue;
        }
        // Tested before adding, so the frame yields 5000 groups at most and the blocks after them
        // are left out.
        if (int(groups.size()) == MaxFrameGroups)
            break;
        groups.push_back(list.row(row).group);
        found.push_back(&block);
    }
    if (found.empty()) {
        ui::MsgBox(Text(1156), ui::vbExclamation, Text(5106));
        return false;
    }
    // The list holds the groups found and nothing else, each marked.
    window.ListOnlyGroups(groups);
    // Counts on row k of the new list being groups[k], so that each row gets the quantity and
    // parameters of its own block.
    for (std::size_t k = 0; k < found.size(); ++k) {
        window.ToggleListRowMark(int(k));
        list.markImported(int(k), QLocale::system().toString(found[k]->quantity),
                          ImportedGroupParameters(found[k]->parameters));
    }
    window.F1BookGROUP->viewport()->update();
    window.ShowInsertQuantityPanel();
    ui::MsgBox(Text(missing ? 4375 : 4376), ui::vbInformation, Text(5106));
    return true;
}

// The user's consent comes first, as the steps after it drop the present marks even if no workbook
// is chosen in the end.
void RunFrameImport(ListGroupMatrix& window)
{
    if (!window.ConfirmDiscardMarkedGroups(true))
        return;
    window.CancelGroupMarks();
    const QString transfer = FrameTransferFile();
    // A file left from an earlier conversion would be imported below even when the user just
    // closes the dialog, so failing to delete it ends the import.
    if (QFile::exists(transfer) && !QFile::remove(transfer)) {
        ui::MsgBox(transfer + QLatin1Char(' ') + Text(3440), ui::vbCritical, Text(2439));
        return;
    }
    const QString path = AskForWorkbook(3243);
    if (path.isEmpty())
        return;
    GetXLGroups dialog(path, &window);
    // An unreadable workbook has been reported by the constructor; without a conversion no
    // transfer file exists and the import ends quietly.
    if (dialog.Loaded())
        dialog.exec();
    if (QFile::exists(transfer))
        ImportGroupsFromTransferFile(window);
}

void RunSheetImport(ListGroupMatrix& window)
{
    const int row = window.CurrentRow();
    if (row < 0) {
        ui::Beep();
        return;
    }
    // Rows are written only in edit mode, on an unlocked group.
    const GroupRecord group = window.List().row(row).group;
    if (window.SharedModeEdit != EditMode || group.locked) {
        ui::Beep();
        return;
    }
    QString text = Text(1423);
    for (const int part : {3124, 3956, 6364, 4944})
        text += QStringLiteral("\n\n") + Text(part);
    if (ui::MsgBox(text, ui::vbOKCancel | ui::vbInformation, Text(6418)) != ui::vbOK)
        return;
    // Kept until the program ends, and set before the read, so a file that failed to open is
    // offered again next time.
    static QString lastFile;
    const QString path = AskForWorkbook(3256, lastFile);
    if (path.isEmpty())
        return;
    lastFile = path;
    sheet::Workbook book;
    try {
        book.read(path);
    } catch (const std::exception&) {
        ui::MsgBox(Text(3458) + QLatin1Char(' ') + path, ui::vbCritical);
        return;
    }
    // Both answers below address sheets by number, so the workbook gets its two sheets before the
    // question.
    EnsureTwoSheetsInGroupCalc(book);
    NameGroupCalcSheets(book);
    // The second button is the default: plain Enter stores the calculation and leaves the group's
    // rows alone.
    const int answer =
        ui::MsgBox(Text(6073) + QStringLiteral("\n\n") + Text(6012) + QStringLiteral("\n\n") + Text(3612),
                   ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2, Text(3612));
    QString failure;
    if (answer == ui::vbYes) {
        failure = ReplaceGroupRowsFromSheet(window.GroupWorkspace(), window.Base(), group.index, book);
    } else if (answer == ui::vbNo) {
        sheet::Sheet& rows = book.sheet(RowsSheet);
        // The test avoids a range that ends above its start when the sheet has nothing from
        // FirstCalcRow down. Only contents go, so formats are stored with the calculation.
        if (rows.lastRow() >= FirstCalcRow)
            rows.clear({FirstCalcRow, 1, rows.lastRow(), sheet::MaxCols}, sheet::ClearKind::Contents);
        failure = StoreGroupCalcInBase(window.Base(), group.index, book);
    } else {
        return;
    }
    if (!failure.isEmpty())
        ui::MsgBox(failure, ui::vbCritical);
    // Done after a failure too, so that the window is filled anew whatever the outcome; Cancel has
    // returned before.
    window.FillInTheGroupBook();
}

} // namespace groups
