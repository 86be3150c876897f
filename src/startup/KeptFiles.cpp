/*
 * Brings an older-format database to the current format by handing the engine the path and a dated
 * name for the original, then reports the outcome in a message box. The messages and the dated
 * name take words from the language table, so it must be loaded before a conversion runs.
 */
#include "startup/KeptFiles.h"

#include "platform/dao/Error.h"
#include "platform/dao/OlderFormat.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QDateTime>
#include <QFileInfo>

namespace startup {

QString DatedFileName(const QString& path, const QString& extension)
{
    const QFileInfo file(path);
    // One clock reading serves both date and time, so the two cannot straddle midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return file.absolutePath() + QLatin1Char('/') + file.fileName() + QLatin1Char(' ') + Text(2253) + QLatin1Char(' ') +
           now.toString(QStringLiteral("dd.MM.yy")) + QLatin1Char(' ') + Text(767) + QLatin1Char(' ') +
           now.toString(QStringLiteral("hh.mm.ss")) + extension;
}

void ConvertOlderFormatDatabase(const QString& path)
{
    const QFileInfo file(path);
    // suffix() omits the dot: "a.b.mdb" gives ".mdb" here, and a name without a suffix gets no
    // lone dot.
    const QString kept = DatedFileName(path, file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix());
    try {
        dao::ConvertOlderFormatFile(path, kept);
    } catch (const dao::Error& error) {
        // The engine's text for a damaged file also speaks of files not ours.
        const dao::Error refusal =
            error.Number() == 3049 ? dao::Error(3049, Text(8785).replace(QLatin1Char('|'), path)) : error;
        // Told here, whatever the caller then says of a base it could not open.
        ui::MsgBox(refusal.Description(), ui::vbCritical, Text(8782));
        throw refusal;
    }
    if (QFileInfo::exists(kept))
        ui::MsgBox(Text(8780) + Space + path + ParagraphGap + Text(8781) + Space + kept, ui::vbInformation, Text(8782));
}

void InstallOlderFormatConversion()
{
    dao::SetOlderFormatConversion(ConvertOlderFormatDatabase);
}

} // namespace startup
