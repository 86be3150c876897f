// The estimate window as the target of an article window replacing the article
// of a nomenclature row (view N).
#pragma once

#include "estimate/minute/MinuteRowProtection.h"
#include "transfer/NomenclatureReplacement.h"

#include <QObject>

#include <functional>

namespace estimatewindow {

struct EstimateSession;
class NomenclatureEditPart;
class NomenclatureEditHost;

class NomenclatureReplacePart : public QObject, public transfer::NomenclatureReplaceTarget {
    Q_OBJECT

public:
    // `substitutes`: the substitute fields of the view shown.
    NomenclatureReplacePart(EstimateSession& session, NomenclatureEditPart& edits, NomenclatureEditHost& host,
                            std::function<minute::SubstitutionFields()> substitutes, QObject* owner);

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
    NomenclatureEditPart& edits_;
    NomenclatureEditHost& host_;
    std::function<minute::SubstitutionFields()> substitutes_;
};

} // namespace estimatewindow
