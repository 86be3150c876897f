/*
 * Lets the user pick the project and price day for the active estimate's discounts, and checks a
 * held project name against the same base. The constructor copies the estimate's context, then a
 * timer fills the list and selects its project. Selection changes pass through ApplySelection,
 * which resets the date controls from chosen_ while applying_ keeps that from counting as user
 * input. Nothing reaches the estimate until Command1_Click hands the new context to its window.
 */
#include "discounts/ContextDiscounts.h"

#include "database/DirectoryFiles.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/PasswordHash.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace discounts {

using startup::Text;

namespace {

constexpr int FillDelay = 50; // ms
// ContextNameOf undoes this prefix: " > ABC" loses two characters, and trimming removes the
// remaining blank, giving "ABC". Change both together.
const QString ProjectMark = QStringLiteral(" > ");

QString DiscountBasePath()
{
    return database::DirectoryPath(9) + QStringLiteral("remises.rem");
}

// The project names of listofprojects in index order, Null names left out; throws on failure.
QStringList ListedProjects()
{
    // Opened shared and read-only, as the list is only read.
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(DiscountBasePath(), false, true);
    QStringList names;
    try {
        dao::Recordset projects = base.OpenRecordset(QStringLiteral("listofprojects"), dao::dbOpenTable);
        projects.setIndex(QStringLiteral("projectlistindex"));
        for (; !projects.EOF_(); projects.MoveNext())
            if (const QVariant name = projects(u"projectname").Value(); name.isValid())
                names << name.toString();
        projects.Close();
    } catch (...) {
        // The base is closed before the error goes on to the caller, so a failed read does not
        // leave it open.
        base.Close();
        throw;
    }
    base.Close();
    return names;
}

// The context name of a list item: its text from the third character on.
QString ContextNameOf(const QString& item)
{
    return item.mid(2).trimmed();
}

} // namespace

bool CheckDiscountContext(QString& context, double& date)
{
    const QString wanted = context.trimmed().toUpper();
    bool listed = false;
    bool known = wanted.isEmpty() || !QFileInfo::exists(DiscountBasePath());
    if (!known) {
        QStringList names;
        known = dao::ErrorNumberOf([&] { names = ListedProjects(); }) == 0;
        // A failed read leaves names empty, so the context counts as not listed and is cleared
        // below.
        listed = std::ranges::any_of(names, [&](const QString& name) { return name.trimmed().toUpper() == wanted; });
    }
    if (listed) {
        // A listed name is handed back trimmed and in upper case, with its date untouched.
        context = wanted;
        return true;
    }
    // Tells the two kinds of clearing apart: " abc " with no base file is emptied and returns
    // true, while the same name missing from an existing base returns false.
    const bool blankOrNoBase = wanted.isEmpty() || !QFileInfo::exists(DiscountBasePath());
    context.clear();
    date = 0;
    return blankOrNoBase;
}

ContextDiscounts::ContextDiscounts(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(7374));
    Label1 = new QLabel(Text(7422), this);
    List1 = new QListWidget(this);
    // Sorting keeps the no-project entry at row 0: its four leading blanks come before " > ",
    // since a blank sorts below ">". Other methods take row 0 as no project.
    List1->setSortingEnabled(true);
    Label2 = new QLabel(Text(7423), this);
    Label2->setEnabled(false);
    DTPicker1 = new QDateEdit(this);
    DTPicker1->setCalendarPopup(true);
    SSCheck1 = new QCheckBox(Text(7424), this);
    SSCheck1->setChecked(true);
    Command1 = new QPushButton(Text(340), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(Text(115), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(List1, 1, 0, 1, 2);
    layout->addWidget(Label2, 2, 0);
    layout->addWidget(DTPicker1, 2, 1);
    layout->addWidget(SSCheck1, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons, 4, 0, 1, 2);
    resize(420, 360);

    if (const DiscountContextWindow* window = ActiveDiscountContextWindow())
        estimate_ = window->CurrentDiscountContext();
    if (estimate_.date != 0)
        chosen_ = dao::SerialToDate(estimate_.date).date();

    connect(List1, &QListWidget::itemClicked, this, [this] { ApplySelection(); });
    // Covers keyboard moves; a click on the row already current raises only itemClicked.
    connect(List1, &QListWidget::currentRowChanged, this, [this] { ApplySelection(); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { Command1_Click(); });
    connect(SSCheck1, &QCheckBox::clicked, this, [this] { SSCheck1_Click(); });
    connect(DTPicker1, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // Without this test the current day that ApplySelection displays would replace the day
        // chosen for a project.
        if (!applying_)
            chosen_ = date;
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    // Runs from the event loop once the constructor is done; with the dialog as context, the call
    // is dropped if the dialog is destroyed first.
    QTimer::singleShot(FillDelay, this, [this] { FillList(); });
}

void ContextDiscounts::FillList()
{
    if (filled_)
        return;
    filled_ = true;
    List1->clear();
    List1->addItem(QStringLiteral("    [") + Text(7376) + QLatin1Char(']'));
    QStringList names;
    const bool read =
        QFileInfo::exists(DiscountBasePath()) && dao::ErrorNumberOf([&] { names = ListedProjects(); }) == 0;
    const QString wanted = estimate_.name.trimmed().toUpper();
    for (const QString& name : names)
        List1->addItem(ProjectMark + name);
    // Row 0 stands unless a project matches; if several names match, the last one is selected.
    int selected = 0;
    for (int row = 1; row < List1->count() && !wanted.isEmpty(); ++row)
        if (ContextNameOf(List1->item(row)->text()).toUpper() == wanted)
            selected = row;
    List1->setCurrentRow(selected);
    // Only warns: the estimate keeps its old context unless the dialog is accepted.
    if (!wanted.isEmpty() && (!read || selected == 0))
        ui::MsgBox(Text(7425), ui::vbExclamation);
    ApplySelection();
    List1->setFocus();
}

void ContextDiscounts::ApplySelection()
{
    applying_ = true;
    const bool project = List1->currentRow() > 0;
    Label2->setEnabled(project);
    SSCheck1->setEnabled(project);
    // The current day also replaces a stored day outside the picker's range, which the picker
    // could not show.
    const bool today =
        !project || !chosen_.isValid() || chosen_ < DTPicker1->minimumDate() || chosen_ > DTPicker1->maximumDate();
    DTPicker1->setDate(today ? QDate::currentDate() : chosen_);
    SSCheck1->setChecked(today);
    DTPicker1->setEnabled(!today);
    applying_ = false;
}

void ContextDiscounts::SSCheck1_Click()
{
    if (!applying_)
        DTPicker1->setEnabled(!SSCheck1->isChecked());
}

void ContextDiscounts::Command1_Click()
{
    // With an application password set, an empty or cancelled prompt returns silently and a wrong
    // one shows a message; both leave the dialog open and the estimate unchanged.
    startup::Globals& g = startup::G();
    if (!g.ApplicationPassword.trimmed().isEmpty()) {
        const QString typed = ui::InputBox(Text(737) + QLatin1Char(' '), Text(862));
        if (typed.isEmpty())
            return;
        if (!startup::PasswordMatches(typed, g.ApplicationPassword)) {
            ui::MsgBox(Text(4820), ui::vbCritical, Text(4820));
            return;
        }
    }
    // Stays empty with date 0 when no project row is current, which removes the estimate's
    // context.
    DiscountContext context;
    if (List1->currentRow() > 0) {
        context.name = ContextNameOf(List1->currentItem()->text()).toUpper();
        // floor keeps a whole day serial even where the day starts after midnight because of a
        // clock change: 45000.04 becomes 45000.
        if (!SSCheck1->isChecked())
            context.date = std::floor(dao::DateToSerial(DTPicker1->date().startOfDay()));
    }
    if (DiscountContextWindow* window = ActiveDiscountContextWindow())
        window->SetDiscountContext(context);
    g.DialogReply = QStringLiteral("Ok");
    accept();
}

} // namespace discounts
