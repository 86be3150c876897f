// The quotation record as the management base and the estimate keep it: states and
// version names, the composite contact and address texts, the masked dates and times
// of the management windows, prices and comments as typed, and the fixed field order
// by which the user values of a quotation are addressed.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;

namespace management {

// QUO-StoredState: 0 never recorded, 1 to 9998 the version in preparation, 9999 closed.
constexpr int NeverRecordedState = 0;
constexpr int ClosedState = 9999;
// VS-VersionNumber of the result record.
constexpr int ResultVersionNumber = 9999;
constexpr int MaxRecordedVersions = 700;

// A version by its index counted from 0 (the version number - 1): its letters ("A" to
// "Z", then "AA" to "ZZ"), or the result record for the index of version number 9999.
struct VersionName {
    QString letters;
    bool result = false;
};
VersionName NameOfVersion(int index);

// The six civilities of the contact box, texts 4775, 4549, 4550, 4643, 4641, 4642;
// the first stands for an unknown one.
QStringList Civilities();

// A contact as stored: the civility, one blank, the name.
struct Contact {
    QString civility;
    QString name;
};
QString JoinContact(const Contact& contact);
// A contact whose first word is a civility (in any case) gives that civility in proper
// case and the rest as the name, a civility alone no name; any other gives civility
// text 4775 and the whole text. `hasCivilityWord` is false for another text without a
// blank after its first character.
struct SplitContactResult {
    Contact contact;
    bool hasCivilityWord = false;
};
SplitContactResult SplitContact(const QString& stored);

// An address as stored: street " | " postcode " | " town, each trimmed.
struct Address {
    QString street;
    QString postcode;
    QString town;
};
QString JoinAddress(const Address& address);
// Each part trimmed, a missing one empty.
Address SplitAddress(const QString& stored);

// The masks of an empty date box and an empty time box.
inline const QString EmptyDateMask = QStringLiteral("  .  .    ");
inline const QString EmptyTimeMask = QStringLiteral("  :  ");
// "dd.mm.yyyy" and "hh:nn" of a moment; the empty masks for the null one.
QString DateBoxText(const QDateTime& moment);
QString TimeBoxText(const QDateTime& moment);
// The date of a "dd.mm.yyyy" box with the time of an "hh:nn" box: day 1 to 31, month 1
// to 12, year 1996 to 2049, hour 0 to 24, minutes 0 to 60, each checked alone, the
// excess carried (31.02.2024 is 2 March 2024, 24:00 the next day). The empty time mask
// adds no time. Nothing for an invalid part or the empty date mask.
std::optional<QDateTime> ReadMaskedDateTime(const QString& dateText, const QString& timeText);
// Days since 30 December 1899, the time as the fraction, and back.
double DaySerial(const QDateTime& moment);
QDateTime FromDaySerial(double serial);
// A new quotation's key: the present moment as a day serial rounded to 6 decimals.
double NewVirtualNumber(const QDateTime& now);

// A price as typed: trimmed, empty or "-" alone is 0, the user's decimal separator,
// "," or "." before the decimals; nothing when it is no number.
std::optional<double> ReadPriceText(const QString& text);
// A price with two decimals and the user's separator; a price box's text, empty for 0.
QString PriceText(double price);
QString PriceBoxText(double price);

// The user values of a quotation, by number 1 to 90: 1 to 50 numbers, 51 to 75 texts
// of 10 characters, 76 to 85 of 50, 86 to 90 of 255. The base supplies their fields at
// positions 17 to 106 of Quotation and FilePath at position 107, after the 17 fields
// it always has; a value is found by its position, whatever the base names it.
constexpr int UserValueCount = 90;
constexpr int FilePathPosition = 107;
enum class UserValueKind { Number, Text10, Text50, Text255 };
UserValueKind KindOfUserValue(int n);
// The field position of user value n, and the widest text a text value keeps (0 for numbers).
constexpr int UserValuePosition(int n)
{
    return 16 + n;
}
int UserValueWidth(UserValueKind kind);
// The language texts naming the kinds: 7620 numbers, 7621, 7622, 7623 texts.
int UserValueKindText(UserValueKind kind);

// The key filter of a code box (quotation number, client number, telephone, fax): control
// characters pass, a to z become capitals, "!" to "," and ":" to "@" and every character
// above "z" are refused with a beep.
void FilterCodeKeys(QLineEdit& box);

// Another workstation holds the base's write lock: texts 6711 and 6489, nothing written.
void ReportBaseBusy();

} // namespace management
