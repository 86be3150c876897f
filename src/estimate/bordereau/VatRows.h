// The rows under the bordereau's grand total: the VAT and total-with-VAT rows
// and the free rows the user fills in, chosen by the estimate's VAT text
// (10 characters: 1 "1" VAT rows shown, 3 "1" free rows, 9-10 their count).
#pragma once

#include <QString>

namespace sheet {
class Workbook;
} // namespace sheet

namespace bordereau {

// The estimate window's values these functions read and set.
struct VatRowsState {
    QString& TVAEuroString; // an empty text becomes "0000000000"
    qint32& FreeBottomLines;
    qint32& MaxiTotalLine;
    bool& RunningRecall;
    double TVADouble = 0;
    QString MasterMoney;
};

// The bordereau's grand-total caption: text 4796, the currency code trimmed in
// capitals, and ")".
QString GrandTotalCaption(const QString& masterMoney);

// Sets `freeBottomLines` from the text; true when it changed (the bordereau
// must be rebuilt).
bool CheckTVAAndEuro(const QString& tvaEuroString, qint32& freeBottomLines);

// Sets MaxiTotalLine (and the default text); unless `justForData`, also
// writes the labels, formulas and borders of the grand-total, VAT and
// total-with-VAT rows of the bordereau (sheet 2, grand total at the row in M1),
// writes the rate into K2, unlocks the free rows and formats the title row
// below them.
void ImplanteTVAAndEuro(sheet::Workbook& book, VatRowsState& state, bool justForData);

} // namespace bordereau
