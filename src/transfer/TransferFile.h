// The transfer file TRArticl.TMP of the temporary folder: the articles an
// article window sends to the minute (or to a group or a virtual base), one
// record of 21 lines each after a title line and the record count.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace transfer {

inline constexpr char TransferFileName[] = "TRArticl.TMP";
inline constexpr char TransferFileTitle[] = "Buffer to transfer data from articles database to minute";
inline constexpr int TransferRecordLines = 21;

// One record, article layout. Dates are day serials (days since 1899-12-30).
struct TransferArticle {
    QString description; // at most 255 characters
    QString reference;
    QString family;
    QString userField;
    QString supplier;
    QString unit;
    QString currency; // a three-letter code or the number of a currency
    int supplyKind = 0;
    double workTime = 0;
    int labourKind = 0;
    double unitPrice = 0;
    double discount = 0;
    double baseDate = 0;
    double articleDate = 0;
    double quantity = 0;
    double forcedPrice = 0;
    QString sourceLabel;  // "NN - Base.trb", at most 40 characters, or empty
    QString documentFile; // a file of the temporary folder, or empty
    QString workbookFile; // the same, optionally after "{NOCALC}"
    QString comment;      // at most 250 characters
    QString extras;       // items joined by ";"

    bool operator==(const TransferArticle&) const = default;
};

// TempFolder followed by the file name.
QString TransferFilePath();

// A number as the file holds it: the system's decimal separator, no
// thousands separator, a leading blank where a minus sign would stand.
QString TransferNumberText(double value);

// The record layout the reader is told to use: in the group layout line 1
// holds GroupRecordHead's 100 columns before the description.
enum class TransferLayout { Article, Group };

// Line 1 of a group-layout record: columns 1 to 10 the quantity, 11 to 20 the
// base's directory after a blank, 21 to 100 the base's file name, then the description.
QString GroupRecordHead(double quantity, int directory, const QString& baseFile, const QString& description);
// The same with the quantity's field as it stands (at most 10 characters).
QString GroupRecordHead(const QString& quantity, int directory, const QString& baseFile, const QString& description);

// A quantity for line 1 of a group-layout record: "." as decimal separator
// whatever the locale, at most `decimals` decimals and as many as fit in ten
// characters; empty when even the whole number does not fit.
QString GroupQuantityText(double quantity, int decimals);

// Writes the file whole through a temporary file renamed over the old one.
// Texts lose their double quotes (made apostrophes) and line breaks, and are
// cut to the sizes above. False when it could not be written.
bool WriteTransferFile(const QString& path, const std::vector<TransferArticle>& records,
                       TransferLayout layout = TransferLayout::Article);

// The records of the file; nothing when it cannot be read. Lines that are not
// numbers read 0; a file that ends inside a record gives the complete ones.
std::optional<std::vector<TransferArticle>> ReadTransferFile(const QString& path);

} // namespace transfer
