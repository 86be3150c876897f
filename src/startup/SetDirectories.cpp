/*
 * Lets the user edit the ten numbered database directories and pick the current one. Form_Load
 * copies the directories from the globals into WorkingDirectories and fills one row for each; the
 * buttons then act on the selected row and on that copy. Button 0 moves the copy back into the
 * globals and saves the settings, and a double click on a row takes the same path. Row n of the
 * dialog is tree item n - 1 and array element n, so element 0 has no row.
 */
#include "startup/SetDirectories.h"

#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MainSettings.h"
#include "startup/RegistryServices.h"
#include "startup/TextFiles.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <exception>

namespace startup {

namespace {

constexpr qint32 DirectoriesWidth = 6615;
constexpr qint32 ListHeight = 2895;
constexpr qint32 ButtonTop = 2955;
constexpr qint32 ButtonHeight = 375;
// The window ends 60 twips below the buttons: 2955 + 375 + 60 = 3390.
constexpr qint32 DirectoriesHeight = ButtonTop + ButtonHeight + 60;
constexpr int KeyEnter = 13;
constexpr int LongestFolder = 150;

struct ButtonPlace {
    qint32 left;
    qint32 width;
};
// In the order of the button indexes, not from left to right: button 3, at 3360, stands between
// buttons 1 and 2.
constexpr ButtonPlace ButtonPlaces[4] = {{120, 1215}, {1440, 1815}, {5280, 1215}, {3360, 1815}};

// TwipsToPixels converts both of its arguments in place, so the height is only a dummy here.
int TwipsWidth(qint32 twips)
{
    qint32 height = 0;
    TwipsToPixels(twips, height);
    return twips;
}

// Number 3 gives "03 - " and the folder. ChangeSelectedFolder cuts this prefix off again by its
// length, so the two must change together. The folder is appended after arg(), which leaves a "%1"
// in its name alone.
QString RowText(int n, const QString& folder)
{
    return QStringLiteral("%1 - ").arg(n, 2, 10, QLatin1Char('0')) + folder;
}

// Internal error of a handler, reported like the program's other errors.
constexpr int InternalError = 51;

} // namespace

SetDirectories::SetDirectories(QWidget* parent) : QDialog(parent)
{
    // CustomizeWindowHint drops the default title bar hints, so the title and the close button
    // have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    const QRect window = TwipsRect(0, 0, DirectoriesWidth, DirectoriesHeight);
    setFixedSize(window.size());

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(TwipsRect(0, 0, DirectoriesWidth, ListHeight));
    // The filter sees Enter before the list and the dialog do; without it the key would go on to
    // the default button.
    ListView1->installEventFilter(this);

    for (int i = 0; i < int(Button.size()); ++i) {
        Button[std::size_t(i)] = new QPushButton(this);
        Button[std::size_t(i)]->setObjectName(QStringLiteral("Button%1").arg(i));
        const ButtonPlace place = ButtonPlaces[i];
        Button[std::size_t(i)]->setGeometry(TwipsRect(place.left, ButtonTop, place.width, ButtonHeight));
        connect(Button[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Button_Click(i); });
    }
    Button[0]->setDefault(true);
    Button[0]->setAutoDefault(true);

    const QStyle* s = style();
    // The order matters: Form_Load uses icon 0 for rows 1 to 8, icon 1 for row 9 and icon 2 for
    // row 10.
    ImageList1 = {s->standardIcon(QStyle::SP_DirIcon), s->standardIcon(QStyle::SP_DriveNetIcon),
                  s->standardIcon(QStyle::SP_DriveHDIcon)};

    Timer1 = new QTimer(this);
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &SetDirectories::Timer1_Timer);
    connect(ListView1, &QTreeWidget::itemClicked, this, &SetDirectories::ListView1_Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &SetDirectories::ListView1_DblClick);

    Form_Load();
}

void SetDirectories::SetDirectoriesCaptions()
{
    setWindowTitle(Text(5812));
    Button[3]->setText(Text(209));
    Button[2]->setText(Text(143));
    Button[1]->setText(Text(386));
    Button[0]->setText(Text(460));
}

// Takes the directories afresh from the globals, so calling it again discards changes that were
// not yet accepted.
void SetDirectories::Form_Load()
{
    Globals& g = G();
    WorkingDirectories = g.DatabaseDirectories;
    SetDirectoriesCaptions();

    ListView1->clear();
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QString(29, QLatin1Char(' ')) + Text(4882), Text(5397)});
    ListView1->headerItem()->setTextAlignment(1, Qt::AlignHCenter);
    // The columns come to 5060 and 1485 twips, together 6545, which leaves 70 of the list's 6615
    // free.
    ListView1->setColumnWidth(0, TwipsWidth(qint32(DirectoriesWidth / 1.5 + 650)));
    ListView1->setColumnWidth(1, TwipsWidth(DirectoriesWidth / 3 - 720));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);

    for (int n = 1; n <= 10; ++n) {
        auto* row = new QTreeWidgetItem(ListView1);
        const int icon = n <= 8 ? 0 : n - 8;
        row->setIcon(0, ImageList1[icon]);
        row->setText(0, RowText(n, WorkingDirectories[std::size_t(n)]));
        row->setText(1, Text(n <= 8 ? 4530 : n == 9 ? 3631 : 3636));
        row->setTextAlignment(1, Qt::AlignHCenter);
    }

    ListView1->setVisible(true);
    // A number outside 1 to 10 has no row to select, so it is set to 1 and saved before the
    // selection below uses it.
    if (g.CurrentDatabaseDirectory < 1 || g.CurrentDatabaseDirectory > 10) {
        g.CurrentDatabaseDirectory = 1;
        SaveMainSettings();
    }
    ListView1->setCurrentItem(ListView1->topLevelItem(g.CurrentDatabaseDirectory - 1));
    ListView1->setEnabled(true);
    ui::SetMousePointer(ui::MousePointer::Default);
    // Started last: its first timeout moves the focus to the list once the dialog has had time to
    // appear.
    Timer1->start();
}

// Turns the row index into a directory number, so index 4 gives 5. With no current row the result
// is 1, which keeps it a valid index into WorkingDirectories.
int SetDirectories::SelectedDirectory() const
{
    QTreeWidgetItem* row = ListView1->currentItem();
    const int index = row ? ListView1->indexOfTopLevelItem(row) : 0;
    return std::clamp(index + 1, 1, 10);
}

// Shows what WorkingDirectories holds, so the array has to be changed before this is called.
void SetDirectories::ShowRow(int n)
{
    if (QTreeWidgetItem* row = ListView1->topLevelItem(n - 1))
        row->setText(0, RowText(n, WorkingDirectories[std::size_t(n)]));
}

void SetDirectories::Button_Click(int index)
{
    Globals& g = G();
    const int n = SelectedDirectory();
    switch (index) {
    case 0:
        // The dialog's copy reaches the globals here, and this has to happen before
        // SaveMainSettings for the changes to be saved.
        g.DatabaseDirectories = WorkingDirectories;
        g.CurrentDatabaseDirectory = n;
        SaveMainSettings();
        accept();
        break;
    case 1: ChangeSelectedFolder(); break;
    // The edited copy is simply left behind; DatabaseDirectories keeps its former entries.
    case 2: reject(); break;
    case 3:
        WorkingDirectories[std::size_t(n)] = Text(1306);
        g.CurrentDatabaseDirectory = n;
        SaveMainSettings();
        ShowRow(n);
        ListView1->setFocus();
        break;
    default: break;
    }
}

void SetDirectories::ChangeSelectedFolder()
{
    try {
        const int n = SelectedDirectory();
        const QTreeWidgetItem* row = ListView1->topLevelItem(n - 1);
        // For "03 - /data/", mid(4) drops "03 -" and trimmed() the space after it, so the chooser
        // starts at "/data/".
        const QString start = row ? row->text(0).mid(4).trimmed() : QString();
        QString folder;
        // A chooser that fails only beeps and leaves the entry as it was; failures in the later
        // steps get the message below.
        try {
            folder = BrowseForFolder(Text(1521), start);
        } catch (...) {
            ui::Beep();
            return;
        }
        QCoreApplication::processEvents();
        // An empty answer means the user cancelled, so the entry stays.
        if (folder.isEmpty())
            return;
        // BrowseForFolder strips the trailing "/", which is put back here. The length test below
        // counts it too, so a chosen folder of 150 characters without it becomes 151 and brings
        // the message.
        folder = shell::WithSeparator(folder);
        if (folder.size() > LongestFolder)
            ui::MsgBox(Text(7129), ui::vbExclamation, Text(7130));
        WorkingDirectories[std::size_t(n)] = folder;
        ShowRow(n);
    } catch (const std::exception& e) {
        ui::MsgBox(Text(4274) + QLatin1Char('\n') + Text(3206) + QLatin1Char('\n') + Text(4268) +
                       QStringLiteral("\n\n") + ErrorNumberText({InternalError, QString::fromLocal8Bit(e.what())}),
                   ui::vbExclamation);
    }
}

void SetDirectories::ListView1_Click() {}

// Acts like button 0 on the clicked row: the copy is taken over, saved, and the dialog closes.
void SetDirectories::ListView1_DblClick()
{
    G().CurrentDatabaseDirectory = SelectedDirectory();
    Button_Click(0);
}

void SetDirectories::ListView1_KeyPress(int keyAscii)
{
    if (keyAscii != KeyEnter)
        return;
    G().CurrentDatabaseDirectory = SelectedDirectory();
    accept();
}

void SetDirectories::Timer1_Timer()
{
    // The timer repeats by itself; without this stop it would pull the focus back to the list four
    // times a second.
    Timer1->stop();
    ListView1->setFocus();
}

bool SetDirectories::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad; both are passed on as
        // 13. Returning true ends the event here, while other keys go on to the base class.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ListView1_KeyPress(KeyEnter);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace startup
