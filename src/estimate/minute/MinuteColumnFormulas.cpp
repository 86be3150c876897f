/*
 * Turns the column formula templates of a view, written for row 2, into the formulas of one task
 * block. WriteColumnFormulas drives the work: it walks the laid-out columns, sets each formula
 * once, copies it over the lines, and writes the total row last. It depends on the column map
 * being complete, since the map's content codes lead to the templates and its flags decide whether
 * formulas are written and from which slot on.
 */
#include "estimate/minute/MinuteColumnFormulas.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteLineAttributes.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/Formula.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <vector>

namespace minute {

namespace {

bool IsTotalMark(QChar c)
{
    return c == QLatin1Char('@') || c == QLatin1Char('#');
}

QString WithoutTotalMark(const QString& formula)
{
    // One leading mark at most is dropped: "@E2*F2" gives "E2*F2". The empty test must come first,
    // because front() needs a character.
    return !formula.isEmpty() && IsTotalMark(formula.front()) ? formula.mid(1) : formula;
}

template <typename Step> void IgnoringRefusal(Step&& step)
{
    // A formula that throws must not stop the rest of the block. Callers that copy the result on
    // ask hasFormula afterwards, as nothing is reported here.
    try {
        step();
    } catch (const std::exception&) {
    }
}

// A line row outside any group: a blank group code in the FreeField the sheet shows.
bool IsPlainFormulaLine(const sheet::Sheet& sheet, const ColumnMap& map, int row)
{
    const int column = map.GetTheColFromField(SlotFreeField);
    // Without a FreeField column the attributes are taken from an empty text. Index 2 is the third
    // position, which holds the group code.
    const QString attributes = AttributeText(column > 0 ? sheet.text(row, column) : QString());
    return attributes.at(2) == QLatin1Char(' ');
}

// Copies the formula of `from` in column c into `row`, its relative references following.
void CopyFormulaDown(sheet::Sheet& sheet, int from, int row, int c)
{
    const QString placed = sheet.formula(from, c);
    // The offset may be negative: copying from row 20 to row 15 moves relative references up by 5.
    IgnoringRefusal([&] { sheet.setFormula(row, c, sheet::OffsetFormula(sheet.workbook(), placed, row - from, 0)); });
}

// The formula F (for row 2) on the plain lines of column c only, set on the last of
// them; the group lines keep the sums of the grouped display.
void WriteFormulaOutsideGroups(sheet::Sheet& sheet, const ColumnMap& map, int c, const QString& formula, int firstLine,
                               int lastLine)
{
    int templateRow = 0;
    // Searches upwards, so the template lands on the last plain line; 0 means that every line
    // belongs to a group.
    for (int row = lastLine; row >= firstLine && templateRow == 0; --row)
        if (IsPlainFormulaLine(sheet, map, row))
            templateRow = row;
    if (templateRow == 0)
        return;
    IgnoringRefusal([&] { sheet.setFormula(templateRow, c, RewriteRowMarkers(formula, templateRow)); });
    // Without a formula in the template row there is nothing to copy, and the other lines keep
    // their content.
    if (!sheet.hasFormula(templateRow, c))
        return;
    for (int row = firstLine; row <= lastLine; ++row)
        if (row != templateRow && IsPlainFormulaLine(sheet, map, row)) {
            CopyFormulaDown(sheet, templateRow, row, c);
            sheet.modifyFormat({row, c, row, c}, [](sheet::CellFormat& f) { f.locked = true; });
        }
}

} // namespace

QString RewriteRowMarkers(const QString& formulaTemplate, int row)
{
    constexpr int TemplateRow = 2;
    // Parses only: a sheet the template names is kept as written.
    static sheet::Workbook parser;
    const auto moved = [row](const sheet::RefInfo& ref) {
        sheet::RefEdit edit;
        if (ref.kind != sheet::RefInfo::Kind::Cell && ref.kind != sheet::RefInfo::Kind::Area)
            return edit;
        edit.ref = ref;
        // Each end of an area moves on its own: for row 15, E2:E$2 becomes E15:E$2 and E2:E10
        // becomes E15:E10.
        if (!ref.absRow1 && ref.row1 == TemplateRow)
            edit.ref.row1 = row;
        if (!ref.absRow2 && ref.row2 == TemplateRow)
            edit.ref.row2 = row;
        // Only a reference that really moved asks for a change; the others go back with the
        // default edit.
        if (edit.ref.row1 != ref.row1 || edit.ref.row2 != ref.row2)
            edit.action = sheet::RefEdit::Action::Change;
        return edit;
    };
    try {
        return sheet::RewriteFormula(formulaTemplate, parser, moved);
    } catch (const sheet::Error&) {
        // A template that cannot be parsed is handed back as written instead of failing the
        // caller.
        return formulaTemplate;
    }
}

QString ColumnFormulaForRow(int slot, int row, int fieldSlot)
{
    const auto& d = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)][std::size_t(fieldSlot)];
    return RewriteRowMarkers(WithoutTotalMark(d.ColumnFormula), row);
}

QString GroupFormulaForRow(int slot, int row, int fieldSlot)
{
    const auto& d = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)][std::size_t(fieldSlot)];
    return RewriteRowMarkers(d.FormulaOnGroups, row);
}

QString WithForcedZero(const QString& formula, const QString& forcedZero)
{
    // The formula stands in the text twice, once for the test and once for the value. E15*F15 with
    // "x" gives IF((E15*F15)=-1,"x",E15*F15).
    return QStringLiteral("IF((") + formula + QStringLiteral(")=-1,\"") + forcedZero + QStringLiteral("\",") + formula +
           QLatin1Char(')');
}

void WriteColumnFormulas(sheet::Sheet& sheet, const ColumnMap& map, int slot, int firstLine, int lastLine, int totalRow,
                         const QString& forcedZero, bool groupsClosed)
{
    if (!map.TheMinuteHandlesFormulas)
        return;
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
    // Slots 4 to 35 take part only when the layout met a formula in one of the fields that raise
    // this flag; otherwise only user columns, from 36 on, are handled.
    const int lowestSlot = map.ThereAreFormulasBeforeExtended ? 4 : 36;
    std::vector<std::pair<int, QString>> totals; // column, template with its mark
    for (int c = FirstFieldColumn; c <= map.LastBuiltColumn; ++c) {
        const int i = map.ColumnContentCodes[std::size_t(c)];
        if (i < lowestSlot || i >= startup::MinuteFieldCount)
            continue;
        const QString& stored = defs[std::size_t(i)].ColumnFormula;
        if (stored.isEmpty())
            continue;
        // Noted before the test for an empty block, so that a "#" total is still written when
        // there are no lines.
        if (IsTotalMark(stored.front()))
            totals.emplace_back(c, stored);
        if (lastLine < firstLine)
            continue;
        // The group lines of such a column hold sums, which copying down the whole block would
        // overwrite.
        if (groupsClosed && i >= startup::FirstUserColumnSlot && defs[std::size_t(i)].SumGroupsKind != 0) {
            WriteFormulaOutsideGroups(sheet, map, c, WithoutTotalMark(stored), firstLine, lastLine);
            continue;
        }
        QString first = RewriteRowMarkers(WithoutTotalMark(stored), firstLine);
        // The wrapping is done on the first line only; the copies below inherit it.
        if (i == SlotFreeDouble2)
            first = WithForcedZero(first, forcedZero);
        IgnoringRefusal([&] { sheet.setFormula(firstLine, c, first); });
        if (lastLine == firstLine || !sheet.hasFormula(firstLine, c))
            continue;
        for (int row = firstLine + 1; row <= lastLine; ++row)
            CopyFormulaDown(sheet, firstLine, row, c);
        sheet.modifyFormat({firstLine, c, lastLine, c}, [](sheet::CellFormat& f) { f.locked = true; });
    }
    for (const auto& [c, stored] : totals) {
        const QString letters = startup::ColumnNumberToLetters(c);
        if (stored.front() == QLatin1Char('@')) {
            if (lastLine >= firstLine)
                IgnoringRefusal([&] {
                    sheet.setFormula(totalRow, c,
                                     QStringLiteral("SUM(%1%2:%1%3)").arg(letters).arg(firstLine).arg(lastLine));
                });
        } else {
            IgnoringRefusal(
                [&] { sheet.setFormula(totalRow, c, RewriteRowMarkers(stored.mid(1).trimmed(), totalRow)); });
        }
    }
}

} // namespace minute
