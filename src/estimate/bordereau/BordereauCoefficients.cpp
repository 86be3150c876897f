// The five bordereau coefficients of a task.
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/PriceSteps.h"

#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"

namespace bordereau {

namespace {

constexpr int CoeffColumn = 7;
// Turns a screen position into a sheet row: position 4 is on row 7.
constexpr int TaskRowOffset = 3;

QString CoeffTextField(int n)
{
    // Pads the number to two digits, so 3 gives "WPRBordText03".
    return QStringLiteral("WPRBordText%1").arg(n, 2, 10, QLatin1Char('0'));
}
QString CoeffValueField(int n)
{
    return QStringLiteral("WPRBordValue%1").arg(n, 2, 10, QLatin1Char('0'));
}

void CheckCoeffNumber(int n)
{
    // Numbers run from 1, while the arrays below are indexed with n - 1.
    if (n < 1 || n > BordereauCoeffCount)
        throw std::out_of_range("bordereau coefficient number");
}

struct CoeffPair {
    QString text;
    double value = 1;
};

CoeffPair ReadCoeff(const dao::Recordset& task, int n)
{
    const QVariant text = task(CoeffTextField(n)).Value();
    const QVariant value = task(CoeffValueField(n)).Value();
    // A null text reads as empty and a missing value as 1, not 0.
    return {text.isNull() ? QString() : text.toString(), value.isNull() || !value.isValid() ? 1.0 : value.toDouble()};
}

} // namespace

bool BordFieldsHoldCoefficients(qint32 envirWord)
{
    // This bit decides whether the WPRBord fields hold coefficients or link data.
    return (envirWord & 0x800) != 0;
}

void GetCoeffForBordereau(startup::EstimateWindowBase& window, int n, double& value, QString& text)
{
    // Throws before `value` or `text` is touched.
    CheckCoeffNumber(n);
    const CoeffPair pair = ReadCoeff(PricingOf(window).TaskRecords(), n);
    value = pair.value;
    text = pair.text;
}

bool WriteCoeffForBordereau(startup::EstimateWindowBase& window, int n, double value, const QString& text)
{
    CheckCoeffNumber(n);
    PricingWindow& w = PricingOf(window);
    // Without the option the fields hold the task's link data, kept as they are.
    if (!BordFieldsHoldCoefficients(w.PricingOptions().EnvirWord))
        return false;
    dao::Recordset& task = w.TaskRecords();
    task.Edit();
    SetBordereauCoeff(task, n, value, text);
    task.Update();
    return true;
}

// The caller must have called Edit on the record and must call Update afterwards, as
// WriteCoeffForBordereau does. Blanks are trimmed before the cut to BordereauTextSize, so leading
// ones use up no room.
void SetBordereauCoeff(dao::Recordset& task, int n, double value, const QString& text)
{
    CheckCoeffNumber(n);
    task(CoeffTextField(n)).setValue(text.trimmed().left(BordereauTextSize));
    task(CoeffValueField(n)).setValue(value);
}

double GetValueAfterCoeffs(startup::EstimateWindowBase& window, double price)
{
    PricingWindow& w = PricingOf(window);
    const dao::Recordset& task = w.TaskRecords();
    std::array<Number, BordereauCoeffCount> values;
    for (int n = 1; n <= BordereauCoeffCount; ++n) {
        const QVariant v = task(CoeffValueField(n)).Value();
        // A null field leaves its entry as a default Number for ValueAfterCoeffs to deal with,
        // unlike ReadCoeff, which puts 1.
        if (v.isValid() && !v.isNull())
            values[std::size_t(n - 1)] = v.toDouble();
    }
    return ValueAfterCoeffs(values, w.GetNbDecRoundedPriceInMinutes(), price);
}

void WriteBordereauResult(startup::EstimateWindowBase& window, double product)
{
    PricingWindow& w = PricingOf(window);
    estimatefile::EstimateOptions& o = w.PricingOptions();
    dao::Recordset& records = w.TaskRecords();
    sheet::Sheet& tasks = w.PricingBook().sheet(1);
    // Without this bit the result belongs to the current task alone: only its row is written and
    // no shared coefficient is kept.
    if (!(o.EnvirWord & 0x4000)) {
        tasks.setNumber(records("WPRPosOnScreen").Value().toInt() + TaskRowOffset, CoeffColumn, product);
        o.SharedBordereauCoeff = 0;
        return;
    }
    // The first record's coefficients are read before the loop moves on, then copied to every
    // record, itself included.
    records.MoveFirst();
    std::array<CoeffPair, BordereauCoeffCount> root;
    for (int n = 1; n <= BordereauCoeffCount; ++n)
        root[std::size_t(n - 1)] = ReadCoeff(records, n);
    for (; !records.EOF_(); records.MoveNext()) {
        const int position = records("WPRPosOnScreen").Value().toInt();
        // Tasks with subtasks get 0; only leaves show the product.
        tasks.setNumber(position + TaskRowOffset, CoeffColumn, w.HasSubTasks(position) ? 0 : product);
        records.Edit();
        for (int n = 1; n <= BordereauCoeffCount; ++n) {
            records(CoeffTextField(n)).setValue(root[std::size_t(n - 1)].text);
            records(CoeffValueField(n)).setValue(root[std::size_t(n - 1)].value);
        }
        records.Update();
    }
    // Leaves the records on the first task, not on the one that was current at the call.
    records.MoveFirst();
    o.SharedBordereauCoeff = product;
}

} // namespace bordereau
