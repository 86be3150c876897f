// The quotation letter: the estimate's quotation record, variables and totals
// (the totals also in words) gathered as a one-record data sheet, and merged
// into the merge fields of a letter template the user chooses.
#pragma once

#include "platform/dao/Dao.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace word {

class WordDocumentWindow;

// A row of the bill as the letter lists it, at selling prices; a chapter has no figures.
struct LetterLine {
    QString label;
    QString designation;
    QString unit;
    bool priced = false;
    double quantity = 0;
    double unitPrice = 0;
    double total = 0;
};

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
    std::vector<LetterLine> lines; // the task sheet's rows
};

// The data sheet: merge field names and their values, in column order.
using LetterRecord = QList<QPair<QString, QString>>;
LetterRecord QuotationLetterRecord(const LetterEstimate& estimate);
// The fields of each bill line, in line order.
std::vector<LetterRecord> LetterLineRecords(const LetterEstimate& estimate);

// Writes `templatePath` (.docx or .dotx) as a document at `outputPath`, each merge field
// replaced by its value in `record` (names case-blind; a field with no value is kept). A
// table row that holds fields of `lines` is repeated once per line, each copy showing its
// line (no line: the row goes). A paragraph of the body that only held fields, all
// merged empty, goes too. False with `error` set when the template cannot be read or the
// document written.
bool MergeLetterFields(const QString& templatePath, const QString& outputPath, const LetterRecord& record,
                       QString& error, const std::vector<LetterRecord>& lines = {});

// The letter shipped with the program, in the program folder.
inline constexpr char ShippedLetterTemplate[] = "Lettre de devis.docx";
// The letter the letter tool takes without asking: the shipped one, while the letters
// folder holds no template of the user's; empty when the user is to choose.
QString DefaultLetterTemplate();

// The record as a workbook at `path`: headings in row 1, values in row 2; an older file is
// replaced. False once the failure is shown; an older file that cannot be deleted is only
// reported when `keepOldOnFailure`.
bool WriteLetterDataSheet(const LetterEstimate& estimate, const QString& path, bool keepOldOnFailure);

// The merge fields of the document at `documentPath` show the values of the data sheet at
// `dataSheetPath` (headings in row 1, values in row 2): their results are rewritten and the
// fields kept, so that a later merge updates them again. False when a file cannot be read
// or written.
bool UpdateMergeFieldResults(const QString& documentPath, const QString& dataSheetPath);

// The letter's data of the window's estimate.
LetterEstimate QuotationLetterEstimate(WordDocumentWindow& w);

// Writes the data sheet `dataSheetName` in the temporary folder; that is all for a given
// `templatePath` (the estimate's own document). Without one, asks for a template, makes
// sure the word processor is found (asking for it when it is not), merges the record into
// a working copy in the temporary folder and opens it there. `cancelled`: the user stopped
// it or the data sheet could not be written.
void MailMergeQuotationDocument(const LetterEstimate& estimate, const QString& templatePath,
                                const QString& dataSheetName, bool& cancelled);

} // namespace word
