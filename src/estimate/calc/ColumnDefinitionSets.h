// The column-definition sets of an estimate: the working set of the view shown
// in the minute sheet, copied from and back to the stored minute and
// nomenclature sets, and the user columns that stand in for formula fields.
#pragma once

#include "estimate/minute/MinuteRowProtection.h"

#include <QString>

namespace sheet {
class Workbook;
}

namespace minute {
struct MinuteSheetState;
}

namespace calc {

// The stored sheet columns of the four substitution fields of one set
// (TheGlbSubColumn, ...MT, ...WF, ...FP or their NOM forms).
struct SubstitutionColumns {
    qint16 Quantity = 0;
    qint16 PricePerUnit = 0;
    qint16 TimePerUnit = 0;
    qint16 FreeDouble2 = 0;

    friend bool operator==(const SubstitutionColumns&, const SubstitutionColumns&) = default;
};

// What the column sets and the rebinding of the minute sheet need of the estimate window.
class MinuteSheetHost {
public:
    virtual ~MinuteSheetHost() = default;
    virtual int MinuteSlot() const = 0;
    virtual sheet::Workbook& MinuteBook() = 0;
    virtual minute::MinuteSheetState& MinuteState() = 0;
    // -1/0 in the original: the working set holds the nomenclature set.
    virtual bool& ImageInNoms() = 0;
    // Lays the minute sheet out again from the working set.
    virtual void LayOutMinuteSheet(bool mapOnly) = 0;
    virtual bool InNomenclatureView() const = 0;
    virtual bool IsSituation() const = 0;
    // Some of Quantity, PricePerUnit, TimePerUnit, FreeDouble2 has a column formula.
    virtual bool FormulasBeforeExtended() const = 0;
    virtual SubstitutionColumns StoredSubstitutionColumns(bool nomenclature) const = 0;
    virtual void SetStoredQuantityColumn(qint16 column) = 0;
    virtual minute::SubstitutionFields& FoundSubstitutionFields(bool nomenclature) = 0;
};

// Modes of CopyColumnDefinitions.
inline const QString MinuteToCurrent = QStringLiteral("MINUTETOCURRENT");
inline const QString NomToCurrent = QStringLiteral("NOMTOCURRENT");
inline const QString CurrentToMinute = QStringLiteral("CURRENTTOMINUTE");
inline const QString CurrentToNom = QStringLiteral("CURRENTTONOM");

// Copies a whole set in `mode` (case-sensitive; any other mode shows its error
// message and changes nothing). A list column never carries a formula after a
// copy. The copies into the working set lay the minute sheet out again.
void CopyColumnDefinitions(MinuteSheetHost& window, const QString& mode);

// Finds the user column that stands in for each substitution field of the view.
void SetSubColumnFields(MinuteSheetHost& window);

// For a progress statement, the Quantity formula made of the progress columns shown.
void SetSituationSubTotalFormula(MinuteSheetHost& window);

} // namespace calc
