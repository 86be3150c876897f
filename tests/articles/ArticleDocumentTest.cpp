/*
 * Follows an article's document from the base to a work file, through the word processor and back.
 * The fixture installs a shell script as the word processor; it records the path it is started on,
 * and the test then writes to that file as a user would. The window deals with the work file when
 * another row is selected, so the tests change rows before they look at the base. Edit mode must
 * store the change, browse mode must drop it.
 */
#include "articles/ListArtMatrix.h"
#include "ArticleTestSupport.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/UserSettingsFolder.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace {

using articles::ListArtMatrix;
using namespace articletest;
using startup::Text;

class ArticleDocument : public ArticleWindowFixture {
protected:
    void SetUp() override
    {
        ArticleWindowFixture::SetUp();
        // ProgramFolder is global, so the old value is kept for TearDown to put back. The new
        // folder holds the TRArtDocument.DOT that a new document is compared with.
        programFolder_ = std::exchange(startup::G().ProgramFolder, testsupport::BinaryFolder() + "/");
        // The word processor: a script that writes down the files it is started on.
        testsupport::WriteFile(office, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.started\"\n");
        // The script needs the execute right to be started. It appends, so earlier starts stay in
        // the .started file until a test removes it.
        QFile::setPermissions(office, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        testsupport::WriteFile(startup::KnownUserSettingsFolder() + "TRAPPPath2.INI",
                               ("MS WINWORD\r\n" + office + "\r\n").toUtf8());
    }
    void TearDown() override
    {
        startup::G().ProgramFolder = programFolder_;
        ArticleWindowFixture::TearDown();
    }
    // The file the word processor was started on (10 s at most: it runs detached, slow under load).
    QString Started() const
    {
        // Waits for the line end so that a half-written path is not taken, and gives an empty text
        // on timeout. Only the first line is returned, so .started has to be removed before a
        // second start.
        QString started;
        for (int i = 0; i < 200 && !started.contains(QLatin1Char('\n')); ++i) {
            QTest::qWait(50);
            started = QString::fromUtf8(testsupport::ReadFile(office + ".started"));
        }
        return started.section('\n', 0, 0);
    }
    // The user's edit in the word processor, saved a moment later.
    static void EditInOfficeProgram(const QString& path, const QByteArray& content)
    {
        testsupport::WriteFile(path, content);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Ten seconds ahead, the edit is newer than the copy made a moment before, even where file
        // times are coarse.
        file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
    }
    static QByteArray Stored(const QString& path, const QString& reference)
    {
        dao::Database base = dao::DBEngine::CreateWorkspace(QStringLiteral("Reader")).OpenDatabase(path);
        // The article must exist: the field is read without a test for an empty result. The bytes
        // come as stored, and the tests check them only for being empty or unchanged.
        dao::Recordset r =
            base.OpenRecordset(QStringLiteral("SELECT DataTextString FROM Articles WHERE Reference = ?"), {reference});
        const QByteArray value = r.Fields(0).Value().toByteArray();
        r.Close();
        base.Close();
        return value;
    }
    static void SelectRow(ListArtMatrix& w, int row)
    {
        w.F1BookART->setRow(row);
        w.F1BookART_SelChange();
        // Runs the timer's handler at once, so the tools, Image3 and the stored document can be
        // checked on return without waiting.
        w.Timer3_Timer();
    }
    const QString office = testsupport::Home() + "office/traitement";
    QString programFolder_;
};

// A new document starts from the template; edited and left in edit mode it is stored into the
// article it was opened for, not the one selected next; the tool removes it.
TEST_F(ArticleDocument, ADocumentEditedInEditModeGoesBackIntoItsOwnArticle)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(3));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditMode"));
    SelectRow(*w, 1);
    const QString first = w->F1BookART->sheet().text(1, 3);
    ASSERT_TRUE(w->SSActiveToolBars1->tool(QStringLiteral("ID_Text"))->enabled());
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_KillText"))->enabled());
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Text"));
    const QString work = Started();
    ASSERT_FALSE(work.isEmpty());
    EXPECT_TRUE(QFileInfo(work).fileName().startsWith("TRMsWord Perso."));
    EXPECT_EQ(testsupport::ReadFile(work), testsupport::ReadFile(testsupport::BinaryFolder() + "/TRArtDocument.DOT"));

    EditInOfficeProgram(work, "le texte de l'article");
    // Leaving row 1 is what stores the text and removes the work file; row 2 must stay without a
    // document though it is selected by then.
    SelectRow(*w, 2);
    EXPECT_FALSE(QFile::exists(work));
    EXPECT_FALSE(Stored(path, first).isEmpty());
    EXPECT_TRUE(Stored(path, w->F1BookART->sheet().text(2, 3)).isEmpty());
    EXPECT_TRUE(w->Image3->isHidden());
    SelectRow(*w, 1);
    EXPECT_FALSE(w->Image3->isHidden());
    ASSERT_TRUE(w->SSActiveToolBars1->tool(QStringLiteral("ID_KillText"))->enabled());

    // Opened again, the copy holds the stored text; unchanged, nothing is written back.
    QFile::remove(office + ".started");
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Text"));
    const QString again = Started();
    EXPECT_EQ(testsupport::ReadFile(again), "le texte de l'article");
    const QByteArray stored = Stored(path, first);
    SelectRow(*w, 2);
    EXPECT_EQ(Stored(path, first), stored);

    SelectRow(*w, 1);
    testsupport::Ui().expectBox(Text(2129), ui::vbYes);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_KillText"));
    // The removal shows at once, without a change of row.
    EXPECT_TRUE(Stored(path, first).isEmpty());
    EXPECT_TRUE(w->Image3->isHidden());
}

// Outside edit mode the document is shown and never written back.
TEST_F(ArticleDocument, BrowseModeNeverStoresTheDocument)
{
    const QString path = MakeArticleBase(3, QStringLiteral("Perso.trb"), NumberedArticles(2));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    // Edit mode comes first here because the browsing part needs a stored document to open.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_EditMode"));
    SelectRow(*w, 1);
    const QString first = w->F1BookART->sheet().text(1, 3);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Text"));
    EditInOfficeProgram(Started(), "premier texte");
    SelectRow(*w, 2);
    const QByteArray stored = Stored(path, first);
    ASSERT_FALSE(stored.isEmpty());

    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Large"));
    SelectRow(*w, 1);
    ASSERT_TRUE(w->SSActiveToolBars1->tool(QStringLiteral("ID_Text"))->enabled());
    QFile::remove(office + ".started");
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Text"));
    const QString work = Started();
    // The file really changes and gets a later time, so an unchanged base is due to the mode and
    // not to an edit that went unnoticed.
    EditInOfficeProgram(work, "changé en consultation");
    SelectRow(*w, 2);
    EXPECT_EQ(Stored(path, first), stored);
    // The work file is removed even though its new content is dropped.
    EXPECT_FALSE(QFile::exists(work));
}

} // namespace
