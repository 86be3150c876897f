// The sheet map of the environment workbook: which sheet holds what, the
// kind rows of the generated pages, their colours and the master file.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QString>

namespace environment {

// The master workbook installed beside the program, built by BuildMasterWorkbook.
inline const QString MasterFileName = QStringLiteral("FullMast.VTS");

// Sheets by number.
enum Sheet : int {
    FreeSheet = 1,
    SummarySheet = 2,    // C7 selling price, H7 cost price, C10 default coefficient
    LabourSheet = 3,     // labour kinds and hourly rates
    SupplySheet = 4,     // supply kinds
    SupplierSheet = 5,   // totals by supplier
    FamilySheet = 6,     // totals by family
    UserFieldSheet = 7,  // totals by user field
    CurrencySheet = 8,   // base currency on row 4, currencies 1..99 below
    UserColumnSheet = 9, // totals of the user number columns
    FirstReservedSheet = 10,
    LastReservedSheet = 19,
    FirstFreeSheet = 20,
    SheetCount = 37,
};

// Sheet 2: what the tasks cost beyond the kind pages, in the cost price H7 besides them: the
// roundings of their unit costs (C6) and the costs typed on them (H6).
constexpr int RoundingsRow = 6, RoundingsCol = 3, TypedCostsRow = 6, TypedCostsCol = 8;

// Sheet 2 C10 of a new environment: the selling price set in C7 over the cost price in H7,
// 1 while either is 0.
inline const QString DefaultCoefficientFormula = QStringLiteral("IF(C7*H7<>0,C7/H7,1)");
// Sheet 2 C7 of a new environment: the job sells at its cost price until a selling price is typed.
inline const QString DefaultSellingPriceFormula = QStringLiteral("H7");
// Sheet 2 H10: the margin on the selling price, in percent, that the coefficient in C10 gives;
// the task prices of the one-coefficient mode take it.
inline const QString DefaultMarginFormula = QStringLiteral("IF(C10<>0,(1-1/C10)*100,0)");

// Sheets whose structure the user may change and that take imported blocks: 1, 2 and 20 to 37.
constexpr bool IsStructureSheet(int number)
{
    return number == FreeSheet || number == SummarySheet || (number >= FirstFreeSheet && number <= SheetCount);
}

// Kind rows of sheets 3 and 4 (kind 0 on row 4, kind k on row k + 4) and currency rows of sheet 8.
constexpr int KindCount = 99;
constexpr int FirstKindRow = 4;
constexpr int FirstNumberedRow = 5;
constexpr int LastKindRow = 103;
constexpr int TotalsRow = 104;

// Columns of the labour page read and written for a rate.
enum LabourColumn : int {
    RateNumberCol = 1,
    RateNameCol = 2,
    UnitNameCol = 6,
    RateValueCol = 20, // T: per time unit, own currency
    RateCurrencyCol = 21,
    UnitsPerHourCol = 22,
    BaseRateCol = 23, // W: per hour, base currency
};

// Columns of the currency page.
enum CurrencyColumn : int { CurrencyCodeCol = 2, CurrencyRateCol = 6, CurrencyInverseCol = 7 };

// Colours of the generated pages (0xBBGGRR).
constexpr sheet::Color LightOrange = 0xC0E0FF; // cells the user fills in, heading and totals rows
constexpr sheet::Color White = 0xFFFFFF;
constexpr sheet::Color Grey = 0xDDDDDD;
constexpr sheet::Color LightGreen = 0xC0FFC0;
constexpr sheet::Color Red = 0x0000FF;
constexpr sheet::Color Black = 0;
constexpr sheet::Color NoFillColour = sheet::Color(-256); // a row's factor cell back to the sheet's colour

// Price modes of PVMode.
enum PriceMode : qint16 { OneCoefficient = 0, Dispatch = 1, CoefficientPerKind = 2 };

// Option bits of the estimate's option words read by the environment.
namespace bits {
constexpr int ShowSupplierSheet = 0x1; // EnvirWord: sheets 5, 6, 7
constexpr int HideSheet1Tab = 0x1;     // SecondEnvirWord: sheets 1, 2, 8, 9
constexpr int FirstFreeSheetTab =
    0x20;                             // SecondEnvirWord 0x20..0x2000: sheets 20..28; ThirdEnvirWord 0x1..0x100: 29..37
constexpr int Disp = 0x200;           // ThirdEnvirWord
constexpr int RefreshOptions = 0x800; // ThirdEnvirWord
constexpr int RefreshHat = 0x1000;    // FourthEnvirWord
constexpr int KindsBreakdown = 0x2;   // FourthEnvirWord: list-column sheets set back to the kinds breakdown
} // namespace bits

} // namespace environment
