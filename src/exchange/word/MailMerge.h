// The quotation letter: the estimate's quotation record, variables and totals
// (the totals also in words) gathered as a one-record data sheet, and merged
// into the merge fields of a letter template the user chooses.
#pragma once

#include "platform/dao/Dao.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace word {

// What the letter takes from its estimate.
struct LetterEstimate {
    QString filePath;
    dao::Database database; // its quotation record and versions
    QString totalText;      // the total excluding VAT as the task sheet shows it
    double total = 0;
    double vatRate = 0; // percent
    QString currency;
    QStringList variableNames;
    QStringList variableValues;
};

// The data sheet: merge field names and their values, in column order.
using LetterRecord = QList<QPair<QString, QString>>;
LetterRecord QuotationLetterRecord(const LetterEstimate& estimate);

// Writes `templatePath` (.docx or .dotx) as a document at `outputPath`, each merge field
// replaced by its value in `record` (names case-blind; a field with no value is kept).
// False with `error` set when the template cannot be read or the document written.
bool MergeLetterFields(const QString& templatePath, const QString& outputPath, const LetterRecord& record,
                       QString& error);

// Asks for a template when `templatePath` is empty, merges the record into a working copy
// in the temporary folder and opens it in the office program. `cancelled`: the user
// stopped it or a file could not be written.
void MailMergeQuotationDocument(const LetterEstimate& estimate, const QString& templatePath, bool& cancelled);

} // namespace word
