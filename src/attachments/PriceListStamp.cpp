/*
 * Fetches a supplier's list page, turns the date in its price list link into a QDate, and reads
 * the day the configuration's base last recorded, so that a caller can compare the two. The web
 * side runs in steps: the page is read through the user's proxy, the date text is cut from its
 * links, then parsed in the order the caller names. The recorded side depends on local files
 * alone. Missing or unreadable input comes back as an empty optional, a failed download or a fixed
 * early day.
 */
#include "attachments/PriceListStamp.h"

#include "attachments/SupplierConfigurations.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/web/Http.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QFileInfo>
#include <QUrl>

namespace attachments {

namespace {

const QString PriceListMark = QStringLiteral("pricelist");
const QString DatedPriceListMark = QStringLiteral("trpricelist");
constexpr int StampLength = 8;
const QDate UnreadableUpdateDay(2000, 1, 1);
constexpr qint64 MostPageBytes = 4 << 20;
constexpr int PageTimeoutMs = 10000;

} // namespace

web::Proxy InternetProxy()
{
    const startup::Globals& g = startup::G();
    const QString kind = g.ProxyKind.trimmed().toUpper();
    if (g.ProxyHost.trimmed().isEmpty() || kind.isEmpty() || kind == QLatin1String("NOPROXY"))
        return {};
    return {g.ProxyHost.trimmed(), quint16(g.ProxyPort.trimmed().toUInt()), g.ProxyUser, g.ProxyPassword};
}

web::Download ReadPriceListPage(const QString& address)
{
    const QUrl page(address);
    if (address.isEmpty() || !page.isValid())
        return {QByteArray(), QStringLiteral("%1 ?").arg(address)};
    web::GetOptions options;
    options.maxBytes = MostPageBytes;
    options.stallTimeoutMs = PageTimeoutMs;
    options.proxy = InternetProxy();
    return web::Get(page, options);
}

QString UpdateDayText(const QDate& date)
{
    const QString separator = startup::G().DateSeparator;
    return date.toString(QStringLiteral("dd") + separator + QStringLiteral("MM") + separator + QStringLiteral("yyyy"));
}

std::optional<QString> PriceListDateText(const QStringList& links)
{
    for (const QString& link : links) {
        if (!link.contains(PriceListMark))
            continue;
        // The padding guarantees eight characters after the mark even when the link ends early:
        // "trpricelist050320" yields "05032000".
        const QString padded = link + QString(10, QLatin1Char('0'));
        const qsizetype at = padded.indexOf(DatedPriceListMark);
        return padded.mid(at + DatedPriceListMark.size(), StampLength).trimmed();
    }
    return std::nullopt;
}

std::optional<QDate> PriceListDate(const QString& dateText, StampOrder order)
{
    bool firstRead = false;
    bool secondRead = false;
    bool yearRead = false;
    const int first = dateText.left(2).toInt(&firstRead);
    const int second = dateText.mid(2, 2).toInt(&secondRead);
    const int year = dateText.mid(4, 4).toInt(&yearRead);
    // "03042024" is 3 April day first and 4 March month first; "25122024" read month first has no
    // month 25 and gives nothing.
    const QDate date = order == StampOrder::DayFirst ? QDate(year, second, first) : QDate(year, first, second);
    // The length is tested too, because a shortened text such as "0304202" would still parse, with
    // the year 202.
    if (dateText.size() != StampLength || !firstRead || !secondRead || !yearRead || !date.isValid())
        return std::nullopt;
    return date;
}

RecordedUpdate LastRecordedUpdate(const QString& configFile, RecordedUpdateKind kind)
{
    RecordedUpdate recorded;
    const QString base = ConfigurationBaseFile(configFile, QStringLiteral(".TRB"));
    recorded.baseExists = !base.isEmpty() && QFileInfo::exists(base);
    const QString file = ConfigurationBaseFile(configFile, QStringLiteral(".LUD"));
    if (file.isEmpty() || !QFileInfo::exists(file))
        return recorded;
    const std::optional<QStringList> lines = startup::ReadTextLines(file);
    bool isNumber = false;
    // The enum's value is the line's number counted from 1, so Prices reads index 3. A file too
    // short gives an empty text there, which is no number and ends as the unreadable day.
    const double serial = lines ? lines->value(int(kind) - 1).trimmed().toDouble(&isNumber) : 0;
    recorded.day = isNumber ? sheet::SerialToDate(serial) : UnreadableUpdateDay;
    return recorded;
}

} // namespace attachments
