/*
 * Checks what a user types into the environment workbook and, where a rule asks for it, rewrites
 * the text before the cell takes it. CheckTypedEnvironEntry picks the check by sheet and column;
 * the helpers show their own message and return false to refuse, so a caller only passes the
 * result on. Most checks touch nothing but the text. The currency checks may also write
 * neighbouring or former cells, and a typed discount updates the Minute table before it is
 * accepted.
 */
#include "estimate/environment/TypedEntries.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/SheetMap.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

#include <QLabel>

#include <cmath>

namespace environment {

using startup::Text;

namespace {

constexpr int TypedRateNameLength = 40;
constexpr int TypedKindNameLength = 50;
constexpr int EnvironDiscountCol = 6; // of a supply kind (sheet 4) and of a supplier (sheet 5)
constexpr int EnvironSupplierNameCol = 1;
constexpr int EnvironKindNameCol = 2;
constexpr int SellingPriceRow = 7; // C7 of the summary, the environment's selling price
constexpr int SellingPriceCol = 3;
// These limits keep the price coefficient (100 - percent) / 100 between 0.1 (90 percent) and 5
// (-400 percent, a surcharge).
constexpr double LowestTypedDiscount = -400;
constexpr double HighestTypedDiscount = 90;
constexpr int DiscountUpdateCaption = 875;

// One unit's rule: hours accepted within (low, high] (exactly `fixed` when low is 0), else `fallback`.
struct HoursUnitRule {
    // Number of the unit's name in the language table, so the match follows the language of the
    // program.
    int unitText;
    double low;
    double high;
    double fallback;
    int message;
};
// A low of 0 marks a fixed unit, so a range rule needs a low above 0. The low end is excluded:
// under {3654, 1, 24, 7, 4291} a typed 24 is kept, while 1 gives 7 and message 4291.
const HoursUnitRule HoursUnitRules[] = {
    {3079, 0, 0, 1, 4290},  {4671, 0, 0, 1.0 / 60, 4293}, {5918, 0, 0, 1.0 / 3600, 4292},
    {3654, 1, 24, 7, 4291}, {5947, 1, 168, 35, 4295},     {4759, 1, 744, 154, 4294},
};

// QString::number always writes a point, so the program's separator is put in afterwards: 1.5 with
// 2 decimals gives "1,50" when the separator is a comma.
QString EnvironNumberText(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

// Only shows the message; the caller must still return false. A title of 0 leaves the title empty.
void RefuseTypedEntry(int message, int title, int style = ui::vbExclamation)
{
    ui::MsgBox(Text(message), style, title ? Text(title) : QString());
}

// The formula test comes first so that a formula gets its own message instead of the one for an
// unreadable number. Use `value` only after a true result.
bool CheckTypedEnvironNumber(const QString& text, int formulaMessage, double& value)
{
    if (text.trimmed().startsWith(QLatin1Char('='))) {
        RefuseTypedEntry(formulaMessage, 2947);
        return false;
    }
    if (!startup::ReadTypedNumber(text, value)) {
        RefuseTypedEntry(3170, 6641);
        return false;
    }
    return true;
}

// A selling price typed with "." or "," goes to the sheet in the program's form; a
// formula and an emptied cell go as typed.
bool CheckTypedSellingPrice(QString& text)
{
    if (text.trimmed().isEmpty() || text.trimmed().startsWith(QLatin1Char('=')))
        return true;
    double value = 0;
    if (!startup::ReadTypedNumber(text, value)) {
        RefuseTypedEntry(3170, 6641);
        return false;
    }
    text = EnvironNumberText(value, 13);
    return true;
}

// The length is measured without the outer blanks, and a text of exactly `limit` characters
// passes. The text itself is not changed.
bool CheckTypedDescription(const QString& text, int limit, int lengthMessage, int formulaMessage)
{
    if (text.trimmed().size() > limit) {
        RefuseTypedEntry(lengthMessage, 6302);
        return false;
    }
    if (text.startsWith(QLatin1Char('='))) {
        RefuseTypedEntry(formulaMessage, 2947);
        return false;
    }
    return true;
}

// Accepts a three-character code that no other row uses and returns it trimmed and in capitals.
// The base currency's code is refused whatever is typed.
bool CheckTypedCurrencyCode(EnvironmentWindow& window, sheet::Sheet& page, int row, QString& text)
{
    // The cell still holds its former content here, so this tells whether the row being edited is
    // the base currency's. An empty base currency protects no row.
    const QString master = window.EnvironOptions().MasterMoney.trimmed();
    if (!master.isEmpty() && page.text(row, CurrencyCodeCol).trimmed().compare(master, Qt::CaseInsensitive) == 0) {
        page.setText(row, CurrencyCodeCol, master.toUpper());
        RefuseTypedEntry(7593, 4735);
        return false;
    }
    text = text.trimmed().toUpper();
    if (text.size() != 3) {
        RefuseTypedEntry(3911, 5005);
        return false;
    }
    // Codes are kept from position 1, and row - FirstKindRow is the position of the edited row.
    // Skipping that position lets a user retype the row's own code.
    const auto& codes = window.SlotArrays().CurrencyCodes[window.Slot()];
    for (int number = 1; number <= KindCount; ++number)
        if (number != row - FirstKindRow && QString(codes[std::size_t(number)]).trimmed().toUpper() == text) {
            ui::MsgBox(Text(3909) + QLatin1Char(' ') + text + QLatin1Char(' ') + Text(2715), ui::vbExclamation,
                       Text(4764));
            return false;
        }
    return true;
}

// A rate typed in the rate or the inverse column: the rate column gets the rate the
// writer stores (the inverse of a typed inverse); the base currency keeps 1 and 1.
bool CheckTypedCurrencyRate(EnvironmentWindow& window, sheet::Sheet& page, int row, int col, QString& text)
{
    const QString master = window.EnvironOptions().MasterMoney.trimmed();
    if (!master.isEmpty() && page.text(row, CurrencyCodeCol).trimmed().compare(master, Qt::CaseInsensitive) == 0) {
        page.setNumber(row, CurrencyRateCol, 1);
        page.setNumber(row, CurrencyInverseCol, 1);
        RefuseTypedEntry(3466, 4735);
        return false;
    }
    double value = 0;
    if (!CheckTypedEnvironNumber(text, 3323, value))
        return false;
    // The typed text goes to the inverse cell, so the rate is written here: an inverse of 4 stores
    // 0.25. A typed 0 stores 0 instead of dividing by zero.
    if (col == CurrencyInverseCol)
        page.setNumber(row, CurrencyRateCol, value == 0 ? 0 : 1 / value);
    // Twenty decimals keep the digits of very small rates.
    text = EnvironNumberText(value, 20);
    return true;
}

// While the minute lines take a typed discount: the hourglass, every estimate window
// disabled and the window covered by its panel SSPanel5 telling what runs.
class DiscountUpdateCover {
public:
    explicit DiscountUpdateCover(startup::EstimateWindowBase& window) : panel_(window.SSPanel5())
    {
        startup::EnableEstimateWindows(false);
        if (auto* label = qobject_cast<QLabel*>(panel_))
            label->setText(Text(DiscountUpdateCaption));
        // The panel may be null, hence the tests here and in the destructor. repaint() draws at
        // once, since the update that follows blocks the event loop and a queued paint would come
        // too late.
        if (panel_) {
            panel_->show();
            panel_->raise();
            panel_->repaint();
        }
    }
    // Runs on every way out of the scope, a failed update included, so the estimate windows are
    // enabled again in each case.
    ~DiscountUpdateCover()
    {
        if (panel_)
            panel_->hide();
        startup::EnableEstimateWindows(true);
    }
    DiscountUpdateCover(const DiscountUpdateCover&) = delete;
    DiscountUpdateCover& operator=(const DiscountUpdateCover&) = delete;

private:
    ui::BusyCursor busy_;
    QWidget* panel_;
};

// A discount typed for a supply kind (sheet 4) or a supplier (sheet 5), after the
// user's Yes, becomes the price coefficient of their minute lines in one transaction.
bool CheckTypedDiscount(EnvironmentWindow& window, sheet::Sheet& page, int sheetNumber, int row, QString& text)
{
    const bool supplier = sheetNumber == SupplierSheet;
    const QString subject = supplier ? Text(2758) + QLatin1Char(' ') + page.text(row, EnvironSupplierNameCol).toUpper()
                                     : Text(6453) + QLatin1Char(' ') + page.text(row, EnvironKindNameCol).toUpper();
    // An unreadable text and a value outside the limits share one message; both limits themselves
    // are accepted.
    double percent = 0;
    if (!startup::ReadTypedNumber(text, percent) || percent < LowestTypedDiscount || percent > HighestTypedDiscount) {
        ui::MsgBox(Text(4395), ui::vbCritical);
        return false;
    }
    // Rounded before the coefficient is derived. Typing 12.5 gives a coefficient of 0.875, shown
    // in the question with 4 decimals, and the cell text becomes 0.1250 with the program's
    // separator.
    percent = startup::RoundToDecimals(percent, 4);
    const double coefficient = (100 - percent) / 100;
    const QString question = Text(1127) + QLatin1Char(' ') + subject + QLatin1Char(' ') + Text(6721) +
                             QLatin1Char(' ') + EnvironNumberText(coefficient, 4) + QStringLiteral("\r\r") +
                             Text(1706);
    // The second button is the default, so pressing Enter answers No and the cell keeps its
    // content.
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(5831)) != ui::vbYes)
        return false;
    QString where;
    QVariant key;
    if (supplier) {
        where = QStringLiteral("Supplier = ?");
        key = page.text(row, EnvironSupplierNameCol);
    } else {
        where = QStringLiteral("SupplyKind = ?");
        key = int(std::lround(page.number(row, 1)));
    }
    // An empty supplier name or a kind number outside 1 to KindCount matches no minute lines to
    // update. The UPDATE is then skipped, but the discount is still accepted.
    const bool hasKey = supplier ? !key.toString().isEmpty() : key.toInt() >= 1 && key.toInt() <= KindCount;
    // Created only after the question is answered, because it disables the estimate windows until
    // the function returns.
    const DiscountUpdateCover cover(window.Base());
    if (hasKey) {
        dao::Workspace& workspace = window.EstimateWorkspace();
        try {
            workspace.BeginTrans();
            // Name and number are bound as parameters, so an apostrophe in a supplier name needs
            // no quoting.
            window.EstimateDatabase().Execute(QStringLiteral("UPDATE Minute SET CoeffOnPrice = ? WHERE ") + where,
                                              {std::round(coefficient * 10000) / 10000, key});
            workspace.CommitTrans();
        } catch (const std::exception& error) {
            // A failing rollback is swallowed so that the user sees the first error, the one that
            // stopped the update.
            try {
                workspace.Rollback();
            } catch (const std::exception&) {
            }
            // Shows only the part of the error text before the first character of code 1.
            ui::MsgBox(QString::fromStdString(error.what()).section(QChar(1), 0, 0), ui::vbCritical);
            return false;
        }
    }
    // Reached only once the transaction is committed or was not needed, so a failed update
    // requests neither the refresh nor the recalculation.
    window.Base().NeedEnvirRefresh = true;
    window.Base().FindOrDefault<startup::TaskRecordsService>().WriteRecalcInAllWPRRecords();
    // The cell holds the discount as a fraction, not as the percentage typed.
    text = EnvironNumberText(percent / 100, 4);
    return true;
}

} // namespace

// A unit that matches no rule keeps the typed value without a message.
CheckedHours CheckHoursPerUnit(const QString& unitName, double typed)
{
    const QString unit = unitName.trimmed().toUpper();
    for (const HoursUnitRule& rule : HoursUnitRules) {
        if (unit != Text(rule.unitText).trimmed().toUpper())
            continue;
        const bool fixed = rule.low == 0;
        // Fixed units compare at 4 decimals, since 1/60 cannot be typed exactly: 0.0167 is
        // accepted.
        const bool accepted = fixed ? startup::RoundToDecimals(typed, 4) == startup::RoundToDecimals(rule.fallback, 4)
                                    : typed > rule.low && typed <= rule.high;
        // The exact fixed value is returned even when the typed one was accepted, so 0.0167 is
        // kept as 1/60.
        if (fixed)
            return {rule.fallback, accepted ? 0 : rule.message};
        return accepted ? CheckedHours{typed, 0} : CheckedHours{rule.fallback, rule.message};
    }
    return {typed, 0};
}

// Cells without a rule pass unchanged.
bool CheckTypedEnvironEntry(EnvironmentWindow& window, int sheetNumber, int row, int col, QString& text)
{
    sheet::Sheet& page = window.EnvironWorkbook().sheet(sheetNumber);
    switch (sheetNumber) {
    case SummarySheet:
        return row != SellingPriceRow || col != SellingPriceCol || CheckTypedSellingPrice(text);
    case SupplySheet:
        if (col == EnvironKindNameCol)
            return CheckTypedDescription(text, TypedKindNameLength, 4198, 3321);
        if (col == EnvironDiscountCol && row >= FirstNumberedRow && row <= LastKindRow)
            return CheckTypedDiscount(window, page, sheetNumber, row, text);
        return true;
    case SupplierSheet:
        return col != EnvironDiscountCol || row < FirstKindRow ||
               CheckTypedDiscount(window, page, sheetNumber, row, text);
    case LabourSheet:
        if (col == RateNameCol)
            return CheckTypedDescription(text, TypedRateNameLength, 4199, 3322);
        if (col == UnitsPerHourCol) {
            double hours = 0;
            if (!CheckTypedEnvironNumber(text, 3320, hours))
                return false;
            const CheckedHours checked = CheckHoursPerUnit(page.text(row, UnitNameCol), hours);
            // Out-of-range hours are not refused: the message is shown and the replacement value
            // goes into the cell.
            if (checked.message != 0)
                ui::MsgBox(Text(checked.message), ui::vbExclamation, Text(6641));
            text = EnvironNumberText(checked.value, 13);
            return true;
        }
        // A formula is allowed in this column, unlike in the hours column; a number is checked but
        // stays as typed.
        if (col == RateValueCol && !text.trimmed().startsWith(QLatin1Char('='))) {
            double value = 0;
            return CheckTypedEnvironNumber(text, 3320, value);
        }
        return true;
    case CurrencySheet:
        if (row < FirstNumberedRow || row > LastKindRow)
            return true;
        if (col == CurrencyCodeCol)
            return CheckTypedCurrencyCode(window, page, row, text);
        if (col == CurrencyRateCol || col == CurrencyInverseCol)
            return CheckTypedCurrencyRate(window, page, row, col, text);
        return true;
    default: return true;
    }
}

} // namespace environment
