/*
 * A modal picker that shows the quotations having a number and hands the chosen one's key back in
 * the shared DialogValue3, where 0 means none. Filling the grid also fills a list of keys in the
 * same row order, and accepting looks the current row up in that list. A click on a sortable
 * heading reads the table again, which puts the selection back on the first row.
 */
#include "management/QuotationsList.h"

#include "database/DirectoryFiles.h"
#include "management/RecordGrid.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

namespace management {

namespace {

using startup::Text;

// The picker's columns; the number (1) and the title (6) have headings and sort the list.
constexpr const char* QuotationColumns[] = {
    "QUO-ClientNumber",      "QUO-QuotationNumber", "QUO-EstimatedPrice", "QUO-BoundDate",
    "QUO-DelayedDate",       "QUO-ProjectKindNumber", "QUO-Title",        "QUO-StoredState",
    "QUO-VirtualNumber",     "QUO-Comments",        "QUO-Currency",
};
// These are positions in QuotationColumns and must follow any change to its order.
constexpr int NumberColumn = 1;
constexpr int TitleColumn = 6;
constexpr int KeyColumn = 8;

} // namespace

QuotationsList::QuotationsList(dao::Database database, QWidget* parent)
    : QDialog(parent), database_(std::move(database))
{
    setWindowTitle(Text(4515));
    TDBGrid1 = NewRecordGrid(int(std::size(QuotationColumns)), this);
    TDBGrid1->installEventFilter(this);
    QStringList headings;
    for (const char* field : QuotationColumns)
        headings << QString::fromLatin1(field);
    headings[NumberColumn] = Text(4886);
    headings[TitleColumn] = Text(3634);
    TDBGrid1->setHorizontalHeaderLabels(headings);
    Command1 = new QPushButton(Text(460), this);
    Command2 = new QPushButton(Text(143), this);
    LayOutRecordList(*this, nullptr, TDBGrid1, {}, Command1, Command2);
    resize(900, 450);
    connect(TDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { TDBGrid1_HeadClick(column); });
    connect(TDBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Command1_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // Cleared before anything is chosen, so closing the dialog without either button also leaves
    // 0.
    startup::G().DialogValue3 = 0;
    database::CenterOnScreen(*this);
    Fill(QString::fromLatin1(QuotationColumns[NumberColumn]));
}

void QuotationsList::Fill(const QString& orderField)
{
    keys_.clear();
    TDBGrid1->setRowCount(0);
    dao::Error failure(0, {});
    const int error = dao::ErrorNumberOf(
        [&] {
            // Brackets are needed because the field names contain a hyphen. The condition drops
            // records with a Null number as well as an empty one.
            const QString sql =
                QStringLiteral("SELECT * FROM Quotation WHERE [QUO-QuotationNumber] <> '' ORDER BY [%1]").arg(orderField);
            dao::Recordset rs = database_.OpenRecordset(sql, {}, dao::dbOpenSnapshot);
            for (int row = 0; !rs.EOF_(); rs.MoveNext(), ++row) {
                TDBGrid1->insertRow(row);
                for (int col = 0; col < TDBGrid1->columnCount(); ++col) {
                    const QVariant value = rs.Fields(QLatin1String(QuotationColumns[col])).Value();
                    TDBGrid1->setItem(row, col, new QTableWidgetItem(value.toString()));
                }
                // The key is kept as a number beside the grid, not read back from the cell text.
                // It is added after the cells, so an error while reading a row can leave that row
                // without a key.
                keys_ << rs.Fields(QLatin1String(QuotationColumns[KeyColumn])).Value().toDouble();
            }
        },
        &failure);
    if (error)
        ui::MsgBox(failure.Description(), ui::vbCritical);
    // A current row lets Enter or OK pick a quotation at once.
    if (!keys_.isEmpty())
        TDBGrid1->setCurrentCell(0, NumberColumn);
}

void QuotationsList::TDBGrid1_HeadClick(int column)
{
    if (column == NumberColumn || column == TitleColumn)
        Fill(QString::fromLatin1(QuotationColumns[column]));
}

bool QuotationsList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TDBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter acts as OK here, and returning true keeps the key from being handled further
            // by the grid.
            Command1_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QuotationsList::Command1_Click()
{
    const int row = TDBGrid1->currentRow();
    // With no current row, or a row that has no key, the result is 0 although the dialog is
    // accepted.
    startup::G().DialogValue3 = row >= 0 && row < keys_.size() ? keys_[row] : 0;
    accept();
}

void QuotationsList::Command2_Click()
{
    startup::G().DialogValue3 = 0;
    reject();
}

} // namespace management
