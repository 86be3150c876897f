/*
 * Clicks the main window's pack and unpack tools with scripted dialog answers, and judges the
 * result by which files are left on disk. Each test makes its archives, sets MenusReady and queues
 * the file choice before the click, because the click uses up that answer. The last test also
 * watches the progress bar's paint events while the click runs.
 */
#include "EstimateFilesFixture.h"

#include "mainwindow/ArchiveCommands.h"
#include "startup/ArchiveComment.h"

#include <QEvent>
#include <QProgressBar>

using namespace mainwindow;
using namespace mainwindowtest;
using testsupport::Ui;

namespace {

class ArchiveCommands : public EstimateFilesTest {
protected:
    QString Jobs() const { return testsupport::Home() + "jobs/"; }
};

TEST_F(ArchiveCommands, AFolderOfArchivesIsDecompressedThenCompressedAgain)
{
    const QStringList archives = {Archive("Un"), Archive("Deux"), Archive("Trois")};
    // An empty result means success. Only the middle archive gets a comment, so the unpacking
    // below covers archives with and without one.
    ASSERT_EQ(startup::AddCommentToZip(archives[1], "a note"), "");
    EXPECT_EQ(startup::GetCommentInZip(archives[1]), "a note");
    EXPECT_EQ(startup::GetCommentInZip(archives[0]), ""); // no comment is not an error

    startup::G().MenusReady = true;
    Ui().expectOpenFiles(archives);
    frame->SSToolBarsMDITR_ToolClick("ID_Decompresserundevis");
    QStringList databases;
    for (const QString& archive : archives) {
        EXPECT_FALSE(QFileInfo::exists(archive)) << archive.toStdString();
        // Unpacking replaces the archive with a .DEV beside it; these paths are then the input for
        // packing.
        databases << estimatefile::SiblingPath(archive, ".DEV");
        EXPECT_TRUE(QFileInfo::exists(databases.last())) << archive.toStdString();
    }
    // The next dialog starts in their folder.
    Ui().expectOpenFiles({});
    frame->SSToolBarsMDITR_ToolClick("ID_Decompresserundevis");
    EXPECT_EQ(Ui().shownFileDialogs().last().folder, Jobs());

    Ui().expectOpenFiles(databases);
    frame->SSToolBarsMDITR_ToolClick("ID_Compresserundevis");
    EXPECT_EQ(Ui().shownFileDialogs().last().folder, Jobs());
    for (const QString& database : databases) {
        EXPECT_FALSE(QFileInfo::exists(database)) << database.toStdString();
        EXPECT_TRUE(QFileInfo::exists(estimatefile::SiblingPath(database, ".DVZ"))) << database.toStdString();
    }

    // A packed archive opens like any other.
    Open(estimatefile::SiblingPath(databases[2], ".DVZ"));
    EXPECT_EQ(OpenCount(), 1);
}

TEST_F(ArchiveCommands, TheCommandsStopAtTheFirstFailure)
{
    const QString good = Archive("Bon");
    // Placed between two good archives: the first must be converted and the third left alone,
    // which tells stopping apart from skipping the bad one.
    const QString broken = Jobs() + "Abime.dvz";
    testsupport::WriteFile(broken, "not an archive");
    const QString after = Archive("Apres");

    startup::G().MenusReady = true;
    Ui().expectOpenFiles({good, broken, after}).expectBox("");
    frame->SSToolBarsMDITR_ToolClick("ID_Decompresserundevis");
    EXPECT_FALSE(QFileInfo::exists(good));
    EXPECT_TRUE(QFileInfo::exists(broken));
    EXPECT_TRUE(QFileInfo::exists(after));
}

} // namespace

namespace {

// Records the values the progress bar is drawn with.
class PaintedValues : public QObject {
public:
    explicit PaintedValues(QProgressBar& bar) : bar_(bar) { bar.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter runs before the bar handles the event, so the value read is the one about to
        // be drawn.
        if (event->type() == QEvent::Paint && bar_.isVisible())
            values << bar_.value();
        // False passes the event on, so the bar still paints itself.
        return false;
    }
    QList<int> values;

private:
    QProgressBar& bar_;
};

TEST_F(ArchiveCommands, TheProgressBarShowsWhileAnArchiveIsUnpacked)
{
    const QString archive = Archive("Progres");
    frame->resize(900, 600);
    // A child of a hidden window is not visible, so without this no value would be recorded.
    frame->show();
    PaintedValues painted(*frame->ProgressBar1);
    startup::G().MenusReady = true;
    Ui().expectOpenFiles({archive});
    frame->SSToolBarsMDITR_ToolClick("ID_Decompresserundevis");
    // Stops the test here, since last() must not be called on an empty list.
    ASSERT_FALSE(painted.values.isEmpty());
    EXPECT_EQ(painted.values.last(), 100);
    EXPECT_FALSE(frame->ProgressBar1->isVisible()); // hidden again once done

    // Called directly to hold the bar at 40 for the picture; after a click it is already hidden.
    frame->ShowZipProgress(40);
    EXPECT_TRUE(frame->ProgressBar1->isVisible());
    frame->grab().save(testsupport::Home() + "progress.png");
    // When set, the variable names a second file for the picture.
    if (const QByteArray keep = qgetenv("ZERADERU_PROGRESS_SHOT"); !keep.isEmpty())
        frame->grab().save(QString::fromLocal8Bit(keep));
    frame->EndZipProgress();
    EXPECT_FALSE(frame->ProgressBar1->isVisible());
}

} // namespace
