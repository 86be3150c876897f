// The summary pages written from the sums of the global collection: labour
// kinds (3), supply kinds (4), suppliers (5), families (6), user fields (7),
// currencies (8), user number columns (9), the price-mode and currency cells
// of sheet 2, and the closing checks (directives, defined names, base currency).
#pragma once

#include "estimate/environment/GlobalCollection.h"
#include "platform/sheet/CellFormat.h"

#include <QString>

namespace sheet {
class Sheet;
class Workbook;
struct Range;
} // namespace sheet

namespace environment {

// What the writers read besides the sums.
struct CollectionPages {
    sheet::Workbook& Book;
    const CollectionSums& Sums;
    const startup::EstimateSlotArrays& Arrays;
    std::size_t Slot = 0;
    bool SellingPass = false;
    bool OptionMode = false;
    bool Hat = false;
    bool Disp = false;      // ThirdEnvirWord 0x200: selling-price columns on sheets 5 to 7
    bool Naming = false;    // ThirdEnvirWord 0x400: sheets 5 to 7 keep the walk's order
    bool Suppliers = false; // EnvirWord 0x1, 0x2, 0x4
    bool Families = false;
    bool UserFields = false;
    bool UserColumns = false; // ThereAreAddedColsInODBC
    QString AmountFormat = QStringLiteral("#,##0.00");
    QString HoursFormat = QStringLiteral("#,##0.00");
    int PriceMode = 0;
    QString MasterMoney;
};

// Sheets 3 and 4 (main pass); the supply total written to sheet 4 C106.
double WriteKindPages(const CollectionPages& pages, NameTotals& families);
// Sheets 5, 6 and 7 (both passes); `supplyTotal` goes to sheet 5 B257 in the main pass.
void WriteNamePages(const CollectionPages& pages, NameTotals& userFields, double supplyTotal);
// Sheets 8 and 9 and the cells of sheet 2 (main pass); true when several currencies are used.
bool WriteCurrencyAndColumnPages(const CollectionPages& pages);

// A block of a summary page: its body greyed, locked and emptied; its heading
// row bold, centred across, framed, greyed and captioned for the hat or the estimate.
void GreyCollectionBlock(const CollectionPages& pages, sheet::Sheet& sheet, const sheet::Range& body,
                         const sheet::Range& heading, sheet::Color grey);

// A row's name made fit for a defined name: blanks and signs replaced, upper case.
QString MakeValidDefinedName(QString text);

// The constant a neutralised defined name holds.
QString NeutralisedNameDefinition();
// Names whose definition became invalid are neutralised; those the writers do
// not define again are deleted at the end.
void NeutraliseBrokenNames(sheet::Workbook& book);
void DeleteNeutralisedNames(sheet::Workbook& book);
// The directives of sheets 2, 1 and the free sheets whose bit is set; then C8:C9 of sheet 2 in red when
// several currencies are used.
void RunCellDirectives(sheet::Workbook& book, qint32 secondEnvirWord, qint32 thirdEnvirWord, bool severalCurrencies);
// Messages when the base currency has a rate other than 1 or is missing from sheet 8.
void CheckBaseCurrency(sheet::Workbook& book, const QString& masterMoney);

} // namespace environment
