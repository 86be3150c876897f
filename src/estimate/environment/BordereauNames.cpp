/*
 * Carries three totals from the summary row of the estimate's first sheet into the environment
 * workbook as defined names. The estimate is recalculated before the reading and the environment
 * after the definitions. An error in one step does not stop the following ones.
 */
#include "estimate/environment/BordereauNames.h"

#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <exception>

namespace environment {

namespace {

constexpr int BordereauSummaryRow = 3;

struct BordereauTotalName {
    int col;
    int nameText;
};
constexpr BordereauTotalName BordereauTotalNames[] = {{9, 1273}, {6, 1272}, {27, 1693}};

} // namespace

void SetNamesFromBordereau(sheet::Workbook& estimate, sheet::Workbook& environ)
{
    try {
        estimate.recalc();
    } catch (const std::exception&) {
        // The totals are read as they stand.
    }
    const QString notAvailable = QStringLiteral("\"#N/A\"");
    for (const BordereauTotalName& total : BordereauTotalNames) {
        const QString name = startup::Text(total.nameText);
        const double value = estimate.sheet(1).number(BordereauSummaryRow, total.col);
        // The quotes of the fallback are part of the definition, so the name then holds a text.
        // Other totals keep 15 significant digits: 1234.5 is defined as 1234.5.
        const QString definition =
            value == 0 ? notAvailable : QString::number(value, 'g', 15).replace(QLatin1Char(','), QLatin1Char('.'));
        try {
            environ.defineName(name, definition);
        } catch (const std::exception&) {
            // A definition the workbook refuses is tried once more with the fallback text, and the
            // loop then goes on to the next total.
            try {
                environ.defineName(name, notAvailable);
            } catch (const std::exception&) {
                // An unusable name is left undefined.
            }
        }
    }
    try {
        environ.recalc();
    } catch (const std::exception&) {
        // The names stand; the next recalculation uses them.
    }
}

} // namespace environment
