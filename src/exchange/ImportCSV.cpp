/*
 * Modal dialog that replaces the contents of a block of cells with the values of a CSV file. The
 * constructor restores the last file and separator, opening the combo box picks another file, and
 * the confirm button checks the file, asks for consent, saves the choices and fills the block. The
 * dialog is accepted only when the fill succeeds; after a failure it stays open for another try.
 */
#include "exchange/ImportCSV.h"

#include "platform/sheet/files/Files.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ChooserCombo.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace exchange {

namespace {

using startup::Text;

// Option i: its separator, its kind in the settings and its caption.
constexpr QChar CsvSeparators[] = {u',', u';', u'\t'};
// The stored kind is not the option index: the semicolon is option 1 but is saved as 2. The
// constructor holds the reverse mapping, so both must change together.
constexpr int CsvSeparatorKinds[] = {1, 2, 0};
constexpr int CsvSeparatorCaptions[] = {6716, 5327, 6227};

constexpr int ShownPathLength = 30;

// "Une erreur est survenue :" and what went wrong.
void ShowFailure(const QString& what)
{
    ui::MsgBox(Text(9882) + QLatin1Char(' ') + what, ui::vbCritical);
}

} // namespace

// The block is normalized so that its first row and column are never greater than its last, which
// the loops and size sums in FillBlock rely on.
ImportCSV::ImportCSV(sheet::Sheet& sheet, const sheet::Range& block, std::function<void()> modified, QWidget* parent)
    : QDialog(parent), sheet_(sheet), block_(block.normalized()), modified_(std::move(modified)),
      file_(startup::G().CsvImportLastFile)
{
    setModal(true);
    setWindowTitle(Text(7522));
    Label1 = new QLabel(Text(2836), this);
    Combo1 = new ui::ChooserCombo([this] { Combo1_DropDown(); }, this);
    Combo1->setMinimumContentsLength(ShownPathLength);
    Label2 = new QLabel(Text(7528), this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Combo1, 0, 1, 1, 3);
    layout->addWidget(Label2, 1, 0);
    const int kind = startup::G().CsvImportSeparator;
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(Text(CsvSeparatorCaptions[i]), this);
        layout->addWidget(Option1[i], 1, i + 1);
    }
    // Any stored kind other than 1 or 2 selects the tab option.
    Option1[kind == 1 ? 0 : kind == 2 ? 1 : 2]->setChecked(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Command1 = new QPushButton(Text(460), this);
    Command2 = new QPushButton(Text(143), this);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons, 2, 0, 1, 4);
    connect(Command1, &QPushButton::clicked, this, &ImportCSV::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ImportCSV::Command2_Click);
    ShowFile();
}

void ImportCSV::ShowFile()
{
    Combo1->clear();
    if (file_.isEmpty())
        return;
    // Keeps the end of a long path, where the file name stands: a path of 40 characters becomes
    // three dots plus its last 27, 30 in all. The tooltip carries the full path.
    Combo1->addItem(file_.size() > ShownPathLength ? QStringLiteral("...") + file_.right(ShownPathLength - 3) : file_);
    Combo1->setItemData(0, file_, Qt::ToolTipRole);
    Combo1->setCurrentIndex(0);
}

int ImportCSV::CheckedOption() const
{
    for (int i = 0; i < 3; ++i)
        if (Option1[i]->isChecked())
            return i;
    return 2;
}

void ImportCSV::Combo1_DropDown()
{
    ui::FileDialogRequest request;
    request.title = Text(7527);
    request.filter = Text(7526);
    request.defaultSuffix = QStringLiteral("CSV");
    startup::StartOpenDialogAt(request, file_);
    // Cancelling gives an empty list and leaves the earlier file in place; of several names only
    // the first is taken.
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty())
        return;
    file_ = chosen.front();
    ShowFile();
    Command1->setFocus();
}

void ImportCSV::Command2_Click()
{
    reject();
}

void ImportCSV::Command1_Click()
{
    if (file_.isEmpty()) {
        ui::MsgBox(Text(7529), ui::vbExclamation);
        Combo1->setFocus();
        return;
    }
    if (!FileCanBeRead()) {
        Combo1->setFocus();
        return;
    }
    // The second button is the default, so pressing Enter straight away does not overwrite the
    // block.
    if (ui::MsgBox(Text(7531) + QStringLiteral("\r\r") + Text(1706),
                   ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(7530)) != ui::vbYes)
        return;
    startup::Globals& g = startup::G();
    // Stored before the fill, so the file and separator are remembered even if the import then
    // fails.
    g.CsvImportLastFile = file_;
    g.CsvImportSeparator = CsvSeparatorKinds[CheckedOption()];
    startup::SaveMainSettings();
    if (FillBlock())
        accept();
}

bool ImportCSV::FileCanBeRead() const
{
    const QFileInfo info(file_);
    if (!info.isFile()) {
        ui::MsgBox(Text(9480) + QLatin1Char(' ') + file_, ui::vbExclamation);
        return false;
    }
    if (!info.isReadable()) {
        ShowFailure(Text(9481) + QLatin1Char(' ') + file_);
        return false;
    }
    return true;
}

bool ImportCSV::FillBlock()
{
    // Every cell of the block is tested before anything changes, including cells the file may not
    // reach, because the clearing below covers the whole block.
    for (int r = block_.row1; r <= block_.row2; ++r)
        for (int c = block_.col1; c <= block_.col2; ++c)
            if (!sheet_.canEdit(r, c)) {
                ui::MsgBox(Text(7525), ui::vbExclamation);
                return false;
            }
    // read with the sheet's own separators, so that an entry reads back as it was typed
    sheet::Workbook file;
    file.setFormatSettings(sheet_.workbook().formatSettings());
    try {
        // Reads into a temporary workbook first, so an unreadable file leaves the target block as
        // it was.
        sheet::ReadCsv(file, file_, CsvSeparators[CheckedOption()]);
    } catch (const std::exception&) {
        ShowFailure(Text(9481) + QLatin1Char(' ') + file_);
        return false;
    }
    sheet_.clear(block_, sheet::ClearKind::Contents);
    // Reported as soon as the block is cleared, so the change is known even if an entry below
    // fails. The callback may be empty.
    if (modified_)
        modified_();
    const sheet::Sheet& read = file.sheet(1);
    // Crops the file to the block: for block rows 5 to 7 and a file of 10 rows, min(10, 7 - 5 + 1)
    // gives 3. A smaller file leaves the remaining cells empty, since they were cleared.
    const int rows = std::min(read.lastRow(), block_.row2 - block_.row1 + 1);
    const int cols = std::min(read.lastCol(), block_.col2 - block_.col1 + 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int row = block_.row1 + r, col = block_.col1 + c;
            try {
                // The offsets start at 0 but the read sheet counts from 1, so its cell (1, 1)
                // lands in the block's top left corner. A rejected entry stops the import and is
                // named by its target cell, such as C7.
                sheet_.setEntry(row, col, read.entryText(r + 1, c + 1));
            } catch (const std::exception&) {
                ShowFailure(Text(9482) + QLatin1Char(' ') + startup::ColumnNumberToLetters(col) + QString::number(row));
                return false;
            }
        }
    return true;
}

} // namespace exchange
