/*
 * Runs the zip layer's add and extract calls and turns the number they return into a text for the
 * user, empty on success. A ProgressRun object brackets each call, so the handlers installed by
 * the main window see its start, its percentages and its end. The add options and the handlers
 * live in function-local statics shared by successive runs, while extraction builds its options
 * afresh. ZipArchivePath and UnzippedFilePath are read from the globals, so they must be set
 * before the call. Emptying a folder stands apart from this and goes through the database file
 * helpers.
 */
#include "startup/ZipService.h"

#include "platform/dao/DatabaseFiles.h"
#include "platform/zip/Zip.h"
#include "startup/Globals.h"

#include <QDir>

#include <array>

namespace startup {

namespace {

// Texts of the zip side for its numbers 1 to 3 and of the unzip side for 12.
const char* const ZipBusyText =
    "Busy, can 't enter now - You tried to initiate another zip action within the same thread of "
    "execution before the last operation completes.  This could happen if your program tries to zip from "
    "within one of the event handlers.";
const char* const ZipUnexpectedEndText =
    "Unexpected end of ZIP file - When you add to an existing ZIP file, the original ZIP file contents "
    "are tested and intersecting item entries are removed so they can be replaced with new data. If the "
    "existing Zip file is corrupted, then the process of copying existing entries could fail as DynaZIP "
    "tries to extract more data than was found for the specified item in the ZIP file.";
const char* const ZipStructureInvalidText =
    "ZIP file structure invalid - The internal organization of the existing ZIP file has been damaged. "
    "Try fixing the ZIP file.  Be sure to make a backup copy first.";
const char* const UnzipSameDriveText =
    "This error occurs when you specify a Destination that is the same as the drive on which the ZIP "
    "file is located.  Since you may be removing the media, you can't extract to the same volume.  This "
    "may also be caused when you set the current directory to the same drive as the one containing the "
    "ZIP file and you try to extract to a UNC based path which has no corresponding drive letter.";

// Texts of the zip side's numbers 4 to 21.
constexpr std::array<int, 18> ZipTexts = {5234, 2534, 3960, 3861, 4633, 3688, 3416, 3451, 5882,
                                          6901, 2461, 3444, 1645, 3498, 2848, 2500, 1646, 6618};

// The options of the zip side, kept between runs.
zip::AddOptions& ZipOptions()
{
    static zip::AddOptions options;
    return options;
}

// Either member may be empty: ProgressRun tests them before calling, so a run also works when no
// handler is installed.
struct ProgressHandlers {
    zip::Progress progress;
    std::function<void()> finished;
};

ProgressHandlers& Handlers()
{
    static ProgressHandlers handlers;
    return handlers;
}

// One run's report: the progress bar goes back to 0 before the run, the run
// reports into it, and the end of the run is told whatever its outcome.
class ProgressRun {
public:
    ProgressRun()
    {
        if (Handlers().progress)
            Handlers().progress(0);
    }
    // Runs once the caller's return expression is evaluated, so the error text is already made
    // when the end is told. The finished handler must not throw, because an exception leaving a
    // destructor ends the program.
    ~ProgressRun()
    {
        if (Handlers().finished)
            Handlers().finished();
    }
    // A copy would tell the end of the same run twice.
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    // Returns a copy, so handlers replaced during a run take over its end report but not its
    // percentages.
    zip::Progress progress() const { return Handlers().progress; }
};

// For numbers without a text of their own: 22 on the zip side gives Text(2536), "22 " and
// Text(5032).
QString OtherErrorText(int code)
{
    return Text(2536) + QString::number(code) + QLatin1Char(' ') + Text(5032);
}

} // namespace

void ResetZipOptions()
{
    // Replacing the whole struct also drops the file comment and the progress handler left by the
    // previous run.
    ZipOptions() = zip::AddOptions{};
    ZipOptions().compressionLevel = 5;
}

QString ZipFilesToArchive(const QString& filePath)
{
    ResetZipOptions();
    zip::AddOptions& options = ZipOptions();
    options.compressionLevel = 5;
    options.fileComment = Text(1680);
    // Has to be a named local: a temporary would be destroyed at once and tell the end before the
    // file is added.
    const ProgressRun run;
    options.progress = run.progress();
    return ZipErrorText(zip::AddFile(G().ZipArchivePath, filePath, options));
}

QString UnzipArchive(const QString& archivePath, int item, bool /*replaceExisting*/, const QString& fileMask,
                     bool keepNames)
{
    zip::ExtractOptions options;
    options.mask = fileMask;
    options.item = item;
    const ProgressRun run;
    options.progress = run.progress();
    const QString& destination = G().UnzippedFilePath;
    const int code = keepNames ? zip::ExtractToFolder(archivePath, destination, options)
                               : zip::ExtractToFile(archivePath, destination, options);
    return UnzipErrorText(code);
}

void DeleteFolderFiles(const QString& folderPath)
{
    // Without this return an empty path would become "/" below, and the files of the root folder
    // would be deleted.
    if (folderPath.isEmpty())
        return;
    QString folder = folderPath;
    // The names are appended directly: "C:/tmp" and "a.txt" would otherwise give "C:/tmpa.txt".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The list is taken before the first deletion, so a name can belong to a sidecar that has
    // already gone with its database.
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    // The limit counts names looked at, skipped sidecars included, so a fuller folder keeps the
    // rest until another call.
    for (qsizetype i = 0; i < names.size() && i < 1001; ++i) {
        // A database's log goes with the database; a file in use stays.
        if (!dao::IsSidecarOfDatabase(folder + names[i]))
            dao::DeleteWithSidecars(folder + names[i]);
    }
}

QString ZipErrorText(int code)
{
    switch (code) {
    case 0: return {};
    case 1: return QString::fromLatin1(ZipBusyText);
    case 2: return QString::fromLatin1(ZipUnexpectedEndText);
    case 3: return QString::fromLatin1(ZipStructureInvalidText);
    default:
        // The table starts at number 4: 4 reads entry 0 (text 5234) and 21 reads entry 17 (text
        // 6618). Changing the bounds means changing the table's size too.
        if (code >= 4 && code <= 21)
            return Text(ZipTexts[std::size_t(code - 4)]);
        return OtherErrorText(code);
    }
}

// The two sides number their errors differently: 2 is Text(2902) here but ZipUnexpectedEndText on
// the zip side, so a number must go to the function of the side that returned it. Numbers without
// a case, such as 1 or 10, get the general text.
QString UnzipErrorText(int code)
{
    switch (code) {
    case 0: return {};
    case 2: return Text(2902);
    case 3: return Text(6163);
    case 4:
    case 5: return Text(5233);
    case 9: return Text(2850);
    case 11: return Text(1153);
    case 12: return QString::fromLatin1(UnzipSameDriveText);
    case 25: return Text(3728);
    case 28: return Text(2489) + QStringLiteral(" \r\n") + Text(6678);
    case 29: return Text(3362);
    case 39: return Text(2488);
    case 40: return Text(4257);
    case 41: return Text(4125);
    case 42: return Text(4126);
    case 44: return Text(4053);
    case 45: return Text(5495);
    case 46: return Text(3324);
    case 47: return Text(3829);
    case 48: return Text(5117);
    case 49: return Text(5120);
    case 50: return Text(2205);
    case 51: return Text(6843);
    default: return OtherErrorText(code);
    }
}

void SetZipProgressHandler(std::function<void(int percent)> progress, std::function<void()> finished)
{
    // Both handlers are replaced together, so a call that passes only `progress` also removes the
    // earlier `finished`.
    Handlers() = {std::move(progress), std::move(finished)};
}

} // namespace startup
