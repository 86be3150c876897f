/*
 * Runs a modal dialog that edits a task's coefficients in a small sheet with one heading row and
 * one row per coefficient. Form_Load copies the stored values into the sheet, which then holds the
 * edits until CoeffValue and CoeffText read them back. Apply and Transfer both go through
 * CheckCoefficients first; Apply then stores the coefficients and their product, while Close
 * writes none of them. ShowBordereauCoefficients must place the task recordset before it builds
 * the dialog, because the constructor already loads from it. The global SheetCursorMode is raised
 * while a cell is being edited and lowered when the edit ends or the dialog closes.
 */
#include "estimate/bordereau/KBordereau.h"

#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/TransferCoeffs.h"

#include "database/DirectoryFiles.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/SpreadsheetServices.h"
#include "startup/ViewState.h"

#include <QCloseEvent>
#include <QPushButton>

#include <algorithm>

namespace bordereau {

namespace {

using startup::Text;

// Column 1 is just a narrow margin; texts and values sit in the two columns after it.
constexpr int CoeffTextColumn = 2, CoeffValueColumn = 3;
// Both limits are allowed values. They serve the check before applying and also decide which
// stored values are shown as 1 on loading.
constexpr double LowestCoeff = 0.01, HighestCoeff = 10;
// In twips. SheetWidth is 135 more than DialogWidth, which is why the constructor takes the
// smaller of the two.
constexpr int DialogWidth = 6120, DialogHeight = 2025, SheetWidth = 6255, SheetHeight = 1575;
// The buttons start at 1590 and end at 1965, inside the dialog height of 2025; a taller sheet
// needs a taller dialog too.
constexpr int ButtonTop = SheetHeight + 15, ButtonHeight = 375;
constexpr int BelowCentre = 1000;
// Six rows of 210 take 1260 of the 1575 twips of the sheet, so nothing has to scroll.
constexpr int CoeffRowHeight = 210;

// Left and width (twips) of the buttons by index.
constexpr std::array<std::pair<int, int>, 5> ButtonPlaces = {
    {{210, 1095}, {5010, 975}, {1410, 1095}, {2610, 1095}, {3810, 1095}}};
// Language table entries in the index order of the Button enum, as in ButtonPlaces; the order on
// screen differs, since Close (index 1) stands rightmost at 5010.
constexpr std::array<int, 5> ButtonTexts = {340, 143, 192, 1297, 405};

// Row 1 holds the headings, so coefficient 1 is in row 2 and coefficient 5 in row 6.
constexpr int CoeffRow(int n)
{
    return n + 1;
}

// In this mode the dialog works on the first task record, and the copy, paste and transfer buttons
// are disabled.
bool IsWholeEstimateMode(PricingWindow& w)
{
    return (w.PricingOptions().EnvirWord & 0x4000) != 0;
}

QRect TwipsRect(int left, int top, int width, int height)
{
    return {ui::TwipsToPixelsX(left), ui::TwipsToPixelsY(top), ui::TwipsToPixelsX(width), ui::TwipsToPixelsY(height)};
}

} // namespace

// Signals are connected before Form_Load runs, and the caller must already have the task recordset
// on the wanted task.
KBordereau::KBordereau(startup::EstimateWindowBase& window, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), window_(window)
{
    setModal(true);
    setFixedSize(ui::TwipsToPixelsX(DialogWidth), ui::TwipsToPixelsY(DialogHeight));
    F1Book1 = new sheet::SheetView(this);
    // The six rows fill the sheet: no scrolling, and no wider than the window.
    F1Book1->setGeometry(TwipsRect(0, 0, std::min(SheetWidth, DialogWidth), SheetHeight));
    F1Book1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    F1Book1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (std::size_t i = 0; i < Command1.size(); ++i) {
        Command1[i] = new QPushButton(this);
        // Push buttons in a QDialog are auto-default unless told otherwise, so Enter typed in the
        // sheet could press one of them.
        Command1[i]->setAutoDefault(false);
        Command1[i]->setGeometry(TwipsRect(ButtonPlaces[i].first, ButtonTop, ButtonPlaces[i].second, ButtonHeight));
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(int(i)); });
    }
    connect(F1Book1, &sheet::SheetView::DblClick, this, [this](int, int) { F1Book1_DblClick(); });
    connect(F1Book1, &sheet::SheetView::StartEdit, this, [this](QString&, int&) { F1Book1_StartEdit(); });
    connect(F1Book1, &sheet::SheetView::EndEdit, this, [this](QString&, int&) { F1Book1_EndEdit(); });
    // A cancelled edit has to lower SheetCursorMode just as a finished one does, hence the shared
    // handler.
    connect(F1Book1, &sheet::SheetView::CancelEdit, this, [this] { F1Book1_EndEdit(); });
    connect(F1Book1, &sheet::SheetView::KeyDown, this, &KBordereau::F1Book1_KeyDown);
    connect(F1Book1, &sheet::SheetView::KeyPress, this, &KBordereau::F1Book1_KeyPress);
    connect(F1Book1, &sheet::SheetView::MouseMove, this, [this](int, int, int x, int y) { F1Book1_MouseMove(x, y); });
    Form_Load();
}

void KBordereau::Form_Load()
{
    PricingWindow& w = PricingOf(window_);
    setWindowTitle(Text(1611));
    for (std::size_t i = 0; i < Command1.size(); ++i)
        Command1[i]->setText(Text(ButtonTexts[i]));
    // The window class need not be a widget; when it is not, the dialog keeps its default place.
    // Otherwise it is centred on the window and then lowered by BelowCentre twips.
    if (auto* owner = dynamic_cast<QWidget*>(&window_)) {
        const QRect area = owner->geometry();
        move(ui::TwipsToPixelsX(startup::GetCenteredLeft(ui::PixelsToTwipsX(area.left()),
                                                         ui::PixelsToTwipsX(area.width()), DialogWidth)),
             ui::TwipsToPixelsY(startup::GetCenteredTop(ui::PixelsToTwipsY(area.top()),
                                                        ui::PixelsToTwipsY(area.height()), DialogHeight) +
                                BelowCentre));
    }
    F1Book1->setMousePointer(sheet::SheetView::CustomPointer);
    F1Book1->setMouseIcon(startup::SheetCursorIcons().defaulticon);
    startup::G().SheetCursorMode = false;
    if (IsWholeEstimateMode(w))
        for (int index : {CopyBlock, PasteBlock, Transfer})
            Command1[std::size_t(index)]->setEnabled(false);
    sheet::Sheet& sheet = F1Book1->sheet();
    sheet.setColWidth(1, 1, 300);
    sheet.setColWidth(CoeffTextColumn, CoeffTextColumn, 3900);
    sheet.setColWidth(CoeffValueColumn, CoeffValueColumn, 1100);
    sheet.setRowHeight(1, CoeffRow(BordereauCoeffCount), CoeffRowHeight); // the six rows fit the sheet
    sheet.setText(1, CoeffTextColumn, Text(2077));
    sheet.setText(1, CoeffValueColumn, Text(1602));
    for (int n = 1; n <= BordereauCoeffCount; ++n) {
        // Declared inside the loop so that each coefficient starts from the neutral 1 and an empty
        // text, not from the values of the one before.
        double value = 1;
        QString text;
        GetCoeffForBordereau(window_, n, value, text);
        sheet.setNumber(CoeffRow(n), CoeffValueColumn, value);
        sheet.setText(CoeffRow(n), CoeffTextColumn, text.trimmed());
    }
    // Values stored out of range show as 1, so that applying without change stores 1.
    for (int n = 1; n <= BordereauCoeffCount; ++n) {
        const sheet::Value v = sheet.value(CoeffRow(n), CoeffValueColumn);
        // For example a stored 0 or 12 becomes 1, while 0.01 and 10 stay as they are.
        if (!v.isNumber() || v.asNumber() < LowestCoeff || v.asNumber() > HighestCoeff)
            sheet.setNumber(CoeffRow(n), CoeffValueColumn, 1);
    }
    sheet.setActiveCell(CoeffRow(1), CoeffValueColumn);
    window_.SetNeedToSave();
}

double KBordereau::CoeffValue(int n) const
{
    return F1Book1->sheet().number(CoeffRow(n), CoeffValueColumn);
}

QString KBordereau::CoeffText(int n) const
{
    return F1Book1->sheet().text(CoeffRow(n), CoeffTextColumn).trimmed();
}

// Goes through the coefficients in order and stops at the first fault, so the user corrects one
// cell at a time.
bool KBordereau::CheckCoefficients()
{
    sheet::Sheet& sheet = F1Book1->sheet();
    // Names the coefficient by number, selects the faulty cell and returns false, so a caller can
    // report and leave in one statement.
    const auto refuse = [&](int n, int message, int col) {
        ui::MsgBox(Text(2528) + QLatin1Char(' ') + QString::number(n) + QStringLiteral(".\r") + Text(message),
                   ui::vbCritical);
        sheet.setSelection(sheet::Range::cell(CoeffRow(n), col));
        F1Book1->setFocus();
        return false;
    };
    for (int n = 1; n <= BordereauCoeffCount; ++n) {
        const sheet::Value v = sheet.value(CoeffRow(n), CoeffValueColumn);
        // Text in a value cell is refused here; a blank cell passes on and is judged by the range
        // test below.
        if (!v.isNumber() && !v.isEmpty())
            return refuse(n, 6642, CoeffValueColumn);
        const double value = CoeffValue(n);
        if (value < LowestCoeff || value > HighestCoeff)
            return refuse(n, 6499, CoeffValueColumn);
        // The length is taken after trimming, so blanks at either end do not count.
        if (CoeffText(n).size() > BordereauTextSize)
            return refuse(n, 6530, CoeffTextColumn);
    }
    return true;
}

void KBordereau::Command1_Click(int index)
{
    switch (Button(index)) {
    case Apply: ApplyCoefficients(); return;
    case Close: close(); return;
    case CopyBlock: CopyOrPasteBlock(false); return;
    case PasteBlock: CopyOrPasteBlock(true); return;
    case Transfer:
        // The transfer dialog is handed this dialog and not a copy of the values, so the sheet has
        // to hold valid coefficients before it opens.
        if (CheckCoefficients()) {
            TransferCoeffs transfer(window_, *this, this);
            database::RunModal(transfer);
        }
        return;
    }
}

void KBordereau::ApplyCoefficients()
{
    // All coefficients are checked before the first is written, so a refusal leaves the stored
    // ones as they were.
    if (!CheckCoefficients())
        return;
    double product = 1;
    for (int n = 1; n <= BordereauCoeffCount; ++n) {
        // Coefficients 1.1, 1.2, 1, 1 and 1 give a result of 1.32; an unused coefficient must
        // therefore be 1, not 0.
        product *= CoeffValue(n);
        WriteCoeffForBordereau(window_, n, CoeffValue(n), CoeffText(n));
    }
    WriteBordereauResult(window_, product);
    accept();
    // accept() ends the dialog without destroying it, so window_ can still be used here.
    startup::SetGlobalPVIsWrong(window_, true);
}

// Copies or pastes all coefficient rows at once, whatever the user has selected. Pasted values are
// not checked here but wait for CheckCoefficients.
void KBordereau::CopyOrPasteBlock(bool paste)
{
    sheet::Sheet& sheet = F1Book1->sheet();
    // Taken by value, because the next selection call replaces the one in the sheet.
    const sheet::Selection kept = sheet.selection();
    // Covers texts and values of rows 2 to 6 and leaves out the heading row.
    const sheet::Range block{CoeffRow(1), CoeffTextColumn, CoeffRow(BordereauCoeffCount), CoeffValueColumn};
    sheet.setSelection(block);
    // A failing clipboard call ends here, so that the selection and the focus are still restored
    // below.
    try {
        if (paste)
            sheet::EditPaste(sheet, block.row1, block.col1);
        else
            sheet::EditCopy(sheet, block);
    } catch (const std::exception&) {
    }
    sheet.setSelection(kept);
    F1Book1->setFocus();
}

void KBordereau::F1Book1_DblClick()
{
    // The view's own double-click edit is dropped first, so that the one started on the next line
    // is the one that runs.
    F1Book1->cancelDoubleClickEdit();
    F1Book1->beginEdit(false, true, true);
}

void KBordereau::F1Book1_StartEdit()
{
    startup::G().SheetCursorMode = true;
    F1Book1->setMouseIcon(startup::SheetCursorIcons().InsertIcon);
}

void KBordereau::F1Book1_EndEdit()
{
    startup::G().SheetCursorMode = false;
}

void KBordereau::F1Book1_KeyDown(int& keyCode, int& shift)
{
    // Delete with a modifier key is left to the view.
    if (keyCode != ui::vbKeyDelete || shift != 0)
        return;
    sheet::Sheet& sheet = F1Book1->sheet();
    try {
        for (const sheet::Range& area : sheet.selection().areas)
            sheet.clear(area, sheet::ClearKind::Contents);
    } catch (const std::exception&) {
    }
    // The key is passed by reference; zeroing it marks it as used up, so Delete has no second
    // effect.
    keyCode = 0;
}

void KBordereau::F1Book1_KeyPress(int& keyAscii)
{
    const sheet::Selection& selection = F1Book1->sheet().selection();
    // Typing is judged only when the whole selection lies in the value column; in the text column
    // any character is fine.
    for (const sheet::Range& area : selection.areas)
        if (area.col1 != CoeffValueColumn || area.col2 != CoeffValueColumn)
            return;
    const QChar c(keyAscii);
    // Point and comma both pass as decimal separators. Other characters only cause a beep:
    // keyAscii stays unchanged, and CheckCoefficients decides later.
    if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(',') && keyAscii != ui::vbKeyBack &&
        keyAscii != ui::vbKeyTab)
        ui::Beep();
}

void KBordereau::F1Book1_MouseMove(int x, int y)
{
    startup::SetSheetMouseCursor(*F1Book1, x, y, false, false, true, startup::SheetCursorIcons(), false);
}

void KBordereau::closeEvent(QCloseEvent* event)
{
    // The flag is global, so a dialog closed during an edit would otherwise leave it raised for
    // other sheets.
    startup::G().SheetCursorMode = false;
    QDialog::closeEvent(event);
}

void ShowBordereauCoefficients(startup::EstimateWindowBase& window)
{
    PricingWindow& w = PricingOf(window);
    dao::Recordset& task = w.TaskRecords();
    const bool wholeEstimate = IsWholeEstimateMode(w);
    QByteArray bookmark;
    if (wholeEstimate) {
        // The place is noted before moving to the first record, so the user's current task can be
        // restored after the dialog.
        bookmark = task.Bookmark();
        task.MoveFirst();
    } else if (w.HasSubTasks(task(QStringLiteral("WPRPosOnScreen")).Value().toInt())) {
        ui::MsgBox(Text(4204) + QStringLiteral("\n\n") + Text(5316), ui::vbInformation);
        return;
    }
    {
        // The inner block destroys the dialog before the recordset moves back, so it does not
        // outlive the record it was opened on.
        KBordereau dialog(window, dynamic_cast<QWidget*>(&window));
        database::RunModal(dialog);
    }
    if (wholeEstimate)
        task.setBookmark(bookmark);
    // Done in both modes, whether the dialog was applied or closed.
    w.RealignRecordsets();
}

} // namespace bordereau
