/*
 * Shows the glossary codes in a table to choose, find or delete an entry, and lets the user save,
 * switch or delete glossary files. AskGlossaryCode passes the mode in DialogParam3, runs the
 * dialog and reads the chosen code back from DialogParam4. The table is filled from the buffer
 * database in the order kept in the minute globals, and the same order decides which column is
 * searched and coloured. Switching to another file replaces the buffer's contents, so the table is
 * then filled again.
 */
#include "estimate/minute/Glossary.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/GlossaryEntries.h"
#include "estimate/minute/GlossaryFiles.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <vector>

namespace minute {

namespace {

constexpr int GlossaryCodeColumn = 0;
constexpr int GlossaryDescriptionColumn = 1;
constexpr int GlossaryReferenceColumn = 2;
const QColor GlossarySortColumnColour(255, 223, 192);

QString GlossaryCodeText(int code)
{
    // Code 7 becomes "007"; CurrentCode turns the text back into the number.
    return QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
}

// The entries in the list's order; by code every code has its own row, so order does not matter.
void SortGlossaryEntries(std::vector<GlossaryEntry>& entries, int sortMode)
{
    if (sortMode == GlossaryByCode)
        return;
    // Entries arrive in code order and the sort is stable, so equal descriptions or references
    // stay ordered by code.
    std::stable_sort(entries.begin(), entries.end(), [sortMode](const GlossaryEntry& a, const GlossaryEntry& b) {
        const bool byDescription = sortMode == GlossaryByDescription;
        return QString::compare(byDescription ? a.Description : a.Reference,
                                byDescription ? b.Description : b.Reference, Qt::CaseInsensitive) < 0;
    });
}

} // namespace

Glossary::Glossary(QWidget* parent) : QDialog(parent)
{
    using startup::Text;
    int& sortMode = G().GlossarySortMode;
    // The order is also used as a column offset when the table is filled and searched, so a value
    // outside the enumeration falls back to the code order.
    if (sortMode < GlossaryByCode || sortMode > GlossaryByReference)
        sortMode = GlossaryByCode;
    // The mode is read while the dialog is built, so DialogParam3 must be set before construction.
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
    // The table has one row for each possible code and never grows; entries and free codes
    // together fill it exactly.
    F1Book1 = new QTableWidget(GlossaryLastCode, 3, this);
    F1Book1->setHorizontalHeaderLabels({Text(4875), Text(4441), Text(5720)});
    F1Book1->verticalHeader()->hide();
    F1Book1->setSelectionBehavior(QAbstractItemView::SelectRows);
    F1Book1->setSelectionMode(QAbstractItemView::SingleSelection);
    F1Book1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    F1Book1->horizontalHeader()->setStretchLastSection(true);
    F1Book1->setColumnWidth(GlossaryDescriptionColumn, 420);
    Label1 = new QLabel(Text(3043), this);
    Combo1 = new QComboBox(this);
    Command1 = new QPushButton(Text(2397), this);
    Command2 = new QPushButton(Text(2157), this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(Command1, 0, 2);
    grid->addWidget(Command2, 0, 3);
    grid->addWidget(Text1, 1, 0, 1, 2);
    grid->addWidget(Label2, 1, 2, 1, 2);
    grid->addWidget(F1Book1, 2, 0, 1, 4);
    // The position of a caption is also the index passed to Command_Click: choose, delete, cancel.
    // Only the first one depends on the mode.
    const std::array<int, 3> captions{writing ? 194 : 300, 227, 143};
    for (std::size_t i = 0; i < Command.size(); ++i) {
        Command[i] = new QPushButton(Text(captions[i]), this);
        grid->addWidget(Command[i], 3, int(i) + 1);
        connect(Command[i], &QPushButton::clicked, this, [this, i] { Command_Click(int(i)); });
    }
    // The activated signal is sent for user choices only, so refilling the list from code does not
    // start a file switch.
    connect(Combo1, &QComboBox::activated, this, &Glossary::Combo1_Click);
    connect(Command1, &QPushButton::clicked, this, &Glossary::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Glossary::Command2_Click);
    Command[0]->setDefault(true);
    connect(F1Book1, &QTableWidget::cellDoubleClicked, this, [this] { Command_Click(0); });
    // Likewise textEdited reports typing only, not text set by code.
    connect(Text1, &QLineEdit::textEdited, this, &Glossary::Text1_Change);
    connect(F1Book1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Glossary::F1Book1_HeadingClick);
    resize(760, 480);
    FillGlossaryFileList(false);
    FillGlossaryList();
}

void Glossary::FillGlossaryList()
{
    const int sortMode = G().GlossarySortMode;
    std::vector<GlossaryEntry> entries = ListGlossaryEntries(database::G().BufferDatabase);
    SortGlossaryEntries(entries, sortMode);
    // Indexed by the code itself, hence one slot more than there are codes; slot 0 stays unused.
    std::vector<bool> listed(std::size_t(GlossaryLastCode) + 1, false);
    for (int row = 0; row < GlossaryLastCode; ++row)
        for (int column = GlossaryCodeColumn; column <= GlossaryReferenceColumn; ++column) {
            // Each fill puts new items everywhere. The table owns them and deletes those they
            // replace, which also clears old texts and the colour of the former sort column.
            auto* item = new QTableWidgetItem;
            if (column == GlossaryCodeColumn + sortMode)
                item->setBackground(GlossarySortColumnColour);
            F1Book1->setItem(row, column, item);
        }
    int row = 0;
    for (const GlossaryEntry& entry : entries) {
        if (sortMode != GlossaryByCode)
            row++;
        // By code, entry 42 goes to row 41 and gaps stay in place. In the other orders entries are
        // packed from the top: with three entries they take rows 0 to 2 and the free codes follow
        // from row 3.
        const int at = sortMode == GlossaryByCode ? entry.Code - 1 : row - 1;
        F1Book1->item(at, GlossaryCodeColumn)->setText(GlossaryCodeText(entry.Code));
        F1Book1->item(at, GlossaryDescriptionColumn)->setText(entry.Description);
        F1Book1->item(at, GlossaryReferenceColumn)->setText(entry.Reference);
        // The listing query limits codes to 1 to 999, which keeps this index and the row above
        // within bounds.
        listed[std::size_t(entry.Code)] = true;
    }
    // The free codes: on their own rows by code, after the listed entries otherwise.
    for (int code = 1; code <= GlossaryLastCode; ++code)
        if (!listed[std::size_t(code)])
            F1Book1->item(sortMode == GlossaryByCode ? code - 1 : row++, GlossaryCodeColumn)
                ->setText(GlossaryCodeText(code));
    F1Book1->selectRow(0);
}

void Glossary::F1Book1_HeadingClick(int column)
{
    // A click on another column leaves the order as it was; the list is read again in either case.
    if (column >= GlossaryCodeColumn && column <= GlossaryReferenceColumn)
        G().GlossarySortMode = column - GlossaryCodeColumn;
    FillGlossaryList();
}

void Glossary::Text1_Change(const QString& text)
{
    const int sortMode = G().GlossarySortMode;
    int found = -1;
    if (sortMode == GlossaryByCode) {
        const int code = text.trimmed().toInt();
        // Typing 42 finds row 41. Empty or non-numeric text converts to 0 and goes to the first
        // row, while 1200 gives -1 and leaves the selection alone.
        found = code >= 1 && code <= GlossaryLastCode ? code - 1 : code == 0 ? 0 : -1;
    } else {
        const QString wanted = text.trimmed();
        // The first row whose text in the sorted column begins with the typed text wins, whatever
        // the case. Empty text matches row 0; rows of free codes have no text here and match
        // nothing else.
        for (int row = 0; row < F1Book1->rowCount() && found < 0; ++row)
            if (F1Book1->item(row, GlossaryCodeColumn + sortMode)
                    ->text()
                    .trimmed()
                    .startsWith(wanted, Qt::CaseInsensitive))
                found = row;
    }
    if (found >= 0) {
        F1Book1->selectRow(found);
        F1Book1->scrollToItem(F1Book1->item(found, GlossaryCodeColumn));
    }
}

int Glossary::CurrentCode() const
{
    const int row = F1Book1->currentRow();
    // Each row has a code in its first cell once the list is filled, so 0 means that no row is
    // current.
    return row >= 0 ? F1Book1->item(row, GlossaryCodeColumn)->text().toInt() : 0;
}

void Glossary::Command_Click(int index)
{
    startup::Globals& g = startup::G();
    switch (index) {
    case 0:
        // Choosing an entry to write to marks the glossary as changed already here, before the
        // caller has stored any lines.
        if (g.DialogParam3 != QLatin1String("READ"))
            G().GlossaryIsModified = true;
        // With no current row this gives "000", which AskGlossaryCode returns as 0, the same as a
        // cancelled dialog.
        g.DialogParam4 = GlossaryCodeText(CurrentCode());
        accept();
        break;
    case 1:
        if (const int code = CurrentCode(); code > 0) {
            const int row = F1Book1->currentRow();
            // The deletion goes straight to the buffer database and cancelling the dialog later
            // does not bring the entry back.
            DeleteGlossaryEntry(database::G().BufferDatabase, code);
            G().GlossaryIsModified = true;
            // Only the two texts are blanked: the row keeps its code and place until the next
            // fill, so the code can be chosen again at once.
            for (int column = GlossaryDescriptionColumn; column <= GlossaryReferenceColumn; ++column)
                F1Book1->item(row, column)->setText(QString());
        }
        break;
    default:
        g.DialogParam4.clear();
        reject();
        break;
    }
}

void Glossary::FillGlossaryFileList(bool tellMore)
{
    bool more = false;
    const QStringList names = GlossaryFileNames(&more);
    if (more && tellMore)
        ui::MsgBox(startup::Text(6849), ui::vbInformation);
    Combo1->clear();
    // The list shows a recased name but keeps the real one as item data, which is what a switch
    // uses.
    for (const QString& name : names)
        Combo1->addItem(startup::ProperCase(name), name);
    const QString& current = startup::G().GlossaryFileName;
    const bool exists = !current.isEmpty() && QFileInfo::exists(GlossaryFilePath(current));
    // GlossaryFilePath returns the name as spelled on disk, so a current name stored in another
    // case still finds its item. A missing file, or one beyond those listed, leaves the list
    // without a selection.
    Combo1->setCurrentIndex(exists ? Combo1->findData(QFileInfo(GlossaryFilePath(current)).completeBaseName()) : -1);
}

void Glossary::Combo1_Click(int index)
{
    const QString name = index >= 0 ? Combo1->itemData(index).toString() : QString();
    if (!name.isEmpty() && SwitchGlossaryFile(name))
        FillGlossaryList();
    // Done even when the switch failed or was refused, so that the list goes back to the file
    // really in use.
    FillGlossaryFileList(false);
    F1Book1->setFocus();
}

void Glossary::Command1_Click()
{
    ui::FileDialogRequest request;
    request.title = startup::Text(2394);
    request.folder = startup::G().UserSettingsFolder;
    request.filter = startup::Text(2877);
    const QString target = ui::GetSaveFileName(request);
    // The list is refilled only after a successful save, and here the user is told when there are
    // more files than it can show.
    if (!target.isEmpty() && SaveGlossaryFileAs(target))
        FillGlossaryFileList(true);
    F1Book1->setFocus();
}

void Glossary::Command2_Click()
{
    DeleteGlossaryFile();
    // DeleteGlossaryFile does not say whether it deleted anything, so the list is refilled in any
    // case.
    FillGlossaryFileList(false);
    F1Book1->setFocus();
}

int AskGlossaryCode(QWidget* parent, bool writing)
{
    startup::Globals& g = startup::G();
    g.DialogParam3 = writing ? QStringLiteral("WRITE") : QStringLiteral("READ");
    // Emptied before the dialog runs: closing it by the title bar does not reach the cancel
    // branch, and the result must still be 0.
    g.DialogParam4.clear();
    Glossary dialog(parent);
    dialog.setWindowTitle(startup::Text(writing ? 2392 : 3605));
    dialog.Command[0]->setText(startup::Text(writing ? 221 : 300));
    database::RunModal(dialog);
    // Must be read before the parameters are cleared below; empty text converts to 0.
    const int code = g.DialogParam4.toInt();
    g.DialogParam3.clear();
    g.DialogParam4.clear();
    return code;
}

} // namespace minute
