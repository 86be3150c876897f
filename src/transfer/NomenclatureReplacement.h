// An article of an article window put in the place of the article of a
// nomenclature row: the chosen values written into the minute line behind the
// row, with the article's document and workbook, then carried by the estimate
// window to the other lines the row stands for.
#pragma once

#include "platform/dao/Dao.h"
#include "transfer/LineUpdate.h"

#include <QDialog>
#include <QString>

#include <array>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

namespace transfer {

class ArticleWindowBase;

// The boxes of the replace dialog, bit i for box i.
enum NomenclatureReplaceBox : int {
    ReplaceDescription,
    ReplaceUnit,
    ReplacePrice,
    ReplaceCurrency,
    ReplaceSupplyKind,
    ReplaceDiscount,
    ReplaceTime,
    ReplaceTimeKind,
    ReplaceReference,
    ReplaceSupplier,
    ReplaceFamilly,
    ReplaceUserField,
    ReplaceForcedPrice,
    ReplaceUnused, // hidden, its bit kept as loaded
    ReplaceExtended,
    NomenclatureReplaceBoxCount
};

// The nomenclature's grouping modes (NomGroupTheRows).
enum NomenclatureGrouping : int { NomOneRowPerLine = 0, NomGroupedRows = 1, NomNoReplacement = 2 };

// What the replacement reads of the estimate: where values go, its currencies and named user columns.
struct NomenclatureEstimate {
    LineUpdateSubstitutes Substitutes; // of view N
    QStringList CurrencyCodes;         // by currency index (from 1)
    // The user columns (36..95) shown without formula and with a name: field and name.
    std::vector<std::pair<int, QString>> NamedUserColumns;
};

// What the replacement reads and calls of the estimate window showing view N.
class NomenclatureReplaceTarget {
public:
    virtual ~NomenclatureReplaceTarget() = default;
    virtual int NomGroupTheRows() const = 0;
    virtual bool GroupChangeIsLocked() const = 0;
    // The nomenclature sheet's current row, and the minute line behind `row`.
    virtual int NomenclatureRow() const = 0;
    virtual QString RowTaskKey(int row) const = 0;
    virtual double RowLineNumber(int row) const = 0;
    // The line `offset` rows from the current row: its description and reference; false
    // (told) when the row stands for no line.
    virtual bool SetTheNomRecordset(QString& description, QString& reference, int offset) = 0;
    // The minute lines, a table indexed on task key and line number.
    virtual dao::Recordset& MinuteLines() = 0;
    virtual NomenclatureEstimate Estimate() const = 0;
    // Carries the current row's line to the lines the row stands for (only its own line when
    // `onlyThisRow`), with its document and workbook when asked, then redraws the rows.
    virtual void ReportAllValues(bool onlyThisRow, bool document, bool workbook) = 0;
    virtual void SetNeedToSave() = 0;
    virtual void GiveFocusTOActiveControl() = 0;
};

// Replaces the article of the current nomenclature row by the window's current article.
void ReplaceArticleInNoms(ArticleWindowBase& window, NomenclatureReplaceTarget& target);

// Whether a minute line whose FreeField is `flags` keeps its article.
bool LineRefusesReplacement(const QString& flags, bool groupChangeIsLocked);

// The dialog asking which values to replace: the question in DialogParam7; OK puts "OK"
// into DialogParam8 and the ticked boxes into NomenclatureReplaceFields.
class NomArt : public QDialog {
    Q_OBJECT

public:
    explicit NomArt(QWidget* owner);

    QLabel* Label1 = nullptr;
    std::array<QCheckBox*, NomenclatureReplaceBoxCount> SSCheck1{};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

private:
    void Command1_Click();
};

} // namespace transfer
