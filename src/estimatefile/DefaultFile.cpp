/*
 * Runs a modal dialog that edits the list of default estimates and the management database
 * settings. Form_Load copies the globals and the stored list into the controls, the click handlers
 * keep the controls consistent, and Command1_Click writes the result back. The chosen database
 * file is the exception: it goes into the globals at once, so done puts the old one back unless
 * the dialog was accepted. Estimate windows stay disabled from Form_Load until Form_Unload, which
 * done calls. OpenManagementNumbering also works without the dialog and starts whatever window was
 * installed through NumberingWindow.
 */
#include "estimatefile/DefaultFile.h"

#include "estimatefile/EstimateFileTools.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MainSettings.h"
#include "startup/TextFiles.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace estimatefile {

using startup::Text;

namespace {

constexpr int MaxListItems = 99;
constexpr int FocusDelayMs = 50;
constexpr int MaxShownPath = 85;
// The tail plus three dots fills the limit exactly: a path of 100 characters shows as "..." and
// its last 82, 85 in all.
constexpr int ShownPathTail = 82;

QString ShortenedPath(const QString& path)
{
    return path.size() > MaxShownPath ? QStringLiteral("...") + path.right(ShownPathTail) : path;
}

} // namespace

// Returns a reference to one shared function object, so assigning to the result installs the
// window. It is empty until then, which OpenManagementNumbering checks before calling.
std::function<void()>& DefaultFile::NumberingWindow()
{
    static std::function<void()> window;
    return window;
}

DefaultFile::DefaultFile(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    SSFrame16 = new QGroupBox(this);
    auto* listLayout = new QVBoxLayout(SSFrame16);
    ListView1 = new QTreeWidget(SSFrame16);
    ListView1->setColumnCount(2);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    listLayout->addWidget(ListView1);
    auto* listButtons = new QHBoxLayout;
    Command4 = new QPushButton(SSFrame16);
    Command5 = new QPushButton(SSFrame16);
    listButtons->addWidget(Command4);
    listButtons->addWidget(Command5);
    listButtons->addStretch();
    listLayout->addLayout(listButtons);
    layout->addWidget(SSFrame16);

    Label2 = new QLabel(this);
    Combo1 = new QComboBox(this);
    // Presses on the combo go to eventFilter, which opens a file dialog in place of the drop-down
    // list.
    Combo1->installEventFilter(this);
    layout->addWidget(Label2);
    layout->addWidget(Combo1);
    SSCheck1 = new QCheckBox(this);
    SSCheck2 = new QCheckBox(this);
    SSCheck3 = new QCheckBox(this);
    SSCheck4 = new QCheckBox(this);
    SSCheck5 = new QCheckBox(this);
    // SSCheck5 is left out because its place is below the radio buttons.
    for (QCheckBox* box : {SSCheck1, SSCheck2, SSCheck3, SSCheck4})
        layout->addWidget(box);
    for (std::size_t i = 0; i < Option1.size(); ++i) {
        Option1[i] = new QRadioButton(this);
        layout->addWidget(Option1[i]);
    }
    layout->addWidget(SSCheck5);

    auto* buttons = new QHBoxLayout;
    Command3 = new QPushButton(this);
    Command1 = new QPushButton(this);
    Command2 = new QPushButton(this);
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    Command1->setDefault(true);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(FocusDelayMs);

    connect(Timer1, &QTimer::timeout, this, &DefaultFile::Timer1_Timer);
    connect(Command1, &QPushButton::clicked, this, &DefaultFile::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &DefaultFile::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &DefaultFile::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &DefaultFile::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &DefaultFile::Command5_Click);
    // The clicked signal comes from user action and not from setChecked, so Form_Load and
    // ApplyEnablingRule can set the boxes without running these handlers.
    connect(SSCheck2, &QCheckBox::clicked, this, &DefaultFile::SSCheck2_Click);
    connect(SSCheck3, &QCheckBox::clicked, this, &DefaultFile::SSCheck3_Click);
    connect(SSCheck4, &QCheckBox::clicked, this, &DefaultFile::SSCheck4_Click);
    // itemChanged also fires when code alters an item, so filling_ must be true around AddItem;
    // otherwise loading the list would count as an edit and set ListModified.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0 && !filling_)
            ListView1_AfterLabelEdit(item);
    });

    // Comes last because it fills the widgets created above and starts the timer.
    Form_Load();
}

void DefaultFile::AddItem(int entry)
{
    const DefaultEstimate& e = Entries[entry];
    auto* item = new QTreeWidgetItem(ListView1, {e.description, e.path});
    // The row remembers its index in Entries, which differs from its row number once blank or
    // removed entries lie before it.
    item->setData(0, Qt::UserRole, entry);
    if (!startup::G().DefaultEstimatesLocked)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
}

void DefaultFile::ShowManagementFile()
{
    Combo1->clear();
    Combo1->addItem(ShortenedPath(startup::G().ManagementDatabaseFile));
    Combo1->setCurrentIndex(0);
}

void DefaultFile::Form_Load()
{
    startup::EnableEstimateWindows(false);
    const startup::Globals& g = startup::G();
    setWindowTitle(Text(5221));
    SSFrame16->setTitle(Text(5224));
    ListView1->setHeaderLabels({Text(2184), Text(666)});
    Command4->setText(Text(132));
    Command5->setText(Text(438));
    Label2->setText(Text(1214));
    SSCheck2->setText(Text(3263));
    SSCheck1->setText(Text(2034));
    SSCheck3->setText(Text(850));
    SSCheck4->setText(Text(7629));
    Option1[0]->setText(Text(7631));
    Option1[1]->setText(Text(7632));
    Option1[2]->setText(Text(7633));
    SSCheck5->setText(Text(7842));
    Command3->setText(Text(5098));
    Command1->setText(Text(340));
    Command2->setText(Text(143));

    // Kept so that done can undo a file picked in Combo1_DropDown when the dialog is cancelled.
    loadedManagementFile_ = g.ManagementDatabaseFile;
    loadedUseManagement_ = g.UseManagementDatabase;

    filling_ = true;
    Entries = ReadDefaultEstimates();
    ListView1->clear();
    for (int i = 0; i < Entries.size(); ++i) {
        // Blank entries get no row but keep their index: with entry 1 blank, the rows for entries
        // 0 and 2 still carry 0 and 2.
        if (!Entries[i].path.isEmpty())
            AddItem(i);
    }
    filling_ = false;
    ListModified = false;

    ShowManagementFile();
    SSCheck2->setChecked(g.UseManagementDatabase);
    SSCheck1->setChecked(!g.SkipNewEstimateFileDialog);
    SSCheck3->setChecked(g.ManagementDisabled);
    SSCheck4->setChecked(g.RecordToManagementOnSave);
    SSCheck5->setChecked(g.OpenThroughManagementList);
    // A stored mode outside 0..2 is brought into range, since it indexes Option1: 7 becomes 2 and
    // -1 becomes 0. Without recording on save the first option is chosen.
    const int mode = g.RecordToManagementOnSave ? std::clamp(g.DefaultManagementRecordMode, 0, 2) : 0;
    Option1[std::size_t(mode)]->setChecked(true);
    ApplyEnablingRule(false);

    // Must follow ApplyEnablingRule, which would enable some of these controls again. Command2
    // stays enabled, so a locked dialog can still be closed.
    if (g.DefaultEstimatesLocked) {
        for (QWidget* w : std::initializer_list<QWidget*>{Command1, Command3, Command4, Command5, SSCheck1, SSCheck2,
                                                          SSCheck3, SSCheck4, SSCheck5, Combo1, Label2})
            w->setEnabled(false);
        for (QRadioButton* option : Option1)
            option->setEnabled(false);
        SSCheck4->setChecked(false);
        ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // The dialog is not shown yet while the constructor runs, so the focus is set a moment later
    // by the timer.
    Timer1->start();
}

void DefaultFile::Timer1_Timer()
{
    Timer1->stop();
    ListView1->setFocus();
}

// Without a database file, or with SSCheck3 checked, all management options are off. Otherwise
// SSCheck5 needs SSCheck2 in either case, while Command3 and SSCheck4 need it only when requireUse
// is true. With a file set and both SSCheck2 and SSCheck3 unchecked, false leaves Command3 enabled
// and true disables it.
void DefaultFile::ApplyEnablingRule(bool requireUse)
{
    const bool hasFile = !startup::G().ManagementDatabaseFile.trimmed().isEmpty();
    if (hasFile && !SSCheck3->isChecked()) {
        const bool on = !requireUse || SSCheck2->isChecked();
        Command3->setEnabled(on);
        SSCheck4->setEnabled(on);
        SSCheck5->setEnabled(SSCheck2->isChecked());
        if (!SSCheck2->isChecked())
            SSCheck5->setChecked(false);
        for (QRadioButton* option : Option1)
            option->setEnabled(SSCheck4->isChecked());
    } else {
        Command3->setEnabled(false);
        SSCheck4->setEnabled(false);
        // Unchecked as well as disabled, because Command1_Click stores the checked state whether
        // or not the box is enabled.
        SSCheck4->setChecked(false);
        SSCheck5->setEnabled(false);
        SSCheck5->setChecked(false);
        for (QRadioButton* option : Option1)
            option->setEnabled(false);
    }
}

void DefaultFile::Command4_Click()
{
    // Counts the rows and not Entries, where removed templates remain as blanks.
    if (ListView1->topLevelItemCount() >= MaxListItems) {
        ui::MsgBox(Text(3467), ui::vbExclamation, Text(6431));
        return;
    }
    ui::FileDialogRequest request;
    request.title = Text(5223);
    request.filter = Text(2868);
    request.folder = EstimateDialogFolder();
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty())
        return;
    const QString path = chosen.first().trimmed();
    // The entry must be in Entries before AddItem, which reads it by index to build the row.
    Entries.append(DefaultEstimateFor(path));
    filling_ = true;
    AddItem(int(Entries.size()) - 1);
    filling_ = false;
    ListView1->setCurrentItem(ListView1->topLevelItem(ListView1->topLevelItemCount() - 1));
    ListModified = true;
}

void DefaultFile::Command5_Click()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || item->text(0).isEmpty()) {
        ui::Beep();
        return;
    }
    const int entry = item->data(0, Qt::UserRole).toInt();
    // The entry is blanked and not erased, since erasing would shift the indexes held by the later
    // rows. WriteDefaultEstimates leaves out entries without a path.
    if (entry >= 0 && entry < Entries.size())
        Entries[entry] = {};
    // Deleting the item also takes it out of the tree.
    delete item;
    ListModified = true;
}

// Carries an edited description into Entries; the file itself changes only when Command1_Click
// runs.
void DefaultFile::ListView1_AfterLabelEdit(QTreeWidgetItem* item)
{
    const int entry = item->data(0, Qt::UserRole).toInt();
    if (entry < 0 || entry >= Entries.size())
        return;
    Entries[entry].description = item->text(0).trimmed();
    ListModified = true;
}

void DefaultFile::Combo1_DropDown()
{
    const startup::Globals& g = startup::G();
    ui::FileDialogRequest request;
    request.title = Text(1214);
    request.filter = Text(2874);
    request.folder = g.ManagementFilesFolder.trimmed().isEmpty() ? g.UserSettingsFolder : g.ManagementFilesFolder;
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty())
        return;
    // Stored in full at once, while the combo shows only the shortened form; Command3_Click and
    // ApplyEnablingRule read it from the globals.
    startup::G().ManagementDatabaseFile = chosen.first().trimmed();
    ShowManagementFile();
    ApplyEnablingRule(true);
    Command1->setFocus();
}

void DefaultFile::SSCheck2_Click()
{
    ApplyEnablingRule(false);
}

void DefaultFile::SSCheck3_Click()
{
    ApplyEnablingRule(false);
}

void DefaultFile::SSCheck4_Click()
{
    for (QRadioButton* option : Option1)
        option->setEnabled(SSCheck4->isChecked());
}

// Passes the database file and the caller to the installed window through the globals DialogReply
// and DialogParam1, so both must be set before the call. A blank file name only beeps.
void OpenManagementNumbering(const QString& database, const QString& caller)
{
    const QString file = database.trimmed();
    if (file.isEmpty()) {
        ui::Beep();
        return;
    }
    // Writing a small file beside the database shows whether its folder accepts writes. If it
    // fails the user is asked, and any answer but Yes stops here.
    const QString probe = QFileInfo(file).absolutePath() + QStringLiteral("/trywrite.tmp");
    if (!startup::WriteTextLines(probe, {QStringLiteral("try")})) {
        if (ui::MsgBox(Text(4269) + QStringLiteral("\n\n") + Text(6806), ui::vbYesNo | ui::vbCritical, Text(2243)) !=
            ui::vbYes)
            return;
    }
    startup::G().DialogReply = file;
    startup::G().DialogParam1 = caller;
    if (DefaultFile::NumberingWindow())
        DefaultFile::NumberingWindow()();
    // Cleared so that the file name is not taken for a reply by a later reader.
    startup::G().DialogReply.clear();
}

void DefaultFile::Command3_Click()
{
    OpenManagementNumbering(startup::G().ManagementDatabaseFile, QString());
}

void DefaultFile::Command1_Click()
{
    startup::Globals& g = startup::G();
    // The database counts as used only if a file is set, even with the box checked.
    g.UseManagementDatabase = SSCheck2->isChecked() && !g.ManagementDatabaseFile.trimmed().isEmpty();
    g.SkipNewEstimateFileDialog = !SSCheck1->isChecked();
    g.ManagementDisabled = SSCheck3->isChecked();
    g.RecordToManagementOnSave = SSCheck4->isChecked();
    g.DefaultManagementRecordMode = Option1[0]->isChecked() ? 0 : Option1[1]->isChecked() ? 1 : 2;
    g.OpenThroughManagementList = SSCheck5->isChecked();

    // The model and the tool may each be null; the setting is stored either way and only the
    // tool's visibility is skipped.
    if (toolbar::ToolBarModel* model = toolbars::MainToolBarModel()) {
        if (toolbar::Tool* tool = model->tool(QStringLiteral("ID_OPTManagement")))
            tool->setVisible(!g.ManagementDisabled);
    }
    startup::SaveMainSettings();
    // An unchanged list leaves the file as it is, including any blank lines that a rewrite would
    // drop.
    if (ListModified)
        WriteDefaultEstimates(Entries);
    toolbars::UpdateMenusForCurrentView(0);
    done(QDialog::Accepted);
}

void DefaultFile::Command2_Click()
{
    done(QDialog::Rejected);
}

void DefaultFile::Form_Unload()
{
    // Makes a repeated call harmless, so the estimate windows are enabled once for the one time
    // Form_Load disabled them.
    if (Unloaded)
        return;
    Unloaded = true;
    Timer1->stop();
    startup::EnableEstimateWindows(true);
}

void DefaultFile::done(int result)
{
    // Escape and the window's close button also arrive here through QDialog::reject, so they
    // restore the settings as Command2 does. The test of Unloaded must precede Form_Unload, which
    // sets it.
    if (result != QDialog::Accepted && !Unloaded) {
        startup::G().ManagementDatabaseFile = loadedManagementFile_;
        startup::G().UseManagementDatabase = loadedUseManagement_;
    }
    Form_Unload();
    QDialog::done(result);
}

bool DefaultFile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Combo1 && Combo1->isEnabled() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        Combo1_DropDown();
        // Returning true consumes the press, so the combo's own list does not open.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace estimatefile
