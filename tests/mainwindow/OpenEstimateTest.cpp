/*
 * Opens estimates through the main window and checks what each attempt leaves: the slot and its
 * window, the working copy in the cache, the hold on the user's file, the recent list and the
 * global flags. A typical test builds a file with the fixture, queues the boxes it expects, calls
 * Open, then reads the state back from startup::G() and the estimatefile functions. Boxes must be
 * queued before the call that shows them, as the whole open runs inside it. Loops over several
 * files end a pass with Interrupt(), which leaves the working copy on disk; the recovery test
 * depends on that.
 */
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/EstimateOptions.h"
#include "mainwindow/OpenEstimate.h"
#include "platform/dao/OlderFormat.h"
#include "platform/shell/FileLock.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/zip/LibZip.h"
#include "platform/zip/Zip.h"
#include "startup/ArchiveComment.h"
#include "startup/GeneralUtilities.h"
#include "startup/MainSettings.h"
#include "startup/PasswordHash.h"
#include "startup/ZipService.h"
#include "toolbars/RecentFileTools.h"
#include "toolbars/UserInterfaceSettings.h"

#include <QDir>
#include <QFile>

using namespace mainwindow;
using namespace mainwindowtest;
using startup::Text;
using testsupport::Ui;

namespace {

class OpenEstimate : public EstimateFilesTest {};

TEST_F(OpenEstimate, ArchiveOpensOnAWorkingCopyRecordedInItsComment)
{
    const QString archive = Archive();
    Open(archive);

    ASSERT_EQ(OpenCount(), 1);
    // The slot is known only after the open. It indexes the per-estimate state, such as
    // EstimateIsZipped, and is the number the window carries as QuotationID.
    const int slot = startup::G().CurrentQuotationID;
    estimatewindow::Poste* window = Window(slot);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Quitting);
    EXPECT_EQ(window->QuotationID, slot);
    EXPECT_GT(window->Catalog()->topLevelItemCount(), 0);

    const QString working = Working(slot);
    EXPECT_TRUE(estimatefile::IsInsideCacheFolder(working));
    EXPECT_TRUE(QFileInfo(working).fileName().startsWith("Job~"));
    EXPECT_EQ(UserFile(slot), archive);
    EXPECT_TRUE(startup::G().Estimates.EstimateIsZipped[std::size_t(slot)]);
    // The record read back from the archive must name the working copy exactly: this is how a
    // later open finds a copy left by an interrupted run.
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(archive)), working);
    // The unpacked copy became the working copy; the archive is held.
    EXPECT_FALSE(QFileInfo::exists(estimatefile::EstimateFiles::Of(archive).CacheCopy()));
    // Two views of one hold: the first asks by slot, the second by path.
    EXPECT_TRUE(estimatefile::IsUserFileHeld(slot));
    EXPECT_TRUE(startup::IsFileLocked(archive));
    EXPECT_FALSE(startup::G().OperationRunning);
    EXPECT_FALSE(startup::G().EstimateBeingOpened);
    EXPECT_EQ(frame->StatusText(), Text(5453));
}

TEST_F(OpenEstimate, TheArchiveNamedIsTheOneUsedWhenAnotherDiffersOnlyInCase)
{
    const QString lower = Archive();
    const QString upper = testsupport::Home() + "jobs/Job.DVZ";
    // QFile::copy does not overwrite, so on a file system that ignores case the copy fails and the
    // test stops here. The copy is taken before any open, so neither archive has a record of this
    // run yet.
    ASSERT_TRUE(QFile::copy(lower, upper));
    Open(upper);
    ASSERT_EQ(OpenCount(), 1);
    const int slot = startup::G().CurrentQuotationID;
    EXPECT_EQ(UserFile(slot), upper);
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(upper)), Working(slot));
    // The archive that was not named stays without a record; a lookup that ignored case would have
    // found the working copy here too.
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(lower)), "");
}

// Paths are shown and recorded as they are named on disk, whatever their
// letters; a recent entry whose file has gone says so and leaves the list.
TEST_F(OpenEstimate, MixedCasePathsAreShownAndRecordedAsOnDisk)
{
    const QString archive = testsupport::Home() + "Chantiers/DV-017 DUPONT maison.DVZ";
    ASSERT_TRUE(WriteShippedEstimate(ShippedEstimate::Sample, archive));
    const QString other = Archive("Autre");
    startup::SaveMainSettings(); // read again when the last estimate closes
    startup::G().MenusReady = true;
    // The window's title while the estimate is open.
    const auto openAndClose = [&](const QString& path) {
        // ASSERT macros need a function returning void, so this lambda reports failure through its
        // result: "not open" and "not closed" match no file name, and the caller's comparison
        // fails with a readable word.
        Open(path);
        estimatewindow::Poste* window = CurrentWindow();
        if (!window)
            return QString("not open");
        const QString title = window->windowTitle();
        window->NeedToSave = false; // closed unchanged: no save question
        // Item 3 closes the estimate, which the open count confirms on return.
        qint16 close = 3;
        static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(close);
        return OpenCount() == 0 ? title : QString("not closed");
    };

    // A title shows the file's name as on disk, without its folders.
    for (const QString& path : {archive, other})
        EXPECT_EQ(openAndClose(path), QFileInfo(path).fileName());
    // The latest file comes first: the archive was opened before the other, so it is now second.
    // Unused places of the four are empty strings.
    EXPECT_EQ(toolbars::ReadRecentFiles(), QStringList({other, archive, "", ""}));
    // The pointer is kept to the end of the test, where the same button must be hidden once a
    // single entry is left.
    const toolbar::Tool* second = frame->SSToolBarsMDITR->tool("ID_RecentFile2");
    EXPECT_EQ(second->caption(), "&2 " + toolbars::ShortenRecentFilePath(archive));
    EXPECT_TRUE(toolbars::ShortenRecentFilePath(archive).endsWith("/DV-017 DUPONT maison.DVZ"));

    // The entry opens its file, which becomes the first.
    frame->SSToolBarsMDITR_ToolClick("ID_RecentFile2");
    ASSERT_EQ(OpenCount(), 1);
    EXPECT_EQ(UserFile(startup::G().CurrentQuotationID), archive);
    // The order below is already right although the estimate was not closed through its menu: the
    // recent list is written by the open.
    Interrupt();
    EXPECT_EQ(toolbars::ReadRecentFiles(), QStringList({archive, other, "", ""}));

    // Gone from the disk: its message, then the entry leaves the list.
    ASSERT_TRUE(QFile::remove(archive));
    // The archive is first in the list at this point, so it is entry 1 that meets the missing
    // file. Afterwards the other file moves up into its place and its caption is renumbered.
    Ui().expectBox(Text(2592));
    frame->SSToolBarsMDITR_ToolClick("ID_RecentFile1");
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_EQ(toolbars::ReadRecentFiles(), QStringList({other, "", "", ""}));
    EXPECT_EQ(frame->SSToolBarsMDITR->tool("ID_RecentFile1")->caption(),
              "&1 " + toolbars::ShortenRecentFilePath(other));
    EXPECT_FALSE(second->visible());
}

TEST_F(OpenEstimate, DatabaseOpensOnACopyNamedInItsOptions)
{
    const QString database = Database();
    Open(database);

    ASSERT_EQ(OpenCount(), 1);
    const int slot = startup::G().CurrentQuotationID;
    const QString working = Working(slot);
    EXPECT_TRUE(estimatefile::IsInsideCacheFolder(working));
    EXPECT_EQ(UserFile(slot), database);
    EXPECT_FALSE(startup::G().Estimates.EstimateIsZipped[std::size_t(slot)]);
    EXPECT_TRUE(estimatefile::IsUserFileHeld(slot));
    // For a database the record lies in the user's file itself, so the hold is given up before it
    // is read; the slot's working copy was noted earlier.
    estimatefile::ReleaseUserFile(slot);
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(database)), working);
}

TEST_F(OpenEstimate, AFileAlreadyOpenIsRefused)
{
    const QString archive = Archive();
    Open(archive);
    ASSERT_EQ(OpenCount(), 1);
    // The list of cache files is taken while the first estimate is open, so that a refused open
    // that unpacked or copied something would show as a difference.
    const QStringList cache = CacheFiles();

    // The same archive, and its database name beside it.
    Ui().expectBox(Text(5166));
    Open(archive);
    // The name beside the archive gets a message of its own, 5165, where the archive itself gets
    // 5166. Both leave the first estimate as the only one open.
    Ui().expectBox(Text(5165));
    Open(testsupport::Home() + "jobs/Job.dev");
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_EQ(CacheFiles(), cache);
    EXPECT_FALSE(startup::G().OperationRunning);
}

TEST_F(OpenEstimate, AFileAnotherProgramHoldsIsRefused)
{
    for (const QString& path : {Archive("Shared"), Database("Base")}) {
        shell::FileLock other;
        // A shared lock is enough to refuse the open: the program wants the file for itself. The
        // lock object lives for one pass, so each file has its own.
        ASSERT_TRUE(other.lock(path, shell::FileLock::Mode::Shared));
        Ui().expectBox(Text(2607));
        Open(path);
        EXPECT_EQ(OpenCount(), 0) << path.toStdString();
        EXPECT_TRUE(CacheFiles().isEmpty()) << path.toStdString();
    }
}

TEST_F(OpenEstimate, AnInterruptedRunIsTakenUpWithARecoveryCopy)
{
    for (const QString& path : {Archive("Zipped"), Database("Plain")}) {
        Open(path);
        ASSERT_EQ(OpenCount(), 1);
        const QString working = Working(startup::G().CurrentQuotationID);
        // Stands for a run that ended midway: the slot is gone but the working copy and the record
        // naming it remain, which the assertion below makes sure of before the second open.
        Interrupt();
        ASSERT_TRUE(QFileInfo::exists(working));

        // secondsWaited() is a running total over the test, so only the difference across the
        // second open measures the banner.
        const double waited = Ui().secondsWaited();
        Open(path);
        ASSERT_EQ(OpenCount(), 1) << path.toStdString();
        const int slot = startup::G().CurrentQuotationID;
        // The second open finds the left copy through the record and goes on with it under the
        // same name, instead of making a new one.
        EXPECT_EQ(Working(slot), working);
        EXPECT_EQ(UserFile(slot), path);
        EXPECT_GE(Ui().secondsWaited() - waited, 1.0); // the banner
        // Nothing unpacked beside the left copy.
        EXPECT_FALSE(QFileInfo::exists(estimatefile::EstimateFiles::Of(path).CacheCopy()));
        const QString base = QFileInfo(path).completeBaseName();
        const QString extension = QFileInfo(path).suffix().toUpper();
        // The first pass leaves its recovery copy in this folder, so the second must filter by its
        // own base name, "Plain" after "Zipped". The copy takes the extension of the user's file,
        // in capitals.
        const QStringList recovered = CacheFiles("RecoverTRV").filter(base + " " + Text(2519));
        ASSERT_EQ(recovered.size(), 1) << path.toStdString();
        EXPECT_TRUE(recovered.first().endsWith("." + extension));
        Interrupt();
    }
}

TEST_F(OpenEstimate, ACommentNamingAFileOutsideTheCacheIsIgnored)
{
    const QString archive = Archive();
    const QString outside = testsupport::Home() + "elsewhere.dev";
    testsupport::WriteFile(outside, "not a working copy");
    // Plants a record by hand in the place where the open writes its own. The file it names
    // exists, so only its position outside the cache can rule it out. An empty result means the
    // comment was written.
    ASSERT_EQ(startup::AddCommentToZip(archive, outside), "");

    Open(archive);
    ASSERT_EQ(OpenCount(), 1);
    const QString working = Working(startup::G().CurrentQuotationID);
    EXPECT_NE(working, outside);
    EXPECT_TRUE(estimatefile::IsInsideCacheFolder(working));
    // No recovery copy and an untouched outside file show that the record was not followed at all,
    // not even to save what it named.
    EXPECT_TRUE(CacheFiles("RecoverTRV").isEmpty());
    EXPECT_EQ(testsupport::ReadFile(outside), "not a working copy");
}

// Gives the database the opening password "Secret".
void ProtectWithPassword(const QString& database)
{
    // Opened exclusively, and closed at the end so that the open under test does not find the file
    // in use.
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(database, true);
    // Any earlier row goes first, so that the label has one value and the check cannot read an old
    // one.
    db.Execute("DELETE FROM OptionsTextTable WHERE OptionTextLabel = 'QuotePassword'");
    db.Execute("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES ('QuotePassword', ?)",
               {startup::HashPassword("Secret", startup::PasswordCase::Blind)});
    db.Close();
}

TEST_F(OpenEstimate, TheOpeningPasswordIsChecked)
{
    struct Case {
        const char* answer;
        const char* box; // expected message, none for a cancel
        bool opens;
    };
    // A wrong answer gets message 4819, an empty one stands for a cancel and ends without a box,
    // and " secret " opens: the hash is made blind to case and the spaces around the answer do not
    // count.
    const Case cases[] = {{"wrong", "4819", false}, {"", nullptr, false}, {" secret ", nullptr, true}};
    for (const Case& c : cases) {
        // Each case has a database of its own, for example "Locked wrong"; for the cancel the
        // trailing space is trimmed and the name is just "Locked".
        const QString database = Database(QString("Locked %1").arg(c.answer).trimmed());
        ProtectWithPassword(database);
        // The last argument is true only for the empty answer, which makes the scripted input a
        // cancel rather than an empty text.
        Ui().expectInput(Text(2418), c.answer, *c.answer == 0);
        if (c.box)
            Ui().expectBox(Text(QString(c.box).toInt()));
        Open(database);
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(OpenCount(), c.opens ? 1 : 0);
        if (!c.opens) {
            // No slot, no working copy, no record left behind.
            EXPECT_TRUE(CacheFiles().isEmpty());
            EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(database)), "");
            EXPECT_FALSE(startup::IsFileLocked(database));
        }
        Interrupt();
    }
}

// An older file is converted after the question (No leaves it as it was, Yes
// opens it converted, with a copy of the original beside it), a damaged one is
// called damaged and neither opens nor changes. A file that lost its text
// options opens.
TEST_F(OpenEstimate, OlderAndDamagedFilesSayWhatTheyAre)
{
    const QStringList damaged = {Text(4857) + "\n\n" + Text(9461)};
    // 500 and 601 are older versions and raise the conversion question. 1e10 does not fit in a
    // 32-bit int and -1 is below any version, so both must be reported as damage instead of being
    // converted.
    const struct {
        const char* name;
        QVariant version;
        bool older;
    } cases[] = {{"Ancien", 500, true}, {"Ancien 6", 601, true}, {"Abime", 1e10, false}, {"Abime moins", -1, false}};
    const auto setVersion = [](const QString& database, const QVariant& version) {
        dao::Database db = dao::DBEngine::OpenDatabase(database);
        db.Execute("UPDATE OptionsTable SET OptionValue = ? WHERE OptionLabel = 'VersionIdentifier'", {version});
        db.Close();
    };
    // Opens the file read-only, so looking does not change it, and gives 0 when the version row is
    // missing, a value that no check below accepts.
    const auto versionOf = [](const QString& database) {
        dao::Database db = dao::DBEngine::OpenDatabase(database, false, true);
        dao::RowReader rows =
            db.ReadRows("SELECT OptionValue FROM OptionsTable WHERE OptionLabel = 'VersionIdentifier'");
        const int version = rows.Next() ? rows.Value(0).toInt() : 0;
        db.Close();
        return version;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString database = Database(c.name);
        setVersion(database, c.version);
        // Read after the version was set, so the comparison below sees only what the open did.
        const QByteArray before = testsupport::ReadFile(database);
        const QString box = c.older ? Text(4095) : Text(4077) + " " + database + " " + damaged.front();
        Ui().expectBox(box, ui::vbNo);
        Open(database);
        EXPECT_TRUE(Ui().shownBoxes().last().prompt.startsWith(box));
        EXPECT_EQ(OpenCount(), 0);
        // Files of the 600 family are compacted before the question; their content stays.
        if (c.version != 601)
            EXPECT_EQ(testsupport::ReadFile(database), before);
        else
            EXPECT_EQ(versionOf(database), 601);
        EXPECT_TRUE(CacheFiles().isEmpty());
        EXPECT_FALSE(startup::IsFileLocked(database));
    }

    // Three starting points, all brought to 603. Even 602, one step behind, is asked about and
    // leaves a copy; the second box comes after the Yes.
    for (const int version : {419, 512, 602}) {
        SCOPED_TRACE(version);
        const QString database = Database(QStringLiteral("Converti %1").arg(version));
        setVersion(database, version);
        Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686));
        Open(database);
        EXPECT_EQ(OpenCount(), 1);
        Interrupt();
        const QString copy =
            QFileInfo(database).absolutePath() + "/" + Text(984) + " " + QFileInfo(database).fileName();
        EXPECT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(versionOf(database), 603);
    }

    const QString database = Database("Sans textes");
    {
        dao::Database db = dao::DBEngine::OpenDatabase(database);
        db.TableDefs().Delete("OptionsTextTable");
        db.Close();
    }
    // The table is deleted before packing, so the archive holds the incomplete database. An empty
    // result means the packing succeeded.
    ASSERT_EQ(estimatefile::PackOrUnpackEstimate(database, {}, {}), "");
    // No box is queued and the number shown must not move: missing text options are no reason for
    // a message.
    const qsizetype boxes = Ui().shownBoxes().size();
    Open(estimatefile::SiblingPath(database, ".DVZ"));
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_EQ(Ui().shownBoxes().size(), boxes);
}

// A file of the older engine's format, as a database or inside an archive: read
// into ours, the user told, the user's file kept as it was; this one holds no
// estimate, so it is then refused as any file of ours without its tables.
TEST_F(OpenEstimate, FilesOfTheOlderFormatAreConvertedBeforeTheyAreRead)
{
    const QByteArray original = testsupport::ReadFile(ZERADERU_TEST_DATA "/jet/nwind.mdb");
    const QString folder = QFileInfo(Database()).absolutePath();
    const QString path = folder + "/Ancien format.DEV";
    testsupport::WriteFile(path, original);
    Ui().expectBox(Text(8780)).expectBox(Text(4077) + " " + path + " " + Text(4857));
    Open(path);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_TRUE(CacheFiles().isEmpty());
    EXPECT_FALSE(startup::IsFileLocked(path));
    // The original is kept beside the file under its full name, the word of Text(2253) and a part
    // that varies, hence the wildcard. Exactly one copy may exist, with the bytes unchanged.
    const QStringList kept = QDir(folder).entryList({"Ancien format.DEV " + Text(2253) + " *.DEV"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(testsupport::ReadFile(folder + "/" + kept.front()), original);
    // The database is converted in place: the user's path now holds our format, though the
    // estimate was refused afterwards.
    EXPECT_FALSE(dao::IsOlderFormatFile(path));

    const QString inner = folder + "/Ancien archive.DEV";
    testsupport::WriteFile(inner, original);
    ASSERT_EQ(estimatefile::PackOrUnpackEstimate(inner, {}, {}), "");
    const QString archive = estimatefile::SiblingPath(inner, ".DVZ");
    // Only the archive is left, so the open has to read the older format from inside it.
    QFile::remove(inner);
    const QByteArray packed = testsupport::ReadFile(archive);
    Ui().expectBox(Text(8780)).expectBox(Text(4077) + " " + archive + " " + Text(4857));
    Open(archive);
    EXPECT_EQ(OpenCount(), 0);
    // Unlike the plain database, the archive keeps every byte: the conversion touches only what
    // was unpacked, and a refused open writes no record in the comment.
    EXPECT_EQ(testsupport::ReadFile(archive), packed);
}

TEST_F(OpenEstimate, ShortOrMissingFilesEndQuietlyOrWithTheirMessage)
{
    // A name this short ends the open without a box, while a missing file of normal length gets
    // message 4164.
    Open("a.b");
    EXPECT_EQ(OpenCount(), 0);
    Ui().expectBox(Text(4164));
    Open(testsupport::Home() + "jobs/Missing.DEV");
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_FALSE(startup::G().OperationRunning);
    EXPECT_TRUE(startup::G().MenusReady);
}

// A file the system cannot look up (here behind a link to itself) is not
// taken for a missing one: a warning, then the open ends with an error.
TEST_F(OpenEstimate, AFileThatCannotBeLookedUpEndsTheOpen)
{
    const QString loop = testsupport::Home() + "jobs/loop";
    ASSERT_TRUE(QDir().mkpath(testsupport::Home() + "jobs"));
    // The link points to itself, so following it never ends and the system reports an error other
    // than "not found" for anything behind it.
    ASSERT_TRUE(QFile::link(loop, loop));
    // shownBoxes() keeps the boxes of the whole test, so this count is also the index of the first
    // new one: a warning, then the error.
    const qsizetype boxes = Ui().shownBoxes().size();
    Ui().expectBox(Text(4034));
    Ui().expectBox(Text(4163));
    Open(loop + "/Job.DEV");
    ASSERT_EQ(Ui().shownBoxes().size(), boxes + 2);
    EXPECT_EQ(Ui().shownBoxes()[boxes].style, ui::vbExclamation);
    EXPECT_EQ(Ui().shownBoxes()[boxes + 1].style, ui::vbCritical);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_FALSE(startup::G().OperationRunning);
    EXPECT_FALSE(startup::G().EstimateBeingOpened);
    EXPECT_FALSE(startup::G().WindowsDisabled);
}

TEST_F(OpenEstimate, AWorkingCopyIsNeverOpenedAsAUserFile)
{
    const QString archive = Archive();
    Open(archive);
    // Noted before Interrupt(), which frees the slot; the file itself stays in the cache and can
    // be named again.
    const QString working = Working(startup::G().CurrentQuotationID);
    Interrupt();
    Ui().expectBox(Text(3143));
    Open(working);
    EXPECT_EQ(OpenCount(), 0);
}

TEST_F(OpenEstimate, AnArchiveThatCannotBeUnpackedShowsOneBoxAndLeavesNothing)
{
    // A few kilobytes whose estimate expands past the extraction limit, and
    // an archive whose data is damaged.
    const QString jobs = testsupport::Home() + "jobs/";
    QDir().mkpath(jobs);
    // One mebibyte (1 << 20 bytes) above the smallest extraction limit. A run of zeros compresses
    // to almost nothing, so the archive stays small while its content is too large.
    const QByteArray zeros(qsizetype(zip::MinExtractionLimit + (1 << 20)), '\0');
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "Ligne " + QByteArray::number(i) + " du devis\r\n";
    const struct {
        const char* name;
        QByteArray data;
        int error;
    } cases[] = {{"Bomb", zeros, zip::UnzipTooLarge}, {"Damaged", text, zip::UnzipDamagedData}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = jobs + c.name + ".dvz";
        int failure = 0;
        libzip::zip_t* za =
            libzip::zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &failure);
        ASSERT_NE(za, nullptr);
        const QByteArray member = QByteArray(c.name) + ".DEV";
        // The final 0 of zip_source_buffer leaves the buffer with the caller: libzip neither
        // copies nor frees it and reads it only in zip_close, so c.data must live until then.
        libzip::zip_file_add(za, member.constData(),
                             libzip::zip_source_buffer(za, c.data.constData(), c.data.size(), 0), 0);
        ASSERT_EQ(libzip::zip_close(za), 0);
        if (c.error == zip::UnzipDamagedData) {
            QByteArray bytes = testsupport::ReadFile(archive);
            // The first match is the name in the local header, with the compressed data behind it.
            // "Damaged.DEV" has 11 letters and starts at byte 30, so byte 30 + 11 + 100 = 141 is
            // hit, past the header. XOR with a nonzero value is sure to change it.
            const qsizetype data = bytes.indexOf(member) + member.size() + 100;
            bytes[data] = char(bytes[data] ^ 0x55);
            testsupport::WriteFile(archive, bytes);
        }

        const qsizetype boxes = Ui().shownBoxes().size();
        Ui().expectBox(Text(2491));
        Open(archive);
        // Exactly one box, whose end gives the reason; the checks after it make sure that locks,
        // cache files and flags are as before the attempt.
        ASSERT_EQ(Ui().shownBoxes().size(), boxes + 1);
        EXPECT_TRUE(Ui().shownBoxes().last().prompt.endsWith(startup::UnzipErrorText(c.error)));
        EXPECT_EQ(OpenCount(), 0);
        EXPECT_TRUE(CacheFiles().isEmpty());
        EXPECT_FALSE(startup::IsFileLocked(archive));
        EXPECT_FALSE(startup::G().OperationRunning);
        EXPECT_FALSE(startup::G().WindowsDisabled);
        EXPECT_TRUE(startup::G().MenusReady);
    }
}

TEST_F(OpenEstimate, OpenDialogAndFastOpen)
{
    const QString archive = Archive();
    // An empty choice is a cancelled dialog: nothing opens and the running flag must come down
    // again.
    Ui().expectOpenFiles({});
    frame->MnuFileItem_Click(2);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_FALSE(startup::G().OperationRunning);

    Ui().expectOpenFiles({archive});
    frame->MnuFileItem_Click(2);
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_EQ(G().ChosenFileName, archive);
    Interrupt();

    const QString database = Database("Fast");
    // With this word in DialogParam1 the same menu item takes the path from DialogReply and shows
    // no file dialog, so none is queued. The reply is emptied once used.
    startup::G().DialogParam1 = "FASTOPEN";
    startup::G().DialogReply = database;
    frame->MnuFileItem_Click(2);
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_EQ(UserFile(startup::G().CurrentQuotationID), database);
    EXPECT_EQ(startup::G().DialogReply, "");
    Interrupt();

    // The estimate the scribe import has just built.
    const QString built = Database("Built");
    // The spaces around the path must be trimmed, or the file would not be found. Item 100 reads
    // the same DialogReply without the file dialog.
    startup::G().DialogReply = " " + built + " ";
    frame->MnuFileItem_Click(100);
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_EQ(UserFile(startup::G().CurrentQuotationID), built);
}

TEST(OpenEstimatePaths, SameFileBesidesExtension)
{
    const QString home = testsupport::Home();
    // Only Job.DEV is written here, so the comparison has to work for an archive path that may not
    // exist. ".." is resolved and the case of the extension ignored, but the case of the name
    // counts.
    testsupport::WriteFile(home + "Job.DEV", "x");
    EXPECT_TRUE(SameFileBesidesExtension(home + "Job.DVZ", home + "Job.DEV"));
    EXPECT_TRUE(SameFileBesidesExtension(home + "sub/../Job.dvz", home + "Job.DEV"));
    EXPECT_FALSE(SameFileBesidesExtension(home + "job.DVZ", home + "Job.DEV")); // real paths keep their case
    EXPECT_FALSE(SameFileBesidesExtension(home + "Job2.DVZ", home + "Job.DEV"));
}

} // namespace
