// Proposing the next quotation number of a management base: a prefix, possibly carrying
// the date and the user's initials, followed by a zero-padded counter.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace dao {
class Database;
}

namespace management {

struct NumberingSettings {
    bool firstFlag = false; // carried with the settings, not used by the proposal
    QString prefix;
    int digits = 5;
    int firstNumber = 0;
    bool editable = false;
    bool afterHighest = false; // mode 1; else the first free counter
    bool duplicatesRefused = false;
};

// The numbering of a base that has no settings of its own: the French prefix of the year,
// a counter of four digits from 1 after the highest one used, the proposal editable.
NumberingSettings DefaultNumbering();

// The numbering file of a base: its path with "tr2" in place of its last three letters.
QString NumberingFilePath(const QString& basePath);
// The settings of a numbering file; nothing when it cannot be read up to its sixth line.
// Digits outside 2 to 7 are taken as 5.
std::optional<NumberingSettings> ReadNumberingFile(const QString& path);
// Digits outside 2 to 7 are taken as 5.
int CheckedDigits(int digits);
// Writes the seven lines of a numbering file through a temporary file renamed over it;
// false with `error` set when it fails, the old file then untouched.
bool WriteNumberingFile(const QString& path, const NumberingSettings& settings, QString* error = nullptr);

// The prefix with its code blocks (text between two backslashes) expanded: the first
// "DD", "MM", "YYYY" (else "YY") become the date's parts, the first run of "L" (ten down
// to one) as many characters of the user name completed with "X"; backslashes removed.
QString ExpandPrefix(const QString& prefix, const QDate& today, const QString& userName);

// The counter proposed after the existing quotation numbers: only numbers beginning with
// the expanded prefix (case-blind) and followed by up to 8 digits count, in numeric order.
// After the highest, or the first free counter from the first number on (at least 1).
int ProposedCounter(const QStringList& numbers, const QString& expandedPrefix, const NumberingSettings& settings);
QString FormatQuotationNumber(const QString& expandedPrefix, int counter, int digits);

// The number proposed for a new quotation of `base`.
QString ProposeQuotationNumber(const dao::Database& base, const NumberingSettings& settings, const QDate& today,
                               const QString& userName);

} // namespace management
