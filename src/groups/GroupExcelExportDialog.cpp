/*
 * Collects rows of a group window's list into an export run, has WriteGroupExport write the
 * workbook and opens the result. RunWholeExport shows the modal dialog, whose controls decide
 * which rows go in and in which form. The progress callback lets waiting events through while the
 * workbook is being written, so running_ keeps the dialog from closing or starting a second run
 * meanwhile. RunShownGroupExport takes another path, without the dialog, and copies the
 * composition's own workbook.
 */
#include "groups/GroupExcelExportDialog.h"

#include "exchange/excel/SheetExport.h"
#include "groups/GroupExcelExport.h"
#include "groups/GroupWorkbook.h"
#include "groups/ListGroupMatrix.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/OfficeExport.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace groups {

using startup::Text;

namespace {

// A marked row: a quantity that reads as a number other than 0.
bool IsMarked(const QString& quantity)
{
    bool ok = false;
    // The system's locale is tried first and the C locale only when that fails. Blank text fails
    // both and leaves the row unmarked.
    double value = QLocale::system().toDouble(quantity.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(quantity.trimmed(), &ok);
    return ok && value != 0;
}

} // namespace

ExportGroupsXL::ExportGroupsXL(ListGroupMatrix& window) : QDialog(&window), window_(window)
{
    setWindowTitle(Text(2726));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    Label2 = new QLabel(Text(2735), this);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    AllGroups = new QRadioButton(Text(4372), this);
    MarkedGroups = new QRadioButton(Text(5967), this);
    // Both radio buttons share this parent, so Qt keeps them exclusive and the export needs to ask
    // MarkedGroups alone.
    AllGroups->setChecked(true);
    Check1 = new QCheckBox(Text(7696), this);
    Command2 = new QPushButton(Text(2734), this);
    Command1 = new QPushButton(Text(991), this);
    Command2->setDefault(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(Label2);
    layout->addWidget(AllGroups);
    layout->addWidget(MarkedGroups);
    layout->addWidget(Check1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    layout->addLayout(buttons);
    layout->addWidget(ProgressBar1);
    connect(Command2, &QPushButton::clicked, this, &ExportGroupsXL::ExportGroupsToWorkbook);
    connect(Command1, &QPushButton::clicked, this, &ExportGroupsXL::reject);
}

void ExportGroupsXL::closeEvent(QCloseEvent* event)
{
    // A close request can arrive in the middle of WriteGroupExport through processEvents, while
    // the run still uses this dialog's progress bar.
    if (running_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ExportGroupsXL::reject()
{
    // Escape comes here without passing closeEvent, so the same guard is needed twice.
    if (!running_)
        QDialog::reject();
}

void ExportGroupsXL::LockExportDialog(bool locked)
{
    running_ = locked;
    // ProgressBar1 is left out of the list, so it stays enabled while the run moves it.
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, AllGroups, MarkedGroups, Check1, Command2, Command1})
        w->setEnabled(!locked);
}

void ExportGroupsXL::ExportGroupsToWorkbook()
{
    if (running_)
        return;
    const QString target = GroupExportFile();
    // An old workbook that cannot be removed ends the attempt before the template is read, and the
    // dialog stays open.
    if (!startup::RemoveReplaceableFile(target)) {
        ui::MsgBox(Text(3434) + QLatin1Char(' ') + target + QLatin1Char(' ') + Text(1075), ui::vbCritical);
        return;
    }
    GroupExportRun run;
    run.basePath = window_.ZeFullBaseName;
    run.form = Check1->isChecked() ? ExportForm::Articles : ExportForm::Groups;
    const std::unique_ptr<sheet::Workbook> form = ReadExportTemplate(run.form);
    if (!form) {
        ui::MsgBox(Text(3366) + QLatin1Char(' ') + ExportTemplateName(run.form), ui::vbCritical);
        return;
    }
    // The run only borrows the template, so form has to live until WriteGroupExport returns. The
    // run changes the book, which is why each export reads a new one.
    run.formBook = form.get();
    run.rates = ActiveEstimateRates();
    const GroupList& list = window_.List();
    const bool markedOnly = MarkedGroups->isChecked();
    for (int row = 0; row < list.count(); ++row) {
        const GroupRow& r = list.row(row);
        if (r.group.index == 0)
            continue;
        // With marked groups chosen the filter does not count: a hidden row with a quantity is
        // exported too. Otherwise hidden rows drop out, but only while a pattern is set.
        if (markedOnly ? IsMarked(r.quantity) : (window_.ThePattern.isEmpty() || !r.hidden))
            run.groups.push_back(r.group);
    }
    run.progress = [this](int percent) {
        ProgressBar1->setValue(percent);
        QCoreApplication::processEvents();
    };
    // The lock must be set before the first progress call, as that call already lets clicks
    // through.
    LockExportDialog(true);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    const QString failure = WriteGroupExport(run, target);
    ui::SetMousePointer(ui::MousePointer::Default);
    LockExportDialog(false);
    ProgressBar1->setValue(0);
    if (!failure.isEmpty()) {
        ui::MsgBox(Text(3307) + QLatin1Char(' ') + target + QStringLiteral("\n\n") + failure, ui::vbCritical);
    } else {
        bool cancelled = false; // the workbook then stays in the temporary folder
        excel::StartExcelOn(excel::LocateOrAskExcel(cancelled), target);
    }
    accept();
}

QString ShownGroupExportFile()
{
    return startup::G().TempFolder + QStringLiteral("XLGroups.xlsx");
}

void RunShownGroupExport(ListGroupMatrix& window)
{
    if (window.CurrentRow() < 0)
        return;
    // The composition as it shows, edits not yet saved included.
    window.SetCompositionBusy(true);
    // An IntelliGroup composition hands over its CalcSheet and RowsSheet, others just sheet 1.
    if (window.Composition->IntelliGroup)
        sheetcommands::OpenCopyInSpreadsheetProgram(window.F1BookComposition->workbook(), ShownGroupExportFile(),
                                                    {CalcSheet, RowsSheet});
    else
        sheetcommands::OpenCopyInSpreadsheetProgram(window.F1BookComposition->workbook(), ShownGroupExportFile(), {1});
    window.SetCompositionBusy(false);
}

void RunWholeExport(ListGroupMatrix& window)
{
    if (window.EmptyDatabase) {
        ui::MsgBox(Text(3785), ui::vbExclamation, Text(1234));
        return;
    }
    ExportGroupsXL dialog(window);
    dialog.exec();
}

} // namespace groups
