// Reading and writing the shared management base (.TRC): clients, quotations, versions
// and the value lists. Every value goes in as a bound parameter; quotations are found by
// their exact key. A recording holds the base's write lock from its first read to its
// last write (ImmediateTransaction), so two workstations never record at once.
#pragma once

#include "management/ClientBook.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace dao {
class Database;
}

namespace management {

// The base's write lock for the life of the object: taken at once (waiting up to the
// engine's lock timeout, then failing with 3218), committed by Commit, else rolled back.
class ImmediateTransaction {
public:
    explicit ImmediateTransaction(const dao::Database& base);
    ~ImmediateTransaction();
    ImmediateTransaction(const ImmediateTransaction&) = delete;
    ImmediateTransaction& operator=(const ImmediateTransaction&) = delete;
    void Commit();

private:
    const dao::Database& base_;
    bool open_ = true;
};

// Every client in number order.
std::vector<ClientRecord> AllClients(const dao::Database& base);
// Adds the client or rewrites the one of its number. The company is cut to the column's width.
void WriteClient(const dao::Database& base, ClientRecord client);

// The quotation a number (trimmed, case-blind) is recorded under; nothing when none is.
std::optional<double> FindQuotationNumber(const dao::Database& base, const QString& number);
bool QuotationExists(const dao::Database& base, double virtualNumber);

// A quotation as tab 0 records it.
struct QuotationFields {
    QString clientNumber;
    QString quotationNumber;
    QString title;
    QString currency;
    QString comments;
    double estimatedPrice = 0;
    QDateTime boundDate;
    QDateTime delayedDate; // null: the zero date
    QString projectKind;   // looked up by string; unknown leaves the number as it was
    QString whoManages;
};
// Writes a new quotation (state 1) under `virtualNumber`, replacing the record of that key
// when there is one (its versions and result are then deleted).
void WriteNewQuotation(const dao::Database& base, double virtualNumber, const QuotationFields& fields);
// Rewrites the recorded quotation's fields; its state, number and key stay. False when
// no quotation has that key.
bool UpdateQuotation(const dao::Database& base, double virtualNumber, const QuotationFields& fields);

// The strings of a value list (ProjectKindTable, WhoQuoteTable, WhoManageTable), trimmed, in index order.
QStringList ValueListStrings(const dao::Database& base, const QString& table, const QString& prefix);

} // namespace management
