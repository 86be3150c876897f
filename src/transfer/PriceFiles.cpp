/*
 * Offers the user an update of an article base from a newer local price file. The configuration's
 * price file pattern is read first, then the configurations with the same pattern are gathered,
 * and their folders are searched for files with a date in the name. The newest date is held
 * against the base's last recorded update, and only a later one leads to a question. The findings
 * reach the update window's side through the shared dialog globals, which are filled before that
 * window is created.
 */
#include "transfer/PriceFiles.h"

#include "attachments/ConfiguratorLaunch.h"
#include "attachments/PriceListStamp.h"
#include "attachments/SupplierConfigurations.h"
#include "attachments/SupplierUpdate.h"
#include "database/DirectoryFiles.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace transfer {

using startup::Text;

namespace {

constexpr int ProgramLanguageText = 7078;
constexpr int UpdateTitle = 583;
constexpr int NewerFileText = 7860;
constexpr int UpdateNowText = 7861;
constexpr int BracketDateLength = 9; // "]" stands this far after "["
constexpr int MostConfigurations = 501;
constexpr int MostFiles = 501;
const QString Upgrade = QStringLiteral("UPGRADE");
const QString References = QStringLiteral("localfilereferences");

QString ProgramLanguage()
{
    // Trimmed and upper case, so that it compares directly with the codes ReadPriceFileLanguage
    // takes from a file.
    return Text(ProgramLanguageText).trimmed().toUpper();
}

// The day of the base's last article update; a base never updated gives day 0.
QDate LastUpdateOfBase(const QString& configPath)
{
    const attachments::RecordedUpdate last =
        attachments::LastRecordedUpdate(configPath, attachments::RecordedUpdateKind::Articles);
    // With this fixed day a missing base still sets a limit: a file must be dated 2 January 2000
    // or later to count as newer.
    if (!last.baseExists)
        return QDate(2000, 1, 1);
    return last.day.value_or(sheet::SerialToDate(0));
}

// The configurations of the Windows folder whose price files are `references`.
QStringList ConfigurationsSharing(const QString& references)
{
    // File names are appended to this folder directly, so it has to end with a separator.
    const QString folder = startup::G().WindowsFolder;
    QStringList sharing;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("TRV-*.ini")}, QDir::Files, QDir::Name)) {
        if (sharing.size() >= MostConfigurations)
            break;
        // Only the configuration's own value is put in upper case here, so the caller must pass
        // `references` in upper case already or nothing matches.
        if (attachments::ConfigurationValue(Upgrade, References, folder + name).toUpper() == references)
            sharing << name;
    }
    return sharing;
}

} // namespace

QString ReadPriceFileLanguage(const QString& path)
{
    // A file that does not open leaves the line empty; the empty code is not a known one, and the
    // program's language results.
    QFile file(path);
    QString line;
    // Only the first line is read: price files run to a million lines.
    if (file.open(QIODevice::ReadOnly))
        line = QString::fromLatin1(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QLatin1String marker("LANG:");
    const qsizetype tag = line.toUpper().indexOf(marker);
    // A first line "lang:fr" gives FR through the tag, and "EN;4711" gives EN through its first
    // two characters.
    const QString code = (tag >= 0 ? line.mid(tag + marker.size(), 2) : line.left(2)).trimmed().toUpper();
    static const QStringList known{QStringLiteral("EN"), QStringLiteral("FR"), QStringLiteral("ES"),
                                   QStringLiteral("IT"), QStringLiteral("DE"), QStringLiteral("PT"),
                                   QStringLiteral("CN")};
    return known.contains(code) ? code : ProgramLanguage();
}

QDate BracketDateOfFileName(const QString& fileName)
{
    const qsizetype open = fileName.indexOf(QLatin1Char('['));
    // Only the first "[" and the first "]" of the name count, and exactly eight characters must
    // stand between them.
    if (open < 0 || fileName.indexOf(QLatin1Char(']')) != open + BracketDateLength)
        return QDate();
    // Text that is not a number converts to 0, which the check below turns into a null date.
    const auto number = [&](qsizetype from, qsizetype length) { return fileName.mid(from, length).toInt(); };
    const int first = number(open + 1, 2);
    const int second = number(open + 3, 2);
    const int year = number(open + 5, 4);
    if (first <= 0 || second <= 0 || year <= 0)
        return QDate();
    // The text "second first year" names the day first where the locale writes the day before the month.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // For "[01022005]" first is 1 and second is 2: a locale with the day first gives 2 January
    // 2005, one with the month first gives 1 February 2005. A pair out of range, such as month 13,
    // gives an invalid date, which FindNewerPriceFile skips.
    const bool dayFirst = format.indexOf(QLatin1Char('d')) < format.indexOf(QLatin1Char('M'));
    return dayFirst ? QDate(year, first, second) : QDate(year, second, first);
}

std::optional<NewerPriceFile> FindNewerPriceFile(const QString& configFile)
{
    const QString configPath = attachments::ConfigurationFilePath(configFile);
    const QString references = attachments::ConfigurationValue(Upgrade, References, configPath).toUpper();
    const QString folderOfConfigurations = startup::G().WindowsFolder;
    std::optional<NewerPriceFile> newest;
    // Counts the accepted files over all configurations together, not per folder; files without a
    // valid date or in another language do not use up the limit.
    int taken = 0;
    for (const QString& name : ConfigurationsSharing(references)) {
        const QString path = folderOfConfigurations + name;
        const QString pattern = attachments::ConfigurationValue(Upgrade, References, path);
        // The pattern needs at least one character before its four-character ending, as the filter
        // below cuts that ending off.
        if (pattern.size() < 5)
            continue;
        const QString folder =
            attachments::ConfigurationValue(Upgrade, QStringLiteral("defaultdirectory"), path) + QLatin1Char('/');
        const bool headed = attachments::ConfigurationSwitch(QStringLiteral("FIELDSREFERENCES"),
                                                             QStringLiteral("ignorefirstline"), path);
        // The pattern "PRICE.TXT" becomes "PRICE*.TXT", which also finds "PRICE[01022005].TXT".
        const QString filter = pattern.left(pattern.size() - 4) + QStringLiteral("*.") + pattern.right(3);
        for (const QString& file : QDir(folder).entryList({filter}, QDir::Files, QDir::Name)) {
            if (taken >= MostFiles)
                break;
            const QDate date = BracketDateOfFileName(file);
            // The language is compared only where the configuration skips the first line, as only
            // there is that line a heading and not an article.
            if (!date.isValid() || (headed && ReadPriceFileLanguage(folder + file) != ProgramLanguage()))
                continue;
            ++taken;
            // Of equal dates the first taken stays.
            if (!newest || date > newest->Date)
                newest = NewerPriceFile{folder, file, name, date};
        }
    }
    // The limit is the last update of the base of `configFile`, even when the file found belongs
    // to another configuration. A file of the same day is not newer.
    if (!newest || newest->Date <= LastUpdateOfBase(configPath))
        return std::nullopt;
    return newest;
}

bool CheckForNewerPriceFile(const QString& configFile, QWidget* owner)
{
    const std::optional<NewerPriceFile> newer = FindNewerPriceFile(configFile);
    if (!newer)
        return false;
    startup::Globals& g = startup::G();
    g.DialogParam2 = newer->Folder;
    g.DialogParam3 = newer->File;
    g.DialogReply = QStringLiteral("UPGFROMLOCAL");
    g.DialogParam1 = newer->ConfigFile;
    if (ui::MsgBox(Text(NewerFileText) + QStringLiteral("\r\r") + Text(UpdateNowText), ui::vbQuestion | ui::vbYesNo,
                   Text(UpdateTitle)) != ui::vbYes)
        return false;
    // The estimate windows stay disabled while the update runs, and the inner block destroys its
    // window before they are enabled again.
    startup::EnableEstimateWindows(false);
    {
        attachments::ConfigUpgrade update(owner);
        database::RunModal(update);
    }
    startup::EnableEstimateWindows(true);
    // True says that the window was shown, not that an update was carried out.
    return true;
}

} // namespace transfer
