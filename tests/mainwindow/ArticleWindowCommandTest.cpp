/*
 * Follows a click on ID_AccessData from the dispatcher to an open article window. A base is
 * created on disk, a handler answers the choice dialog through the shared dialog globals, and the
 * outcome is read from the global window slots, which Escape must free again.
 */
#include "MainWindowTestSupport.h"

#include "articles/ListArtMatrix.h"
#include "database/ArticleDatabase.h"
#include "database/Globals.h"
#include "mainwindow/CommandDispatcher.h"
#include "platform/sheet/view/SheetView.h"

#include <QDialog>
#include <QPointer>
#include <QTest>

using namespace mainwindow;
using namespace mainwindowtest;

namespace {

class AccessData : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startup::G().MenusReady = true;
        startup::G().DatabaseDirectories[3] = testsupport::Home() + "Bases/03/";
        QDir().mkpath(startup::G().DatabaseDirectories[3]);
    }
    void TearDown() override
    {
        // The handler captures locals of the test body by reference, so it must not outlive the
        // test.
        database::G().RunModal = nullptr;
        MainWindowTest::TearDown();
    }
    MDITR frame;
};

TEST_F(AccessData, TheChoiceOfABaseOpensItsArticleWindow)
{
    const QString folder = startup::G().DatabaseDirectories[3];
    ASSERT_FALSE(database::CreateArticleDatabase(folder, "Catalogue.trb", {}));
    // Plays the user: the choice travels through the three globals, which are filled before the
    // dialog is accepted.
    database::G().RunModal = [&](QDialog& dialog) {
        startup::G().DialogParam1 = folder;
        startup::G().DialogParam2 = "03";
        startup::G().DialogReply = "Catalogue.trb";
        dialog.accept();
    };
    OpenEstimate("Est", "A");
    DispatchToolClick(frame, {"ID_AccessData", {}, {}});

    const auto& g = startup::G();
    ASSERT_EQ(g.ArticleWindowInUse.size(), 1u);
    ASSERT_TRUE(g.ArticleWindowInUse[0]);
    QPointer<articles::ListArtMatrix> window = qobject_cast<articles::ListArtMatrix*>(g.ArticleWindows[0].data());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->ZeFullBaseName, folder + "Catalogue.trb");
    EXPECT_EQ(window->MyPathNum, 3);
    EXPECT_TRUE(window->windowTitle().contains("Catalogue.trb"));

    // Esc on the list closes it and frees the slot.
    QTest::keyClick(window->F1BookART, Qt::Key_Escape);
    // Lets the events posted by the closing run before the slot is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(g.ArticleWindowInUse[0]);
}

} // namespace
