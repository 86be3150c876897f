// The controls around the minute sheet: the check box that shows the task
// header, the line and page scroll bars, and their layout in the minute panel.
#include "estimatewindow/MinuteViewPart.h"

#include "estimate/minute/MinuteInfoPanel.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"

#include <QCheckBox>
#include <QScrollBar>

namespace estimatewindow {

using namespace detail;

namespace {

// Resting value of the page bar, the middle of its range 0 to 100. A move off it is read as a page
// request: above 50 pages down, below 50 pages up.
constexpr int PageScrollRest = 50;

} // namespace

void MinuteViewPart::ConnectMinuteViewControls()
{
    SSCheck1 = new QCheckBox(panel_);
    // Checked before the signal is connected: SSCheck1_Click lays the panel out again, and that
    // needs both scroll bars, which do not exist yet at this point.
    SSCheck1->setChecked(true);
    connect(SSCheck1, &QCheckBox::toggled, this, &MinuteViewPart::SSCheck1_Click);
    SSCheck1->installEventFilter(frame_);
    VScroll1 = new QScrollBar(Qt::Vertical, panel_);
    VScroll1->setPageStep(1);
    connect(VScroll1, &QScrollBar::valueChanged, this, &MinuteViewPart::VScroll1_Change);
    VScroll2 = new QScrollBar(Qt::Vertical, panel_);
    VScroll2->setRange(0, 2 * PageScrollRest);
    // Set before connecting, so the start value does not reach VScroll2_Change.
    VScroll2->setValue(PageScrollRest);
    connect(VScroll2, &QScrollBar::valueChanged, this, &MinuteViewPart::VScroll2_Change);
}

void MinuteViewPart::ReEvaluateMinuteSize()
{
    const minute::MinuteViewGeometry g =
        minute::ReEvaluateMinuteSize(Frame().TwipsX(panel_->width()), ui::PixelsToTwipsY(panel_->height()),
                                     ui::PixelsToTwipsY(minuteInfo_->height()), SSCheck1->isChecked(),
                                     session_.Window->TheWhereAmIString == QLatin1String("N"));
    const auto place = [this](QWidget* widget, const QRect& r) {
        Frame().Place(widget, r.x(), r.y(), r.width(), r.height());
    };
    place(minuteInfo_, g.Frame);
    minuteInfo_->setVisible(g.FrameShown);
    minuteInfo_->setInfoWidths(ui::TwipsToPixelsX(g.DescriptionWidth),
                               g.InfoWidth > 0 ? ui::TwipsToPixelsX(g.InfoWidth) : 0);
    place(view_, g.Sheet);
    // The sheet's own vertical bar is switched off while VScroll1 and VScroll2 show, so the panel
    // never offers both at once.
    view_->setVerticalScrollBarPolicy(g.ScrollBarsShown ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    view_->show();
    place(VScroll1, g.VScroll1);
    place(VScroll2, g.VScroll2);
    place(SSCheck1, QRect(g.Check, QSize(minute::MinuteScrollBarWidth, minute::MinuteCheckSize)));
    for (QWidget* bar : {static_cast<QWidget*>(VScroll1), static_cast<QWidget*>(VScroll2)}) {
        bar->setVisible(g.ScrollBarsShown);
        bar->raise();
    }
    SSCheck1->show();
    SSCheck1->raise();
    if (g.FrameShown)
        minuteInfo_->raise();
}

void MinuteViewPart::ResetMinuteAsUnload()
{
    minute::ResetMinuteAsUnload(session_.Minute);
    minuteScroll_ = {};
}

void MinuteViewPart::SetMinuteScrollRange()
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const int row = sheet.activeCell().row;
    const auto [low, high] = minute::MinuteScrollRange(sheet, row);
    // setRange may clamp the old value and setValue may change it, and both then emit
    // valueChanged. The flag makes VScroll1_Change ignore these, otherwise setting up the bar
    // would itself move the active cell.
    minuteScroll_.RangeUpdating = true;
    // An upper bound below the lower one is raised to it: low 5 and high 3 give the range 5 to 5.
    VScroll1->setRange(low, std::max(low, high));
    VScroll1->setValue(row);
    minuteScroll_.RangeRow = row;
    minuteScroll_.RangeUpdating = false;
}

void MinuteViewPart::VScroll1_Change(int value)
{
    if (minuteScroll_.RangeUpdating)
        return;
    if (view_->isEditing())
        view_->abandonEdit();
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    // Only the row follows the bar; the column of the active cell is kept.
    Quietly([&] { sheet.setActiveCell(value, sheet.activeCell().col); });
    view_->ShowActiveCell();
    GiveFocusTOActiveControl();
}

void MinuteViewPart::VScroll2_Change(int value)
{
    // Putting the bar back to rest below emits valueChanged again. The busy flag and the test for
    // the resting value keep that from turning another page.
    if (minuteScroll_.PageBusy || value == PageScrollRest)
        return;
    minuteScroll_.PageBusy = true;
    VScroll2->setEnabled(false);
    if (view_->isEditing())
        view_->abandonEdit();
    int key = value > PageScrollRest ? ui::vbKeyPageDown : ui::vbKeyPageUp;
    int shift = 0;
    // Paging goes through the frame's key handling, as if the key had been pressed in the sheet.
    // The line bar is set up again afterwards because the active row may have changed.
    Frame().MinuteSheetKeyDown(key, shift);
    SetMinuteScrollRange();
    VScroll2->setValue(PageScrollRest);
    view_->ShowActiveCell();
    view_->setFocus();
    VScroll2->setEnabled(true);
    minuteScroll_.PageBusy = false;
}

} // namespace estimatewindow
