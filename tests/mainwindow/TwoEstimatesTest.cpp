// Two estimates open: every command acts on, and every question names, the
// estimate on screen, which the window list alone ticks.
#include "EstimateFilesFixture.h"

#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QTabBar>

using namespace mainwindowtest;
using startup::Text;
using testsupport::Ui;

namespace {

class TwoEstimates : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        // Shown and active as the user has it: the system hands the focus back to it.
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        database::G().RunModal = [this](QDialog& dialog) {
            dialogs << dialog.metaObject()->className();
            dialog.reject();
        };
    }
    static QMdiSubWindow* Frame(QWidget* window) { return qobject_cast<QMdiSubWindow*>(window->parentWidget()); }
    // The window list's entries the user sees ticked.
    QStringList Ticked() const
    {
        QStringList ticked;
        for (QAction* action : frame->ToolBarView->menu("ID_Ecran")->actions())
            if (action->isVisible() && action->text().startsWith("    ") && action->isChecked())
                ticked << action->text().trimmed();
        return ticked;
    }
    // The estimate on screen is `window`, current, taking input, and alone ticked.
    void ExpectOnScreen(estimatewindow::Poste* window, const QString& name)
    {
        EXPECT_EQ(frame->MdiArea->activeSubWindow(), Frame(window));
        EXPECT_EQ(CurrentWindow(), window);
        EXPECT_TRUE(frame->windowTitle().contains(name)) << frame->windowTitle().toStdString();
        EXPECT_TRUE(window->TabStrip1()->isEnabled());
        EXPECT_EQ(Ticked(), QStringList{name});
    }
    static QByteArray Bytes(const QString& path) { return testsupport::ReadFile(path); }

    QStringList dialogs;
};

// The sample and a new estimate open; the new one is on screen. Each command of
// the Calc and File menus changes the new estimate alone, and the close asks
// for the new estimate by its name.
TEST_F(TwoEstimates, CommandsActOnTheEstimateOnScreen)
{
    const QString sampleArchive = Archive("Sample");
    Open(sampleArchive);
    Ui().expectSaveFile(testsupport::Home() + "jobs/Nouveau.DEV");
    frame->MnuFileItem_Click(1);
    ASSERT_EQ(OpenCount(), 2);
    estimatewindow::Poste* sample = Window(0);
    estimatewindow::Poste* fresh = Window(1);
    ASSERT_TRUE(sample && fresh);
    const QString freshArchive = UserFile(1);
    const QByteArray sampleBytes = Bytes(sampleArchive);
    const QByteArray sampleWorking = Bytes(Working(0));
    const QByteArray freshBytes = Bytes(freshArchive);
    {
        SCOPED_TRACE("opened");
        ExpectOnScreen(fresh, "Nouveau");
    }

    toolbar::ToolBarModel& model = *frame->SSToolBarsMDITR;
    struct Case {
        const char* id;
        const char* dialog; // the dialog it opens, nullptr: none
        int box;            // text of the box it shows, 0: none
    };
    const Case cases[] = {
        {"ID_SommePR", nullptr, 0},
        {"ID_SommePV", nullptr, 0},
        {"ID_Statistiques", "reports::Recaps", 0},
        {"ID_Total_Unite", nullptr, 6547}, // the new estimate's first row is a parent task
        {"ID_Rechercherdesanomalies", "bordereau::TroubleBordereau", 0},
        {"ID_Save", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        dialogs.clear();
        ASSERT_TRUE(model.tool(c.id)->enabled());
        if (c.box)
            Ui().expectBox(Text(c.box), ui::vbOK);
        EXPECT_TRUE(model.clickTool(c.id));
        EXPECT_EQ(dialogs, c.dialog ? QStringList{c.dialog} : QStringList());
        ExpectOnScreen(fresh, "Nouveau");
        EXPECT_FALSE(sample->NeedToSave);
        EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(", ").toStdString();
    }
    // Priced and saved: the new estimate's archive changed, the sample's files did not.
    EXPECT_FALSE(fresh->NeedToSave);
    EXPECT_NE(Bytes(freshArchive), freshBytes);
    EXPECT_EQ(Bytes(sampleArchive), sampleBytes);
    EXPECT_EQ(Bytes(Working(0)), sampleWorking);

    // The close asks for the new estimate by its name, closes it, and the sample comes on screen.
    fresh->NeedToSave = true;
    Ui().expectBox(Text(6789) + " " + freshArchive, ui::vbNo);
    EXPECT_TRUE(model.clickTool("ID_Fermerdevis"));
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(", ").toStdString();
    ASSERT_EQ(OpenCount(), 1);
    ExpectOnScreen(sample, "Sample");
    EXPECT_EQ(Bytes(sampleArchive), sampleBytes);
}

// Chosen in the window list, an estimate comes on screen with the tick; choosing the
// estimate already on screen leaves it ticked.
TEST_F(TwoEstimates, TheWindowListTicksTheEstimateOnScreenAlone)
{
    Open(Archive("First"));
    Open(Archive("Second"));
    ASSERT_EQ(OpenCount(), 2);
    ExpectOnScreen(Window(1), "Second");
    toolbar::ToolBarModel& model = *frame->SSToolBarsMDITR;
    for (int slot : {1, 0, 0}) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(model.clickTool(QStringLiteral("ID_%1").arg(slot, 2, 10, QLatin1Char('0'))));
        ExpectOnScreen(Window(slot), slot == 0 ? "First" : "Second");
    }
}

// Closed from the screen, an estimate leaves on screen the estimate that becomes current.
TEST_F(TwoEstimates, TheEstimateLeftByACloseIsTheOneOnScreen)
{
    Open(Archive("First"));
    Open(Archive("Second"));
    Open(Archive("Third"));
    ASSERT_EQ(OpenCount(), 3);
    toolbar::ToolBarModel& model = *frame->SSToolBarsMDITR;
    EXPECT_TRUE(model.clickTool("ID_01"));
    EXPECT_TRUE(model.clickTool("ID_00"));
    ExpectOnScreen(Window(0), "First");
    EXPECT_TRUE(model.clickTool("ID_Fermerdevis"));
    ASSERT_EQ(OpenCount(), 2);
    ExpectOnScreen(Window(2), "Third");
}

} // namespace

namespace {

QStringList* ShortcutWarnings = nullptr;

void NoteShortcutWarning(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (ShortcutWarnings && message.contains(QLatin1String("Ambiguous shortcut")))
        *ShortcutWarnings << message;
}

// Ctrl+N once an estimate has opened, as the open left the program and in each view: the New
// command asks for the new estimate's file, and no shortcut key is held by two actions.
TEST_F(TwoEstimates, CtrlNRunsTheNewCommandInEveryViewOfAnOpenEstimate)
{
    Open(Archive("Sample"));
    QCoreApplication::processEvents(); // the program back in its event loop
    estimatewindow::Poste* sample = Window(0);
    ASSERT_TRUE(sample);
    QStringList warnings;
    ShortcutWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(NoteShortcutWarning);
    for (const char* view : {"A", "T", "B", "M", "N", "E"}) {
        SCOPED_TRACE(view);
        sample->MenuStrip(view);
        // Each key live in the main window belongs to one action.
        QStringList live;
        for (const QAction* action : frame->actions())
            if (action->isEnabled() && !action->shortcut().isEmpty())
                live << action->shortcut().toString();
        EXPECT_EQ(QSet<QString>(live.begin(), live.end()).size(), live.size()) << live.join(' ').toStdString();
        EXPECT_TRUE(live.contains(QStringLiteral("Ctrl+N")));
        QWidget* focus = QApplication::focusWidget();
        Ui().expectSaveFile(QString()); // the New command's file, cancelled
        QTest::keyClick(focus ? focus : frame.get(), Qt::Key_N, Qt::ControlModifier);
        const bool asked = Ui().pending().isEmpty();
        EXPECT_TRUE(asked) << (focus ? focus->metaObject()->className() : "no focus");
        EXPECT_EQ(OpenCount(), 1);
        if (!asked)
            break;
    }
    qInstallMessageHandler(previous);
    ShortcutWarnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
