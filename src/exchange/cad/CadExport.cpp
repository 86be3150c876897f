/*
 * Reads the CAD export settings, prepares candidate lines for export and writes the fixed-column
 * text file. ReadCadExportSettings walks the file section by section; PrepareLine then applies the
 * filters, zero switch and prefix rules to one line at a time. MaterialFileWriter encodes the
 * prepared lines: Open comes first and writes the header, and Close gives the final result because
 * written bytes may still be buffered until then.
 */
#include "exchange/cad/CadExport.h"

#include "platform/sheet/Entry.h"

#include <QTextStream>

#include <cmath>

namespace cad {

namespace {

constexpr int MaxPrefixRules = 1001;
constexpr int MaxSettingLength = 255;
constexpr int QuantityWidth = 11;
constexpr int SchemelectWidth = 20;
constexpr int SeeExpertReferenceWidth = 50;
constexpr int SupplierWidth = 20;

enum class CadSection { Prefixes, Filters, Settings };

// The text after `key` on an upper-cased line, trimmed and cut.
QString CadSettingValue(const QString& line, int from)
{
    // `from` is a 1-based column on the whole line: "FAMILY=" has 7 characters, so its value
    // starts at 8.
    return line.mid(from - 1).trimmed().left(MaxSettingLength);
}

void ReadCadFilterLine(const QString& line, CadExportSettings& settings)
{
    if (line.contains(QLatin1String("USERFIELD=")))
        settings.userFieldFilter = CadSettingValue(line, 11);
    else if (line.contains(QLatin1String("FAMILY=")))
        settings.familyFilter = CadSettingValue(line, 8);
    else if (line.contains(QLatin1String("MANUFACTURER=")))
        settings.manufacturerFilter = CadSettingValue(line, 14);
}

// False when the rule is one too many.
bool ReadCadPrefixLine(const QString& line, CadExportSettings& settings)
{
    const int semicolon = line.indexOf(QLatin1Char(';'));
    if (semicolon < 0)
        return true;
    // The 1001st rule is still stored; one more makes the whole reading fail. Lines without a
    // semicolon were skipped above and do not count.
    if (settings.prefixRules.size() >= MaxPrefixRules)
        return false;
    settings.prefixRules.append(
        {line.left(semicolon).trimmed().toUpper(), line.mid(semicolon + 1).trimmed().toUpper().left(MaxSettingLength)});
    return true;
}

// An empty filter lets every line through; the test ignores case.
bool CadFilterPasses(const QString& filter, const QString& field)
{
    return filter.isEmpty() || field.trimmed().compare(filter, Qt::CaseInsensitive) == 0;
}

} // namespace

SettingsReading ReadCadExportSettings(const QString& path)
{
    SettingsReading reading;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return reading;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Latin1);
    if (in.readLine().trimmed().toUpper() != QLatin1String("[TARGETDIR]")) {
        reading.status = SettingsStatus::WrongFormat;
        return reading;
    }
    if (in.atEnd())
        return reading;
    CadExportSettings& settings = reading.settings;
    // The first ten characters of the second line are dropped without being looked at. The folder,
    // unlike the other settings, keeps its case.
    settings.targetFolder = in.readLine().mid(10).trimmed();
    CadSection section = CadSection::Prefixes;
    // Once [SETTINGS] is met, [FILTERS] no longer switches back. A prefix rule is stored by the
    // call inside the condition, and the early return there leaves the status at Failed.
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        const QString line = raw.trimmed().toUpper();
        if (line == QLatin1String("[SETTINGS]"))
            section = CadSection::Settings;
        else if (line == QLatin1String("[FILTERS]") && section != CadSection::Settings)
            section = CadSection::Filters;
        else if (section == CadSection::Prefixes && !ReadCadPrefixLine(raw, settings))
            return reading;
        else if (section == CadSection::Filters)
            ReadCadFilterLine(line, settings);
        else if (section == CadSection::Settings && line.contains(QLatin1String("PICKZEROVALUES=")))
            settings.zeroQuantitySwitch = CadSettingValue(line, 16);
    }
    if (settings.targetFolder.isEmpty())
        return reading;
    if (!settings.targetFolder.endsWith(QLatin1Char('/')) && !settings.targetFolder.endsWith(QLatin1Char('\\')))
        settings.targetFolder += QLatin1Char('/');
    reading.status = SettingsStatus::Read;
    return reading;
}

qint64 WholeQuantity(double quantity)
{
    if (!std::isfinite(quantity))
        return 0;
    if (quantity == std::floor(quantity))
        return qint64(quantity);
    const double rounded = std::nearbyint(quantity); // half to even in the default rounding mode
    // 2.5 gives 2 and 3.5 gives 4, while 0.3 or -0.5 ends here as 1 or -1. A true 0 has already
    // returned above, so PrepareLine can still recognise it.
    if (rounded == 0)
        return quantity < 0 ? -1 : 1;
    return qint64(rounded);
}

QString RemoveAccents(const QString& text)
{
    // The two strings pair up by position and hold capitals only, so the text has to be
    // upper-cased beforehand. Other characters pass unchanged, and the length stays the same.
    static const QString from = QStringLiteral("ÉÈÊËÀÄÂÎÏÔÖÛÜŸ");
    static const QString to = QStringLiteral("EEEEAAAIIOOUUY");
    QString plain = text;
    for (QChar& c : plain) {
        const int at = from.indexOf(c);
        if (at >= 0)
            c = to[at];
    }
    return plain;
}

std::optional<ExportedLine> PrepareLine(const CadExportSettings& settings, const CandidateLine& line,
                                        CadProgram program)
{
    ExportedLine exported;
    exported.quantity = WholeQuantity(line.quantity);
    const bool padded = program == CadProgram::Schemelect;
    const int referenceWidth = padded ? SchemelectWidth : SeeExpertReferenceWidth;
    exported.reference = line.reference.toUpper().left(referenceWidth);
    exported.supplier = line.supplier.toUpper().left(SupplierWidth);
    if (padded) {
        exported.reference = exported.reference.leftJustified(referenceWidth);
        exported.supplier = exported.supplier.leftJustified(SupplierWidth);
    }
    exported.supplier = RemoveAccents(exported.supplier);
    // The manufacturer filter sees the supplier as it came in, whereas the prefix rules below
    // compare with the cut, upper-cased one without accents.
    const bool passes = CadFilterPasses(settings.userFieldFilter, line.userField) &&
                        CadFilterPasses(settings.familyFilter, line.family) &&
                        CadFilterPasses(settings.manufacturerFilter, line.supplier);
    if (!passes || exported.reference.trimmed().isEmpty())
        return std::nullopt;
    if (exported.quantity == 0 && settings.zeroQuantitySwitch != QLatin1String("YES"))
        return std::nullopt;
    const QString supplier = exported.supplier.trimmed();
    // The loop goes on after a match, so rules for the same supplier add up in file order: "A"
    // then "B" turn "123" into "BA123". A rule with an empty supplier ends the list.
    for (const auto& [key, value] : settings.prefixRules) {
        if (key.isEmpty())
            break;
        if (key != supplier)
            continue;
        if (value == QLatin1String("-"))
            exported.reference = exported.reference.mid(1).trimmed();
        else
            exported.reference.prepend(value);
    }
    return exported;
}

QString MaterialHeader()
{
    // The titles begin at offsets 0, 11 and 31, where the quantity, the 20-character reference and
    // the supplier start.
    return QStringLiteral("@QUANTITE  @EQUATION           @MATFOUR");
}

QString MaterialLine(const ExportedLine& line)
{
    return QString::number(line.quantity).leftJustified(QuantityWidth) + line.reference + line.supplier;
}

bool MaterialFileWriter::Open(const QString& path)
{
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = file_.errorString();
        return false;
    }
    return writeLine(MaterialHeader());
}

bool MaterialFileWriter::Add(const ExportedLine& line)
{
    return writeLine(MaterialLine(line));
}

bool MaterialFileWriter::writeLine(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() + 2);
    for (const QChar c : text) {
        // A character outside the code page becomes a single "?", so it still takes one byte and
        // the columns stay aligned.
        const int code = sheet::Cp1252Code(c);
        bytes.append(code < 0 ? '?' : char(code));
    }
    bytes.append("\r\n");
    if (file_.write(bytes) == bytes.size())
        return true;
    error_ = file_.errorString();
    return false;
}

bool MaterialFileWriter::Close()
{
    // QFile::close returns no result, so the flush comes first to catch late write errors. An
    // error left by an earlier Add also makes the result false.
    const bool flushed = file_.flush();
    if (!flushed && error_.isEmpty())
        error_ = file_.errorString();
    file_.close();
    return flushed && error_.isEmpty();
}

} // namespace cad
