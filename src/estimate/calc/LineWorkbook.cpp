/*
 * Takes up to four line values from the workbook at a given path. The workbook is read into
 * memory, its own variable names are replaced by the estimate's, it is recalculated, and the cells
 * of row 2 on its first sheet count as results where row 1 holds the expected caption. A result
 * that is no number or out of range is flagged, and a count of results decides the mark that
 * WithEvaluationMark sets in a line's free field.
 */
#include "estimate/calc/LineWorkbook.h"

#include "attachments/LineAttachments.h"
#include "platform/sheet/Names.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <algorithm>

namespace calc {

namespace {

using startup::Text;

constexpr double kLargest = 9999999999.0;
constexpr double kLargestDiscount = 99.99;
constexpr int kCaptionRow = 1, kValueRow = 2;
constexpr int kVariablePrefixLength = 4;

// The number of a result cell: a number as its shown text reads (its first
// "." and first "," taken as the decimal point), a text as a typed number;
// nullopt when the cell holds no number.
std::optional<double> ShownNumber(const sheet::Sheet& sheet, int column)
{
    QString shown = sheet.text(kValueRow, column).trimmed();
    // An empty result cell counts as a found 0.
    if (shown.isEmpty())
        return 0.0;
    if (sheet.value(kValueRow, column).type() == sheet::Value::Type::Text) {
        double typed = 0;
        return startup::ReadTypedNumber(shown, typed) ? std::optional(typed) : std::nullopt;
    }
    // A percent format shows the same number.
    if (shown.endsWith(QLatin1Char('%')))
        shown = shown.chopped(1).trimmed();
    // The shown text is just tested; the cell's full value is returned. "1,234" passes as 1.234
    // and yields the 1234 of the cell, while "1,234.5" ends up with two points and counts as no
    // number.
    for (QChar mark : {QLatin1Char('.'), QLatin1Char(',')}) {
        const qsizetype at = shown.indexOf(mark);
        if (at >= 0)
            shown[at] = QLatin1Char('.');
    }
    bool ok = false;
    shown.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return sheet.number(kValueRow, column);
}

// Takes the workbook's own estimate variables out: they would hide the estimate's.
void ReplaceVariables(sheet::Workbook& book, const std::vector<std::pair<QString, QString>>& variables)
{
    const QString prefix = Text(2425).toUpper();
    const QString placeholder = QLatin1Char('"') + Text(105) + QLatin1Char('"');
    const auto tryStep = [](auto&& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    // Backwards, because deleting a name shifts the ones after it.
    for (int i = book.nameCount() - 1; i >= 0; --i) {
        const sheet::DefinedName& name = book.nameAt(i);
        if (name.name.left(kVariablePrefixLength).toUpper() != prefix)
            continue;
        const QString found = name.name;
        const int scope = name.scope ? name.scope->index() : 0;
        // Each step is tried by itself: where the deletion is refused, the placeholder text has
        // already taken the place of the workbook's own value.
        tryStep([&] { book.defineName(found, placeholder, scope); });
        tryStep([&] { book.deleteName(found, scope); });
    }
    for (const auto& [name, value] : variables)
        tryStep([&] { book.defineName(name, value); });
}

} // namespace

int LineWorkbookResults::Found() const
{
    return int(std::count_if(Values.begin(), Values.end(), [](const auto& v) { return v.has_value(); }));
}

bool DrivesLineValues(const QString& freeField, const QByteArray& memo)
{
    const QChar kind = freeField.size() > attachments::AttachmentKindPosition
                           ? freeField.at(attachments::AttachmentKindPosition)
                           : QLatin1Char(' ');
    return (kind == QLatin1Char('V') || kind == QLatin1Char('Y')) && attachments::HoldsAttachment(memo);
}

std::optional<LineWorkbookResults> ReadLineWorkbookResults(const QString& path,
                                                           const std::vector<std::pair<QString, QString>>& variables)
{
    sheet::Workbook book;
    try {
        book.read(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Automatic recalculation stays off while the names are replaced, so one full recalculation
    // afterwards serves them together.
    book.setAutoRecalc(false);
    ReplaceVariables(book, variables);
    book.recalcAll();
    const sheet::Sheet& first = book.sheet(1);
    static const std::array<int, kResultCount> captions{3512, 5756, 6277, 5558};
    LineWorkbookResults results;
    for (int r = 0; r < kResultCount; ++r) {
        const int column = r + 1;
        // Another caption leaves this result empty without setting Bad.
        if (first.text(kCaptionRow, column) != Text(captions[std::size_t(r)]))
            continue;
        std::optional<double> value = ShownNumber(first, column);
        if (!value) {
            results.Bad = true;
            continue;
        }
        double v = *value;
        double low = 0, high = kLargest;
        if (r == kResultDiscount) {
            // The discount is a fraction in the cell: 0.15 becomes 15, while 1.2 becomes 120, is
            // cut to 99.99 and sets Bad.
            v *= 100;
            high = kLargestDiscount;
        } else if (r == kResultQuantity) {
            low = -kLargest;
        }
        const double clamped = std::clamp(v, low, high);
        results.Bad = results.Bad || clamped != v;
        results.Values[std::size_t(r)] = clamped;
    }
    return results;
}

QString WithEvaluationMark(QString freeField, int found)
{
    // Two results leave the field as it is; one sets "2", four set "1", and another count sets a
    // blank. A field too short for the mark is padded up to its position.
    if (found == 2)
        return freeField;
    if (freeField.size() <= kWorkbookMarkPosition)
        freeField = freeField.leftJustified(kWorkbookMarkPosition + 1, QLatin1Char(' '));
    freeField[kWorkbookMarkPosition] = found == 1 ? QLatin1Char('2') : found == 4 ? QLatin1Char('1') : QLatin1Char(' ');
    return freeField;
}

} // namespace calc
