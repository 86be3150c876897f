/*
 * Shows the rights of the current database directory as a sheet, with a user name in column 1 and
 * five rights in columns 2 to 6, and saves them again. The constructor builds the widgets and runs
 * Form_Load, which sets the texts and starts a timer; the timer handler fills the sheet and
 * decides whether this user may edit. Key and double-click handlers change cells in the sheet
 * only, and the disk is touched when Command1_Click gathers the named rows. rightsReadOnlyMode_ is
 * the state they share: once set, the handlers no longer change a cell.
 */
#include "database/DatabasesRights.h"

#include "database/DirectoryFiles.h"
#include "database/RightsFile.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace database {

namespace {

using startup::Text;

// Right i of a record sits in column 2 + i, so rights[4] is column 6, the one that decides who may
// edit.
constexpr int RightColumns = 5;

} // namespace

DatabasesRights::DatabasesRights(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    F1Book1 = new sheet::SheetView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // Single shot: Form_Load starts it, and Timer1_Timer runs once the event loop is going, so its
    // message boxes and reject() come after the constructor has returned.
    Timer1 = new QTimer(this);
    Timer1->setInterval(150);
    Timer1->setSingleShot(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(F1Book1);
    layout->addLayout(buttons);
    resize(720, 480);

    connect(Timer1, &QTimer::timeout, this, &DatabasesRights::Timer1_Timer);
    connect(F1Book1, &sheet::SheetView::KeyDown, this, &DatabasesRights::F1Book1_KeyDown);
    connect(F1Book1, &sheet::SheetView::DblClick, this, &DatabasesRights::F1Book1_DblClick);
    connect(F1Book1, &sheet::SheetView::SelChange, this, &DatabasesRights::F1Book1_SelChange);
    connect(F1Book1, &sheet::SheetView::MouseMove, this, &DatabasesRights::F1Book1_MouseMove);
    connect(Command1, &QPushButton::clicked, this, &DatabasesRights::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &DatabasesRights::Command2_Click);
    // Must come last, since it uses the sheet, both buttons and the timer.
    Form_Load();
}

QString DatabasesRights::RightsPath() const
{
    return DirectoryPath(startup::G().CurrentDatabaseDirectory) + QLatin1String(RightsFileName);
}

void DatabasesRights::Form_Load()
{
    setWindowTitle(Text(2251) + QLatin1Char(' ') + TwoDigits(startup::G().CurrentDatabaseDirectory));
    Command1->setText(Text(232));
    Command2->setText(Text(374));
    startup::G().SheetCursorMode = false;
    sheet::Sheet& sheet = F1Book1->sheet();
    sheet.setText(1, 1, Text(5885));
    sheet.setText(2, 1, Text(5887));
    sheet.setText(3, 1, Text(5888));
    const int headings[] = {5006, 6222, 1241, 1216, 1236, 832};
    for (int col = 1; col <= 6; ++col)
        sheet.setText(4, col, Text(headings[col - 1]));
    sheet.setColWidth(1, 1, 4000);
    Timer1->start();
}

// Puts defaults in the sheet, tests that the folder can be written, then lays the records of the
// file over the defaults. The order matters: a record overwrites its row, and the rows after the
// last record keep RW.
void DatabasesRights::Timer1_Timer()
{
    Timer1->stop();
    rightsReadOnlyMode_ = false;
    sheet::Sheet& sheet = F1Book1->sheet();
    for (int row = FirstUserRow; row <= LastUserRow; ++row) {
        for (int col = 2; col <= 6; ++col)
            sheet.setText(row, col, QStringLiteral("RW"));
    }
    // The rights are locked against typing and change only through setText in the handlers; the
    // name column stays open for input.
    sheet.modifyFormat({FirstUserRow, 2, LastUserRow, 6}, [](sheet::CellFormat& f) { f.locked = true; });
    sheet.modifyFormat({FirstUserRow, 1, LastUserRow, 1}, [](sheet::CellFormat& f) { f.locked = false; });
    sheet.setProtected(true);
    F1Book1->setRow(FirstUserRow);
    F1Book1->setCol(1);

    const QString folder = DirectoryPath(startup::G().CurrentDatabaseDirectory);
    // A directory number without a folder gives an empty path, which fails this test too, so the
    // window closes before anything can be edited.
    if (!DirectoryWriteTest(folder, QStringLiteral("CHKTRVF.TMP"))) {
        ui::MsgBox(Text(5808), ui::vbCritical);
        reject();
        return;
    }

    const QString user = startup::G().CurrentUserName.trimmed().toUpper();
    const bool administrator = IsRightsAdministrator(user);
    if (QFile::exists(RightsPath())) {
        bool mayEdit = administrator;
        // A file that yields no records leaves mayEdit as it is, so a user who is not an
        // administrator ends up in read-only mode.
        const std::vector<RightsRecord> records = ReadRightsFile(RightsPath()).value_or(std::vector<RightsRecord>());
        int row = FirstUserRow;
        for (const RightsRecord& record : records) {
            sheet.setText(row, 1, record.user);
            for (int i = 0; i < RightColumns; ++i)
                sheet.setText(row, 2 + i, record.rights[std::size_t(i)]);
            if (record.user == user && record.rights[4].toUpper() == u"RW")
                mayEdit = true;
            ++row;
        }
        // Locking now covers the name column as well. The flag is still needed, because the
        // handlers write with setText to cells that are locked anyway.
        if (!mayEdit) {
            setWindowTitle(windowTitle() + QLatin1Char(' ') + Text(498));
            ui::MsgBox(Text(6879), ui::vbInformation);
            Command1->setEnabled(false);
            sheet.modifyFormat({FirstUserRow, 1, LastUserRow, 6}, [](sheet::CellFormat& f) { f.locked = true; });
            F1Book1->setRow(FirstUserRow);
            F1Book1->setCol(1);
            rightsReadOnlyMode_ = true;
        }
    } else if (!administrator) {
        // With no rights file yet, anyone may edit. The user's own name is proposed with the RW
        // defaults, so saving it keeps RW in column 6, the right asked for at the next opening.
        sheet.setText(FirstUserRow, 1, user);
    }
    F1Book1->setFocus();
}

// Moves the current cell to its next value. Column 3 goes RO, RWEP, RW and back to RO; the other
// columns swap RO and RW. A blank or unknown value becomes RO.
void DatabasesRights::ToggleRight()
{
    sheet::Sheet& sheet = F1Book1->sheet();
    const int row = F1Book1->Row();
    const int col = F1Book1->Col();
    if (row < FirstUserRow || row > LastUserRow || col < 2 || col > 6)
        return;
    const QString value = sheet.text(row, col).trimmed().toUpper();
    QString next;
    if (col == 3)
        next = value == u"RO" ? QStringLiteral("RWEP") : value == u"RWEP" ? QStringLiteral("RW") : QStringLiteral("RO");
    else
        next = value == u"RO" ? QStringLiteral("RW") : QStringLiteral("RO");
    sheet.setText(row, col, next);
}

// Handles Delete and the toggle keys, and sets keyCode to 0 for a key it has used up or refuses in
// read-only mode. Delete clears a name but puts a right back to RW; a row without a name is left
// out when saving.
void DatabasesRights::F1Book1_KeyDown(int& keyCode, int& shift)
{
    if (keyCode == ui::vbKeyDelete && shift == 0) {
        if (!rightsReadOnlyMode_) {
            const int row = F1Book1->Row();
            const int col = F1Book1->Col();
            if (row >= FirstUserRow && row <= LastUserRow && col >= 1 && col <= 6)
                F1Book1->sheet().setText(row, col, col == 1 ? QString() : QStringLiteral("RW"));
        }
        keyCode = 0;
        return;
    }
    const bool toggleKey = keyCode == 32 || (keyCode >= 48 && keyCode <= 57) || (keyCode >= 65 && keyCode <= 90) ||
                           (keyCode >= 97 && keyCode <= 122);
    if (!toggleKey)
        return;
    if (rightsReadOnlyMode_) {
        keyCode = 0;
        return;
    }
    if (F1Book1->Col() == 1)
        return; // a name is typed
    ToggleRight();
    keyCode = 0;
}

// The column is not needed: ToggleRight reads the current cell from the view and ignores column 1
// and rows past LastUserRow.
void DatabasesRights::F1Book1_DblClick(int row, int /*col*/)
{
    if (row >= FirstUserRow && !rightsReadOnlyMode_)
        ToggleRight();
}

// Cuts a larger selection down to the first cell of its first area, so that one cell is current. A
// single cell no longer meets the condition, so a repeated signal ends here.
void DatabasesRights::F1Book1_SelChange()
{
    sheet::Sheet& sheet = F1Book1->sheet();
    const sheet::Selection& selection = sheet.selection();
    const sheet::Range& first = selection.areas.front();
    if (selection.areas.size() > 1 || first.row1 != first.row2 || first.col1 != first.col2)
        sheet.setSelection(sheet::Range::cell(first.row1, first.col1));
}

void DatabasesRights::F1Book1_MouseMove(int /*button*/, int /*shift*/, int x, int y)
{
    startup::SetSheetMouseCursor(*F1Book1, x, y, false, false, true, startup::SheetCursorIcons(), false);
}

// accept() and reject() both pass through done(), so the cursor mode is reset whichever way the
// window closes.
void DatabasesRights::done(int result)
{
    startup::G().SheetCursorMode = false;
    QDialog::done(result);
}

void DatabasesRights::Command1_Click()
{
    const sheet::Sheet& sheet = F1Book1->sheet();
    std::vector<RightsRecord> records;
    const QString user = startup::G().CurrentUserName.trimmed().toUpper();
    const bool administrator = IsRightsAdministrator(user);
    for (int row = FirstUserRow; row <= LastUserRow; ++row) {
        // The same trimming and upper case as for the current user's name, so the comparison below
        // does not depend on how the name was typed.
        const QString name = sheet.text(row, 1).trimmed().toUpper();
        if (name.isEmpty())
            continue;
        // Without RW in column 6 this user could not edit the rights next time, so the question
        // defaults to No. Nothing has been written yet, and leaving here keeps the file as it was.
        if (!administrator && name == user && sheet.text(row, 6).trimmed().toUpper() != u"RW") {
            if (ui::MsgBox(Text(6855) + QStringLiteral("\n\n") + Text(6099),
                           ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) != ui::vbYes)
                return;
        }
        RightsRecord record;
        record.user = name;
        for (int i = 0; i < RightColumns; ++i)
            record.rights[std::size_t(i)] = sheet.text(row, 2 + i);
        records.push_back(record);
    }
    // No names means no rights file, and without the file the window is open to all users again.
    if (records.empty()) {
        QFile::remove(RightsPath());
        accept();
        return;
    }
    if (!WriteRightsFile(RightsPath(), records)) {
        ui::MsgBox(Text(5808), ui::vbCritical);
        return;
    }
    accept();
}

void DatabasesRights::Command2_Click()
{
    reject();
}

} // namespace database
