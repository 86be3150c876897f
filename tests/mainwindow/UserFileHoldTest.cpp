#include "EstimateFilesFixture.h"

#include "estimatefile/EstimateFiles.h"
#include "platform/shell/FileLock.h"
#include "startup/ArchiveComment.h"
#include "startup/MainSettings.h"
#include "startup/ZipService.h"

#include <algorithm>
#include <functional>

using namespace mainwindowtest;
using startup::Text;
using testsupport::Files;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;

namespace {

// A second copy of the program taking the file, from a descriptor of its own.
bool SecondCopyGets(const QString& path)
{
    shell::FileLock other;
    return QFileInfo(path).isFile() && other.lock(path, shell::FileLock::Mode::Exclusive);
}

bool HeldHere(const QString& path)
{
    return QFileInfo(path).isFile() && !SecondCopyGets(path);
}

// Between the steps of a command (at every status text it shows), a second
// copy tries to take the estimate's file: of `files`, the files the estimate
// may be attached to, one must be held.
class SecondCopyWatch {
public:
    explicit SecondCopyWatch(std::function<QStringList()> files)
        : files_(std::move(files)), original_(estimatefile::StatusHooks().SetPanelText)
    {
        estimatefile::StatusHooks().SetPanelText = [this](const QString& text) {
            ++looks;
            const QStringList candidates = files_();
            if (std::none_of(candidates.begin(), candidates.end(), HeldHere))
                gotIn << text;
            if (original_)
                original_(text);
        };
    }
    ~SecondCopyWatch() { estimatefile::StatusHooks().SetPanelText = original_; }
    SecondCopyWatch(const SecondCopyWatch&) = delete;
    SecondCopyWatch& operator=(const SecondCopyWatch&) = delete;

    int looks = 0;
    QStringList gotIn; // the status texts at which the second copy could take the file

private:
    std::function<QStringList()> files_;
    std::function<void(const QString&)> original_;
};

class UserFileHold : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::G().TempFolder = Home() + "Temp/";
        QDir().mkpath(startup::G().TempFolder);
        startup::SaveMainSettings();
        jobs = Home() + "jobs/";
    }

    // Opens `path` and changes the estimate; its slot.
    int OpenAndChange(const QString& path)
    {
        Open(path);
        const int slot = startup::G().CurrentQuotationID;
        estimatewindow::Poste* window = Window(slot);
        EXPECT_NE(window, nullptr);
        if (window) {
            window->WPRObject.Execute("UPDATE WordProc SET WPRLabel = 'Changed' WHERE WPRIndex = '0101000000000000'");
            window->NeedToSave = true;
        }
        return slot;
    }
    static void Command(int slot, qint16 index)
    {
        static_cast<startup::EstimateWindowBase&>(*Window(slot)).MnuFileItem_Click(index);
    }
    static bool Zipped(int slot) { return startup::G().Estimates.EstimateIsZipped[std::size_t(slot)]; }

    static constexpr qint16 CloseCommand = 3;
    static constexpr qint16 SaveCommand = 4;
    static constexpr qint16 SaveAsCommand = 5;
    QString jobs;
};

TEST_F(UserFileHold, TwoCopiesOpeningOneArchiveAtOnceDoNotBothGetIt)
{
    const QString archive = Archive();
    QStringList gotIn;
    estimatefile::StatusHooks().SetPanelText = [&](const QString& text) {
        if (SecondCopyGets(archive))
            gotIn << text;
    };

    Open(archive);

    ASSERT_EQ(OpenCount(), 1);
    EXPECT_TRUE(gotIn.isEmpty()) << gotIn.join(" | ").toStdString(); // held from before the unpack on
    EXPECT_FALSE(SecondCopyGets(archive));
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(archive)), Working(startup::G().CurrentQuotationID));
}

TEST_F(UserFileHold, APlainDatabaseOpenedStaysHeld)
{
    const QString database = Database();
    Open(database);
    ASSERT_EQ(OpenCount(), 1);
    EXPECT_FALSE(SecondCopyGets(database));
    EXPECT_EQ(UserFile(startup::G().CurrentQuotationID), database);
}

TEST_F(UserFileHold, TheArchiveStaysHeldThroughASave)
{
    const QString archive = Archive();
    const int slot = OpenAndChange(archive);
    {
        SecondCopyWatch watch([&] { return QStringList{archive}; });
        Command(slot, SaveCommand);
        EXPECT_GT(watch.looks, 3);
        EXPECT_TRUE(watch.gotIn.isEmpty()) << watch.gotIn.join(" | ").toStdString();
    }
    EXPECT_FALSE(Window(slot)->NeedToSave);
    EXPECT_FALSE(SecondCopyGets(archive));
    EXPECT_TRUE(estimatefile::IsUserFileHeld(slot));
    EXPECT_EQ(UserFile(slot), archive);
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(archive)), Working(slot));
    EXPECT_EQ(Files(jobs), QStringList({"Job.dvz"}));

    // Closed, it is free again and names no working copy.
    Command(slot, CloseCommand);
    EXPECT_TRUE(SecondCopyGets(archive));
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(archive)), "");
}

TEST_F(UserFileHold, APlainDatabaseSavedStaysHeldUntilItsArchiveIsHeld)
{
    const QString database = Database();
    const QString archive = jobs + "Job.dvz";
    const int slot = OpenAndChange(database);
    {
        SecondCopyWatch watch([&] { return QStringList{database, archive}; });
        Command(slot, SaveCommand);
        EXPECT_GT(watch.looks, 3);
        EXPECT_TRUE(watch.gotIn.isEmpty()) << watch.gotIn.join(" | ").toStdString();
    }
    EXPECT_EQ(UserFile(slot), archive);
    EXPECT_TRUE(Zipped(slot));
    EXPECT_EQ(Files(jobs), QStringList({"Job.dvz"}));
    EXPECT_FALSE(SecondCopyGets(archive));
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(archive)), Working(slot));
}

TEST_F(UserFileHold, SavingADatabaseAsksBeforeReplacingAnArchiveOfItsName)
{
    const QString database = Database();
    const QString archive = jobs + "Job.dvz";
    testsupport::WriteFile(archive, "another estimate's archive");
    const int slot = OpenAndChange(database);

    Ui().expectBox(Text(6798), ui::vbNo).expectBox(Text(4092));
    Command(slot, SaveCommand);
    ASSERT_EQ(Ui().shownBoxes().size(), 2);
    const ui::MessageBoxRequest& question = Ui().shownBoxes().front();
    EXPECT_EQ(question.prompt, Text(4121) + " " + archive + " " + Text(2716) + "\n\n" + Text(6798));
    EXPECT_EQ(question.title, Text(5776));
    EXPECT_EQ(ReadFile(archive), "another estimate's archive");
    EXPECT_EQ(UserFile(slot), database);
    EXPECT_FALSE(Zipped(slot));
    EXPECT_TRUE(Window(slot)->NeedToSave);
    EXPECT_FALSE(SecondCopyGets(database));

    Ui().expectBox(Text(6798), ui::vbYes);
    Command(slot, SaveCommand);
    EXPECT_EQ(UserFile(slot), archive);
    EXPECT_EQ(Files(jobs), QStringList({"Job.dvz"}));
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(archive)), Working(slot));
    EXPECT_FALSE(Window(slot)->NeedToSave);
}

// The name typed in the Save As dialog gets the estimate's extension when it
// has none, in place of the other kind's; nothing of it is cut. The estimate
// moves to the new file, held from the moment it is there.
TEST_F(UserFileHold, SaveAsAddsTheExtensionAndMovesTheHold)
{
    struct Case {
        bool archive;
        QString typed;
        QString saved;
    };
    const QList<Case> cases = {
        {true, "Nouveau Chantier", "Nouveau Chantier.dvz"},
        {true, "Offre.DEV", "Offre.dvz"},
        {true, "Devis 2.dvz", "Devis 2.dvz"},
        {false, "Plan", "Plan.DEV"},
        {false, "Plan B.dvz", "Plan B.DEV"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString source =
            c.archive ? Archive(QStringLiteral("Source%1").arg(++n)) : Database(QStringLiteral("Source%1").arg(++n));
        const QString target = jobs + c.saved;
        const int slot = OpenAndChange(source);
        const QString oldWorking = Working(slot);

        Ui().expectSaveFile(jobs + c.typed);
        {
            SecondCopyWatch watch([&] { return QStringList{source, target}; });
            Command(slot, SaveAsCommand);
            EXPECT_TRUE(watch.gotIn.isEmpty()) << watch.gotIn.join(" | ").toStdString();
        }

        EXPECT_EQ(UserFile(slot), target);
        EXPECT_TRUE(QFileInfo(target).isFile());
        EXPECT_EQ(Zipped(slot), c.archive);
        EXPECT_FALSE(Window(slot)->NeedToSave);
        EXPECT_FALSE(SecondCopyGets(target));
        EXPECT_TRUE(SecondCopyGets(source));
        EXPECT_FALSE(QFileInfo::exists(oldWorking));
        if (c.archive) {
            EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(target)), Working(slot));
            EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(source)), "");
        }
        Command(slot, CloseCommand);
        ASSERT_EQ(OpenCount(), 0);
        EXPECT_FALSE(Files(jobs).join('|').contains(".trt"));
    }
}

// The new archive cannot take its place (a folder is in the way): the estimate
// stays with its archive, held, its record naming the working copy it still
// works on, and a plain save afterwards goes through.
TEST_F(UserFileHold, AFailedSaveAsLeavesTheEstimateWithItsHeldFile)
{
    const QString archive = Archive();
    const int slot = OpenAndChange(archive);
    const QString working = Working(slot);
    testsupport::WriteFile(jobs + "Autre.dvz/inside", "in the way");

    Ui().expectSaveFile(jobs + "Autre").expectBox(Text(6575)).expectBox(Text(4091));
    {
        SecondCopyWatch watch([&] { return QStringList{archive}; });
        Command(slot, SaveAsCommand);
        EXPECT_TRUE(watch.gotIn.isEmpty()) << watch.gotIn.join(" | ").toStdString();
    }

    EXPECT_EQ(UserFile(slot), archive);
    EXPECT_EQ(Working(slot), working);
    EXPECT_TRUE(QFileInfo(working).isFile());
    EXPECT_TRUE(Zipped(slot));
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(archive)), working);
    EXPECT_FALSE(SecondCopyGets(archive));
    EXPECT_TRUE(Window(slot)->NeedToSave);
    EXPECT_EQ(Files(jobs), QStringList({"Job.dvz"}));
    EXPECT_EQ(CacheFiles().filter("Autre"), QStringList());
    EXPECT_FALSE(Window(slot)->windowTitle().contains("Autre"));

    Command(slot, SaveCommand);
    EXPECT_FALSE(Window(slot)->NeedToSave);
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(archive)), working);
    EXPECT_FALSE(SecondCopyGets(archive));
}

} // namespace

namespace {

// What a box says when an open or a save fails: in French, the user's own
// file, what became of it, why; no work file, no engine text, no step number.
TEST_F(UserFileHold, FailureBoxesNameTheUsersFileAndSayWhyInFrench)
{
    const auto lastBox = [] { return Ui().shownBoxes().last().prompt; };
    const auto saysNothingInternal = [](const QString& box) {
        EXPECT_FALSE(box.contains(startup::G().CacheRoot)) << box.toStdString();
        EXPECT_FALSE(box.contains(".trt")) << box.toStdString();
        EXPECT_FALSE(box.contains("database")) << box.toStdString();
        EXPECT_FALSE(box.contains(Text(2538))) << box.toStdString();
    };

    // An archive whose estimate is not a database of this program.
    testsupport::WriteFile(Home() + "x/Abime.DEV", "not a database");
    QDir().mkpath(jobs);
    startup::G().ZipArchivePath = jobs + "Abime.dvz";
    ASSERT_EQ(startup::ZipFilesToArchive(Home() + "x/Abime.DEV"), "");
    Ui().expectBox(Text(9461));
    Open(jobs + "Abime.dvz");
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_TRUE(lastBox().contains(jobs + "Abime.dvz"));
    saysNothingInternal(lastBox());

    // A save whose new file cannot take the user's file's place.
    const QString archive = Archive();
    const int slot = OpenAndChange(archive);
    const QByteArray before = ReadFile(archive);
    testsupport::WriteFile(jobs + "Job.trt/inside", "in the way");
    Ui().expectBox(Text(9465)).expectBox(Text(4092));
    Command(slot, SaveCommand);
    const QString saveBox = Ui().shownBoxes()[Ui().shownBoxes().size() - 2].prompt;
    EXPECT_TRUE(saveBox.contains(archive + " " + Text(9465)));
    saysNothingInternal(saveBox);
    EXPECT_EQ(ReadFile(archive), before);
    EXPECT_TRUE(frame->Timer1->isActive()); // the status line clears itself again
    QDir(jobs + "Job.trt").removeRecursively();

    // A save under another name whose file cannot be written.
    testsupport::WriteFile(jobs + "Autre.trt/inside", "in the way");
    Ui().expectSaveFile(jobs + "Autre").expectBox(Text(9466)).expectBox(Text(4091));
    Command(slot, SaveAsCommand);
    const QString saveAsBox = Ui().shownBoxes()[Ui().shownBoxes().size() - 2].prompt;
    EXPECT_TRUE(saveAsBox.contains(jobs + "Autre.dvz " + Text(9466) + " " + archive));
    saysNothingInternal(saveAsBox);
    EXPECT_EQ(UserFile(slot), archive);
    EXPECT_FALSE(Window(slot)->windowTitle().contains("Autre", Qt::CaseInsensitive));
    EXPECT_TRUE(frame->Timer1->isActive());
}

} // namespace
