/*
 * Carries one supplier price list into that supplier's base, either from a local folder or from a
 * web page whose linked parts join into a zip archive. Prepare settles the names first, and Run
 * then checks the target, clears old files, fetches, fills a working base in the temp folder and
 * commits it. The steps share their state through members: the fetch leaves its files in
 * filesFolder_ under pricesFile_ and referencesFile_, and commit reads those names again. A step
 * that cannot go on throws Stop through Fail, which Run turns into a returned message. The dates
 * of the last update are written only after the new base has taken its place.
 */
#include "attachments/PriceListRun.h"

#include "attachments/ConfiguratorLaunch.h"
#include "attachments/PriceListFiles.h"
#include "attachments/PriceListStamp.h"
#include "attachments/SupplierConfigurations.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Error.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/shell/FileLock.h"
#include "platform/ui/Ui.h"
#include "platform/web/Http.h"
#include "platform/zip/Zip.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace attachments {

using startup::Text;

namespace {

// A provisional name that Prepare gives a web run; fetchWeb replaces it with the name found among
// the unpacked files.
const QString WebPricesFile = QStringLiteral("Tariff.txt");
const QString JoinedArchive = QStringLiteral("stretchedfile.zip");
const QString WebFilesFolder = QStringLiteral("PriceListFiles/");
const QString WebPricesPattern = QStringLiteral("PRICES(*].TXT");
const QString WebReferencesPattern = QStringLiteral("REFERENCES(*].TXT");
// Together with MostParts this bounds a web archive: 100 parts of 250000 bytes make at most
// 25,000,000 bytes.
constexpr qint64 MostPartBytes = 250000;
constexpr int MostParts = 100;
constexpr int PartTimeoutMs = 60000;
constexpr int UnpackTries = 2;

// The references file when `name` begins with its stem and ends with its extension (letter case ignored).
bool IsReferencesFileName(const QString& name, const QString& references)
{
    // With references "REFS.TXT" the dot is at 4, so "refs_05.txt" passes: it begins with "REFS"
    // and ends with ".TXT". A name without a dot, or with its only dot in front, is refused, since
    // an empty stem would match every name with that ending.
    const qsizetype dot = references.lastIndexOf(QLatin1Char('.'));
    if (name.isEmpty() || dot < 1)
        return false;
    const QString upper = name.toUpper();
    return upper.startsWith(references.left(dot).toUpper()) && upper.endsWith(references.mid(dot).toUpper());
}

// Two digits are a minimum width, not a limit: part 3 gives trdata03.bin and part 100 gives
// trdata100.bin. fetchParts and unpackParts both build their names here, so a part is read back
// under the number it was saved with.
QString PartFileName(int part)
{
    return QStringLiteral("trdata%1.bin").arg(part, 2, 10, QLatin1Char('0'));
}

// The first file of `folder` whose name matches `mask`, in name order.
QString FirstMatching(const QString& folder, const QString& mask)
{
    // Sorting by name makes the choice repeatable when several files match. The result is a bare
    // name without the folder, or an empty string when nothing matches.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        if (zip::MaskMatches(name, mask))
            return name;
    return QString();
}

} // namespace

// Missing stage, step and caption callbacks become empty functions, so the rest of the run calls
// them without a test. keepWaiting and waitTickMs stay as given and are handed on to the
// downloads.
PriceListRun::PriceListRun(PriceListSource source, PriceListProgress progress)
    : source_(std::move(source)), progress_(std::move(progress))
{
    if (!progress_.stage)
        progress_.stage = [](int) {};
    if (!progress_.step)
        progress_.step = [](int) {};
    if (!progress_.caption)
        progress_.caption = [](const QString&) {};
}

// Never returns: it throws Stop, and callers rely on that by going straight on as if the condition
// had held. Call it only beneath a handler for Stop, as in Run.
void PriceListRun::Fail(const QString& text, const QString& title, int icon)
{
    throw Stop{{text, title, icon}};
}

void PriceListRun::FailGeneral(const QString& error)
{
    Fail(Text(2516) + QStringLiteral("\r\n\r\n") + error, Text(1783), ui::vbCritical);
}

// The working copy has the same file name as the supplier's base but lies in the temp folder;
// baseFile_ must already be set by Prepare.
QString PriceListRun::workBase() const
{
    return startup::G().TempFolder + baseFile_;
}

// Must come before Run and the captions, because it fills the names they read. It only reads the
// configuration and looks for files; nothing is copied or deleted here.
void PriceListRun::Prepare()
{
    const QString config = ConfigurationFilePath(source_.configFile);
    baseName_ = ConfigurationValue(UpgradeSection, QStringLiteral("databasename"), config);
    baseFile_ = baseName_ + QStringLiteral(".TRB");
    referencesFile_ = ConfigurationValue(UpgradeSection, QStringLiteral("localfilereferences"), config);
    pageAddress_ = ConfigurationValue(UpgradeSection, QStringLiteral("remotehttpaddress"), config);
    filesFolder_ = startup::G().TempFolder;
    if (!source_.local) {
        chosenLocalFile_.clear();
        pricesFile_ = WebPricesFile;
        return;
    }
    chosenLocalFile_ = pricesFile_ = source_.fileName;
    // Only the ending counts, after trimming and in any letter case: "prices.xls " is a workbook,
    // "prices.xlsx" is not. A workbook run returns early, without looking for a references file in
    // its folder.
    pricesFileIsExcel_ = source_.fileName.trimmed().toUpper().endsWith(QLatin1String(".XLS"));
    if (pricesFileIsExcel_)
        return;
    // The user may have picked the references file itself. The actual name then replaces the
    // configured one, and the prices names are emptied so that fetchLocal copies references alone.
    if (IsReferencesFileName(source_.fileName, referencesFile_)) {
        referencesFile_ = source_.fileName;
        chosenLocalFile_.clear();
        pricesFile_.clear();
    }
    referencesFileFound_ = !referencesFile_.isEmpty() && QFileInfo::exists(source_.folder + referencesFile_);
}

QString PriceListRun::KindCaption() const
{
    if (!source_.local)
        return Text(4686);
    return Text(referencesFileFound_ ? 4645 : 4687);
}

QString PriceListRun::SourceCaption() const
{
    if (!source_.local)
        return Text(3630) + QLatin1Char(' ') + pageAddress_.toLower();
    return startup::ProperCase(source_.folder + (referencesFileFound_ ? referencesFile_ : chosenLocalFile_));
}

// An empty result means success; otherwise the message says why the run stopped.
std::optional<PriceListMessage> PriceListRun::Run()
{
    try {
        progress_.stage(1);
        progress_.caption(Text(1752));
        checkWriting();
        clearLeftovers();
        if (source_.local)
            fetchLocal();
        else
            fetchWeb();
        fill();
        commit();
        writeLastUpdateFile();
    } catch (const Stop& stop) {
        return stop.message;
    } catch (const dao::Error& error) {
        // FailGeneral throws Stop from inside this handler, and the Stop handler beside it does
        // not catch that, so a nested try is needed to turn a database error into a message too.
        try {
            FailGeneral(error.Description());
        } catch (const Stop& stop) {
            return stop.message;
        }
    }
    return std::nullopt;
}

std::optional<PriceListMessage> PriceListRun::Warning() const
{
    if (skippedLines_.isEmpty())
        return std::nullopt;
    QStringList lines;
    for (const int line : skippedLines_)
        lines << QString::number(line);
    return PriceListMessage{Text(TxtSkippedLines) + QLatin1Char(' ') + skippedFile_ + QStringLiteral("\r\n\r\n") +
                                lines.join(QStringLiteral(", ")),
                            Text(1783), ui::vbExclamation};
}

// Runs before anything is deleted or fetched, so a wrong configuration or a write-protected folder
// stops the run with the temp files untouched.
void PriceListRun::checkWriting()
{
    const QString folder = SupplierBaseFolder();
    if (!SupplierDirectoryAcceptsWriting(folder))
        Fail(Text(3461) + QStringLiteral("\r\n\r\n") + Text(6628), Text(1528), ui::vbCritical);
    const QString config = ConfigurationFilePath(source_.configFile);
    // These names are appended to folder paths whose files get deleted and overwritten, so they
    // must not carry a path of their own. Empty is allowed because Prepare empties the prices name
    // when the references file was chosen.
    const auto safe = [](const QString& name) { return name.isEmpty() || IsBareFileName(name); };
    const bool safeNames = safe(referencesFile_) && safe(pricesFile_);
    if (ConfigurationBaseFile(config, QStringLiteral(".TRB")).isEmpty() || baseName_.isEmpty() || !safeNames)
        Fail(Text(TxtBadBaseName) + QLatin1Char(' ') + source_.configFile, Text(1528), ui::vbCritical);
}

// commit later judges by a file's presence whether references came with this run, so a local run
// must not find an old copy in the temp folder. A file that cannot be removed therefore ends the
// run.
void PriceListRun::clearLeftovers()
{
    const QString temp = startup::G().TempFolder;
    QStringList names;
    // A workbook run copies no references file, so that name is left alone.
    if (!pricesFileIsExcel_)
        names << referencesFile_;
    names << pricesFile_;
    for (const QString& name : names)
        if (!name.isEmpty() && QFileInfo::exists(temp + name) && !QFile::remove(temp + name))
            Fail(Text(3521) + QLatin1Char(' ') + temp + name, Text(2118), ui::vbCritical);
}

// Either file may be missing without an error here: references are copied only if Prepare found
// them, and prices only if a name is set and the file exists.
void PriceListRun::fetchLocal()
{
    const QString temp = startup::G().TempFolder;
    const auto copy = [&](const QString& from, const QString& name, const QString& shown) {
        progress_.caption(Text(from == referencesFile_ ? 1797 : 1802) + QLatin1Char(' ') + source_.folder + name +
                          QLatin1Char(' ') + Text(3509));
        startup::FileFailure failure;
        if (!startup::CopyFileReplacing(source_.folder + from, temp + name, &failure))
            Fail(Text(3404) + QLatin1Char(' ') + shown + QStringLiteral("\r\n\r\n") + failure.description, Text(1803),
                 ui::vbCritical);
    };
    progress_.stage(4);
    if (referencesFileFound_)
        copy(referencesFile_, referencesFile_, referencesFile_);
    progress_.stage(6);
    if (!pricesFile_.isEmpty() && QFileInfo::exists(source_.folder + pricesFile_))
        copy(chosenLocalFile_, pricesFile_, chosenLocalFile_);
    progress_.stage(10);
}

void PriceListRun::fetchWeb()
{
    progress_.stage(2);
    const web::Download list = ReadPriceListPage(pageAddress_);
    if (!list.ok())
        Fail(Text(735) + QLatin1Char(' ') + pageAddress_, QString(), ui::vbExclamation);
    progress_.stage(3);
    // Every link after the first one naming the price list is a part of the archive.
    const QStringList links = web::PageLinks(list.body, QUrl(pageAddress_));
    QStringList parts;
    bool marked = false;
    // Page order matters, as the parts are numbered and joined in it. For links A, B, C, D where B
    // contains "pricelist", the parts are C and D. The test is case-sensitive, so "PriceList" does
    // not start the list.
    for (const QString& link : links) {
        if (marked)
            parts << link;
        else
            marked = link.contains(QLatin1String("pricelist"));
    }
    if (parts.size() > MostParts)
        Fail(Text(TxtTooManyParts) + QLatin1Char(' ') + pageAddress_, Text(2439), ui::vbCritical);
    // When the archive does not unpack, all parts are downloaded once more, since a damaged part
    // cannot be told from the others. Download and file errors do not come back here; they throw
    // out of the loop.
    for (int attempt = 1;; ++attempt) {
        progress_.stage(4);
        fetchParts(parts);
        if (unpackParts(int(parts.size())))
            break;
        if (attempt == UnpackTries)
            Fail(Text(3422) + QLatin1Char(' ') + startup::G().TempFolder + JoinedArchive, Text(1988), ui::vbCritical);
        progress_.caption(Text(2532));
    }
    // From here on the names are those really unpacked. Either can be empty if no file matches,
    // and commit counts an empty references name as nothing missing.
    pricesFile_ = FirstMatching(filesFolder_, WebPricesPattern);
    referencesFile_ = FirstMatching(filesFolder_, WebReferencesPattern);
    progress_.stage(10);
}

void PriceListRun::fetchParts(const QStringList& parts)
{
    const QString temp = startup::G().TempFolder;
    web::GetOptions options;
    options.maxBytes = MostPartBytes;
    options.stallTimeoutMs = PartTimeoutMs;
    options.keepWaiting = progress_.keepWaiting;
    options.waitTickMs = progress_.waitTickMs;
    options.proxy = InternetProxy();
    // Percentages need a known total; 50000 of 200000 bytes reports 25. Without a total the step
    // stays where it was, which also avoids dividing by zero.
    options.progress = [&](qint64 received, qint64 total) {
        if (total > 0)
            progress_.step(int(received * 100 / total));
    };
    // All old files under these numbers go before the first download, so a run that breaks off
    // cannot leave new parts mixed with old ones.
    for (int k = 1; k <= parts.size(); ++k) {
        const QString file = temp + PartFileName(k);
        if (QFileInfo::exists(file) && !QFile::remove(file))
            Fail(Text(3521) + QLatin1Char(' ') + file, Text(2118), ui::vbCritical);
    }
    progress_.stage(5);
    for (int k = 1; k <= parts.size(); ++k) {
        const QUrl address(parts[k - 1]);
        web::Download part = web::Get(address, options);
        // A failed part gets one immediate second try, but a stopped one does not: stopping is
        // final and ends the run below.
        if (!part.ok() && !part.stopped)
            part = web::Get(address, options);
        if (part.stopped)
            Fail(Text(6160), Text(2439), ui::vbCritical);
        if (!part.ok()) {
            const QString why = part.httpStatus >= 400 ? QStringLiteral("HTTP %1").arg(part.httpStatus) : part.error;
            Fail(part.tooLarge ? Text(TxtPartTooLarge) + QLatin1Char(' ') + parts[k - 1]
                               : Text(TxtDownloadFailed) + QLatin1Char(' ') + parts[k - 1] + QStringLiteral(" (") +
                                     why + QLatin1Char(')'),
                 Text(2439), ui::vbCritical);
        }
        progress_.step(0);
        QFile file(temp + PartFileName(k));
        if (!file.open(QIODevice::WriteOnly) || file.write(part.body) != part.body.size())
            Fail(Text(3521) + QLatin1Char(' ') + file.fileName(), Text(2118), ui::vbCritical);
    }
    progress_.stage(6);
    progress_.step(0);
}

// Returns false only when the extraction itself fails, which lets fetchWeb try again; trouble with
// the files on disk throws instead. partCount must equal the number of parts just fetched.
bool PriceListRun::unpackParts(int partCount)
{
    const QString temp = startup::G().TempFolder;
    const QString archive = temp + JoinedArchive;
    progress_.caption(Text(1987));
    if (QFileInfo::exists(archive) && !QFile::remove(archive))
        Fail(Text(3521) + QLatin1Char(' ') + archive, Text(2118), ui::vbCritical);
    progress_.stage(7);
    {
        // The inner block closes the joined file, so its buffered bytes are on disk before
        // ExtractToFolder opens it by name.
        QFile joined(archive);
        if (!joined.open(QIODevice::WriteOnly))
            Fail(Text(3521) + QLatin1Char(' ') + archive, Text(2118), ui::vbCritical);
        for (int k = 1; k <= partCount; ++k) {
            progress_.caption(Text(607) + QLatin1Char(' ') + PartFileName(k) + QLatin1Char(' ') + Text(6694) +
                              QLatin1Char(' ') + JoinedArchive);
            QFile part(temp + PartFileName(k));
            if (!part.open(QIODevice::ReadOnly) || joined.write(part.readAll()) < 0)
                Fail(Text(3521) + QLatin1Char(' ') + archive, Text(2118), ui::vbCritical);
            progress_.step(100);
        }
    }
    // The archive's files go to a folder of their own, so no earlier file is taken for a new one.
    progress_.stage(8);
    // Moves filesFolder_ away from the temp folder, so fetchWeb and commit look among the unpacked
    // files. Emptying it also clears what a failed first attempt left behind.
    filesFolder_ = temp + WebFilesFolder;
    QDir files(filesFolder_);
    if (files.exists() && !files.removeRecursively())
        Fail(Text(3521) + QLatin1Char(' ') + filesFolder_, Text(2118), ui::vbCritical);
    const int code = zip::ExtractToFolder(archive, filesFolder_);
    progress_.stage(9);
    return code == zip::UnzipOk;
}

// Marks the working base, merges in the previous one where that applies, and puts the result in
// place. The working file is deleted only after putInPlace has returned, so it remains in the temp
// folder if that step stops the run.
void PriceListRun::commit()
{
    const QString work = workBase();
    {
        // The block limits the life of these database objects: the base is opened exclusively and
        // must be closed again before the merge and the compacting can use the file.
        dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("PriceListMark"));
        dao::Database base = workspace.OpenDatabase(work, true);
        dao::TableDefCollection tables = base.TableDefs();
        // Looking up a missing table raises an error, so a non-zero number means that the table
        // must be created first.
        if (dao::ErrorNumberOf([&] { (void)tables[QStringLiteral("MatchReference")]; })) {
            dao::TableDef table = base.CreateTableDef(QStringLiteral("MatchReference"));
            table.Fields().Append(table.CreateField(QStringLiteral("JustForTest"), dao::dbText, 10));
            tables.Append(table);
        }
        dao::Recordset mark = base.OpenRecordset(QStringLiteral("MatchReference"), dao::dbOpenTable);
        // Edits the first record if there is one, so repeated runs do not pile up rows. The value
        // can only be set between AddNew or Edit and Update.
        if (mark.EOF_())
            mark.AddNew();
        else
            mark.Edit();
        mark.Fields(QStringLiteral("JustForTest")).setValue(QStringLiteral("CONFIG"));
        mark.Update();
        mark.Close();
        base.Close();
    }
    progress_.step(0);
    progress_.stage(20);
    const QString supplierBase = SupplierBaseFolder() + baseFile_;
    // A references file that is named but absent rules out the merge, unless the source is a
    // workbook.
    const bool referencesPresent = referencesFile_.isEmpty() || QFileInfo::exists(filesFolder_ + referencesFile_);
    if (QFileInfo::exists(supplierBase) && (pricesFileIsExcel_ || referencesPresent))
        mergeWithPrevious();
    // A workbook's "no discount" marks never reach the committed base.
    if (pricesFileIsExcel_) {
        dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("PriceListMark"));
        dao::Database base = workspace.OpenDatabase(work, true);
        // Runs after the merge, which therefore still meets the original marks. A PriceOff of -1
        // or null becomes 0, while 15 stays 15.
        base.Execute(QStringLiteral("UPDATE Articles SET PriceOff = 0 WHERE PriceOff IS NULL OR PriceOff < 0"));
        base.Close();
    }
    putInPlace();
    QFile::remove(work);
    progress_.stage(LastPriceListStage);
}

// Swaps the bases by renaming within one folder: the old base becomes the backup, then the new one
// takes its name. Until the first rename the old base stays under its own name, and each later
// failure removes the unfinished new file.
void PriceListRun::putInPlace()
{
    const QString folder = SupplierBaseFolder();
    const QString target = folder + baseFile_;
    const QString backup = baseFile_.chopped(3) + QStringLiteral(".bak");
    const QString fresh = target + QStringLiteral(".new");
    const auto openFailure = [&](const QString& error) {
        Fail(Text(3358) + QLatin1Char(' ') + baseFile_ + QStringLiteral("\r\n\r\n") + Text(1071) +
                 QStringLiteral("\r\n\r\n") + error,
             Text(1803), ui::vbCritical);
    };
    // Checked before the compacting, so a base in use elsewhere stops the run early. The error
    // object is built only for its description and is not thrown.
    if (shell::FileLock::IsLockedByOther(target))
        openFailure(dao::Error::Make(3356, {target}).Description());
    progress_.caption(Text(1663) + QLatin1Char(' ') + baseFile_);
    progress_.stage(23);
    // The new base is complete beside the old one before anything is renamed.
    QFile::remove(fresh);
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { dao::DBEngine::CompactDatabase(workBase(), fresh); }, &failure)) {
        QFile::remove(fresh);
        Fail(Text(3397) + QStringLiteral("\r\n\r\n") + failure.Description(), Text(1803), ui::vbCritical);
    }
    const bool previous = QFileInfo::exists(target);
    if (previous) {
        progress_.caption(Text(5782) + QLatin1Char(' ') + baseFile_ + QLatin1Char(' ') + Text(5911) + QLatin1Char(' ') +
                          backup);
        // QFile::rename does not overwrite, so the earlier backup has to go before the old base
        // can take its name.
        if (QFileInfo::exists(folder + backup) && !QFile::remove(folder + backup)) {
            QFile::remove(fresh);
            Fail(Text(3264) + QLatin1Char(' ') + folder + backup, Text(2118), ui::vbCritical);
        }
        if (!QFile::rename(target, folder + backup)) {
            QFile::remove(fresh);
            Fail(Text(3265) + QLatin1Char(' ') + baseFile_ + QLatin1Char(' ') + Text(5911) + QLatin1Char(' ') + backup,
                 Text(1472), ui::vbCritical);
        }
    }
    if (!QFile::rename(fresh, target)) {
        // The old base has already been moved away, so it is renamed back; otherwise the supplier
        // would be left without a base under the expected name.
        if (previous)
            QFile::rename(folder + backup, target);
        QFile::remove(fresh);
        Fail(Text(3397) + QStringLiteral("\r\n\r\n") + target, Text(1803), ui::vbCritical);
    }
    QFile::remove(startup::G().TempFolder + QStringLiteral("SISAutData.TRB"));
}

// The file holds two pairs of lines, articles first and prices second, each made of a readable
// text and the date as a serial number.
void PriceListRun::writeLastUpdateFile()
{
    progress_.step(100);
    const QString file = ConfigurationBaseFile(ConfigurationFilePath(source_.configFile), QStringLiteral(".LUD"));
    QStringList lines{QStringLiteral("Articles last upgrade"), QStringLiteral("0"),
                      QStringLiteral("Prices last upgrade"), QStringLiteral("0")};
    // Old lines are carried over so that a run updating only prices keeps the articles date, and
    // the reverse. A shorter file leaves the defaults in the remaining places, and lines after the
    // fourth are dropped.
    if (const std::optional<QStringList> old = startup::ReadTextLines(file))
        for (qsizetype i = 0; i < std::min<qsizetype>(old->size(), lines.size()); ++i)
            lines[i] = old->at(i);
    const auto record = [&](int first, const QString& words, const QDate& date) {
        lines[first] = words + QLatin1Char(' ') + UpdateDayText(date);
        lines[first + 1] = QString::number(qint64(sheet::DateToSerial(date)));
    };
    if (referencesWereImported_)
        record(0, QStringLiteral("Articles last upgrade"), referencesDate_);
    if (pricesApplied_)
        record(2, QStringLiteral("Prices last upgrade"), pricesDate_);
    startup::WriteTextLines(file, lines);
}

} // namespace attachments
