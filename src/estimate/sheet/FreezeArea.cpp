/*
 * Lets the user edit three lines of sheet, area and lock, and writes them to the caller's settings
 * once every filled area has passed its checks. Two small functions convert between list positions
 * and stored sheet codes. Area texts go through one clean-up when shown, checked and stored, so
 * the text checked is the text stored. An area is tested by selecting it on the sheet its line
 * names. When the environment workbook is locked, a timer warns and closes the dialog soon after
 * it opens.
 */
#include "estimate/sheet/FreezeArea.h"

#include "platform/sheet/References.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sheetcommands {

namespace {

constexpr int FreezeAreaTitleText = 7499;
constexpr std::array<int, FrozenAreaCount> FreezeAreaLineTexts{7496, 7497, 7498};
constexpr int FreezeAreaLockText = 7505;
constexpr int FreezeAreaApplyText = 340;
constexpr int FreezeAreaBordereauText = 1274;
constexpr int FreezeAreaBadAreaText = 2445;
constexpr int FreezeAreaFixedColumnsText = 7792;
constexpr int FreezeAreaLockedText = 7495;
constexpr int FreezeAreaMaxLength = 20;
constexpr int FreezeAreaLockCheckDelay = 150; // ms
constexpr int FreezeAreaLastEnvironSheet = 37;
constexpr int FreezeAreaSheetOffset = 19; // list position p > 0: sheet code p + 19
constexpr int FreezeAreaBordereauSheet = 2;
constexpr int FreezeAreaLastFixedColumn = 26; // Z

// Trimming comes before the cut, so blanks around the text do not use up the 20 characters.
QString FreezeAreaText(const QString& area)
{
    return area.trimmed().toUpper().left(FreezeAreaMaxLength);
}

// Code 20 gives position 1 and code 38 gives 19. Code 1, and a code outside the range such as the
// 0 of fresh settings, falls back to position 0, the first sheet.
int FreezeAreaPositionOfCode(qint16 code)
{
    return code >= 20 && code <= FrozenAreaBordereauCode ? code - FreezeAreaSheetOffset : 0;
}

// Position 0 needs its own case because the offset would turn it into 19, which is not a sheet
// code; it stands for code 1.
qint16 FreezeAreaCodeOfPosition(int position)
{
    return position > 0 ? qint16(position + FreezeAreaSheetOffset) : FrozenAreaFirstEnvironSheet;
}

// The first column of `area` read as a selection of `page` (whose selection stays); 0 when
// it is not a range reference.
int FreezeAreaFirstColumn(sheet::Sheet& page, const QString& area)
{
    // The text is parsed by really selecting it on the page, so the selection found there is saved
    // first and put back once the area has been read.
    const sheet::Selection kept = page.selection();
    try {
        page.setSelectionText(area);
    } catch (const sheet::Error&) {
        return 0;
    }
    const sheet::Range first = page.selection().areas.front();
    page.setSelection(kept);
    // The smaller column counts even if the corners come in reverse order. Just the first area of
    // a multiple selection is looked at.
    return std::min(first.col1, first.col2);
}

} // namespace

FreezeArea::FreezeArea(sheet::Workbook& estimate, sheet::Workbook& environ, FrozenAreas& settings, bool environLocked,
                       QWidget* parent)
    : QDialog(parent), estimate_(estimate), environ_(environ), settings_(settings), environLocked_(environLocked)
{
    setWindowTitle(startup::Text(FreezeAreaTitleText));
    QStringList sheets{environ.sheet(1).name()};
    for (int n = 20; n <= std::min(FreezeAreaLastEnvironSheet, environ.sheetCount()); ++n)
        sheets << environ.sheet(n).name();
    sheets << QStringLiteral("[") + startup::Text(FreezeAreaBordereauText).trimmed() + QStringLiteral("]");
    auto* layout = new QVBoxLayout(this);
    auto* lines = new QGridLayout;
    for (int line = 0; line < FrozenAreaCount; ++line) {
        const auto i = std::size_t(line);
        Label[i] = new QLabel(startup::Text(FreezeAreaLineTexts[i]), this);
        Combo[i] = new QComboBox(this);
        Combo[i]->addItems(sheets);
        Combo[i]->setCurrentIndex(FreezeAreaPositionOfCode(settings.sheets[i]));
        Text[i] = new QLineEdit(FreezeAreaText(settings.areas[i]), this);
        Text[i]->setMaxLength(FreezeAreaMaxLength);
        Check[i] = new QCheckBox(startup::Text(FreezeAreaLockText), this);
        Check[i]->setChecked(settings.locks[i]);
        lines->addWidget(Label[i], line, 0);
        lines->addWidget(Combo[i], line, 1);
        lines->addWidget(Text[i], line, 2);
        lines->addWidget(Check[i], line, 3);
    }
    layout->addLayout(lines);
    AddDialogButtons(*this, *layout, Command1, Command2);
    Command1->setText(startup::Text(FreezeAreaApplyText));
    // Drops whatever AddDialogButtons connected from this button to the dialog, so that a click
    // runs Command1_Click alone and the dialog cannot close before the areas are checked.
    disconnect(Command1, nullptr, this, nullptr);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // The timeout is delivered by the event loop, thus after construction. A reject() in the
    // constructor would come too early to close a dialog that is not yet open.
    Timer1.setSingleShot(true);
    Timer1.setInterval(FreezeAreaLockCheckDelay);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1.start();
    CenterDialogOnScreen(*this);
}

void FreezeArea::Timer1_Timer()
{
    Timer1.stop();
    if (!environLocked_)
        return;
    ui::MsgBox(startup::Text(FreezeAreaLockedText), ui::vbExclamation);
    reject();
}

sheet::Sheet* FreezeArea::sheetOfLine(int line) const
{
    const qint16 code = FreezeAreaCodeOfPosition(Combo[std::size_t(line)]->currentIndex());
    if (code == FrozenAreaBordereauCode)
        return estimate_.sheetCount() >= FreezeAreaBordereauSheet ? &estimate_.sheet(FreezeAreaBordereauSheet)
                                                                  : nullptr;
    return code <= environ_.sheetCount() ? &environ_.sheet(code) : nullptr;
}

// Only tells and moves the focus; the caller must return afterwards to keep the dialog open and
// the settings untouched.
void FreezeArea::refuseLine(int line, const QString& text, const QString& title)
{
    ui::MsgBox(text, ui::vbExclamation, title);
    Text[std::size_t(line)]->setFocus();
}

void FreezeArea::Command1_Click()
{
    // All lines are checked before the second loop stores any, so a bad third line leaves the
    // settings of the first two unchanged as well.
    for (int line = 0; line < FrozenAreaCount; ++line) {
        const auto i = std::size_t(line);
        const QString area = FreezeAreaText(Text[i]->text());
        // An empty area is valid and skips the checks; its sheet and lock are still stored below.
        if (area.isEmpty())
            continue;
        sheet::Sheet* page = sheetOfLine(line);
        const int firstColumn = page ? FreezeAreaFirstColumn(*page, area) : 0;
        // Columns count from 1, so 0 is free to mean failure: either the workbook lacks the sheet
        // or the text is not a reference.
        if (firstColumn == 0) {
            refuseLine(line, startup::Text(FreezeAreaBadAreaText) + QLatin1Char(' ') + Label[i]->text(), QString());
            return;
        }
        const bool bordereau = FreezeAreaCodeOfPosition(Combo[i]->currentIndex()) == FrozenAreaBordereauCode;
        // On the bordereau an area must start past Z: AA, column 27, is the first column accepted,
        // and Y1:AC5 is refused because it starts at 25.
        if (bordereau && firstColumn <= FreezeAreaLastFixedColumn) {
            refuseLine(line, startup::Text(FreezeAreaFixedColumnsText), Label[i]->text());
            return;
        }
    }
    for (int line = 0; line < FrozenAreaCount; ++line) {
        const auto i = std::size_t(line);
        settings_.sheets[i] = FreezeAreaCodeOfPosition(Combo[i]->currentIndex());
        settings_.areas[i] = FreezeAreaText(Text[i]->text());
        settings_.locks[i] = Check[i]->isChecked();
    }
    accept();
}

} // namespace sheetcommands
