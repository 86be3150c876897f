// The estimate's text document as the window keeps it: the work file, its
// recorded time and content, the option letters.
#pragma once

#include "estimatewindow/EstimateSession.h"
#include "exchange/word/WordDocumentWindow.h"

namespace estimatewindow {

// Adapter that answers the word exchange's questions from the estimate session, so that side needs
// no knowledge of the session. Only the document state is owned here; the rest is read from or
// passed on to the session, which must outlive this object.
class WordDocumentPart : public word::WordDocumentWindow {
public:
    explicit WordDocumentPart(EstimateSession& session) : session_(session) {}

    startup::EstimateWindowBase& WordBase() override { return *session_.Window; }
    dao::Database WordDatabase() override { return session_.WPRObject; }
    dao::Recordset& WordTaskRecords() override { return session_.WPRMouseRecordset; }
    // The workbook pointer is dereferenced unchecked, so the session must already hold the
    // workbook when this is called; the same goes for the minute book.
    sheet::Workbook& WordEstimateBook() override { return *session_.Workbooks[EstimateSession::EstimateSheetIndex]; }
    sheet::Workbook& WordMinuteBook() override { return *session_.Workbooks[EstimateSession::MinuteSheetIndex]; }
    QString WordOpenTask() const override { return session_.TaskCurrentlyOpen; }
    void SetWordNeedToSave() override { session_.Window->SetNeedToSave(); }
    double WordVatRate() const override { return session_.Options.TVADouble; }
    QString WordCurrency() const override { return session_.Options.MasterMoney; }
    word::WordDocumentState& WordState() override { return state_; }

private:
    EstimateSession& session_;
    word::WordDocumentState state_;
};

} // namespace estimatewindow
