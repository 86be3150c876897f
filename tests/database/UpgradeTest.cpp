// The version upgrade of estimate files: what is read from a file, which
// steps run for which version, the one question, the safety copy and the
// refusals.
#include "EstimateTestSupport.h"
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "database/EstimateUpgrade.h"
#include "platform/dao/OlderFormat.h"
#include "platform/shell/FileLock.h"
#include "startup/Globals.h"
#include "startup/PasswordHash.h"
#include "startup/WindowSlots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

using namespace estimatetest;
using database::ConversionStepId;
using startup::Text;

namespace {

// The order matters: the tests name a starting step by its index here, from 0 for
// RebuildEstimateBase to 6 for WidenMinuteReference, and ChainFrom returns everything from that
// index to the end. The array must list the steps in the order the upgrade runs them, since the
// recorded calls are compared with it as a sequence.
constexpr ConversionStepId kChain[] = {
    ConversionStepId::RebuildEstimateBase,  ConversionStepId::ConvertMinuteHeaders,
    ConversionStepId::RestoreEnvironSheet,  ConversionStepId::RestructureTaskTable,
    ConversionStepId::ConvertTaskTexts,     ConversionStepId::RestructureMinuteTable,
    ConversionStepId::WidenMinuteReference,
};

class EstimateWindow : public QWidget, public startup::EstimateWindowBase {};

// Puts a recorder in place of the conversion steps, so the tests see which steps run, in what
// order and at which stored version, without converting anything. The safety copy, the questions
// and the writing of versions are still the program's own.
class Upgrade : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        path_ = PathOf("Devis.DEV");
        database::CreateEstimateDatabase(path_, true, false, false);
        for (const ConversionStepId id : kChain) {
            // A step gets the file's path, reports its failure through failed and shares copyMade
            // with the other steps.
            database::G().ConversionSteps[id] = [this, id](const QString& path, bool& failed, bool& copyMade) {
                calls_.push_back(id);
                // Read before the step does anything else, so it is the version left by the step
                // before. A file without a version is recorded as 0.
                versionsSeen_.push_back(OptionValue(path, "VersionIdentifier").toInt());
                // Each step asks for the safety copy, but the first one makes it, since copyMade
                // is true from then on. When it cannot be made the step fails, and the upgrade
                // with it.
                if (!database::EnsureEstimateReplica(path, copyMade)) {
                    failed = true;
                    return;
                }
                database::G().TextConversionDone = true;
                // An empty failingStep_ equals no id, so no step fails here unless a test names
                // one.
                failed = id == failingStep_;
            };
        }
    }

    // A file of `version` (none: no version row).
    void MakeFile(std::optional<int> version)
    {
        // Both files are removed first, so the base is new and no old copy brings up the question
        // about replacing it.
        QFile::remove(path_);
        QFile::remove(Replica());
        database::CreateEstimateDatabase(path_, true, false, false);
        SetOptionValue(path_, "VersionIdentifier", version ? QVariant(*version) : QVariant());
        calls_.clear();
        versionsSeen_.clear();
        database::G().EstimateWasConverted = false;
    }

    QString Replica() const { return PathOf(Text(984) + " Devis.DEV"); }

    std::vector<ConversionStepId> ChainFrom(int first) const
    {
        return std::vector<ConversionStepId>(std::begin(kChain) + first, std::end(kChain));
    }

    void SetLastLanguage(const QString& language)
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path_);
        db.Execute("UPDATE OptionsTextTable SET OptionTextValue = ? WHERE OptionTextLabel = 'Last_Language_Used'",
                   {language});
        db.Close();
    }

    QString path_;
    std::vector<ConversionStepId> calls_;
    std::vector<int> versionsSeen_;
    std::optional<ConversionStepId> failingStep_;
};

} // namespace

TEST_F(Upgrade, OlderVersionsRunTheirStepsAfterOneQuestionAndOneSafetyCopy)
{
    struct Case {
        std::optional<int> version;
        int firstStep;
        bool longQuestion;
        bool converted;
    };
    // Each row gives the version, the index of its first step in kChain, whether the long question
    // is asked and whether the file counts as converted. 419 starts at 0 and 420 at 1, which tests
    // that limit from both sides. 600 and 602 run just the last step, and that does not count as a
    // conversion.
    const Case cases[] = {
        {std::nullopt, 0, false, true}, {300, 0, false, true}, {419, 0, false, true}, {420, 1, false, true},
        {421, 1, false, true},          {422, 2, false, true}, {423, 2, false, true}, {424, 3, false, true},
        {425, 4, true, true},           {500, 5, true, true},  {512, 5, true, true},  {600, 6, true, false},
        {602, 6, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? *c.version : -1);
        MakeFile(c.version);
        // The list of shown boxes grows through all the cases, so the position of this case's
        // first box is kept.
        const qsizetype firstBox = testsupport::Ui().shownBoxes().size();
        testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686) + " " + Replica());
        EXPECT_FALSE(database::UpgradeEstimateFile(path_));
        EXPECT_EQ(calls_, ChainFrom(c.firstStep));
        EXPECT_EQ(database::G().EstimateWasConverted, c.converted);
        EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), 603);
        // The copy is of the file before any step changed it (after its compaction).
        ASSERT_TRUE(QFileInfo::exists(Replica()));
        EXPECT_EQ(dao::DBEngine::OpenDatabase(Replica()).TableDefs()["WordProc"].RecordCount(), 2);
        EXPECT_FALSE(QFileInfo::exists(PathOf("TempFile001.tmp")));

        const ui::MessageBoxRequest question = testsupport::Ui().shownBoxes().at(firstBox);
        EXPECT_EQ(question.style, ui::vbYesNo | ui::vbQuestion);
        EXPECT_EQ(question.title, "");
        EXPECT_EQ(question.prompt, c.longQuestion
                                       ? Text(4095) + "\n" + Text(5621) + "\n\n" + Text(5998) + "\n\n" + Text(6089)
                                       : Text(4095) + "\n" + Text(5998) + "\n\n" + Text(6089));
        // Exactly two boxes, whatever the number of steps: up to seven steps share one question
        // and one report of the copy.
        EXPECT_EQ(testsupport::Ui().shownBoxes().size(), firstBox + 2);
    }
}

TEST_F(Upgrade, EachStepRecordsItsVersionOnlyOnceItSucceeded)
{
    MakeFile(std::nullopt);
    testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686));
    EXPECT_FALSE(database::UpgradeEstimateFile(path_));
    // The version found by each step as it starts.
    EXPECT_EQ(versionsSeen_, std::vector<int>({0, 420, 422, 424, 425, 603, 603}));

    MakeFile(420);
    // From 420 the chain starts at index 1 and the failure comes at index 2, so two steps are
    // recorded, the failing one included, and none after it.
    failingStep_ = ConversionStepId::RestoreEnvironSheet;
    testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686));
    EXPECT_TRUE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(calls_, std::vector<ConversionStepId>(
                          {ConversionStepId::ConvertMinuteHeaders, ConversionStepId::RestoreEnvironSheet}));
    // The steps worked on a copy: the file is as it was, with no copy left beside it.
    EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), 420);
    EXPECT_FALSE(QFileInfo::exists(PathOf("~Devis.DEV.tmp")));

    // The next opening starts again from the file's version and asks again.
    failingStep_.reset();
    calls_.clear();
    // The safety copy of the failed attempt is still there, which adds the question about
    // replacing it between the usual two boxes.
    testsupport::Ui()
        .expectBox(Text(4095), ui::vbYes)
        .expectBox(Text(6488) + " " + Replica(), ui::vbYes)
        .expectBox(Text(3686));
    EXPECT_FALSE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(calls_, ChainFrom(1));
    EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), 603);
}

TEST_F(Upgrade, VersionsOfTheCurrentFamilyOpenAsTheyAre)
{
    // Chosen around the limits of the versions that are converted: 426 lies next to 425, 513 next
    // to 512, 599 next to 600 and 603 next to 602. 604 to 607 are later than the version an
    // upgrade writes and still open.
    for (const int version : {426, 499, 513, 599, 603, 604, 605, 606, 607}) {
        SCOPED_TRACE(version);
        MakeFile(version);
        EXPECT_FALSE(database::UpgradeEstimateFile(path_));
        EXPECT_TRUE(calls_.empty());
        EXPECT_FALSE(database::G().EstimateWasConverted);
        EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), version);
    }
    EXPECT_TRUE(testsupport::Ui().shownBoxes().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Replica()));
}

// A newer file names its version; an older one whose conversion does not
// exist says that it is older, never that it is newer.
TEST_F(Upgrade, NewerOrUnconvertibleVersionsAreRefused)
{
    struct Case {
        int version;
        QString told;
        std::optional<ConversionStepId> missing;
    };
    const QString older = Text(4095) + "\n\n" + Text(9432);
    // 608 is shown to the user as 6.08. In the last three rows one absent step is enough for a
    // refusal, even a late one: a file of 300 would begin at index 0 and lacks the step at index
    // 4, yet nothing runs.
    const Case cases[] = {
        {608, Text(4096) + " 6.08\n\n" + Text(6929), std::nullopt},
        {650, Text(4096) + " 6.50\n\n" + Text(6929), std::nullopt},
        {1000, Text(4096) + " 1.00\n\n" + Text(6929), std::nullopt},
        {601, older, ConversionStepId::WidenMinuteReference},
        {500, older, ConversionStepId::RestructureMinuteTable},
        {300, older, ConversionStepId::ConvertTaskTexts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        MakeFile(c.version);
        const auto steps = database::G().ConversionSteps;
        if (c.missing)
            database::G().ConversionSteps.erase(*c.missing);
        testsupport::Ui().expectBox(c.told);
        EXPECT_TRUE(database::UpgradeEstimateFile(path_));
        EXPECT_EQ(testsupport::Ui().shownBoxes().last().prompt, c.told);
        database::G().ConversionSteps = steps;
        EXPECT_TRUE(calls_.empty());
        EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), c.version);
        EXPECT_EQ(testsupport::Ui().shownBoxes().last().style, ui::vbExclamation);
    }
    EXPECT_FALSE(QFileInfo::exists(Replica()));
}

TEST_F(Upgrade, NoLeavesTheFileAsItWas)
{
    MakeFile(500);
    // The bytes are compared, not just the version: at 500 the question must come before anything
    // has been written to the file. For 601 below, the compaction has already rewritten it, so the
    // version is compared instead.
    const QByteArray before = testsupport::ReadFile(path_);
    testsupport::Ui().expectBox(Text(4095), ui::vbNo);
    EXPECT_TRUE(database::UpgradeEstimateFile(path_));
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(testsupport::ReadFile(path_), before);
    EXPECT_FALSE(QFileInfo::exists(Replica()));

    // From 600 to 602 the file is compacted before the question.
    MakeFile(601);
    testsupport::Ui().expectBox(Text(4095), ui::vbNo);
    EXPECT_TRUE(database::UpgradeEstimateFile(path_));
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), 601);
    EXPECT_FALSE(QFileInfo::exists(PathOf("TempFile001.tmp")));
}

TEST_F(Upgrade, WithoutReplicaOrReadOnlyNothingIsAsked)
{
    // "DoNotCreateReplica": an old copy is deleted and none is made.
    MakeFile(500);
    testsupport::WriteFile(Replica(), "old copy");
    // The upgrade is told through this global reply; it is cleared afterwards so that the second
    // half runs without it.
    startup::G().DialogReply = "DoNotCreateReplica";
    EXPECT_FALSE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(calls_, ChainFrom(5));
    EXPECT_FALSE(QFileInfo::exists(Replica()));
    startup::G().DialogReply.clear();

    // Read-only opening: no question, no copy, an old copy kept, the conversion runs.
    MakeFile(424);
    testsupport::WriteFile(Replica(), "old copy");
    // From here on the opening counts as read-only. The recorders still ask for the copy and are
    // told to go on although none is made, so the steps from index 3 all run.
    database::G().ReadOnlyModeActive = [] { return true; };
    EXPECT_FALSE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(calls_, ChainFrom(3));
    EXPECT_EQ(testsupport::ReadFile(Replica()), "old copy");
    EXPECT_TRUE(testsupport::Ui().shownBoxes().isEmpty());
}

TEST_F(Upgrade, SafetyCopyQuestionsAndFailures)
{
    // An old copy is replaced only when the user agrees; No cancels the step.
    MakeFile(601);
    testsupport::WriteFile(Replica(), "old copy");
    // No to the second question makes EnsureEstimateReplica return false, and with it the step and
    // the upgrade fail; the old copy and the version stay as they were.
    testsupport::Ui()
        .expectBox(Text(4095), ui::vbYes)
        .expectBox(Text(6488) + " " + Replica() + " " + Text(5587), ui::vbNo);
    EXPECT_TRUE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(testsupport::ReadFile(Replica()), "old copy");
    const ui::MessageBoxRequest replace = testsupport::Ui().shownBoxes().last();
    // The default button is the second one, No, so pressing Enter does not overwrite the old copy.
    EXPECT_EQ(replace.style, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    EXPECT_EQ(replace.title, Text(6487));
    EXPECT_EQ(OptionValue(path_, "VersionIdentifier").toInt(), 601);

    // A copy that cannot be made fails the step.
    MakeFile(601);
    // A folder with the copy's name brings up the question about replacing, but a file cannot be
    // written over it: after the Yes the copy fails.
    QDir().mkpath(Replica());
    testsupport::Ui()
        .expectBox(Text(4095), ui::vbYes)
        .expectBox(Text(6488), ui::vbYes)
        .expectBox(Text(3481) + " " + Replica() + Text(566));
    EXPECT_TRUE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().style, ui::vbCritical);
    // MakeFile deletes with QFile::remove, which does not remove a folder.
    QDir(Replica()).removeRecursively();

    // The copy is made of the user's file when the estimate is a cache copy.
    MakeFile(601);
    // The name has two spaces and an accent, which the copy's name must keep. path_ plays the
    // cache copy, and the contents tell which of the two files was copied.
    const QString users = PathOf("Users/Client  étude.DEV");
    testsupport::WriteFile(users, "the user's file");
    database::G().SourceEstimateFile = users;
    const QString copy = PathOf("Users/" + Text(984) + " Client  étude.DEV");
    testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686) + " " + copy);
    EXPECT_FALSE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(testsupport::ReadFile(copy), "the user's file");
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().title, Text(4079));
}

TEST_F(Upgrade, LongNamesGiveAShortenedCopyName)
{
    // The name has 10 + 196 + 4 = 210 characters. The copy's name keeps the last 200, which drops
    // exactly the ten letters a, and three commas mark the cut.
    const QString name = QString(10, 'a') + QString(196, 'b') + ".DEV";
    const QString path = PathOf(name);
    database::CreateEstimateDatabase(path, true, false, false);
    bool copyMade = false;
    testsupport::Ui().expectBox(Text(3686));
    EXPECT_TRUE(database::EnsureEstimateReplica(path, copyMade));
    EXPECT_TRUE(copyMade);
    EXPECT_TRUE(QFileInfo::exists(PathOf(Text(984) + " ,,," + name.right(200))));
    // Made once per upgrade.
    EXPECT_TRUE(database::EnsureEstimateReplica(path, copyMade));
}

TEST_F(Upgrade, WhatIsReadBeforeTheFileOpens)
{
    // An opening password in clear is handed back as its stored form, compared case-blind.
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path_);
        // The blanks are part of the test: SECRET matches without them, so they must be stripped
        // before the stored form is made.
        db.Execute("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES ('QuotePassword', ?)",
                   {"  Secret "});
        db.Execute("DELETE FROM OptionsTextTable WHERE OptionTextLabel = 'Last_Language_Used'");
        db.Close();
    }
    database::EstimateFileInfo info = database::ReadEstimateFileInfo(path_);
    EXPECT_FALSE(info.openFailed);
    EXPECT_EQ(info.version, 603);
    EXPECT_EQ(info.language, "French");
    EXPECT_TRUE(startup::IsPasswordHash(info.password));
    EXPECT_TRUE(startup::PasswordMatches("SECRET", info.password));
    EXPECT_FALSE(startup::PasswordMatches("secrets", info.password));
    EXPECT_FALSE(database::G().EstimateFileFlaggedInError);

    // A 603 file with the older minute layout counts as 501.
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path_);
        db.TableDefs().Delete("Minute");
        // The version row still says 603; the columns of this table make the file count as 501.
        // The chain then starts at index 5, as it does for 500.
        db.Execute("CREATE TABLE Minute (TaskIndex TEXT, LineNumber INTEGER)");
        db.Close();
    }
    EXPECT_EQ(database::ReadEstimateFileInfo(path_).version, 501);
    testsupport::Ui().expectBox(Text(4095), ui::vbYes).expectBox(Text(3686));
    EXPECT_FALSE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(calls_, ChainFrom(5));

    // A file whose first task cannot be read is of the oldest layout.
    MakeFile(603);
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path_);
        // This deletes the rows and keeps the table, which gives version 0. A file whose WordProc
        // table is gone is reported as damaged instead, as the next test shows.
        db.Execute("DELETE FROM WordProc");
        db.Close();
    }
    EXPECT_EQ(database::ReadEstimateFileInfo(path_).version, 0);
    MakeFile(605);
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path_);
        db.TableDefs()["WordProc"].Fields().Delete("WPRWholeMinuteIndex");
        db.Close();
    }
    EXPECT_EQ(database::ReadEstimateFileInfo(path_).version, 0);
}

// A stored version no program writes, or no task table: the file is damaged,
// said so in French, and nothing of it is converted.
TEST_F(Upgrade, DamagedFilesAreReportedAsDamaged)
{
    const QString damaged = Text(4077) + " " + path_ + " " + Text(4857) + "\n\n" + Text(9461);
    // 1e10 is beyond the range of a 32-bit int, which ends at 2147483647, and -48 is below zero.
    // Both must be refused as damage and not cut down to a number that passes for some old
    // version.
    for (const double version : {1e10, -48.0}) {
        SCOPED_TRACE(version);
        MakeFile(603);
        SetOptionValue(path_, "VersionIdentifier", version);
        testsupport::Ui().expectBox(damaged);
        EXPECT_TRUE(database::UpgradeEstimateFile(path_));
        EXPECT_EQ(testsupport::Ui().shownBoxes().last().prompt, damaged);
        EXPECT_TRUE(calls_.empty());
    }
    MakeFile(603);
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path_);
        db.TableDefs().Delete("WordProc");
        db.Close();
    }
    testsupport::Ui().expectBox(damaged);
    EXPECT_TRUE(database::ReadEstimateFileInfo(path_).openFailed);
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().prompt, damaged);

    // Without its minute table, of this version or an older one: no question, no safety copy.
    for (const int version : {603, 500}) {
        SCOPED_TRACE(version);
        MakeFile(version);
        {
            dao::Database db = dao::DBEngine::OpenDatabase(path_);
            db.TableDefs().Delete("Minute");
            db.Close();
        }
        // The second attempt must get the same box as the first, which shows that a refusal leaves
        // the file in a state that is refused again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            testsupport::Ui().expectBox(damaged);
            EXPECT_TRUE(database::UpgradeEstimateFile(path_));
            EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        }
        EXPECT_TRUE(calls_.empty());
        EXPECT_FALSE(QFileInfo::exists(Replica()));
        // The folder holds the file alone: no safety copy, temporary file or working copy remains.
        EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files), QStringList{"Devis.DEV"});
    }
}

TEST_F(Upgrade, FilesThatCannotBeReadAreReportedAndRefused)
{
    testsupport::WriteFile(PathOf("Damaged.DEV"), QByteArray(5000, '\x01'));
    testsupport::Ui().expectBox(Text(4077) + " " + PathOf("Damaged.DEV") + " " + Text(4857));
    EXPECT_TRUE(database::UpgradeEstimateFile(PathOf("Damaged.DEV")));
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().title, Text(4318));

    // In use by another user.
    dao::Database holder = dao::DBEngine::CreateWorkspace("other user").OpenDatabase(path_);
    testsupport::Ui().expectBox(Text(4077) + " " + path_ + " ");
    EXPECT_TRUE(database::ReadEstimateFileInfo(path_).openFailed);
    holder.Close();

    // Held exclusively by another user is a warning; any other failure an error.
    const dao::Error exclusive = dao::Error::Make(3356);
    testsupport::Ui().expectBox(Text(4077) + " /x/Devis.DEV " + Text(2607));
    database::ReportEstimateOpenError("/x/Devis.DEV", exclusive);
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().style, ui::vbExclamation);
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().title, "");
    // 3049 is the engine's number for a database it cannot recognise. The engine's description is
    // made with the path given here, so a path that occurs once in the prompt shows that the
    // description was left out.
    const dao::Error damaged = dao::Error::Make(3049, {"/x/Devis.DEV"});
    testsupport::Ui().expectBox(Text(4077) + " /x/Devis.DEV " + Text(4857) + "\n\n" + Text(9461));
    database::ReportEstimateOpenError("/x/Devis.DEV", damaged);
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().style, ui::vbCritical);
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().title, Text(4318));
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().prompt.count("/x/Devis.DEV"), 1); // no engine text

    // A working copy opened for the user's file: the box names the user's file.
    database::G().SourceEstimateFile = "/home/u/Devis.dvz";
    testsupport::Ui().expectBox(Text(4077) + " /home/u/Devis.dvz " + Text(4857));
    database::ReportEstimateOpenError("/cache/CacheTRV/Devis.DEV", damaged);
    database::G().SourceEstimateFile.clear();
}

TEST_F(Upgrade, LanguageCheckOfParametersAndSharingCopies)
{
    startup::G().LanguageStrings[7002] = "French";
    struct Case {
        const char* language;
        bool refused;
    };
    // French is the program's language here. The name is accepted in either spelling, and an empty
    // one raises no objection. Deutsch is refused, but just when the second argument is true: the
    // same file passes with false.
    for (const Case c : {Case{"French", false}, Case{"Français", false}, Case{"", false}, Case{"Deutsch", true}}) {
        SCOPED_TRACE(c.language);
        SetLastLanguage(c.language);
        if (c.refused)
            testsupport::Ui().expectBox(Text(4170) + ")\n\n" + Text(1519));
        EXPECT_EQ(database::UpgradeEstimateFile(path_, true), c.refused);
        EXPECT_FALSE(database::UpgradeEstimateFile(path_, false));
    }
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().title, Text(4002));
}

TEST_F(Upgrade, DamageMarkAndBackupFile)
{
    // The slots are dimensioned before one is filled: EstimateWindows[0] is written next, and
    // CurrentQuotationID makes it the current estimate.
    startup::DimensionWindowSlots();
    EstimateWindow* window = new EstimateWindow;
    startup::G().Estimates.EstimateWindows[0] = window;
    startup::G().CurrentQuotationID = 0;
    const QString backup = PathOf("Devis.BAK");

    // Marked: the backup is kept under its dated name and the window told.
    SetOptionValue(path_, "Error_In_File", -1);
    testsupport::WriteFile(backup, "backup");
    database::EstimateFileInfo info = database::ReadEstimateFileInfo(path_);
    EXPECT_FALSE(info.openFailed);
    EXPECT_EQ(info.version, 603);
    EXPECT_FALSE(database::G().EstimateFileFlaggedInError);
    EXPECT_TRUE(window->ErrorWhileLoadingIt);
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_TRUE(window->ErrorMyTimeDev.startsWith(path_ + " " + Text(2253) + " "));
    EXPECT_TRUE(window->ErrorMyTimeDev.endsWith(".DEV"));
    EXPECT_EQ(testsupport::ReadFile(window->ErrorMyTimeDev), "backup");
    // After the fixed text come a group of three two-digit numbers, the text 767 and another such
    // group. The digits are checked by shape alone, as the test does not know the moment of the
    // renaming. The escape keeps characters of the text from acting as pattern signs.
    const QRegularExpression dated("^ \\d\\d\\.\\d\\d\\.\\d\\d " + QRegularExpression::escape(Text(767)) +
                                   " \\d\\d\\.\\d\\d\\.\\d\\d\\.DEV$");
    EXPECT_TRUE(dated.match(window->ErrorMyTimeDev.mid((path_ + " " + Text(2253)).size())).hasMatch())
        << window->ErrorMyTimeDev.toStdString();

    // -2 also asks the opening to reindex; a missing mark counts as damage unread.
    SetOptionValue(path_, "Error_In_File", -2);
    window->ErrorWhileLoadingIt = false;
    database::ReadEstimateFileInfo(path_);
    EXPECT_TRUE(database::G().EstimateFileFlaggedInError);
    EXPECT_TRUE(window->ErrorWhileLoadingIt);
    SetOptionValue(path_, "Error_In_File", QVariant());
    window->ErrorWhileLoadingIt = false;
    // The first backup was renamed, so a new one is needed to see that this time it is left in
    // place.
    testsupport::WriteFile(backup, "backup");
    database::ReadEstimateFileInfo(path_);
    EXPECT_TRUE(database::G().EstimateFileFlaggedInError);
    EXPECT_FALSE(window->ErrorWhileLoadingIt);
    EXPECT_TRUE(QFileInfo::exists(backup));

    // While another estimate is read, its mark changes nothing.
    SetOptionValue(path_, "Error_In_File", -1);
    database::G().ReadingOtherEstimate = true;
    database::ReadEstimateFileInfo(path_);
    EXPECT_FALSE(window->ErrorWhileLoadingIt);
    EXPECT_TRUE(QFileInfo::exists(backup));
    database::G().ReadingOtherEstimate = false;

    // A backup that cannot be renamed refuses the opening, after its message.
    shell::FileLock held;
    // An exclusive lock on the backup keeps it from being renamed; the mark is still -1, so the
    // reading tries to.
    ASSERT_TRUE(held.lock(backup, shell::FileLock::Mode::Exclusive));
    testsupport::Ui().expectBox(Text(3476) + "\n" + Text(5215) + "\n" + Text(2558));
    EXPECT_TRUE(database::ReadEstimateFileInfo(path_).openFailed);
    EXPECT_TRUE(QFileInfo::exists(backup));
    // The slot is emptied before the window is deleted, so that no dangling pointer stays in the
    // globals.
    startup::G().Estimates.EstimateWindows[0] = nullptr;
    delete window;
}

TEST_F(Upgrade, CompactionInPlace)
{
    const QString path = PathOf("Old.DEV");
    // The first false asks for the older format, 2.0. The version later tells whether the
    // compaction has run, as it writes 3.0.
    database::CreateEstimateDatabase(path, false, false, false);
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        // Adds 200 descriptions of 200 characters, 40000 in all, which are deleted again below:
        // the freed space is what the compaction must give back.
        for (int i = 0; i < 200; ++i)
            db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES ('0102000000000000', ?, ?)",
                       {i, QString(200, 'x')});
        db.Execute("DELETE FROM Minute WHERE TaskIndex = '0102000000000000'");
        db.Close();
    }
    // Held by someone else: left as it is.
    dao::Database holder = dao::DBEngine::CreateWorkspace("other").OpenDatabase(path, true);
    database::CompactEstimateInPlace(path);
    holder.Close();
    EXPECT_EQ(dao::DBEngine::OpenDatabase(path).Version(), "2.0");

    const qint64 before = QFileInfo(path).size();
    testsupport::WriteFile(PathOf("TempFile001.tmp"), "leftover");
    database::CompactEstimateInPlace(path);
    EXPECT_LT(QFileInfo(path).size(), before);
    EXPECT_FALSE(QFileInfo::exists(PathOf("TempFile001.tmp")));
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    EXPECT_EQ(db.Version(), "3.0");
    // The rows of a new base are still there, 2 and 253, while the 200 deleted ones have not come
    // back.
    EXPECT_EQ(db.TableDefs()["Minute"].RecordCount(), 2);
    EXPECT_EQ(db.TableDefs()["OptionsTable"].RecordCount(), 253);
    db.Close();

    // Not a database: nothing happens.
    testsupport::WriteFile(PathOf("Text.DEV"), "text");
    database::CompactEstimateInPlace(PathOf("Text.DEV"));
    EXPECT_EQ(testsupport::ReadFile(PathOf("Text.DEV")), "text");
}

// A file of the older engine's format at an estimate's path: read into ours
// before its version is read, the original kept as it was, the user told.
TEST_F(Upgrade, OlderFormatFilesAreConvertedBeforeTheirVersionIsRead)
{
    const QByteArray original = testsupport::ReadFile(ZERADERU_TEST_DATA "/jet/nwind.mdb");
    testsupport::WriteFile(path_, original);
    testsupport::Ui().expectBox(Text(8780));
    // Not an estimate: refused once read, as any file of ours without its tables.
    testsupport::Ui().expectBox(Text(4077) + " " + path_ + " " + Text(4857));
    EXPECT_TRUE(database::UpgradeEstimateFile(path_));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    const QString told = testsupport::Ui().shownBoxes().first().prompt;
    EXPECT_TRUE(told.contains(path_));
    EXPECT_TRUE(calls_.empty());

    const QStringList files = QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 2);
    const QString kept = PathOf(files[0] == "Devis.DEV" ? files[1] : files[0]);
    EXPECT_TRUE(kept.startsWith(path_ + " " + Text(2253) + " ")) << kept.toStdString();
    EXPECT_TRUE(kept.endsWith(".DEV"));
    EXPECT_TRUE(told.contains(kept));
    EXPECT_EQ(testsupport::ReadFile(kept), original);
    EXPECT_FALSE(dao::IsOlderFormatFile(path_));
    dao::Database converted = dao::DBEngine::OpenDatabase(path_);
    EXPECT_EQ(converted.OpenRecordset("Orders").RecordCount(), 830);
    converted.Close();
}

TEST_F(Upgrade, OlderFormatFilesThatCannotBeReadAreRefusedWithTheirReason)
{
    QByteArray damaged = testsupport::ReadFile(ZERADERU_TEST_DATA "/jet/nwind.mdb");
    // Half a file is still recognised as the older format, but its contents cannot be read in
    // full. The conversion must fail without leaving a partial result: path_ keeps its bytes and
    // no second file appears.
    damaged.truncate(damaged.size() / 2);
    testsupport::WriteFile(path_, damaged);
    testsupport::Ui().expectBox(Text(8785).replace('|', path_));
    testsupport::Ui().expectBox(Text(4077) + " " + path_ + " " + Text(4857) + "\n\n" + Text(9461));
    EXPECT_TRUE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(testsupport::ReadFile(path_), damaged);
    EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files), QStringList{"Devis.DEV"});

    QByteArray newer = testsupport::ReadFile(ZERADERU_TEST_DATA "/jet/ASampleDatabase.accdb");
    // With this byte changed the file is refused with text 8784, where the truncated one got 8785,
    // and the box that follows gives 8787 as its reason.
    newer[0x14] = 0x07;
    testsupport::WriteFile(path_, newer);
    testsupport::Ui().expectBox(Text(8784).replace('|', path_));
    testsupport::Ui().expectBox(Text(4077) + " " + path_ + " " + Text(4857) + "\n\n" + Text(8787));
    EXPECT_TRUE(database::UpgradeEstimateFile(path_));
    EXPECT_EQ(testsupport::ReadFile(path_), newer);
}
