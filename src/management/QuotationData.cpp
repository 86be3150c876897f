/*
 * Converts the fields of a quotation between their stored form and the texts of the windows:
 * contacts, addresses, masked dates and times, day serials, prices, version letters and user value
 * kinds. The conversions keep no state beyond a constant origin date; language texts and the
 * decimal separator come from startup. Joining and splitting work in pairs, so a separator changed
 * on one side must be changed on the other.
 */
#include "management/QuotationData.h"

#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace management {

namespace {

const QDateTime& DaySerialOrigin()
{
    static const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    return origin;
}

// The value of a two- or four-character part of a masked box: blanks ignored, 0 without digits.
int MaskPart(const QString& text, int from, int length)
{
    // " 5" and "5 " both read as 5. Remaining text that does not convert gives -1, below the lower
    // bound of each part the date reader checks.
    QString digits = text.mid(from, length);
    digits.remove(QLatin1Char(' '));
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : (digits.isEmpty() ? 0 : -1);
}

QString ProperCase(const QString& word)
{
    return word.left(1).toUpper() + word.mid(1).toLower();
}

} // namespace

VersionName NameOfVersion(int index)
{
    if (index + 1 == ResultVersionNumber)
        return {QString(), true};
    if (index < 0)
        return {};
    if (index < 26)
        return {QString(QChar(u'A' + index)), false};
    // Index 26 gives 26 / 26 - 1 = 0 and 26 % 26 = 0, hence "AA"; 52 gives "BA" and 701 gives
    // "ZZ".
    return {QString(QChar(u'A' + index / 26 - 1)) + QChar(u'A' + index % 26), false};
}

QStringList Civilities()
{
    QStringList list;
    for (const int n : {4775, 4549, 4550, 4643, 4641, 4642})
        list << startup::Text(n);
    return list;
}

QString JoinContact(const Contact& contact)
{
    return contact.civility.trimmed() + QLatin1Char(' ') + contact.name.trimmed();
}

SplitContactResult SplitContact(const QString& stored)
{
    const qsizetype blank = stored.indexOf(QLatin1Char(' '));
    const QString word = (blank < 0 ? stored : stored.left(blank)).toUpper();
    for (const QString& civility : Civilities())
        if (!word.isEmpty() && civility.toUpper() == word)
            return {{ProperCase(word), blank < 0 ? QString() : stored.mid(blank).trimmed()}, true};
    if (blank < 1)
        return {{QString(), stored}, false};
    return {{startup::Text(4775), stored}, true};
}

QString JoinAddress(const Address& address)
{
    return address.street.trimmed() + QStringLiteral(" | ") + address.postcode.trimmed() + QStringLiteral(" | ") +
           address.town.trimmed();
}

Address SplitAddress(const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('|'));
    // Bars after the second stay in the town: "a | b | c | d" gives the town "c | d".
    return {parts.value(0).trimmed(), parts.value(1).trimmed(), parts.mid(2).join(QLatin1Char('|')).trimmed()};
}

QString DateBoxText(const QDateTime& moment)
{
    // A moment at or before the origin, day serial 0, counts as no date, like an invalid one.
    return moment.isValid() && moment > DaySerialOrigin() ? moment.toString(QStringLiteral("dd.MM.yyyy"))
                                                          : EmptyDateMask;
}

QString TimeBoxText(const QDateTime& moment)
{
    return moment.isValid() && moment > DaySerialOrigin() ? moment.toString(QStringLiteral("hh:mm")) : EmptyTimeMask;
}

std::optional<QDateTime> ReadMaskedDateTime(const QString& dateText, const QString& timeText)
{
    if (dateText == EmptyDateMask)
        return std::nullopt;
    const int day = MaskPart(dateText, 0, 2);
    const int month = MaskPart(dateText, 3, 2);
    const int year = MaskPart(dateText, 6, 4);
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1996 || year > 2049)
        return std::nullopt;
    // Adding days to the first of the month lets 31.04 run over to 1 May; a QDate built from those
    // parts directly would be invalid.
    QDateTime moment(QDate(year, month, 1).addDays(day - 1), QTime(0, 0));
    if (timeText != EmptyTimeMask) {
        const int hour = MaskPart(timeText, 0, 2);
        const int minute = MaskPart(timeText, 3, 2);
        if (hour < 0 || hour > 24 || minute < 0 || minute > 60)
            return std::nullopt;
        moment = moment.addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
    }
    return moment;
}

double DaySerial(const QDateTime& moment)
{
    return double(DaySerialOrigin().msecsTo(moment)) / 86400000.0;
}

QDateTime FromDaySerial(double serial)
{
    // Rounding matters because a binary fraction can fall just short of a whole millisecond, which
    // truncation would lose.
    return DaySerialOrigin().addMSecs(qint64(std::llround(serial * 86400000.0)));
}

double NewVirtualNumber(const QDateTime& now)
{
    // One step of the sixth decimal is 0.0864 seconds, so moments that round to the same step get
    // the same key.
    return startup::RoundToDecimals(DaySerial(now), 6);
}

std::optional<double> ReadPriceText(const QString& text)
{
    const QString price = text.trimmed();
    if (price.isEmpty() || price == QLatin1String("-"))
        return 0.0;
    double value = 0;
    if (!startup::ReadTypedNumber(price, value))
        return std::nullopt;
    return value;
}

QString PriceText(double price)
{
    // QString::number writes a point whatever the locale and no group separators, so only the
    // decimal point is replaced: 1234.5 becomes "1234,50" with a comma.
    QString text = QString::number(price, 'f', 2);
    return text.replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

QString PriceBoxText(double price)
{
    return price == 0 ? QString() : PriceText(price);
}

UserValueKind KindOfUserValue(int n)
{
    if (n <= 50)
        return UserValueKind::Number;
    if (n <= 75)
        return UserValueKind::Text10;
    return n <= 85 ? UserValueKind::Text50 : UserValueKind::Text255;
}

int UserValueWidth(UserValueKind kind)
{
    switch (kind) {
    case UserValueKind::Number: return 0;
    case UserValueKind::Text10: return 10;
    case UserValueKind::Text50: return 50;
    case UserValueKind::Text255: return 255;
    }
    return 0;
}

int UserValueKindText(UserValueKind kind)
{
    // The sum relies on the order of the enumerators, Number being 0 and Text255 being 3.
    return 7620 + int(kind);
}

namespace {

class CodeKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        if (typed.size() != 1)
            return false;
        const char16_t code = typed[0].unicode();
        if (code < 32)
            return false;
        // Still accepted are the blank, "-", ".", "/", digits, unaccented letters and the
        // characters between "Z" and "a"; accented letters lie above "z".
        if ((code >= 33 && code <= 44) || (code >= 58 && code <= 64) || code > 122) {
            ui::Beep();
            return true;
        }
        if (code >= u'a' && code <= u'z') {
            // Inserting replaces the selection and writes at the cursor as typing would; returning
            // true then keeps the small letter from being entered as well. The cast requires the
            // filter to sit on a QLineEdit.
            static_cast<QLineEdit*>(watched)->insert(typed.toUpper());
            return true;
        }
        return false;
    }
};

} // namespace

void FilterCodeKeys(QLineEdit& box)
{
    // The box is the filter's parent and deletes it along with itself.
    box.installEventFilter(new CodeKeyFilter(&box));
}

void ReportBaseBusy()
{
    ui::MsgBox(startup::Text(6711) + QStringLiteral("\r\r") + startup::Text(6489), ui::vbInformation,
               startup::Text(6527));
}

} // namespace management
