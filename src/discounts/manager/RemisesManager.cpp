/*
 * Runs the window that lists the entries of one discount database, shows the selected one and lets
 * own entries be created, changed and deleted. The constructor builds the controls, then
 * OpenDiscountBase checks the file and ListSupplierCodes fills the list. ListView1_Click loads an
 * entry: a header sheet for a supplier table, an input panel for an own one, then the rows through
 * FillTable. Saves go through WriteInTransaction. An enabled Command1 means unsaved edits,
 * filling_ silences signals while code changes controls, and ready_ holds back list selections
 * until the base is open.
 */
#include "discounts/manager/RemisesManager.h"

#include "database/DirectoryFiles.h"
#include "database/RightsFile.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "transfer/DatedBases.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace discounts {

using startup::Text;

namespace {

// The wait lets the constructor return before the base is read and before messages or a reject can
// occur.
constexpr int OpenDelay = 250; // ms
// The suffix takes 11 characters, as in " [0325].TRB", and 39 + 11 makes 50.
constexpr int NameLength = 39; // the name with its dated suffix fits DatabaseName (50)
constexpr int SupplierNameLength = 20;
const QString DiscountKind = QStringLiteral("DISCOUNTS");
// Must not contain "CODE REMISE": ListSupplierCodes and ListView1_Click take an entry for a
// supplier table when its type contains those words.
const QString OwnTableType = QStringLiteral("PRIVATE WITH DISCOUNT CODE");
// January first. Combo1 is filled in this order, so its index is the month less one.
constexpr std::array<int, 12> ManagerMonthTexts = {3649, 2834, 4597, 1203, 4551, 3659,
                                                   3657, 996,  5953, 5103, 5082, 1972};
// Header sheet: the label text of each row; the comment's row grows with its text.
constexpr int CommentRow = 17;
// Rows that are missing here, such as 8 and 11, stay blank and separate the blocks.
// ShowHeaderSheet writes the values beside these labels by the same row numbers.
constexpr std::array<std::pair<int, int>, 14> HeaderRowLabels = {{{1, 4977},
                                                                  {2, 6445},
                                                                  {3, 5958},
                                                                  {4, 2052},
                                                                  {5, 4898},
                                                                  {6, 1335},
                                                                  {7, 5498},
                                                                  {9, 1207},
                                                                  {10, 1922},
                                                                  {12, 4993},
                                                                  {13, 868},
                                                                  {14, 6259},
                                                                  {15, 6257},
                                                                  {CommentRow, 1658}}};
constexpr int CommitFailedText = 9904;

QString DiscountBaseFile()
{
    // The parts are joined without a separator, so the directory path has to end with one.
    return database::DirectoryPath(9) + QStringLiteral("remises.rem");
}

// The name of an entry's base: DatabaseName up to its "[", trimmed.
QString BaseNameOf(const QString& databaseName)
{
    // "TOOLS [0325].TRB" gives "TOOLS"; a name without a bracket is returned whole.
    const qsizetype bracket = databaseName.indexOf(u'[');
    return (bracket < 0 ? databaseName : databaseName.left(bracket)).trimmed();
}

QString MonthYearText(const transfer::DatedStamp& stamp)
{
    // The month must lie between 1 and 12, as it is used directly as an index.
    return Text(ManagerMonthTexts[std::size_t(stamp.month - 1)]) + QLatin1Char(' ') + QString::number(stamp.year);
}

QString FieldText(const dao::Recordset& rows, const char* name)
{
    QString text;
    // A field that cannot be read gives an empty text, so one missing column does not stop the
    // reading of an entry.
    dao::ErrorNumberOf([&] { text = rows(QLatin1String(name)).Value().toString(); });
    return text;
}

// The icon of a supplier table whose recorded base is `databaseName`: the dated copies of
// its name in directory 9 decide; `stamp` becomes the newest copy's.
int SupplierTableIcon(const QString& displayName, const QString& databaseName, transfer::DatedStamp& stamp)
{
    const QDir folder(database::DirectoryPath(9));
    const QString prefix = displayName.toUpper() + QStringLiteral(" [");
    int icon = NoBaseIcon;
    int newest = 0;
    bool counted = false;
    for (const QString& file : folder.entryList(QDir::Files)) {
        // After the prefix, which ends with the bracket, exactly 9 characters must follow: four
        // digits, the closing bracket and an extension of four characters with its point, as in
        // "0325].TRB".
        if (!file.toUpper().startsWith(prefix) || file.size() != prefix.size() + 9)
            continue;
        const std::optional<transfer::DatedStamp> copy = transfer::DatedNameStamp(file);
        if (!copy)
            continue;
        const bool newer = copy->key() > newest;
        if (newer) {
            newest = copy->key();
            stamp = *copy;
        }
        // The first dated copy found replaces the no-base icon; a folder without one keeps
        // NoBaseIcon.
        if (!counted)
            icon = SupplierIcon;
        counted = true;
        if (newer && file.compare(databaseName, Qt::CaseInsensitive) != 0) {
            icon = NewerBaseIcon;
            break;
        }
    }
    if (icon == NewerBaseIcon && folder.exists(databaseName))
        icon = SupplierIcon;
    return icon;
}

QIcon IconOf(const QWidget& window, int icon)
{
    // Icon numbers start at 1, so the value must lie between 1 and 4.
    const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_FileIcon, QStyle::SP_DriveHDIcon, QStyle::SP_MessageBoxWarning,
                                              QStyle::SP_MessageBoxCritical};
    return window.style()->standardIcon(pixmaps[icon - 1]);
}

QPushButton* Button(QWidget* parent, int text)
{
    return new QPushButton(Text(text), parent);
}

} // namespace

// A copy of one Header row, so the base can be closed before anything is displayed. The dates stay
// variants because a missing date has to be told apart from a real one.
struct RemisesManager::EntryHeader {
    QString code, supplierCode, supplierName, databaseName, databaseType, origin, comment, numTarif, numCatalogue,
        telephone, fax, address;
    QVariant dataDate, expiryDate;
};

RemisesManager::RemisesManager(QWidget* parent) : QDialog(parent)
{
    // The window has a workspace of its own, so its transactions are begun, committed and rolled
    // back there.
    workspace_ = dao::DBEngine::CreateWorkspace(QStringLiteral("#Workspace100#"), QStringLiteral("admin"));
    path_ = DiscountBaseFile();
    BuildLayout();
    SetManagerCaptions();
    SSPanel1->hide();
    ListView1->setEnabled(false);
    // These buttons act on a loaded entry and stay off until ListView1_Click has one.
    for (QPushButton* b : {Command10, Command11, Command12})
        b->setEnabled(false);
    for (QPushButton* b : {Command1, Command3, Command4, Command5, Command6, Command7, Command8})
        b->setEnabled(false);
    database::CenterOnScreen(*this);
    // Tied to this, the call is dropped if the window is destroyed before the delay is over.
    QTimer::singleShot(OpenDelay, this, [this] { OpenDiscountBase(); });
}

RemisesManager::~RemisesManager()
{
    // An error on closing must not leave a destructor, so it is caught and ignored.
    dao::ErrorNumberOf([&] { workspace_.Close(); });
}

void RemisesManager::BuildLayout()
{
    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(3);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnWidth(0, 230);
    ListView1->setColumnWidth(1, 120);
    // Column 2 holds the entry's code. It is hidden from the user, but ListView1_Click reads the
    // code from it and finds an entry again by it.
    ListView1->setColumnHidden(2, true);
    // ready_ keeps selections out until the base is open, and filling_ ignores those that code
    // makes itself.
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (ready_ && !filling_)
            ListView1_Click();
    });

    auto* tableBook = new sheet::Workbook;
    TableSheet = new sheet::SheetView(tableBook, this);
    // The workbook has to exist before its view; the view then becomes its parent and deletes it.
    tableBook->setParent(TableSheet);
    auto* headerBook = new sheet::Workbook;
    HeaderSheet = new sheet::SheetView(headerBook, this);
    headerBook->setParent(HeaderSheet);
    connect(TableSheet, &sheet::SheetView::EndEdit, this,
            [this](QString& entry, int& cancel) { TableEndEdit(entry, cancel); });
    connect(TableSheet, &sheet::SheetView::KeyDown, this,
            [this](int& keyCode, int& shift) { TableKeyDown(keyCode, shift); });
    connect(TableSheet, &sheet::SheetView::KeyUp, this, [this](int& keyCode, int& shift) {
        // The Ctrl key's own release may still report Ctrl held.
        if ((keyCode == ui::vbKeyControl ? shift & ~ui::vbCtrlMask : shift) == 0)
            ctrlHeld_ = false;
    });
    // Editing is refused in a read-only base and while Ctrl is held. The message appears for the
    // first case alone, since a shortcut is no attempt to edit.
    connect(TableSheet, &sheet::SheetView::StartEdit, this, [this](QString&, int& cancel) {
        if (!readOnly_ && !ctrlHeld_)
            return;
        cancel = 1;
        if (!ctrlHeld_)
            ui::MsgBox(Text(6893), ui::vbExclamation, Text(4319));
    });
    connect(TableSheet, &sheet::SheetView::SelChange, this, [this] { TableSelChange(); });

    Slider1 = new QSlider(Qt::Vertical, this);
    // A group shares at least one character, so the slider does not go down to 0.
    Slider1->setMinimum(1);
    Slider1->setInvertedAppearance(true);
    // FillTable sets the slider itself; filling_ keeps that from starting a grouping.
    connect(Slider1, &QSlider::valueChanged, this, [this] {
        if (!filling_)
            GroupRows();
    });
    Label1 = new QLabel(this);
    Label1->setStyleSheet(QStringLiteral("color: red"));
    Label1->hide();

    Command1 = Button(this, 232);
    Command2 = Button(this, 374);
    Command3 = Button(this, 192);
    Command4 = Button(this, 1297);
    Command5 = Button(this, 226);
    Command6 = Button(this, 285);
    Command7 = Button(this, 466);
    Command8 = Button(this, 454);
    Command9 = Button(this, 330);
    Command10 = Button(this, 208);
    // Texts 279 and 242 name the scribe program's exchange: the workbook exchange has its own.
    Command11 = Button(this, 9905);
    Command12 = Button(this, 9906);

    SSPanel1 = new QGroupBox(this);
    Text1 = new QLineEdit(SSPanel1);
    Text1->setMaxLength(40);
    Text4 = new QLineEdit(SSPanel1);
    Text4->setMaxLength(2);
    Text2 = new QLineEdit(SSPanel1);
    Text2->setMaxLength(50);
    Text3 = new QLineEdit(SSPanel1);
    Text3->setMaxLength(250);
    Combo1 = new QComboBox(SSPanel1);
    for (int month : ManagerMonthTexts)
        Combo1->addItem(Text(month));
    Combo2 = new QComboBox(SSPanel1);
    // Starting at 2000 makes the index equal to the last two digits of the year: 2025 stands at
    // index 25. FillPanel and Command13_Click both rely on it.
    for (int year = 2000; year <= 2050; ++year)
        Combo2->addItem(QString::number(year));
    Command13 = Button(SSPanel1, 7261);
    Command14 = Button(SSPanel1, 7282);
    auto* panel = new QGridLayout(SSPanel1);
    const std::pair<int, QWidget*> fields[] = {{7269, Text1},  {7258, Text4}, {7259, Combo1},
                                               {7260, Combo2}, {5958, Text2}, {1656, Text3}};
    int row = 0;
    for (const auto& [label, field] : fields) {
        panel->addWidget(new QLabel(Text(label), SSPanel1), row, 0);
        panel->addWidget(field, row++, 1);
    }
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(Command13);
    panelButtons->addWidget(Command14);
    panel->addLayout(panelButtons, row, 0, 1, 2);
    for (QLineEdit* edit : {Text1, Text2, Text3, Text4})
        connect(edit, &QLineEdit::textChanged, this, [this] { PanelChanged(); });
    // Digits and capitals pass; small letters become capitals; anything else is dropped.
    connect(Text4, &QLineEdit::textChanged, this, [this](const QString& text) {
        QString kept;
        for (const QChar c : text.toUpper())
            if (c.isDigit() || (c >= u'A' && c <= u'Z'))
                kept += c;
            else
                ui::Beep();
        // Setting the text calls this handler again; the second time nothing is dropped and it
        // ends. Typing "a-" ends as "A" with one beep.
        if (kept != text)
            Text4->setText(kept);
    });
    // Connected after the combos are filled, so adding the items does not count as a change by the
    // user.
    for (QComboBox* combo : {Combo1, Combo2})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { PanelChanged(); });

    const std::pair<QPushButton*, void (RemisesManager::*)()> clicks[] = {
        {Command1, &RemisesManager::Command1_Click},   {Command2, &RemisesManager::Command2_Click},
        {Command3, &RemisesManager::Command3_Click},   {Command4, &RemisesManager::Command4_Click},
        {Command5, &RemisesManager::Command5_Click},   {Command6, &RemisesManager::Command6_Click},
        {Command7, &RemisesManager::Command7_Click},   {Command8, &RemisesManager::Command8_Click},
        {Command9, &RemisesManager::Command9_Click},   {Command10, &RemisesManager::Command10_Click},
        {Command11, &RemisesManager::Command11_Click}, {Command12, &RemisesManager::Command12_Click},
        {Command13, &RemisesManager::Command13_Click}, {Command14, &RemisesManager::Command14_Click}};
    for (const auto& [button, click] : clicks)
        connect(button, &QPushButton::clicked, this, click);

    auto* listFrame = new QGroupBox(this);
    listFrame->setObjectName(QStringLiteral("SSFrame3"));
    (new QVBoxLayout(listFrame))->addWidget(ListView1);
    SSFrame1 = new QGroupBox(this);
    auto* headerLayout = new QVBoxLayout(SSFrame1);
    headerLayout->addWidget(HeaderSheet);
    headerLayout->addWidget(SSPanel1);
    headerLayout->addWidget(Label1);
    auto* tableFrame = new QGroupBox(this);
    tableFrame->setObjectName(QStringLiteral("SSFrame2"));
    auto* tableLayout = new QHBoxLayout(tableFrame);
    tableLayout->addWidget(Slider1);
    tableLayout->addWidget(TableSheet, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command9, Command10, Command11, Command12, Command6, Command7, Command8, Command3, Command4,
                           Command5, Command1})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Command2);
    auto* top = new QHBoxLayout;
    top->addWidget(listFrame, 2);
    top->addWidget(SSFrame1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 2);
    layout->addWidget(tableFrame, 3);
    layout->addLayout(buttons);
    resize(1100, 760);
}

void RemisesManager::SetManagerCaptions()
{
    setWindowTitle(Text(3035));
    // The frames are found by the object names given in BuildLayout, so this method has to run
    // after it.
    findChild<QGroupBox*>(QStringLiteral("SSFrame3"))->setTitle(Text(6225));
    SSFrame1->setTitle(Text(2232));
    findChild<QGroupBox*>(QStringLiteral("SSFrame2"))->setTitle(Text(1261));
    Label1->setText(Text(2443));
    Slider1->setToolTip(Text(8068));
    sheet::Sheet& header = HeaderSheet->sheet();
    header.setColWidth(1, 1, 2600);
    header.setColWidth(2, 2, 5200);
    header.setShowColHeaders(false);
    header.setShowRowHeaders(false);
    header.setShowGrid(false);
    for (const auto& [row, text] : HeaderRowLabels)
        header.setText(row, 1, Text(text));
    header.setProtected(true);
}

dao::Database RemisesManager::OpenBase(bool readOnly)
{
    // The base is opened afresh for each reading or writing and closed after it, so the window
    // does not hold the file while the user works.
    return workspace_.OpenDatabase(path_, false, readOnly);
}

bool RemisesManager::WriteInTransaction(const std::function<void(dao::Database&)>& write)
{
    QString failure;
    dao::Database base;
    // The inner catch keeps the error's description, rolls back and throws again, so the outer
    // call still gets the error number. write must report a failure by throwing a dao::Error;
    // returning normally commits what it has done.
    const int error = dao::ErrorNumberOf([&] {
        base = OpenBase(false);
        workspace_.BeginTrans();
        try {
            write(base);
            workspace_.CommitTrans();
        } catch (const dao::Error& e) {
            failure = e.Description();
            // A rollback that fails itself must not replace the first error, which is the one to
            // report.
            dao::ErrorNumberOf([&] { workspace_.Rollback(); });
            throw;
        }
    });
    // Closed on success and failure alike; an error here, such as for a base that was not opened,
    // does not change the result.
    dao::ErrorNumberOf([&] { base.Close(); });
    if (error == 0)
        return true;
    // The result false lets callers keep their state, so the user can try again with the input
    // still in place.
    ui::MsgBox(Text(CommitFailedText) + QStringLiteral("\r\n\r\n") + failure, ui::vbCritical);
    return false;
}

void RemisesManager::OpenDiscountBase()
{
    if (!QFileInfo::exists(path_)) {
        ui::MsgBox(Text(3507) + QLatin1Char(' ') + path_ + QStringLiteral("\r\n\r\n") + Text(6685), ui::vbCritical);
        reject();
        return;
    }
    bool contexts = false;
    dao::ErrorNumberOf([&] {
        dao::Database base = OpenBase(true);
        // If the table listofprojects and its index can be opened, the file is of another kind and
        // is turned down. The failure of this probe is the normal case.
        contexts = dao::ErrorNumberOf([&] {
                       dao::Recordset projects = base.OpenRecordset(QStringLiteral("listofprojects"), dao::dbOpenTable);
                       projects.setIndex(QStringLiteral("projectlistindex"));
                       projects.Close();
                   }) == 0;
        base.Close();
    });
    if (contexts) {
        ui::MsgBox(Text(7421), ui::vbCritical);
        reject();
        return;
    }
    ListSupplierCodes();
    // A base that could not be read has already been reported by ListSupplierCodes, so the window
    // just closes.
    if (failed_) {
        reject();
        return;
    }
    ListView1->setEnabled(true);
    ListView1->setFocus();
    ready_ = true;
}

void RemisesManager::ListSupplierCodes()
{
    failed_ = false;
    // Clearing and refilling the list changes its selection; the flag keeps that from loading
    // entries halfway.
    filling_ = true;
    ListView1->clear();
    // The right is read again with each listing, and the buttons and the cell editing follow
    // readOnly_ from there.
    readOnly_ = database::GetDatabaseAccessRight(database::DirectoryPath(9), DiscountKind) == QLatin1String("RO");
    setWindowTitle(readOnly_ ? Text(3035) + QLatin1Char(' ') + Text(498) : Text(3035));
    struct Listed {
        QString name, monthYear, code;
        int icon;
    };
    // Entries are collected first and shown after the base is closed. An error halfway leaves an
    // empty list and not a partial one.
    std::vector<Listed> listed;
    QString failure;
    try {
        dao::Database base = OpenBase(true);
        dao::Recordset header = base.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        header.setIndex(QStringLiteral("NAMEIndex"));
        for (; !header.EOF_(); header.MoveNext()) {
            const QString databaseName = FieldText(header, "DatabaseName").toUpper();
            std::optional<transfer::DatedStamp> stamp = transfer::DatedNameStamp(databaseName);
            // An entry whose name carries no readable date is left out of the list.
            if (!stamp)
                continue;
            const QString name = startup::ProperCase(BaseNameOf(databaseName).toLower());
            const bool supplier = FieldText(header, "DatabaseType").toUpper().contains(QLatin1String("CODE REMISE"));
            // Worked out before the entry is added, because SupplierTableIcon may replace the
            // stamp, and the month shown in the list comes from it.
            const int icon =
                supplier ? SupplierTableIcon(BaseNameOf(databaseName), databaseName, *stamp) : OwnTableIcon;
            listed.push_back({name, MonthYearText(*stamp), FieldText(header, "code_fab"), icon});
        }
        header.Close();
        base.Close();
    } catch (const dao::Error& e) {
        failure = e.Description();
        failed_ = true;
    }
    if (failed_) {
        ui::MsgBox(Text(3361) + QLatin1Char(' ') + path_ + QLatin1Char('\n') + Text(1078) + QStringLiteral("\n\n") +
                       failure,
                   ui::vbCritical);
        filling_ = false;
        return;
    }
    for (const Listed& entry : listed) {
        auto* item = new QTreeWidgetItem(ListView1, {entry.name, entry.monthYear, entry.code});
        item->setTextAlignment(1, Qt::AlignHCenter);
        item->setIcon(0, IconOf(*this, entry.icon));
        // The icon number is kept with the item, since ListView1_Click needs it for the status
        // line of the header sheet.
        item->setData(0, Qt::UserRole, entry.icon);
    }
    filling_ = false;
    const bool any = ListView1->topLevelItemCount() > 0;
    HeaderSheet->setEnabled(any);
    TableSheet->setEnabled(any);
    Command6->setEnabled(any);
    // Without entries nothing may act on a table, so the selected code is cleared and the buttons
    // that need one are turned off.
    if (!any) {
        selectedCode_.clear();
        TableSheet->workbook().clear();
        for (QPushButton* b :
             {Command1, Command3, Command4, Command5, Command6, Command7, Command8, Command10, Command11, Command12})
            b->setEnabled(false);
        return;
    }
    ListView1->setCurrentItem(ListView1->topLevelItem(0));
    const bool wasReady = ready_;
    ready_ = true;
    // At the first listing ready_ is still false and the selection signal has been ignored, so the
    // first entry is loaded by this direct call.
    ListView1_Click();
    ready_ = wasReady;
}

// The unsaved-edits question: false when the save it asked for failed.
bool RemisesManager::AskUnsavedEdits()
{
    // The enabled save button stands for unsaved edits; without them there is nothing to ask.
    if (!Command1->isEnabled())
        return true;
    if (ui::MsgBox(Text(2400) + QLatin1Char(' ') + selectedCode_ + QStringLiteral(" ?"),
                   ui::vbYesNo | ui::vbInformation) == ui::vbYes) {
        Command1_Click();
        // Command1_Click turns the button off when the save has worked, so its state tells the
        // result.
        return !Command1->isEnabled();
    }
    // The answer No gives the edits up: with the button off, the question is not put again for
    // them.
    Command1->setEnabled(false);
    return true;
}

void RemisesManager::ListView1_Click()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    // Once the window is closing, a late change of the selection must not load an entry or ask
    // again.
    if (!item || closing_)
        return;
    // Has to come before selectedCode_ changes, because the question names that code and the save
    // writes under it.
    if (!AskUnsavedEdits()) {
        // The edits could not be saved: the list goes back to their entry.
        const auto shown = ListView1->findItems(selectedCode_, Qt::MatchExactly, 2);
        // filling_ keeps the return to the old entry from loading it again, which would overwrite
        // the edits just kept.
        filling_ = true;
        if (!shown.isEmpty())
            ListView1->setCurrentItem(shown.first());
        filling_ = false;
        return;
    }
    for (QPushButton* b : {Command1, Command8, Command11})
        b->setEnabled(false);
    Command12->setEnabled(true);
    selectedCode_ = item->text(2);
    selectedName_ = item->text(0);
    Command13->setText(Text(7261));
    Command10->setEnabled(false);
    std::optional<EntryHeader> header;
    dao::ErrorNumberOf([&] {
        dao::Database base = OpenBase(true);
        dao::Recordset rows = base.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        rows.setIndex(QStringLiteral("FABIndex"));
        rows.Seek(u"=", {selectedCode_});
        if (!rows.NoMatch())
            header = EntryHeader{
                FieldText(rows, "code_fab"),     FieldText(rows, "SupplierCode"), FieldText(rows, "SupplierName"),
                FieldText(rows, "DatabaseName"), FieldText(rows, "DatabaseType"), FieldText(rows, "Origin"),
                FieldText(rows, "Comment"),      FieldText(rows, "NumTarif"),     FieldText(rows, "NumCatalogue"),
                FieldText(rows, "Telephone"),    FieldText(rows, "Fax"),          FieldText(rows, "Adresse"),
                rows(u"DataDate").Value(),       rows(u"ExpiryDate").Value()};
        rows.Close();
        base.Close();
    });
    // No header row for the code, or an error while reading: the notice is shown and both sheets
    // and the panel are hidden.
    Label1->setVisible(!header);
    if (!header) {
        HeaderSheet->hide();
        TableSheet->hide();
        SSPanel1->hide();
        return;
    }
    TableSheet->show();
    shownDatabaseName_ = header->databaseName;
    ownTable_ = !header->databaseType.toUpper().contains(QLatin1String("CODE REMISE"));
    if (!ownTable_) {
        ShowHeaderSheet(*header, item->data(0, Qt::UserRole).toInt());
        Command7->setEnabled(true);
        Command8->setEnabled(true);
    } else {
        HeaderSheet->hide();
        SSPanel1->show();
        FillPanel(*header);
        // The panel can be edited when the base is writable; otherwise it just shows the entry.
        SetPanelEnabled(!readOnly_);
        // Must follow FillPanel: filling the fields raises their change signals, and PanelChanged
        // would leave the button on without a change by the user.
        Command13->setEnabled(false);
        Command14->setEnabled(false);
        SSFrame1->setTitle(Text(7270));
        // Own tables have no show-all view, so the setting left from a supplier table is reset
        // before FillTable reads it.
        showAll_ = false;
        Command7->setEnabled(false);
        Command10->setEnabled(!readOnly_);
        Command11->setEnabled(!readOnly_);
    }
    FillTable();
    ListView1->setFocus();
}

void RemisesManager::ShowHeaderSheet(const EntryHeader& header, int icon)
{
    SSPanel1->hide();
    HeaderSheet->show();
    SSFrame1->setTitle(Text(2232));
    sheet::Sheet& s = HeaderSheet->sheet();
    const auto dateText = [](const QVariant& value) {
        return value.isValid() ? QLocale::system().toString(value.toDateTime().date(), QLocale::ShortFormat)
                               : QString();
    };
    // A missing date and the serial 0 both mean no expiry; Command13_Click stores 0 for own
    // entries.
    const bool noExpiry = !header.expiryDate.isValid() || dao::DateToSerial(header.expiryDate.toDateTime()) == 0;
    const std::pair<int, QString> values[] = {{1, header.databaseName},
                                              {2, Text(7277)},
                                              {3, header.origin},
                                              {5, header.numTarif},
                                              {6, header.numCatalogue},
                                              {7, noExpiry ? Text(4909) : dateText(header.expiryDate)},
                                              {9, Text(icon == NewerBaseIcon ? 7283
                                                       : icon == NoBaseIcon  ? 7284
                                                                             : 7285)},
                                              {10, dateText(header.dataDate)},
                                              {12, header.supplierName},
                                              {13, header.address},
                                              {14, header.telephone},
                                              {15, header.fax},
                                              {CommentRow, header.comment}};
    for (const auto& [row, text] : values)
        s.setText(row, 2, text);
    s.modifyFormat(sheet::Range::cell(CommentRow, 2), [](sheet::CellFormat& f) { f.alignment.wrap = true; });
    // The row grows after its text is set and wrapping is on, since the height depends on both.
    s.autoFitRows(CommentRow, CommentRow);
    // Colours are written blue, green, red: 0x0000FF is red for a newer base, 0xFF0000 is blue for
    // a missing one, and the rest is black.
    const sheet::Color status = icon == NewerBaseIcon ? 0x0000FFu : icon == NoBaseIcon ? 0xFF0000u : 0x000000u;
    s.modifyFormat(sheet::Range::cell(9, 2), [&](sheet::CellFormat& f) { f.font.color = status; });
}

// --- own entries

void RemisesManager::FillPanel(const EntryHeader& header)
{
    Text1->setText(header.supplierName);
    // Own codes are an @ and two characters; the panel shows the last two, so "@A1" appears as
    // "A1".
    Text4->setText(header.supplierCode.right(2).trimmed().toUpper());
    Text2->setText(header.origin);
    Text3->setText(header.comment);
    // From "TOOLS [0325].TRB" the month is read as 03 and selects index 2, and the year 25 selects
    // index 25. A part that cannot be read leaves its combo as it is.
    const qsizetype bracket = header.databaseName.indexOf(u'[');
    if (bracket >= 0) {
        bool monthRead = false, yearRead = false;
        const int month = header.databaseName.mid(bracket + 1, 2).toInt(&monthRead);
        const int year = header.databaseName.mid(bracket + 3, 2).toInt(&yearRead);
        if (monthRead && month >= 1 && month <= 12)
            Combo1->setCurrentIndex(month - 1);
        if (yearRead && year < Combo2->count())
            Combo2->setCurrentIndex(year);
    }
}

void RemisesManager::SetPanelEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Text1, Text2, Text3, Text4, Combo1, Combo2})
        w->setEnabled(on);
}

void RemisesManager::PanelChanged()
{
    // Runs for changes made by code too, so methods that fill the panel set the state of Command13
    // afterwards.
    Command13->setEnabled(!readOnly_);
}

void RemisesManager::Command9_Click()
{
    if (readOnly_) {
        ui::MsgBox(Text(7275), ui::vbExclamation);
        return;
    }
    // Tells Command13_Click to add a Header row and not to change the selected one; it stays set
    // until the entry is saved or Command14 cancels.
    creating_ = true;
    SSPanel1->show();
    HeaderSheet->hide();
    Label1->hide();
    TableSheet->setEnabled(false);
    // The list is locked while a new entry is typed, so no other entry can be loaded into the
    // panel.
    ListView1->setEnabled(false);
    for (QPushButton* b : {Command6, Command7, Command8, Command9, Command10, Command12})
        b->setEnabled(false);
    SSFrame1->setTitle(Text(7270));
    SetPanelEnabled(true);
    for (QLineEdit* edit : {Text1, Text2, Text3, Text4})
        edit->clear();
    Combo1->setCurrentIndex(0);
    Combo2->setCurrentIndex(0);
    Command13->setText(Text(7276));
    // Comes after the fields are cleared, because clearing them turns the button on through
    // PanelChanged.
    Command13->setEnabled(false);
    Command14->setEnabled(true);
    Text1->setFocus();
}

void RemisesManager::Command14_Click()
{
    creating_ = false;
    TableSheet->setEnabled(true);
    ListView1->setEnabled(true);
    Command13->setEnabled(false);
    Command14->setEnabled(false);
    for (QPushButton* b : {Command12, Command6, Command9})
        b->setEnabled(true);
    Command13->setText(Text(7261));
    // With no entry to return to, the listing runs again and turns the buttons off once more.
    // Otherwise the current entry is loaded again, which puts the panel or the header sheet back
    // as it was.
    if (ListView1->topLevelItemCount() == 0) {
        ListSupplierCodes();
    } else {
        const bool wasReady = ready_;
        ready_ = true;
        ListView1_Click();
        ready_ = wasReady;
    }
    ListView1->setFocus();
}

void RemisesManager::Command13_Click()
{
    QString name = startup::ReplaceQuotesWithApostrophes(Text1->text());
    // These characters cannot stand in Windows file names, or they are the brackets that set off
    // the date in DatabaseName; each becomes a hyphen.
    for (const QChar c : {u'\\', u'/', u':', u'*', u'?', u'<', u'>', u'|', u'[', u']'})
        name.replace(c, u'-');
    // Trimmed a second time because the cut at 39 characters can leave a space at the end.
    name = name.trimmed().left(NameLength).trimmed();
    Text1->setText(name);
    if (name.isEmpty()) {
        ui::MsgBox(Text(7271));
        Text1->setFocus();
        return;
    }
    const QString typedCode = Text4->text().trimmed().toUpper();
    if (typedCode.size() != 2) {
        ui::MsgBox(Text(7272), ui::vbExclamation);
        Text4->setFocus();
        return;
    }
    // With the @ the code has three characters.
    const QString code = QLatin1Char('@') + typedCode;
    // The name Tools with March 2025 has the indexes 2 and 25 and gives "TOOLS [0325].TRB".
    // BaseNameOf and FillPanel take the name apart again in this form.
    const QString databaseName = QStringLiteral("%1 [%2%3].TRB")
                                     .arg(name)
                                     .arg(Combo1->currentIndex() + 1, 2, 10, QLatin1Char('0'))
                                     .arg(Combo2->currentIndex() % 100, 2, 10, QLatin1Char('0'))
                                     .toUpper();
    const bool editing = !creating_;
    const QString editedCode = selectedCode_;
    // The rows of the other entries: the name and the code must be free.
    std::vector<std::pair<QString, QString>> others; // base name, code
    bool editedFound = !editing;
    dao::ErrorNumberOf([&] {
        dao::Database base = OpenBase(true);
        dao::Recordset rows = base.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        rows.setIndex(QStringLiteral("NAMEIndex"));
        bool skipped = false;
        for (; !rows.EOF_(); rows.MoveNext()) {
            const QString rowName = FieldText(rows, "DatabaseName");
            const QString rowCode = FieldText(rows, "code_fab");
            // The edited entry is left out once, so it does not clash with itself, while a second
            // row with the same name and code still counts as taken.
            if (editing && !skipped && BaseNameOf(rowName).toUpper() == selectedName_.trimmed().toUpper() &&
                rowCode.trimmed().toUpper() == editedCode.trimmed().toUpper()) {
                skipped = editedFound = true;
                continue;
            }
            others.emplace_back(rowName.isEmpty() ? QString() : BaseNameOf(rowName).toUpper(),
                                rowCode.trimmed().toUpper());
        }
        rows.Close();
        base.Close();
    });
    // The entry to change was not found in the base, so nothing is written.
    if (!editedFound) {
        ui::Beep();
        return;
    }
    for (const auto& [otherName, otherCode] : others) {
        if (!otherName.isEmpty() && otherName == name.toUpper()) {
            ui::MsgBox(Text(7273), ui::vbExclamation);
            Text1->setFocus();
            return;
        }
        if (!otherCode.isEmpty() && otherCode == code) {
            ui::MsgBox(Text(7274), ui::vbExclamation);
            Text4->setFocus();
            return;
        }
    }
    const bool written = WriteInTransaction([&](dao::Database& base) {
        // A new code has to reach the discount rows too, or they would no longer belong to the
        // entry. Both changes share one transaction.
        if (editing && code != editedCode.trimmed().toUpper())
            base.Execute(QStringLiteral("UPDATE remises SET code_fab = ? WHERE code_fab = ?"), {code, editedCode});
        dao::Recordset rows = base.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        rows.setIndex(QStringLiteral("FABIndex"));
        if (editing) {
            // Searched under the old code, since the Header row gets the new one further down.
            rows.Seek(u"=", {editedCode});
            rows.Edit();
        } else {
            rows.AddNew();
        }
        // The code goes into both code_fab and SupplierCode; Command10_Click deletes the Header
        // row by the second. The fields that the panel does not offer are stored empty, and the
        // expiry date as 0.
        const std::pair<const char*, QVariant> fields[] = {{"code_fab", code},
                                                           {"SupplierCode", code},
                                                           {"SupplierName", name.left(SupplierNameLength).trimmed()},
                                                           {"DatabaseName", databaseName},
                                                           {"DatabaseType", OwnTableType},
                                                           {"Origin", Text2->text().trimmed()},
                                                           {"Comment", Text3->text().trimmed()},
                                                           {"DataDate", QDate::currentDate()},
                                                           {"ExpiryDate", 0.0},
                                                           {"NumCatalogue", QString()},
                                                           {"NumTarif", QString()},
                                                           {"Telephone", QString()},
                                                           {"Fax", QString()},
                                                           {"Adresse", QString()}};
        for (const auto& [field, value] : fields)
            rows(QLatin1String(field)).setValue(value);
        rows.Update();
        rows.Close();
    });
    // The panel keeps what was typed, and creating_ is unchanged, so saving again does the same
    // job.
    if (!written)
        return;
    creating_ = false;
    Command13->setEnabled(false);
    Command14->setEnabled(false);
    TableSheet->setEnabled(true);
    ListView1->setEnabled(true);
    for (QPushButton* b : {Command6, Command9})
        b->setEnabled(true);
    Command1->setEnabled(false);
    ListSupplierCodes();
    // The new listing has loaded its first entry; this moves on to the one just saved.
    SelectListed(name);
}

void RemisesManager::SelectListed(const QString& name)
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        // Case is ignored because the list shows names in mixed case while the saved name is as
        // typed. Without a match the current selection stays.
        if (item->text(0).trimmed().toUpper() == name.trimmed().toUpper()) {
            // The signal is held back so that the entry is loaded once, by the direct call below.
            filling_ = true;
            ListView1->setCurrentItem(item);
            filling_ = false;
            ListView1->scrollToItem(item);
            const bool wasReady = ready_;
            ready_ = true;
            ListView1_Click();
            ready_ = wasReady;
            return;
        }
    }
}

void RemisesManager::Command10_Click()
{
    if (readOnly_) {
        ui::MsgBox(Text(7275), ui::vbExclamation);
        return;
    }
    const QString code = selectedCode_.trimmed().toUpper();
    if (ui::MsgBox(Text(7286) + QLatin1Char(' ') + code + QLatin1Char(' ') + Text(7287),
                   ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(7288)) != ui::vbYes)
        return;
    const bool written = WriteInTransaction([&](dao::Database& base) {
        // The discount rows and the Header row go in one transaction, so a failure leaves neither
        // rows without an entry nor an entry without its rows.
        base.Execute(QStringLiteral("DELETE FROM remises WHERE code_fab = ?"), {code});
        base.Execute(QStringLiteral("DELETE FROM Header WHERE SupplierCode = ?"), {code});
    });
    if (!written)
        return;
    // The edited rows no longer exist. With the button still on, loading the next entry would ask
    // whether to save them.
    Command1->setEnabled(false);
    SSPanel1->hide();
    HeaderSheet->show();
    ListSupplierCodes();
    ListView1->setFocus();
}

// --- closing

void RemisesManager::Command2_Click()
{
    if (!AskUnsavedEdits())
        return;
    // Set before accept, so a close event that follows does not put the question a second time.
    closing_ = true;
    accept();
}

void RemisesManager::closeEvent(QCloseEvent* event)
{
    // When the save asked for has failed, the event is refused and the window stays open with the
    // edits.
    if (!closing_ && !AskUnsavedEdits()) {
        event->ignore();
        return;
    }
    closing_ = true;
    QDialog::closeEvent(event);
}

} // namespace discounts
