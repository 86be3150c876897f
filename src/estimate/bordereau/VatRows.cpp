/*
 * Lays out the rows under the bordereau's grand total from a 10-character text: optional VAT and
 * total-with-VAT rows, then free rows, then a title row. CheckTVAAndEuro works out how many rows
 * to reserve and tells whether that number changed, while ImplanteTVAAndEuro fills the rows in.
 * The second function uses the FreeBottomLines it is given and does not compute it, so the count
 * has to be up to date, and the rows present, before it writes.
 */
#include "estimate/bordereau/VatRows.h"

#include "estimate/bordereau/Columns.h"

#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <algorithm>

namespace bordereau {

using startup::Text;

namespace {

using namespace columns;
constexpr int TextLength = 10;
constexpr int VatRowCount = 2;

// The text must not be empty, because its first character is read directly; both callers check the
// length of 10 first. Any character other than "0" shows the VAT rows.
bool VatShown(const QString& text)
{
    return text.at(0) != QLatin1Char('0');
}

// The free-row count of a 10-character text: positions 9-10 when position 3 is
// not "0" and they read as 1..99, else 0.
int FreeRowCount(const QString& text)
{
    if (text.at(2) == QLatin1Char('0'))
        return 0;
    // For "1010000005" position 3 is "1" and positions 9-10 are "05", which gives 5 rows. With
    // "00" there the count is out of range and the result is 0.
    const double count = startup::RoundToDecimals(startup::ParseLocalNumber(text.mid(8, 2)), 0);
    return count >= 1 && count <= 99 ? int(count) : 0;
}

// An empty range, with row2 above row1, is accepted and changes nothing, so callers may pass a
// count of 0.
void SetRowsLocked(sheet::Sheet& s, int row1, int row2, bool locked)
{
    if (row2 >= row1)
        s.modifyFormat({row1, ColA, row2, ColI}, [locked](sheet::CellFormat& f) { f.locked = locked; });
}

void ThinEverywhere(sheet::Sheet& s, int row1, int row2)
{
    sheet::BorderSpec spec;
    spec.outline = spec.insideHorizontal = spec.insideVertical = int(sheet::LineStyle::Thin);
    s.setBorders({row1, ColA, row2, ColI}, spec);
}

// The first of the free rows that held the VAT rows (without a rebuild between):
// emptied and plain again.
void FreeFormerVatRows(sheet::Sheet& s, int t, int freeRows)
{
    if (freeRows <= 0)
        return;
    // No more than the two former VAT rows are emptied, and no more than there are free rows: with
    // one free row only t + 1 is touched, which keeps the title row below intact.
    const sheet::Range rows{t + 1, ColA, t + std::min(freeRows, VatRowCount), ColI};
    s.clear(rows, sheet::ClearKind::Contents);
    sheet::BorderSpec none;
    none.outline = none.insideHorizontal = none.insideVertical = int(sheet::LineStyle::None);
    s.setBorders(rows, none);
    s.modifyFormat(rows, [](sheet::CellFormat& f) { f.font.bold = false; });
}

void WriteVatRows(sheet::Sheet& s, int t, const QString& money)
{
    const sheet::ClipData row = sheet::CopyRange(s, {t, ColA, t, ColI});
    for (int k = 1; k <= VatRowCount; ++k)
        sheet::PasteRange(s, row, t + k, ColA);
    ThinEverywhere(s, t, t + VatRowCount);
    s.setText(t, ColB, Text(4801) + money.toUpper() + QLatin1Char(')'));
    QString vatLabel = Text(6218);
    // The label ends up inside a quoted string of a formula, where a quote has to be doubled or it
    // would end the string early.
    vatLabel.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // The label takes the rate from K2 by formula, so it follows a later change of that cell.
    s.setFormula(t + 1, ColB, QStringLiteral("\"%1\"&K2&\" %)\"").arg(vatLabel));
    s.setText(t + 2, ColB, Text(4805) + money + QLatin1Char(')'));
    for (const int col : {ColF, ColI}) {
        const QString c = startup::ColumnNumberToLetters(col);
        // With the grand total in row 40, F41 is Round(F40*K2/100,2) and F42 is F40+F41: a total
        // of 1000 at a rate of 20 gives 200 and 1200.
        s.setFormula(t + 1, col, QStringLiteral("Round(%1%2*K2/100,2)").arg(c).arg(t));
        s.setFormula(t + 2, col, QStringLiteral("%1%2+%1%3").arg(c).arg(t).arg(t + 1));
    }
}

void FormatTitleRow(sheet::Sheet& s, int row)
{
    s.modifyFormat({row, ColA, row, ColI}, [](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Arial");
        f.font.size = 320;
        f.font.bold = f.font.italic = f.font.underline = f.font.strikeout = false;
        f.font.color = 0;
        f.alignment.horizontal = sheet::HAlign::CenterAcross;
        f.alignment.wrap = false;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.orientation = 0;
    });
}

// Rows reserved under the grand total for a VAT text: 2 for the VAT rows plus
// the free rows; 0 for a text that is not 10 characters long.
qint32 FreeBottomLinesOf(const QString& tvaEuroString)
{
    if (tvaEuroString.size() != TextLength)
        return 0;
    // "1010000005" reserves 2 + 5 = 7 rows, and "0000000000" reserves none.
    return (VatShown(tvaEuroString) ? VatRowCount : 0) + FreeRowCount(tvaEuroString);
}

} // namespace

QString GrandTotalCaption(const QString& masterMoney)
{
    return Text(4796) + masterMoney.trimmed().toUpper() + QLatin1Char(')');
}

bool CheckTVAAndEuro(const QString& tvaEuroString, qint32& freeBottomLines)
{
    const qint32 n = FreeBottomLinesOf(tvaEuroString);
    // The comparison has to come before the assignment, which overwrites the old count.
    const bool changed = n != freeBottomLines;
    freeBottomLines = n;
    return changed;
}

void ImplanteTVAAndEuro(sheet::Workbook& book, VatRowsState& state, bool justForData)
{
    if (state.TVAEuroString.isEmpty())
        state.TVAEuroString = QStringLiteral("0000000000");
    if (state.TVAEuroString.size() != TextLength) {
        state.MaxiTotalLine = 0;
        state.FreeBottomLines = 0;
        return;
    }
    const bool vat = VatShown(state.TVAEuroString);
    const int n = FreeRowCount(state.TVAEuroString);
    // The old value is kept because it tells, further down, whether VAT rows were shown before
    // this call.
    const qint32 previousMaxiTotalLine = state.MaxiTotalLine;
    state.MaxiTotalLine = vat ? VatRowCount : 0;
    if (justForData || book.sheetCount() < 2)
        return;

    sheet::Sheet& s = book.sheet(2);
    const int t = int(s.number(1, ColM));
    // With the total in row 40, VAT shown and 3 free rows, the title row is 40 + 2 + 3 + 1 = 46.
    const int titleRow = t + state.MaxiTotalLine + n + 1;
    // Nothing is written unless both the title row and the last reserved row fit on the sheet.
    if (t < 3 || std::max(titleRow, t + state.FreeBottomLines) > sheet::MaxRows)
        return;

    const bool running = state.RunningRecall;
    state.RunningRecall = true;
    // The destructor puts the flag back however the function is left, including by an exception.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{state.RunningRecall, running};

    const QString money = state.MasterMoney.trimmed();
    if (vat || n > 0)
        SetRowsLocked(s, t + 1, t + state.FreeBottomLines, false);
    if (vat) {
        WriteVatRows(s, t, money);
        s.setNumber(2, ColK, state.TVADouble);
    } else {
        // Former VAT rows have become free rows here, so their labels, formulas, borders and bold
        // type must go before the user can fill them in.
        if (previousMaxiTotalLine == VatRowCount)
            FreeFormerVatRows(s, t, n);
        sheet::BorderSpec spec;
        spec.outline = spec.insideVertical = int(sheet::LineStyle::Thin);
        s.setBorders({t, ColA, t, ColI}, spec);
        s.setText(t, ColB, GrandTotalCaption(money));
    }
    // The free rows begin after the VAT rows, if there are any: for a total in row 40 with VAT and
    // 3 free rows, they are rows 43 to 45.
    if (n > 0)
        SetRowsLocked(s, t + state.MaxiTotalLine + 1, t + state.MaxiTotalLine + n, false);
    FormatTitleRow(s, titleRow);
}

} // namespace bordereau
