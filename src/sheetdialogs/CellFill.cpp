/*
 * Lets the user choose a fill pattern from drawn samples, and a foreground and background colour.
 * The constructor selects the values of an existing format, and apply() writes the three choices
 * into the format it is given. Pattern codes run from 0 (no fill) to kFillLastPattern and double
 * as positions in the pattern combo.
 */
#include "sheetdialogs/CellFill.h"

#include "platform/sheet/CellFormat.h"
#include "platform/sheet/view/SheetViewPainter.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kFillTitleText = 5779;
constexpr int kFillPatternText = 9720;
constexpr int kFillForegroundText = 9721;
constexpr int kFillBackgroundText = 9722;
constexpr int kFillNoneText = 9716;
constexpr int kFillLastPattern = 12;
constexpr QSize kFillSampleSize{48, 14};

// What a pattern looks like, black on white, as the sheet draws it.
QIcon FillPatternSample(int pattern)
{
    QPixmap sample(kFillSampleSize);
    // A new pixmap has undefined contents, and a hatch brush paints just its lines, so the white
    // must be laid down first.
    sample.fill(Qt::white);
    QPainter painter(&sample);
    // Pattern 1 is mapped to a solid brush here; the other codes get their brush style from the
    // function in the sheet's painter header.
    painter.fillRect(sample.rect(),
                     QBrush(Qt::black, pattern == 1 ? Qt::SolidPattern : sheet::PatternBrushStyle(pattern)));
    return QIcon(sample);
}

} // namespace

CellFill::CellFill(const sheet::CellFormat& current, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(kFillTitleText));
    Combo1 = new QComboBox(this);
    // Without this the combo would scale the wide samples down to its default icon size.
    Combo1->setIconSize(kFillSampleSize);
    Combo1->addItem(Text(kFillNoneText), 0);
    for (int pattern = 1; pattern <= kFillLastPattern; ++pattern)
        Combo1->addItem(FillPatternSample(pattern), QString(), pattern);
    // Item n holds pattern n, so the code serves directly as the index; inserting an item out of
    // order would break this. Codes out of range are clamped: 15 selects 12, and -1 selects 0.
    Combo1->setCurrentIndex(std::clamp(current.fill.pattern, 0, kFillLastPattern));
    Combo2 = new QComboBox(this);
    FillColorChoices(*Combo2, current.fill.foreground);
    Combo3 = new QComboBox(this);
    FillColorChoices(*Combo3, current.fill.background);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    fields->addRow(Text(kFillPatternText), Combo1);
    fields->addRow(Text(kFillForegroundText), Combo2);
    fields->addRow(Text(kFillBackgroundText), Combo3);
    layout->addLayout(fields);
    AddDialogButtons(*this, *layout, Command1, Command2);
}

void CellFill::apply(sheet::CellFormat& format) const
{
    format.fill.pattern = Combo1->currentData().toInt();
    format.fill.foreground = ChosenColor(*Combo2);
    format.fill.background = ChosenColor(*Combo3);
}

} // namespace sheetcommands
