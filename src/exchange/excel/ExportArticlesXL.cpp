// The article export dialog: its controls, its busy state and the final step
// that saves the workbook and starts the office program on it.
#include "exchange/excel/ExportArticlesXL.h"

#include "database/DirectoryFiles.h"
#include "exchange/excel/PrintNamesSetAside.h"
#include "exchange/excel/SheetExport.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/OfficePaths.h"
#include "startup/SpreadsheetServices.h"
#include "startup/TextFiles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace excel {

using startup::Text;

namespace {

// The captions run parallel to Option1: entry i labels button i, so their order must stay whole
// base, current filter, selection.
constexpr int ArticleOptionCaptions[] = {6365, 5965, 5966};
// The bar's range ends at SavedProgress, so 105 of 110 shows it about 95 percent full while the
// file is written, and 110 shows it full.
constexpr int SavingProgress = 105;
constexpr int SavedProgress = 110;

// The look of a framed label that serves as a button.
QFrame* ArticleExportButtonFrame(QLabel*& label, const QString& caption, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setCursor(Qt::PointingHandCursor);
    // The label covers the frame's inside, so a click usually lands on it and not on the frame.
    // The caller gets it back through the reference to watch both.
    label = new QLabel(caption, frame);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(label);
    return frame;
}

} // namespace

ExportArticlesXL::ExportArticlesXL(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ExportArticlesXL"));
    setModal(true);
    setWindowTitle(Text(2726));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Label2 = new QLabel(Text(2735), this);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label1 = new QLabel(Text(5046), this);
    Label1->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(Label1);
    for (std::size_t i = 0; i < Option1.size(); ++i) {
        Option1[i] = new QRadioButton(Text(ArticleOptionCaptions[i]), this);
        layout->addWidget(Option1[i]);
    }
    Option1[0]->setChecked(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, SavedProgress);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    Frame1 = ArticleExportButtonFrame(Label3, Text(2734), this);
    Frame2 = ArticleExportButtonFrame(Label4, Text(991), this);
    buttons->addWidget(Frame1);
    buttons->addWidget(Frame2);
    layout->addLayout(buttons);
    // Neither frames nor labels have a click signal, so the dialog watches the mouse events of all
    // four and eventFilter() turns them into actions.
    for (QWidget* clickable : std::initializer_list<QWidget*>{Frame1, Label3, Frame2, Label4})
        clickable->installEventFilter(this);

    ExportBook = new sheet::Workbook(this);
    ExportBook->setRepaint(false);
    F1Book1 = new sheet::SheetView(this);
    F1Book1->setWorkbook(ExportBook);
    F1Book1->hide();

    // The size is taken from the layout before the two key buttons exist. They are never added to
    // the layout, so they neither widen the dialog nor move its contents.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
    // Out of sight below the dialog: they only serve the Enter and Escape keys.
    Command2 = new QPushButton(Text(2719), this);
    Command1 = new QPushButton(Text(1324), this);
    Command2->setDefault(true);
    // Moved past the bottom edge rather than hidden, because QDialog passes Enter only to a
    // default button that counts as visible. While an export has it disabled, Enter does nothing.
    Command2->move(0, height() + Command2->height());
    Command1->move(0, height() + 2 * Command1->height());
    connect(Command2, &QPushButton::clicked, this, &ExportArticlesXL::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &ExportArticlesXL::Command1_Click);
    database::CenterOnScreen(*this);
}

void ExportArticlesXL::Command1_Click()
{
    reject();
}

void ExportArticlesXL::Command2_Click()
{
    ExportArticlesToExcel();
}

void ExportArticlesXL::reject()
{
    if (!Exporting())
        QDialog::reject();
}

bool ExportArticlesXL::eventFilter(QObject* watched, QEvent* event)
{
    // Releases on the four watched widgets are consumed here, while their other events go on to
    // the base class. Frame2 goes through reject(), so it is refused during an export just like
    // Escape.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Frame1 || watched == Label3)
            ExportArticlesToExcel();
        else if (watched == Frame2 || watched == Label4)
            reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool ExportArticlesXL::Exporting() const
{
    // There is no separate busy flag: the dialog counts as exporting exactly while all three
    // options are disabled. Code that disables them for another reason would also block closing.
    return std::none_of(Option1.begin(), Option1.end(), [](const QRadioButton* option) { return option->isEnabled(); });
}

std::vector<QWidget*> ExportArticlesXL::ExportControls() const
{
    // The progress bar is left out on purpose of this list, as it has to go on showing the
    // export's state while the rest is greyed.
    return {Option1[0], Option1[1], Option1[2], Frame1, Frame2, Label1, Label2, Label3, Label4, Command1, Command2};
}

void ExportArticlesXL::DisableExportControls()
{
    // The choice is noted before the options are disabled, and EnableExportControls() checks it
    // again. With the selection option checked, keptOption_ becomes 2; with none checked it keeps
    // its earlier value, 0 at first.
    for (std::size_t i = 0; i < Option1.size(); ++i)
        if (Option1[i]->isChecked())
            keptOption_ = int(i);
    for (QWidget* control : ExportControls())
        control->setEnabled(false);
}

void ExportArticlesXL::EnableExportControls()
{
    for (QWidget* control : ExportControls())
        control->setEnabled(true);
    Option1[std::size_t(keptOption_)]->setChecked(true);
}

void ExportArticlesXL::SetProgress(int value)
{
    ProgressBar1->setValue(value);
}

void ExportArticlesXL::SaveAndOpenExportWorkbook()
{
    startup::Globals& g = startup::G();
    // Sheets are numbered from 1 here. The fonts must be set before the write below, or the saved
    // file would not have them.
    if (g.ChineseLanguage)
        for (int number = 1; number <= ExportBook->sheetCount(); ++number)
            startup::ApplyChineseFontToSheet(*F1Book1, number);
    SetProgress(SavingProgress);
    const QString path = g.TempFolder + ArticlesWorkbookName;
    // A true answer counts as failure: the message names the path, and the method ends before
    // anything is written or started.
    if (startup::DeleteFileIfExists(path, true)) {
        ui::MsgBox(Text(3434) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(1075), ui::vbCritical);
        return;
    }
    QString program;
    // The call answers in two ways: the returned label tells which kind of installation was found,
    // and `program` receives its path, tested for empty further down.
    const QString label = startup::LocateExcelInstallation(program);
    // Held in an optional so that the object, made only for the label "VS", lives until the method
    // returns. Its destructor therefore runs after the write, on the failure path too.
    std::optional<PrintNamesSetAside> setAside;
    if (label == QLatin1String("VS"))
        setAside.emplace(*ExportBook);
    sheet::Sheet& sheet = ExportBook->current();
    // Protection is switched on just for the write: the file gets a protected current sheet, while
    // the workbook in memory is unprotected again both after success and after a sheet error.
    sheet.setProtected(true);
    try {
        ExportBook->write(path, sheet::FileFormat::Xlsx);
    } catch (const sheet::Error& failure) {
        sheet.setProtected(false);
        ui::MsgBox(Text(3307) + QLatin1Char(' ') + path + QStringLiteral("\r\r") +
                       startup::ErrorNumberText({failure.number(), QString()}).trimmed(),
                   ui::vbCritical);
        return;
    }
    sheet.setProtected(false);
    SetProgress(SavedProgress);
    // Lets the full bar be painted before the office program is asked for or started.
    QCoreApplication::processEvents();
    // An empty path means that no installation was located, so the user is asked for one.
    if (program.isEmpty())
        program = startup::AskForExcelInstallation();
    StartExcelOn(program, path);
}

} // namespace excel
