#include "estimate/minute/Glossary.h"

#include "estimate/minute/GlossaryEntries.h"
#include "startup/Globals.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace minute {

namespace {

constexpr int GlossaryCodeColumn = 0;
constexpr int GlossaryDescriptionColumn = 1;
constexpr int GlossaryReferenceColumn = 2;

} // namespace

Glossary::Glossary(const dao::Database& buffer, QWidget* parent) : QDialog(parent), buffer_(buffer)
{
    using startup::Text;
    const bool writing = startup::G().DialogParam3 == QLatin1String("WRITE");
    setWindowTitle(Text(3041));
    auto* grid = new QGridLayout(this);
    Label2 = new QLabel(Text(writing ? 4731 : 4732), this);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    if (writing)
        Label2->setStyleSheet(QStringLiteral("color: red"));
    Text1 = new QLineEdit(this);
    F1Book1 = new QTableWidget(GlossaryLastCode, 3, this);
    F1Book1->setHorizontalHeaderLabels({Text(4875), Text(4441), Text(5720)});
    F1Book1->verticalHeader()->hide();
    F1Book1->setSelectionBehavior(QAbstractItemView::SelectRows);
    F1Book1->setSelectionMode(QAbstractItemView::SingleSelection);
    F1Book1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    F1Book1->horizontalHeader()->setStretchLastSection(true);
    F1Book1->setColumnWidth(GlossaryDescriptionColumn, 420);
    grid->addWidget(Text1, 0, 0);
    grid->addWidget(Label2, 0, 1, 1, 2);
    grid->addWidget(F1Book1, 1, 0, 1, 3);
    const std::array<int, 3> captions{writing ? 194 : 300, 227, 143};
    for (std::size_t i = 0; i < Command.size(); ++i) {
        Command[i] = new QPushButton(Text(captions[i]), this);
        grid->addWidget(Command[i], 2, int(i));
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(int(i)); });
    }
    Command[0]->setDefault(true);
    connect(F1Book1, &QTableWidget::cellDoubleClicked, this, [this] { Command_Click(0); });
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& text) {
        for (int row = 0; row < F1Book1->rowCount(); ++row)
            if (F1Book1->item(row, GlossaryDescriptionColumn)->text().contains(text, Qt::CaseInsensitive)) {
                F1Book1->selectRow(row);
                break;
            }
    });
    resize(760, 480);
    FillGlossaryList();
}

void Glossary::FillGlossaryList()
{
    for (int row = 0; row < GlossaryLastCode; ++row) {
        F1Book1->setItem(row, GlossaryCodeColumn,
                         new QTableWidgetItem(QStringLiteral("%1").arg(row + 1, 3, 10, QLatin1Char('0'))));
        F1Book1->setItem(row, GlossaryDescriptionColumn, new QTableWidgetItem);
        F1Book1->setItem(row, GlossaryReferenceColumn, new QTableWidgetItem);
    }
    for (const GlossaryEntry& entry : ListGlossaryEntries(buffer_)) {
        F1Book1->item(entry.Code - 1, GlossaryDescriptionColumn)->setText(entry.Description);
        F1Book1->item(entry.Code - 1, GlossaryReferenceColumn)->setText(entry.Reference);
    }
    F1Book1->selectRow(0);
}

int Glossary::CurrentCode() const
{
    const int row = F1Book1->currentRow();
    return row >= 0 ? row + 1 : 0;
}

void Glossary::Command_Click(int index)
{
    startup::Globals& g = startup::G();
    switch (index) {
    case 0:
        g.DialogParam4 = QStringLiteral("%1").arg(CurrentCode(), 3, 10, QLatin1Char('0'));
        accept();
        break;
    case 1:
        if (const int code = CurrentCode(); code > 0) {
            DeleteGlossaryEntry(buffer_, code);
            FillGlossaryList();
            F1Book1->selectRow(code - 1);
        }
        break;
    default:
        g.DialogParam4.clear();
        reject();
        break;
    }
}

} // namespace minute
