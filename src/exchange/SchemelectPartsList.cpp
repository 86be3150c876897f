/*
 * Turns a fixed-width parts list into PartsListLine records. ReadPartsList loads and decodes the
 * whole file, splits it into lines and hands each to ReadPartsListLine, which cuts the columns and
 * derives the quantity and description from them. Columns missing from a short line come out empty
 * and do not fail the read.
 */
#include "exchange/SchemelectPartsList.h"

#include <QFile>
#include <QStringDecoder>

namespace exchange {

namespace {

constexpr int QuantityWidth = 10;
constexpr int ReferenceStart = 10;
constexpr int ReferenceWidth = 20;
constexpr int SupplierStart = 30;
constexpr int SupplierWidth = 20;
constexpr int PrefixLength = 3;

} // namespace

std::optional<double> PartsListQuantity(const QString& field)
{
    QString text = field.left(QuantityWidth);
    // The point is looked for before the comma and one separator at most is replaced, so "1,5"
    // becomes 1.5 while "1.234,5" keeps its comma, fails the conversion and gives none.
    qsizetype separator = text.indexOf(QLatin1Char('.'));
    if (separator < 0)
        separator = text.indexOf(QLatin1Char(','));
    if (separator >= 0)
        text[separator] = QLatin1Char('.');
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString PartsListDescription(const QString& supplier, const QString& reference)
{
    if (supplier.size() <= 2)
        return {};
    const QString prefix =
        supplier.startsWith(QLatin1String("MER")) ? QStringLiteral("MGE") : supplier.left(PrefixLength);
    return (prefix + reference).toUpper();
}

PartsListLine ReadPartsListLine(const QString& line)
{
    PartsListLine part;
    part.quantity = PartsListQuantity(line);
    part.reference = line.mid(ReferenceStart, ReferenceWidth).trimmed();
    part.supplier = line.mid(SupplierStart, SupplierWidth).trimmed();
    part.description = PartsListDescription(part.supplier, part.reference);
    return part;
}

std::optional<QList<PartsListLine>> ReadPartsList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Older CAD programs write Latin-1: text that is not UTF-8 is read so.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    QList<PartsListLine> parts;
    QStringList lines = text.split(QLatin1Char('\n'));
    // A closing newline leaves an empty last piece that is no part. An empty file thus gives an
    // empty list, not none, while blank lines further up stay as parts without a quantity.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        parts.append(ReadPartsListLine(line));
    }
    return parts;
}

} // namespace exchange
