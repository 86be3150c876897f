// Hourly rates of the labour kinds in the base currency.
#pragma once

#include <QString>

namespace environment {

class EnvironmentWindow;

// Hours per time unit of a unit chosen by name (texts 3079, 4671, 5918, 3654,
// 5947, 4759, case ignored); 0 for any other name.
double HoursPerUnit(const QString& unitName);

// The rate per hour in the base currency: 0 when the unit length is 0.
double BaseRate(double value, double unitsPerHour, double currencyRate);

// Compares column T and W of the labour page with the slot's arrays and
// recomputes the base rates; a change marks the prices wrong and the tasks for
// recalculation and is written into HoursRates. Without `checkAnyway` nothing
// runs unless a rate of T5:T103 is a formula. True when a rate changed.
bool CheckIfRatesChanged(EnvironmentWindow& window, bool checkAnyway);

// The base rate of kind `kind` (1..99) written from the arrays into HoursRates; errors ignored.
void StoreBaseRate(EnvironmentWindow& window, int kind);

// Every base rate recomputed from the arrays alone and written into HoursRates.
void RecalcHoursRatesInBasis(EnvironmentWindow& window);

} // namespace environment
