// Reading and writing the shared management base (.TRC): clients, quotations, versions
// and the value lists. Every value goes in as a bound parameter; quotations are found by
// their exact key. A recording holds the base's write lock from its first read to its
// last write (ImmediateTransaction), so two workstations never record at once.
#pragma once

#include "management/ClientBook.h"

#include <QDateTime>
#include <QString>

#include <array>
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

// The quotation's deferred date; a quotation not found is left alone.
void WriteDelayedDate(const dao::Database& base, double virtualNumber, const QDateTime& delayed);

// A version of a quotation as tab 1 records it.
struct VersionFields {
    double stdPrice = 0;
    std::array<double, 4> variantPrices{};
    std::array<QString, 4> variantTexts;
    QString currency;
    QString whoQuotes; // looked up by string; an unknown one leaves VS-WhoQuoteNumber as it was
    QDateTime versionDate;
    qint32 qualityNumber = 0;
    QString comments; // stored as typed
};
// The outcome of a quotation as tab 2 records it: 0 none yet, 1 won, 2 the other outcome.
struct ResultFields {
    int result = 0;
    double amount = 0;
    QDateTime awardDate; // null: the zero date
    QString currency;
    QString comments; // stored as typed
};
// The quotation's state in the base; nothing when no quotation has that key.
std::optional<int> StoredState(const dao::Database& base, double virtualNumber);
// Writes version `number` of the quotation (rewriting the one an earlier attempt left) and
// its summary: state number + 1, who quoted, no result, the version's price and currency
// (the quotation's own when `currency` is blank).
void WriteVersion(const dao::Database& base, double virtualNumber, int number, const VersionFields& fields);
// Writes the result record (version 9999) and closes the quotation: state 9999, who quoted
// its highest version, the result, its amount and currency.
void WriteResult(const dao::Database& base, double virtualNumber, const ResultFields& fields);

// A recorded version as the base holds it.
struct StoredVersion {
    double stdPrice = 0;
    std::array<double, 4> variantPrices{};
    std::array<QString, 4> variantTexts;
    QString currency;
    std::optional<QString> whoQuotes; // the list's string, when the number is listed
    QDateTime versionDate;
    qint32 qualityNumber = 0;
    QString comments;
    int result = 0;
};
std::optional<StoredVersion> ReadVersion(const dao::Database& base, double virtualNumber, int number);
// The highest version number below the result's, 1 when the quotation has none.
int HighestVersionNumber(const dao::Database& base, double virtualNumber);
// The price of the result record when there is one, else of the highest version; 0 for none.
double LastVersionPrice(const dao::Database& base, double virtualNumber);

// The strings of a value list (ProjectKindTable, WhoQuoteTable, WhoManageTable), trimmed, in index order.
QStringList ValueListStrings(const dao::Database& base, const QString& table, const QString& prefix);

} // namespace management
