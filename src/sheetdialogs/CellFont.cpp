/*
 * Wraps Qt's font dialog in a sheet dialog with its own buttons and an optional colour choice. The
 * constructor converts the sheet font to a QFont for display, and font() converts the user's
 * choice back, starting from the stored copy of the original font. Sizes are held in twips on the
 * sheet side and in points on the Qt side.
 */
#include "sheetdialogs/CellFont.h"

#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int kFontTitleText = 367;
constexpr int kFontColorText = 9719;
constexpr double kTwipsPerPoint = 20;

} // namespace

CellFont::CellFont(const sheet::Font& current, bool withColor, QWidget* parent)
    : QDialog(parent), current_(current), withColor_(withColor)
{
    setWindowTitle(Text(kFontTitleText));
    QFont shown(current.name);
    // A stored size of 210 is shown as 10.5 points; font() multiplies by the same factor to get
    // 210 back.
    shown.setPointSizeF(double(current.size) / kTwipsPerPoint);
    shown.setBold(current.bold);
    shown.setItalic(current.italic);
    shown.setUnderline(current.underline);
    shown.setStrikeOut(current.strikeout);
    Fonts = new QFontDialog(this);
    // A native font dialog could not be laid out inside this one, and its buttons would compete
    // with those added below.
    Fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A QFontDialog is a window by default; the Widget flag makes it an ordinary child that the
    // layout can place.
    Fonts->setWindowFlags(Qt::Widget);
    Fonts->setCurrentFont(shown);
    Combo1 = new QComboBox(this);
    FillColorChoices(*Combo1, current.color);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Fonts);
    if (withColor) {
        auto* colour = new QHBoxLayout;
        colour->addWidget(new QLabel(Text(kFontColorText), this));
        colour->addWidget(Combo1);
        colour->addStretch();
        layout->addLayout(colour);
    } else {
        // The combo is created even when colour is not offered, so Combo1 is a valid pointer in
        // both cases; it merely stays out of the layout.
        Combo1->hide();
    }
    AddDialogButtons(*this, *layout, Command1, Command2);
}

sheet::Font CellFont::font() const
{
    const QFont chosen = Fonts->currentFont();
    // Starting from the copy keeps whatever is not overwritten below, including the colour when it
    // was not offered.
    sheet::Font answer = current_;
    answer.name = chosen.family();
    // Rounding to the nearest twip keeps a floating-point result just under a whole number from
    // being cut down by one.
    answer.size = int(std::lround(chosen.pointSizeF() * kTwipsPerPoint));
    answer.bold = chosen.bold();
    answer.italic = chosen.italic();
    answer.underline = chosen.underline();
    answer.strikeout = chosen.strikeOut();
    if (withColor_)
        answer.color = ChosenColor(*Combo1);
    return answer;
}

} // namespace sheetcommands
