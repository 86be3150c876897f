// What the estimate's text document needs of its estimate window, and the
// state the window keeps for it while the estimate is open.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace dao {
class Database;
class Recordset;
} // namespace dao
namespace sheet {
class Workbook;
}
namespace startup {
class EstimateWindowBase;
}

namespace word {

// The open document of one estimate. The work file is a .docx in the
// temporary folder; the office program the user edits it in is another
// process, which holds the file open while its lock file lies beside it.
struct WordDocumentState {
    QString TheWordDocLinked;      // the work file's path; empty while no document was opened
    QDateTime TheDocumentFileDate; // the work file's time when this program last wrote or stored it
    QByteArray DocumentHash;       // the work file's content hash at that time
    QString TheParmsStringWord;    // the document's option letters
};

class WordDocumentWindow {
public:
    virtual ~WordDocumentWindow() = default;
    // The slot, the view letter and the focus.
    virtual startup::EstimateWindowBase& WordBase() = 0;
    virtual dao::Database WordDatabase() = 0;
    // The task recordset on WordProc (WPRMouseRecordset).
    virtual dao::Recordset& WordTaskRecords() = 0;
    // The task sheet is its sheet 1.
    virtual sheet::Workbook& WordEstimateBook() = 0;
    // The minute sheet is its current sheet.
    virtual sheet::Workbook& WordMinuteBook() = 0;
    // The key of the task whose minute is open.
    virtual QString WordOpenTask() const = 0;
    virtual void SetWordNeedToSave() = 0;
    // The VAT rate in percent and the currency code of the estimate.
    virtual double WordVatRate() const = 0;
    virtual QString WordCurrency() const = 0;
    virtual WordDocumentState& WordState() = 0;
};

} // namespace word
