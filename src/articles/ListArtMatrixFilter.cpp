// The article window's filter combo with the base's pattern history, and the
// wildcard help that can erase that history.
#include "articles/FilterHistory.h"
#include "articles/HelpOnFilter.h"
#include "articles/ListArtMatrix.h"

#include "database/DirectoryFiles.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace articles {

using startup::Text;

// Combo1 must already exist and be editable, since its line edit is used here. The event filter
// lets eventFilter catch Escape in it.
void ListArtMatrix::BuildFilterHelp(QWidget* parent)
{
    Command1 = new QPushButton(Text(2897), parent);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(Text(919));
    connect(Command1, &QPushButton::clicked, this, &ListArtMatrix::Command1_Click);
    Combo1->lineEdit()->installEventFilter(this);
}

QString ListArtMatrix::FilterHistoryFile() const
{
    return FilterHistoryPath(ZeFullBaseName, MyPathNum);
}

// The first entry is the one Combo1_Apply reads as no filter; the remembered patterns follow it.
// Signals are blocked so that refilling the combo does not count as a pick by the user.
void ListArtMatrix::LoadFilterHistory()
{
    const QSignalBlocker quiet(Combo1);
    Combo1->clear();
    Combo1->addItem(Text(6342));
    Combo1->addItems(ReadFilterHistory(FilterHistoryFile()));
    ShowPatternInCombo();
}

void ListArtMatrix::ShowPatternInCombo()
{
    // An empty pattern and "*" both show as the first entry, which is put back if it is missing.
    const QSignalBlocker quiet(Combo1);
    const QString pattern = ThePattern.trimmed();
    if (!pattern.isEmpty() && pattern != QLatin1String("*"))
        return Combo1->setEditText(ThePattern);
    if (Combo1->count() == 0 || Combo1->itemText(0) != Text(6342))
        Combo1->insertItem(0, Text(6342));
    Combo1->setCurrentIndex(0);
}

// A pick or Enter: the pattern applied, and remembered while it filters.
void ListArtMatrix::Combo1_Click()
{
    // Read before Combo1_Apply, which may change the text of the combo.
    const QString requested = Combo1->currentText();
    Combo1_Apply();
    if (!ThePattern.isEmpty()) {
        QStringList remembered;
        // Starts at 1 to leave out the entry that stands for no filter.
        for (int i = 1; i < Combo1->count(); ++i)
            remembered << Combo1->itemText(i);
        SaveFilterHistory(FilterHistoryFile(), remembered, requested);
        LoadFilterHistory();
    }
    ShowPatternInCombo();
}

void ListArtMatrix::Command1_Click()
{
    Timer10->stop();
    HelpOnFilter help(this);
    database::RunModal(help);
    // Erasing the history also lifts the filter in force and clears the selection.
    if (help.trashRequested()) {
        QFile::remove(FilterHistoryFile());
        {
            const QSignalBlocker quiet(Combo1);
            Combo1->clear();
            Combo1->addItem(Text(6342));
        }
        DeselectAllBmks();
        ThePattern.clear();
        SizeColumns();
    }
    ReinitTimer10();
}

} // namespace articles
