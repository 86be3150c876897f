/*
 * Reads a configurator's answer file into article lines and looks after the files that came with
 * it. ReadConfiguratorAnswer refuses the file as a whole when it is too large or no text, but
 * reports faulty lines one by one and reads on. The file functions take their paths from the
 * exchange record: zipping makes one archive of the kept files, rescuing copies them aside, and
 * clearing deletes the answer, the files and the archive. Clearing therefore has to come last,
 * after whatever still needs those files.
 */
#include "attachments/ConfiguratorAnswer.h"

#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "startup/ZipService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace attachments {

using startup::Text;

namespace {

const QString KeptFilesArchive = QStringLiteral("6.zip");

// The answer's own texts: no control character reaches the minute.
QString AnswerText(const QString& text)
{
    // A control character becomes a space rather than vanishing, so words parted by a tab stay
    // apart; spaces at the ends go.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        clean += c.category() == QChar::Other_Control ? QChar(u' ') : c;
    return clean.trimmed();
}

std::optional<double> AnswerNumber(QString text)
{
    const QString& separator = startup::G().DecimalSeparator;
    if (!separator.isEmpty() && separator != QLatin1String("."))
        text.replace(separator, QLatin1String("."));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

void RefuseAnswerFile(const QString& path)
{
    ui::MsgBox(Text(9731) + QLatin1Char(' ') + path, ui::vbCritical);
}

// The kept files of the exchange, in their order, up to the first empty one.
QStringList KeptConfiguratorFiles(const ConfigurationExchange& exchange)
{
    QStringList files;
    for (const QString& file : exchange.BinaryFiles) {
        // Stops at the gap: with files 1 and 3 set and 2 empty, just file 1 is kept.
        if (file.isEmpty())
            break;
        files << file;
    }
    return files;
}

} // namespace

std::optional<double> ParseAnswerPrice(const QString& text)
{
    const QString price = text.trimmed();
    if (price.isEmpty())
        return 0.0;
    // Example with a full stop as separator: 12,50 fails here, then its comma is replaced below
    // and 12.50 reads as 12.5.
    if (const std::optional<double> value = AnswerNumber(price))
        return value;
    // The first full stop and the first comma of the text as it came.
    const qsizetype stop = price.indexOf(QLatin1Char('.')), comma = price.indexOf(QLatin1Char(','));
    QString replaced;
    for (qsizetype i = 0; i < price.size(); ++i)
        replaced += i == stop || i == comma ? startup::G().DecimalSeparator : QString(price.at(i));
    return AnswerNumber(replaced);
}

std::optional<std::vector<AnswerLine>> ReadConfiguratorAnswer(const QString& path)
{
    const QFileInfo info(path);
    // The size is tested before reading, so an oversized file is not loaded at all.
    if (!info.isFile() || info.size() > MaxAnswerFileSize) {
        RefuseAnswerFile(path);
        return std::nullopt;
    }
    const std::optional<QStringList> lines = startup::ReadTextLines(path);
    if (!lines || std::any_of(lines->begin(), lines->end(), [](const QString& l) { return l.contains(QChar(0)); })) {
        RefuseAnswerFile(path);
        return std::nullopt;
    }
    std::vector<AnswerLine> answer;
    // Starts at 1 to pass over the heading. Lines skipped or left out do not count towards the
    // limit, as it looks at the articles taken.
    for (qsizetype n = 1; n < lines->size() && answer.size() < std::size_t(MaxAnswerLines); ++n) {
        const QString& line = lines->at(n);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        const qsizetype firstTab = line.indexOf(QLatin1Char('\t'));
        if (firstTab < 0) {
            ui::MsgBox(Text(9732) + QStringLiteral("\r\n") + line.left(AnswerFieldSize), ui::vbCritical);
            continue;
        }
        AnswerLine article;
        const std::optional<double> price = ParseAnswerPrice(line.left(firstTab));
        if (!price)
            ui::MsgBox(Text(5571) + QStringLiteral("\r\n") + line.left(firstTab).left(AnswerFieldSize), ui::vbCritical);
        article.price = price.value_or(UnreadableAnswerPrice);
        const QString rest = line.mid(firstTab + 1).left(AnswerFieldSize);
        // Further tabs belong to the description, where AnswerText turns them into spaces.
        const qsizetype secondTab = rest.indexOf(QLatin1Char('\t'));
        if (secondTab < 0) {
            ui::MsgBox(Text(5731) + QStringLiteral("\r\n") + rest, ui::vbCritical);
            article.reference = Text(5044);
            article.description = AnswerText(rest);
        } else {
            article.reference = AnswerText(rest.left(secondTab));
            article.description = AnswerText(rest.mid(secondTab + 1).left(AnswerFieldSize));
        }
        answer.push_back(std::move(article));
    }
    return answer;
}

QString ZipConfiguratorFiles(const ConfigurationExchange& exchange)
{
    const QStringList files = KeptConfiguratorFiles(exchange);
    const QString folder = QFileInfo(files.value(0)).absolutePath() + QLatin1Char('/');
    const QString archive = folder + KeptFilesArchive;
    if (QFileInfo::exists(archive) && !QFile::remove(archive)) {
        ui::MsgBox(Text(3425) + QLatin1Char(' ') + archive, ui::vbCritical, Text(2485));
        return QString();
    }
    // The zip service works through shared globals: the options are reset first, then the archive
    // path is set once and the files go into that archive. After an error the partial archive
    // stays on disk, and a later call for the same folder deletes it first.
    startup::ResetZipOptions();
    startup::G().ZipArchivePath = archive;
    for (const QString& file : files) {
        const QString error = startup::ZipFilesToArchive(file);
        if (!error.isEmpty()) {
            ui::MsgBox(error, ui::vbCritical, Text(2485));
            return QString();
        }
    }
    return archive;
}

void RescueConfiguratorFiles(const ConfigurationExchange& exchange, const QString& storeError)
{
    const QString folder = QFileInfo(exchange.ExchangeFile).absolutePath() + QLatin1Char('/') + Text(2439) +
                           QLatin1Char(' ') +
                           QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yy hh.mm.ss"));
    QDir().mkpath(folder);
    // Goes through all slots, past empty ones, so a file behind a gap that zipping leaves out is
    // rescued too.
    for (const QString& file : exchange.BinaryFiles)
        if (!file.isEmpty())
            QFile::copy(file, folder + QLatin1Char('/') + QFileInfo(file).fileName());
    const QString gap = QStringLiteral("\r\n\r\n");
    QString message = Text(3493) + gap + Text(4271) + QLatin1Char(' ') + folder + Text(1747) + gap + Text(6736) +
                      QLatin1Char(' ') + folder;
    if (!storeError.isEmpty())
        message += gap + storeError;
    ui::MsgBox(message, ui::vbCritical, Text(2499));
}

void ClearConfiguratorAnswer(const ConfigurationExchange& exchange)
{
    QFile::remove(exchange.ExchangeFile);
    for (const QString& file : exchange.BinaryFiles)
        if (!file.isEmpty())
            QFile::remove(file);
    // FillExchange puts the answer and the binary files in one folder, so this is the archive
    // ZipConfiguratorFiles made beside the first of them.
    QFile::remove(QFileInfo(exchange.ExchangeFile).absolutePath() + QLatin1Char('/') + KeptFilesArchive);
}

} // namespace attachments
