#include "EstimateFilesFixture.h"

#include "mainwindow/ArchiveCommands.h"
#include "startup/ArchiveComment.h"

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
    ASSERT_EQ(startup::AddCommentToZip(archives[1], "a note"), "");
    EXPECT_EQ(startup::GetCommentInZip(archives[1]), "a note");
    EXPECT_EQ(startup::GetCommentInZip(archives[0]), ""); // no comment is not an error

    startup::G().MenusReady = true;
    Ui().expectOpenFiles(archives);
    frame->SSToolBarsMDITR_ToolClick("ID_Decompresserundevis");
    QStringList databases;
    for (const QString& archive : archives) {
        EXPECT_FALSE(QFileInfo::exists(archive)) << archive.toStdString();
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
