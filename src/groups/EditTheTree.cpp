/*
 * Lets the user edit a list of families, one per table row, and hands the result back only when
 * the dialog is accepted. Both constructors share one table and button row; the article variant
 * adds a choice of tree field and a button that asks to drop the tree. The table itself holds the
 * working data: it is filled once, changed by typing, by adding rows or by reading a workbook, and
 * read back through Families(). EditArticleFamilies runs the dialog and turns its ending into one
 * of the outcomes the article window understands.
 */
#include "groups/EditTheTree.h"

#include "database/ArticleSideTables.h"
#include "exchange/excel/SheetExport.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "transfer/Globals.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace groups {

using startup::Text;

namespace {

// The tree field options of an article base: caption, heading and stored value.
struct TreeFieldOption {
    // Both captions and headings are text numbers for Text(); only the value is stored in the
    // base.
    int caption;
    int heading;
    int value;
};
// The value doubles as the radio button's id, so values must stay distinct. The UserFieldTreeField
// entry must remain, because the constructor falls back on its button without testing that it
// exists.
constexpr TreeFieldOption TreeFieldOptions[] = {
    {5720, 3935, 0}, {2768, 3864, 1}, {1456, 4021, database::UserFieldTreeField}, {2756, 4106, 2}, {6450, 6450, 9},
};
constexpr int TreeFieldWithoutMarker = 2; // the codes refer to the supplier

// The workbook of the table: in the temporary folder, its families from row 3.
constexpr char TreeWorkbookName[] = "XLTreeBase.xlsx";
// The rows above this one hold headings. Command1_Click and Command2_Click both count from it, so
// a written workbook reads back into the same rows.
constexpr int FirstFamilyRow = 3;

} // namespace

// Option1 stays null in this variant, and TreeField() then answers UserFieldTreeField.
EditTheTree::EditTheTree(const std::vector<Family>& families, QWidget* owner) : QDialog(owner)
{
    setWindowTitle(Text(2283));
    BuildSheet(families);
    Sheet->setHorizontalHeaderLabels({Text(5720), Text(4441)});
}

EditTheTree::EditTheTree(const std::vector<Family>& families, int treeField, QWidget* owner) : QDialog(owner)
{
    setWindowTitle(Text(2298));
    // Must run before the rest: it creates the table whose headings are set below and the layout
    // that is extended at the end.
    BuildSheet(families);
    auto* box = new QGroupBox(Text(4052), this);
    auto* options = new QHBoxLayout(box);
    Option1 = new QButtonGroup(this);
    for (const TreeFieldOption& option : TreeFieldOptions) {
        auto* button = new QRadioButton(Text(option.caption), box);
        Option1->addButton(button, option.value);
        options->addWidget(button);
    }
    // A base with no stored field passes -1 and gets option 2. A stored value without a button,
    // such as 7, makes button() return null, and the user field option is checked instead.
    const int stored = treeField < 0 ? TreeFieldWithoutMarker : treeField;
    QAbstractButton* chosen = Option1->button(stored);
    (chosen ? chosen : Option1->button(database::UserFieldTreeField))->setChecked(true);
    // idClicked reports only the user's clicks, not the setChecked above, so the headings of the
    // initial choice are set by the direct call that follows.
    connect(Option1, &QButtonGroup::idClicked, this, &EditTheTree::ShowOptionHeading);
    ShowOptionHeading(TreeField());
    auto* drop = new QPushButton(Text(8167), this);
    drop->setObjectName(QStringLiteral("Command4"));
    connect(drop, &QPushButton::clicked, this, &EditTheTree::AskToDeleteTree);
    // The cast relies on BuildSheet having installed a QVBoxLayout on the dialog.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(0, box);
    layout->addWidget(drop, 0, Qt::AlignLeft);
}

void EditTheTree::BuildSheet(const std::vector<Family>& families)
{
    Sheet = new QTableWidget(int(families.size()), 2, this);
    Sheet->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < int(families.size()); ++row) {
        Sheet->setItem(row, 0, new QTableWidgetItem(families[std::size_t(row)].code));
        Sheet->setItem(row, 1, new QTableWidgetItem(families[std::size_t(row)].name));
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(460), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(Text(143), QDialogButtonBox::RejectRole);
    QPushButton* add = buttons->addButton(Text(9037), QDialogButtonBox::ActionRole);
    connect(add, &QPushButton::clicked, this, &EditTheTree::AddRow);
    QPushButton* toWorkbook = buttons->addButton(Text(241), QDialogButtonBox::ActionRole);
    toWorkbook->setObjectName(QStringLiteral("Command1"));
    connect(toWorkbook, &QPushButton::clicked, this, &EditTheTree::Command1_Click);
    QPushButton* fromWorkbook = buttons->addButton(Text(278), QDialogButtonBox::ActionRole);
    fromWorkbook->setObjectName(QStringLiteral("Command2"));
    connect(fromWorkbook, &QPushButton::clicked, this, &EditTheTree::Command2_Click);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Sheet);
    layout->addWidget(buttons);
    resize(520, 420);
}

void EditTheTree::ShowOptionHeading(int treeField)
{
    // A value not among the options leaves the headings as they are. Each heading is two lines
    // joined by a line feed, which Command1_Click splits into workbook rows 1 and 2.
    for (const TreeFieldOption& option : TreeFieldOptions)
        if (option.value == treeField)
            Sheet->setHorizontalHeaderLabels(
                {Text(1578) + QLatin1Char('\n') + Text(option.heading), Text(4447) + QLatin1Char('\n') + Text(3867)});
}

void EditTheTree::AddRow()
{
    // The count before the insertion is the index of the new last row.
    const int row = Sheet->rowCount();
    Sheet->insertRow(row);
    // insertRow leaves the cells without items, and editItem below needs one to open the editor
    // on.
    Sheet->setItem(row, 0, new QTableWidgetItem);
    Sheet->setItem(row, 1, new QTableWidgetItem);
    Sheet->setCurrentCell(row, 0);
    Sheet->editItem(Sheet->item(row, 0));
}

void EditTheTree::AskToDeleteTree()
{
    // No is the default button, so pressing Enter keeps the tree.
    if (ui::MsgBox(Text(8168) + QStringLiteral("\r\r") + Text(2638),
                   ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(8169)) != ui::vbYes) {
        Sheet->setFocus();
        return;
    }
    // The dialog closes as rejected, so this flag is what tells a deletion from a plain cancel in
    // EditArticleFamilies.
    deleteAsked_ = true;
    reject();
}

std::vector<Family> EditTheTree::Families() const
{
    // A cell may have no item at all; it then counts as empty text.
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = Sheet->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    std::vector<Family> families;
    // A row counts as soon as one of its two cells has text: a code without a name is kept, a row
    // holding only spaces is dropped.
    for (int row = 0; row < Sheet->rowCount(); ++row)
        if (!cell(row, 0).isEmpty() || !cell(row, 1).isEmpty())
            families.push_back({cell(row, 0), cell(row, 1)});
    return families;
}

void EditTheTree::Command1_Click()
{
    // The name is appended directly, so the temporary folder must end with its separator.
    const QString path = startup::G().TempFolder + QLatin1String(TreeWorkbookName);
    // A previous export is removed first; if that fails, for instance because another program
    // holds the file, nothing is written.
    if (QFile::exists(path) && !QFile::remove(path)) {
        ui::MsgBox(Text(3434) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(1075), ui::vbCritical);
        return;
    }
    sheet::Workbook book;
    sheet::Sheet& table = book.sheet(1);
    for (int column = 0; column < 2; ++column) {
        const QTableWidgetItem* heading = Sheet->horizontalHeaderItem(column);
        const QStringList lines = heading ? heading->text().split(QLatin1Char('\n')) : QStringList();
        // At most two lines fit above the families. A heading of one line leaves row 2 of its
        // column empty.
        for (int line = 0; line < FirstFamilyRow - 1 && line < lines.size(); ++line)
            table.setText(line + 1, column + 1, lines.at(line));
    }
    int row = FirstFamilyRow;
    // Families() skips empty rows, so the workbook has no gaps even when the table has.
    for (const Family& family : Families()) {
        table.setText(row, 1, family.code);
        table.setText(row, 2, family.name);
        ++row;
    }
    try {
        book.write(path, sheet::FileFormat::Xlsx);
    } catch (const std::exception& error) {
        ui::MsgBox(Text(3307) + QLatin1Char(' ') + path + QStringLiteral("\r\r") + QString::fromUtf8(error.what()),
                   ui::vbCritical);
        return;
    }
    bool cancelled = false;
    excel::StartExcelOn(excel::LocateOrAskExcel(cancelled), path);
}

void EditTheTree::Command2_Click()
{
    ui::FileDialogRequest request;
    request.title = Text(3256);
    request.filter = Text(2871);
    request.folder = startup::G().ProgramFolder;
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty() || chosen.front().trimmed().isEmpty()) {
        Sheet->setFocus();
        return;
    }
    // The file is read into a separate workbook, so an unreadable file leaves the table untouched.
    sheet::Workbook book;
    try {
        book.read(chosen.front());
    } catch (const std::exception&) {
        ui::MsgBox(Text(3454), ui::vbCritical, Text(4318));
        Sheet->setFocus();
        return;
    }
    const sheet::Sheet& table = book.sheet(1);
    // The floor of 2 covers a workbook with nothing below its headings: the table then gets 2 - 3
    // + 2 = 1 row. With a last row of 7 it gets 6 rows, five read and one free.
    const int last = std::max(FirstFamilyRow - 1, table.lastRow());
    Sheet->setRowCount(last - FirstFamilyRow + 2); // a free row below
    // Each cell gets an item, including those of the free row, which lies past the last row and is
    // given empty text instead of being read.
    for (int row = FirstFamilyRow; row <= last + 1; ++row)
        for (int column = 0; column < 2; ++column)
            Sheet->setItem(row - FirstFamilyRow, column,
                           new QTableWidgetItem(row <= last ? table.text(row, column + 1).trimmed() : QString()));
    Sheet->setCurrentCell(0, 0);
    Sheet->setFocus();
}

int EditTheTree::TreeField() const
{
    // checkedId() is -1 when no button is checked.
    return Option1 && Option1->checkedId() >= 0 ? Option1->checkedId() : database::UserFieldTreeField;
}

transfer::ArticleFamiliesEdit EditArticleFamilies(const database::ArticleFamilies& current, QWidget* owner)
{
    std::vector<Family> rows;
    for (const database::ArticleFamily& family : current.families)
        rows.push_back({family.code, family.label});
    EditTheTree editor(rows, current.treeField, owner);
    transfer::ArticleFamiliesEdit answer;
    // When neither branch applies, the user cancelled, and the answer goes back with its initial
    // outcome.
    if (editor.exec() == QDialog::Accepted) {
        answer.outcome = transfer::ArticleFamiliesEdit::Outcome::Saved;
        for (const Family& family : editor.Families())
            answer.families.push_back({family.code, family.name});
        answer.treeField = editor.TreeField();
    } else if (editor.TreeDeleteAsked()) {
        answer.outcome = transfer::ArticleFamiliesEdit::Outcome::TreeDeleted;
    }
    return answer;
}

} // namespace groups
