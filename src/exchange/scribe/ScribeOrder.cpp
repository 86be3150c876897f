/*
 * Runs the service order form as a modal dialog, from loading its workbook to printing it. The
 * constructor builds the widgets and Form_Load starts a one-shot timer; when it fires,
 * Timer1_Timer reads the workbook and shows the sheet, or reports the failure and closes the
 * dialog. The print button saves the workbook to the path it was read from and then prints it. The
 * cursor mode flag in startup::G() is shared program state: editing sets it, and the end of an
 * edit or the closing of the dialog clears it.
 */
#include "exchange/scribe/ScribeOrder.h"

#include "database/DirectoryFiles.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "printing/SheetOutput.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace scribe {

using startup::Text;

namespace {

const QString ScribeOrderFileName = QStringLiteral("SCRIBEOr.xls");
// The load runs from the event loop, not the constructor, because a failed load closes the dialog
// with reject(), which could not end an exec() that has not begun.
constexpr int ScribeOrderLoadDelayMs = 250;
// Twips: the smallest window, the room beside the sheet, and the button panel's room
// under it (at least the buttons' height) with a gap above.
constexpr int ScribeOrderSmallest = 2000;
constexpr int ScribeOrderSheetSideRoom = 100;
constexpr int ScribeOrderPanelRoom = 400;
constexpr int ScribeOrderPanelGap = 100;
// At 96 dpi a pixel is 15 twips, so the dialog opens 700 pixels wide and about 733 high.
constexpr int ScribeOrderStartWidth = 10500;
constexpr int ScribeOrderStartHeight = 11000;
// The printed form: top and bottom margins (inches), the header and footer 0.25 inside them.
constexpr double ScribeOrderMargin = 1.1;
constexpr double ScribeOrderHeaderInset = 0.25;
constexpr int ScribeOrderPrintScale = 200;

} // namespace

ScribeOrder::ScribeOrder(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    F1Book1 = new sheet::SheetView(this);
    F1Book1->setObjectName(QStringLiteral("F1Book1"));
    // Visibility doubles as the loaded flag: Command1_Click does nothing while the sheet is
    // hidden.
    F1Book1->hide();
    SSPanel1 = new QWidget(this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    Command1 = new QPushButton(SSPanel1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(SSPanel1);
    Command2->setObjectName(QStringLiteral("Command2"));
    auto* buttons = new QHBoxLayout(SSPanel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    Timer1 = new QTimer(this);
    Timer1->setInterval(ScribeOrderLoadDelayMs);
    Timer1->setSingleShot(true);
    setMinimumSize(ui::TwipsToPixelsX(ScribeOrderSmallest), ui::TwipsToPixelsY(ScribeOrderSmallest));
    resize(ui::TwipsToPixelsX(ScribeOrderStartWidth), ui::TwipsToPixelsY(ScribeOrderStartHeight));

    connect(Timer1, &QTimer::timeout, this, &ScribeOrder::Timer1_Timer);
    connect(Command1, &QPushButton::clicked, this, &ScribeOrder::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &ScribeOrder::Command2_Click);
    connect(F1Book1, &sheet::SheetView::StartEdit, this, [this](QString&, int&) { F1Book1_StartEdit(); });
    connect(F1Book1, &sheet::SheetView::EndEdit, this, [this](QString&, int&) { F1Book1_EndEdit(); });
    connect(F1Book1, &sheet::SheetView::CancelEdit, this, &ScribeOrder::F1Book1_EndEdit);
    connect(F1Book1, &sheet::SheetView::MouseMove, this, [this](int, int, int x, int y) { F1Book1_MouseMove(x, y); });
    // Comes last because it uses the buttons, the sheet and the timer created above.
    Form_Load();
}

QString ScribeOrder::FormPath()
{
    // The folder is joined to the name with no separator added, so the setting must end with one.
    // When nothing matches, the default name still gives a full path for the error message.
    const QString settings = startup::G().UserSettingsFolder;
    const QString found = startup::GetFirstMatchingFile(settings + ScribeOrderFileName);
    return settings + (found.isEmpty() ? ScribeOrderFileName : found);
}

void ScribeOrder::Form_Load()
{
    setWindowTitle(Text(5281));
    Command1->setText(Text(285));
    Command2->setText(Text(143));
    startup::G().SheetCursorMode = false;
    database::CenterOnScreen(*this);
    F1Book1->setMousePointer(sheet::SheetView::CustomPointer);
    F1Book1->setMouseIcon(startup::SheetCursorIcons().defaulticon);
    Timer1->start();
}

void ScribeOrder::Timer1_Timer()
{
    Timer1->stop();
    const QString path = FormPath();
    // Timer1_Timer returns right after this, so the sheet stays hidden after a failed load.
    const auto refuse = [&](int reason) {
        ui::MsgBox(Text(4121) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(reason), ui::vbCritical);
        reject();
    };
    if (!QFileInfo::exists(path))
        return refuse(2592);
    try {
        F1Book1->workbook().read(path);
    } catch (const std::exception&) {
        return refuse(2588);
    }
    sheet::Sheet& form = F1Book1->sheet();
    form.setRowCount(FormRows);
    form.setColCount(FormCols);
    form.setActiveCell(FirstEntryRow, FirstEntryCol);
    form.setProtected(true);
    F1Book1->show();
    F1Book1->setFocus();
}

void ScribeOrder::PreparePageSetup()
{
    sheet::PageSetup& setup = F1Book1->sheet().pageSetup();
    setup.printGridLines = false;
    setup.printHeadings = false;
    setup.blackAndWhite = false;
    setup.centerVertically = false;
    setup.leftToRight = false;
    setup.centerHorizontally = true;
    setup.scale = ScribeOrderPrintScale;
    setup.fitToPages = true;
    setup.fitWidth = 1;
    setup.fitHeight = 1;
    setup.marginTop = ScribeOrderMargin;
    setup.marginBottom = ScribeOrderMargin;
    // Header and footer sit at 1.1 - 0.25 = 0.85 inches from the page edge.
    setup.marginHeader = setup.marginTop - ScribeOrderHeaderInset;
    setup.marginFooter = setup.marginBottom - ScribeOrderHeaderInset;
}

void ScribeOrder::Command1_Click()
{
    if (!F1Book1->isVisible())
        return;
    // Commits the cell still being typed in; otherwise its text would be missing from both the
    // file and the print.
    if (F1Book1->isEditing())
        F1Book1->finishEdit();
    PreparePageSetup();
    try {
        F1Book1->workbook().write(FormPath(), sheet::FileFormat::Xlsx);
    } catch (const std::exception&) {
        // the form prints all the same; what was typed is kept until the window closes
    }
    reports::PrintSheetOnDefaultPrinter(F1Book1->sheet(), this);
    F1Book1->viewport()->update();
}

void ScribeOrder::Command2_Click()
{
    // Closing saves nothing: entries made since the last print are dropped.
    reject();
}

void ScribeOrder::F1Book1_StartEdit()
{
    startup::G().SheetCursorMode = true;
    F1Book1->setMouseIcon(startup::SheetCursorIcons().InsertIcon);
}

void ScribeOrder::F1Book1_EndEdit()
{
    // CancelEdit is connected here too, so an abandoned edit does not leave the flag set.
    startup::G().SheetCursorMode = false;
}

void ScribeOrder::F1Book1_MouseMove(int x, int y)
{
    startup::SetSheetMouseCursor(*F1Book1, x, y, false, false, true, startup::SheetCursorIcons(), false);
}

void ScribeOrder::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (isMinimized())
        return;
    const QSize panel = SSPanel1->sizeHint();
    // Laid out from the bottom up: a 30 pixel panel needs 34, more than the 26 or so of 400 twips
    // at 96 dpi, so in a 700 pixel window it starts at 666. The sheet gets what is left above the
    // gap, at least 1 pixel.
    const int panelTop = height() - std::max(ui::TwipsToPixelsY(ScribeOrderPanelRoom), panel.height() + 4);
    SSPanel1->setGeometry((width() - panel.width()) / 2, panelTop, panel.width(), panel.height());
    const int side = ui::TwipsToPixelsX(ScribeOrderSheetSideRoom);
    F1Book1->setGeometry(side / 2, 0, std::max(width() - side, 1),
                         std::max(panelTop - ui::TwipsToPixelsY(ScribeOrderPanelGap), 1));
}

void ScribeOrder::done(int result)
{
    // The buttons, Escape and the title bar all end here. Stopping the timer keeps a dialog closed
    // within the delay from loading the form afterwards.
    Timer1->stop();
    startup::G().SheetCursorMode = false;
    QDialog::done(result);
}

} // namespace scribe
