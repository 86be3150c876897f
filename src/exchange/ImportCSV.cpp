#include "exchange/ImportCSV.h"

#include "platform/sheet/files/Files.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace exchange {

namespace {

using startup::Text;

constexpr QChar CsvSeparators[] = {u',', u';', u'\t'};

} // namespace

ImportCSV::ImportCSV(sheet::Sheet& sheet, const sheet::Range& block, std::function<void()> modified, QWidget* parent)
    : QDialog(parent), sheet_(sheet), block_(block.normalized()), modified_(std::move(modified))
{
    setModal(true);
    setWindowTitle(Text(7530));
    Text1 = new QLineEdit(this);
    Command2 = new QPushButton(QStringLiteral("..."), this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Text1, 0, 0, 1, 3);
    layout->addWidget(Command2, 0, 3);
    const QString labels[] = {QStringLiteral(","), QStringLiteral(";"), Text(9881)};
    for (int i = 0; i < 3; ++i) {
        Option1[i] = new QRadioButton(labels[i], this);
        layout->addWidget(Option1[i], 1, i);
    }
    Option1[CsvSeparators[0] == sheet::DefaultCsvSeparator(startup::G().DecimalSeparator.at(0)) ? 0 : 1]->setChecked(
        true);
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        Command1[i] = new QPushButton(Text(i == 0 ? 340 : 143), this);
        buttons->addWidget(Command1[i]);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    layout->addLayout(buttons, 2, 0, 1, 4);
    connect(Command2, &QPushButton::clicked, this, &ImportCSV::Command2_Click);
}

QChar ImportCSV::Separator() const
{
    for (int i = 0; i < 3; ++i)
        if (Option1[i]->isChecked())
            return CsvSeparators[i];
    return CsvSeparators[0];
}

void ImportCSV::Command2_Click()
{
    ui::FileDialogRequest request;
    request.title = Text(7530);
    request.filter = QStringLiteral("CSV|*.csv;*.txt|*.*|*.*");
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (!chosen.isEmpty())
        Text1->setText(chosen.front());
}

void ImportCSV::Command1_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    const QString path = Text1->text().trimmed();
    if (path.isEmpty())
        return;
    if (ui::MsgBox(Text(1706) + QStringLiteral("\r\r") + Text(7531),
                   ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(7530)) != ui::vbYes)
        return;
    if (FillBlock(path))
        accept();
}

bool ImportCSV::FillBlock(const QString& path)
{
    for (int r = block_.row1; r <= block_.row2; ++r)
        for (int c = block_.col1; c <= block_.col2; ++c)
            if (!sheet_.canEdit(r, c)) {
                ui::MsgBox(Text(7525), ui::vbExclamation);
                return false;
            }
    try {
        sheet::Workbook file;
        sheet::ReadCsv(file, path, Separator());
        sheet_.clear(block_, sheet::ClearKind::Contents);
        if (modified_)
            modified_();
        const sheet::Sheet& read = file.sheet(1);
        const int rows = std::min(read.lastRow(), block_.row2 - block_.row1 + 1);
        const int cols = std::min(read.lastCol(), block_.col2 - block_.col1 + 1);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                sheet_.setEntry(block_.row1 + r - 1, block_.col1 + c - 1, read.entryText(r, c));
    } catch (const std::exception& error) {
        ui::MsgBox(Text(9882) + QLatin1Char(' ') + QString::fromUtf8(error.what()), ui::vbCritical);
        return false;
    }
    return true;
}

} // namespace exchange
