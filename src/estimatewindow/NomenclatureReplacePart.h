// The estimate window as the target of an article window replacing the article
// of a nomenclature row (view N).
#pragma once

#include "estimate/nomenclature/NomenclatureEditing.h"
#include "transfer/NomenclatureReplacement.h"

#include <QObject>

namespace estimatewindow {

struct EstimateSession;

class NomenclatureReplacePart : public QObject, public transfer::NomenclatureReplaceTarget {
    Q_OBJECT

public:
    // `edits`: the nomenclature's edits, which carry the replaced article's values.
    NomenclatureReplacePart(EstimateSession& session, nomview::NomenclatureEditing& edits, QObject* owner);

    // The article windows reach the active estimate window's part through transfer::G().
    static void RouteReplacementsToActiveWindow();

    int NomGroupTheRows() const override;
    bool GroupChangeIsLocked() const override;
    int NomenclatureRow() const override;
    QString RowTaskKey(int row) const override;
    double RowLineNumber(int row) const override;
    bool SetTheNomRecordset(QString& description, QString& reference, int offset) override;
    dao::Recordset& MinuteLines() override;
    transfer::NomenclatureEstimate Estimate() const override;
    void ReportAllValues(bool onlyThisRow, bool document, bool workbook) override;
    void SetNeedToSave() override;
    void GiveFocusTOActiveControl() override;

private:
    EstimateSession& session_;
    nomview::NomenclatureEditing& edits_;
};

} // namespace estimatewindow
