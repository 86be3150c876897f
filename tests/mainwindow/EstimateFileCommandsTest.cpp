#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateFiles.h"
#include "mainwindow/CommandDispatcher.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/ArchiveComment.h"
#include "startup/GeneralUtilities.h"
#include "startup/MainSettings.h"
#include "startup/PasswordHash.h"
#include "toolbars/RecentFileTools.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/UserInterfaceSettings.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <map>

using namespace mainwindowtest;
using startup::Text;
using testsupport::Ui;

namespace {

class EstimateFileCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
    }
    static QString FirstTaskLabel(estimatewindow::Poste& window)
    {
        dao::Recordset records = window.WPRObject.OpenRecordset(
            "SELECT WPRLabel FROM WordProc WHERE WPRIndex = '0101000000000000'", {}, dao::dbOpenSnapshot);
        return records(0).Value().toString().trimmed();
    }
};

// The estimate window's File commands on an estimate opened by the main window:
// the save puts the change in the user's archive, the close gives the archive
// back, and the same run opens it again with the change.
TEST_F(EstimateFileCommands, SaveCloseAndOpenAgainInTheSameRun)
{
    const QString archive = Archive();
    Open(archive);
    ASSERT_EQ(OpenCount(), 1);
    int slot = startup::G().CurrentQuotationID;
    estimatewindow::Poste* window = Window(slot);
    ASSERT_NE(window, nullptr);
    const QString working = Working(slot);

    window->WPRObject.Execute("UPDATE WordProc SET WPRLabel = 'Changed' WHERE WPRIndex = '0101000000000000'");
    window->NeedToSave = true;
    qint16 save = 4;
    static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(save);
    EXPECT_FALSE(window->NeedToSave);
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(archive)), working);
    EXPECT_EQ(CacheFiles("LastSaveTRV").size(), 1);
    EXPECT_TRUE(startup::IsFileLocked(archive));

    qint16 close = 3;
    static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(close);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_FALSE(startup::IsFileLocked(archive));
    EXPECT_EQ(estimatefile::ReadFullNameInCache(estimatefile::EstimateFiles::Of(archive)), "");
    EXPECT_FALSE(QFileInfo::exists(working)); // kept under its dated name

    Open(archive);
    ASSERT_EQ(OpenCount(), 1);
    slot = startup::G().CurrentQuotationID;
    ASSERT_NE(Window(slot), nullptr);
    EXPECT_EQ(FirstTaskLabel(*Window(slot)), "Changed");
}

// The copies kept in the cache and the recent list name the user's file as it
// is on disk, letter case included; a Save As name is in the list at once.
TEST_F(EstimateFileCommands, CacheCopiesAndRecentFilesKeepTheFilesOwnName)
{
    PrepareTools();
    const QString archive = Archive("salle de BAINS");
    estimatewindow::Poste& window = OpenWindowIn(archive, "A");
    toolbar::ToolBarModel& model = *frame->SSToolBarsMDITR;
    window.NeedToSave = true;
    ASSERT_TRUE(model.clickTool("ID_Save"));
    EXPECT_FALSE(window.NeedToSave);
    ASSERT_EQ(CacheFiles("LastSaveTRV").size(), 1);
    EXPECT_TRUE(CacheFiles("LastSaveTRV").first().startsWith("salle de BAINS " + Text(5904) + " "))
        << CacheFiles("LastSaveTRV").first().toStdString();

    const QString renamed = testsupport::Home() + "jobs/cuisine ÉTÉ.dvz";
    Ui().expectSaveFile(testsupport::Home() + "jobs/cuisine ÉTÉ");
    ASSERT_TRUE(model.clickTool("ID_SAVE_AS"));
    EXPECT_EQ(UserFile(window.QuotationID), renamed);
    EXPECT_EQ(toolbars::ReadRecentFiles().first(), renamed);
    EXPECT_EQ(model.tool("ID_RecentFile1")->caption(), "&1 " + toolbars::ShortenRecentFilePath(renamed));

    ASSERT_TRUE(model.clickTool("ID_Fermerdevis"));
    ASSERT_EQ(OpenCount(), 0);
    const QStringList kept = CacheFiles();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().startsWith("cuisine ÉTÉ.dvz " + Text(486) + " ")) << kept.first().toStdString();
}

// The passwords of an older estimate are in clear in its option table: the
// clear opening password is still accepted, and the save writes salted
// hashes of all three, which open the estimate again.
TEST_F(EstimateFileCommands, ClearPasswordsOfAnOlderEstimateAreSavedAsHashes)
{
    const QString database = Database("Older");
    const auto passwordsOf = [&] {
        dao::Database db = dao::DBEngine::OpenDatabase(database);
        std::map<QString, QString> passwords;
        for (const char* key : {"QuotePassword", "EnvironPassword", "GroupPassword"}) {
            dao::Recordset rows =
                db.OpenRecordset("SELECT OptionTextValue FROM OptionsTextTable WHERE OptionTextLabel = ?",
                                 {QString(key)}, dao::dbOpenSnapshot);
            passwords[key] = rows.EOF_() ? QString() : rows(0).Value().toString();
        }
        db.Close();
        return passwords;
    };
    {
        dao::Database db = dao::DBEngine::OpenDatabase(database);
        db.Execute("DELETE FROM OptionsTextTable WHERE OptionTextLabel IN "
                   "('QuotePassword', 'EnvironPassword', 'GroupPassword')");
        db.Execute("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES ('QuotePassword', "
                   "'SECRET'), ('EnvironPassword', 'ENVIRON'), ('GroupPassword', 'GROUPS')");
        db.Close();
    }
    Ui().expectInput(Text(2418), "secret");
    Open(database);
    ASSERT_EQ(OpenCount(), 1);
    estimatewindow::Poste* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    window->NeedToSave = true;
    qint16 save = 4, close = 3;
    static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(save);
    static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(close);
    ASSERT_EQ(OpenCount(), 0);
    // The save made an archive of the database: its database is read.
    ASSERT_EQ(
        estimatefile::PackOrUnpackEstimate({}, estimatefile::SiblingPath(database, ".DVZ"), estimatefile::KillArchive),
        "");

    const std::map<QString, QString> stored = passwordsOf();
    const std::map<QString, QString> typed = {
        {"QuotePassword", "Secret"}, {"EnvironPassword", " environ"}, {"GroupPassword", "Groups "}};
    for (const auto& [key, password] : typed) {
        EXPECT_TRUE(startup::IsPasswordHash(stored.at(key))) << qPrintable(key) << " " << qPrintable(stored.at(key));
        EXPECT_TRUE(startup::PasswordMatches(password, stored.at(key))) << qPrintable(key);
        EXPECT_FALSE(startup::PasswordMatches("other", stored.at(key))) << qPrintable(key);
    }

    Ui().expectInput(Text(2418), "SECRET");
    Open(database);
    EXPECT_EQ(OpenCount(), 1);
}

TEST_F(EstimateFileCommands, CancelOnTheSaveQuestionKeepsTheEstimateOpen)
{
    const QString archive = Archive();
    Open(archive);
    const int slot = startup::G().CurrentQuotationID;
    estimatewindow::Poste* window = Window(slot);
    ASSERT_NE(window, nullptr);
    window->NeedToSave = true;

    Ui().expectBox(Text(6789), ui::vbCancel);
    qint16 close = 3;
    static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(close);
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_TRUE(startup::IsFileLocked(archive));
    EXPECT_FALSE(window->Quitting);
}

// Opened and closed with no change, an estimate asks nothing and leaves the
// user's archive as it was, byte for byte and with its modification time; a
// value typed into a cell that takes typing (a user's column of the
// bordereau) brings the question.
TEST_F(EstimateFileCommands, OnlyAChangedEstimateAsksToSaveAndAnUnchangedArchiveIsLeftAlone)
{
    const QString archive = Archive();
    {
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    const auto bytes = [&] {
        QFile file(archive);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const QDateTime modified = QFileInfo(archive).lastModified();
    qint16 close = 3;

    Open(archive);
    ASSERT_EQ(OpenCount(), 1);
    estimatewindow::Poste* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->NeedToSave);
    static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(
        close); // a save question would be an unexpected box
    ASSERT_EQ(OpenCount(), 0);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(QFileInfo(archive).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(estimatefile::ArchiveRecordPath(archive)));

    Open(archive);
    ASSERT_EQ(OpenCount(), 1);
    window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    window->MenuStrip("B");
    sheet::SheetView* view = window->F1Book1(0);
    view->setRow(1);
    view->setCol(30);
    QTest::keyClicks(view, "Remarque");
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(window->NeedToSave);
    Ui().expectBox(Text(6789), ui::vbNo);
    static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(close);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_EQ(bytes(), before); // the change was not saved
}

// The commands that are built open their window from their tool; the tools
// of commands not built yet are disabled in every view; and every command
// tool a view leaves enabled reaches a command of the dispatcher.
TEST_F(EstimateFileCommands, EveryEnabledToolReachesACommandInEveryView)
{
    QStringList shown;
    database::G().RunModal = [&](QDialog& dialog) {
        shown << dialog.metaObject()->className();
        dialog.reject();
    };
    toolbar::ToolBarModel& model = *frame->SSToolBarsMDITR;
    startup::G().MenusReady = true;
    struct Case {
        const char* id;
        const char* dialog;     // nullptr: disabled in every view
        const char* views = ""; // where the tool is enabled and opens the dialog; disabled elsewhere
    };
    const Case cases[] = {
        {"ID_SetPrefix", "database::Prefix", "XATB"},
        {"ID_AdressesWeb", "mainwindow::GetInternetAddress", "XATB"},
        {"ID_AccessData", "database::GetDataF", "XAB"},
        {"ID_Aproposde", "mainwindow::About", "XATB"},
        {"ID_ConfigEstimate", nullptr},
        {"ID_Personnaliser", "toolbars::Customize", "XATB"},
        {"ID_OPTCalcs", "options::OptionForm", "AB"},
        {"ID_Gestiondesdevis...", "management::GestionForm", "ATB"},
        {"ID_Rechercherdesanomalies", "bordereau::TroubleBordereau", "AB"},
    };
    // Every command tool the view leaves enabled reaches a command of the dispatcher.
    const auto checkEnabledTools = [&] {
        for (toolbar::Tool* tool : model.tools()) {
            const bool command = tool->kind() != toolbar::ToolKind::Menu && tool->kind() != toolbar::ToolKind::Label &&
                                 tool->kind() != toolbar::ToolKind::Separator &&
                                 !toolbars::IsRecentFileTool(tool->id()) && tool->group() != "WindowList";
            if (command && tool->enabled()) {
                EXPECT_TRUE(mainwindow::CommandAvailable(tool->id())) << qPrintable(tool->id());
            }
        }
    };
    const auto check = [&](const QString& view) {
        SCOPED_TRACE("view " + view.toStdString());
        for (const Case& c : cases) {
            toolbar::Tool* tool = model.tool(c.id);
            ASSERT_NE(tool, nullptr) << c.id;
            if (!QString(c.views).contains(view)) {
                EXPECT_FALSE(tool->enabled()) << c.id;
                EXPECT_FALSE(model.clickTool(c.id)) << c.id;
                continue;
            }
            shown.clear();
            EXPECT_TRUE(model.clickTool(c.id)) << c.id;
            EXPECT_EQ(shown, QStringList{c.dialog}) << c.id;
        }
        checkEnabledTools();
    };
    toolbars::UpdateMenusForCurrentView(0);
    check("X");

    Open(Archive());
    ASSERT_EQ(OpenCount(), 1);
    estimatewindow::Poste* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    for (const char* view : {"A", "T", "B"}) {
        window->MenuStrip(view);
        ASSERT_EQ(window->TheWhereAmIString, view);
        check(view);
    }

    // The zoom box sets the zoom of the bordereau.
    ASSERT_TRUE(model.enterComboText("ID_Zoom", "75 %"));
    EXPECT_EQ(window->F1Book1(0)->ViewScale(), 75);
    // The bordereau's font boxes are offered.
    EXPECT_TRUE(model.tool("ID_Font")->enabled());
    // The task view's default widths: the first nine columns of the task sheet.
    window->MenuStrip("A");
    sheet::Sheet& tasks = window->F1Book1(0)->workbook().sheet(1);
    tasks.setColWidthChars256(2, 2, 500);
    window->NeedToSave = false;
    ASSERT_TRUE(model.clickTool("ID_SetDefaultWidths"));
    EXPECT_EQ(tasks.colWidthChars256(2), 12800);
    EXPECT_EQ(tasks.colWidthChars256(9), 3840);
    EXPECT_TRUE(window->NeedToSave);
    // The minute view's tool switches to it.
    EXPECT_TRUE(model.clickTool("ID_Minutes"));
    EXPECT_EQ(window->TheWhereAmIString, QStringLiteral("M"));
    {
        SCOPED_TRACE("view M");
        checkEnabledTools();
    }
    // The minute view saves through its own File menu, the environment view after writing its workbook back.
    EXPECT_TRUE(model.tool("ID_Save")->enabled());
    // The nomenclature view's tool switches to it too; its tools all reach a command there.
    EXPECT_TRUE(model.clickTool("ID_Nomenclatures"));
    EXPECT_EQ(window->TheWhereAmIString, QStringLiteral("N"));
    {
        SCOPED_TRACE("view N");
        checkEnabledTools();
    }
    window->MenuStrip("E");
    ASSERT_EQ(window->TheWhereAmIString, QStringLiteral("E"));
    EXPECT_TRUE(model.tool("ID_Save")->enabled());
    {
        SCOPED_TRACE("view E");
        checkEnabledTools();
    }
    // The zoom box sets the zoom of the environment workbook.
    ASSERT_TRUE(model.enterComboText("ID_Zoom", "120 %"));
    EXPECT_EQ(window->F1Book1(1)->ViewScale(), 120);
    // The font boxes set the font of the environment workbook's selection.
    const sheet::Sheet& environ = window->F1Book1(1)->sheet();
    const sheet::CellRef at = environ.activeCell();
    window->NeedToSave = false;
    ASSERT_TRUE(model.enterComboText("ID_Font", "Courier New"));
    ASSERT_TRUE(model.enterComboText("ID_Size", "12"));
    EXPECT_EQ(environ.format(at.row, at.col).font.name, "Courier New");
    EXPECT_EQ(environ.format(at.row, at.col).font.size, 240);
    EXPECT_TRUE(window->NeedToSave);
    // Saved from the environment view: the changed estimate goes to the user's archive.
    ASSERT_TRUE(model.tool("ID_Save")->enabled());
    const qsizetype saves = CacheFiles("LastSaveTRV").size();
    ASSERT_TRUE(model.clickTool("ID_Save"));
    EXPECT_FALSE(window->NeedToSave);
    EXPECT_EQ(CacheFiles("LastSaveTRV").size(), saves + 1);
    EXPECT_EQ(window->TheWhereAmIString, QStringLiteral("E"));
    database::G().RunModal = nullptr;
}

// The estimate keeps every nomenclature setting its boxes choose.
TEST_F(EstimateFileCommands, TheEstimateKeepsTheNomenclatureBoxesChoices)
{
    Open(Archive());
    estimatewindow::Poste* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    toolbars::NomenclatureSettings chosen = window->Find<toolbars::ToolStateWindow>()->ToolState().Nomenclature;
    chosen.TheKeyOne = 5;
    chosen.TheKeyTwo = 7;
    chosen.DisplayWhatInNoms = 9;
    chosen.NomRowMode = true;
    chosen.NomGroupTheRows = 0;
    chosen.ColorNoms = "P";
    window->Find<toolbars::ToolStateWindow>()->SetNomenclatureSettings(chosen);
    const toolbars::NomenclatureSettings kept = window->Find<toolbars::ToolStateWindow>()->ToolState().Nomenclature;
    EXPECT_EQ(kept.TheKeyOne, 5);
    EXPECT_EQ(kept.TheKeyTwo, 7);
    EXPECT_EQ(kept.DisplayWhatInNoms, 9);
    EXPECT_TRUE(kept.NomRowMode);
    EXPECT_EQ(kept.ColorNoms, "P");
}

// Activating an estimate window makes its slot the current one; the window
// left takes no input until it is activated again.
TEST_F(EstimateFileCommands, ActivationFollowsTheActiveEstimateWindow)
{
    Open(Archive("First"));
    Open(Archive("Second"));
    ASSERT_EQ(OpenCount(), 2);
    estimatewindow::Poste* first = Window(0);
    estimatewindow::Poste* second = Window(1);
    ASSERT_TRUE(first && second);
    auto* firstChild = qobject_cast<QMdiSubWindow*>(first->parentWidget());
    auto* secondChild = qobject_cast<QMdiSubWindow*>(second->parentWidget());
    ASSERT_TRUE(firstChild && secondChild);

    frame->MdiArea->setActiveSubWindow(secondChild);
    frame->MdiArea->setActiveSubWindow(firstChild);
    EXPECT_EQ(startup::G().CurrentQuotationID, 0);
    EXPECT_TRUE(first->TabStrip1()->isEnabled());
    EXPECT_FALSE(second->TabStrip1()->isEnabled());
    EXPECT_FALSE(second->Catalog()->isEnabled());

    frame->MdiArea->setActiveSubWindow(secondChild);
    EXPECT_EQ(startup::G().CurrentQuotationID, 1);
    EXPECT_TRUE(second->TabStrip1()->isEnabled());
    EXPECT_FALSE(first->TabStrip1()->isEnabled());
}

// How the user asks an estimate to close.
// How the user asks an estimate to close; or the reorganise view, whose tree
// cannot be filled again, closes it with the save question.
enum class CloseAsked { CloseTool, FileMenu, CloseBox, BrokenTreeInReorganiseView };

struct CloseCase {
    const char* name;
    CloseAsked asked;
    bool unsaved; // the save question is asked
    int answer;   // to the save question
    bool closes;
};

class ClosingOneOfTwoEstimates : public EstimateFileCommands, public testing::WithParamInterface<CloseCase> {
protected:
    void ask(estimatewindow::Poste& window, const CloseCase& c)
    {
        if (c.asked == CloseAsked::BrokenTreeInReorganiseView) {
            // A task whose parent level has no node.
            window.WPRObject.Execute(
                "INSERT INTO WordProc (WPRIndex, WPRPosOnScreen) VALUES ('0101010101000000', 900)");
            Ui().expectBox(Text(6755), ui::vbOK);
        }
        if (c.unsaved)
            Ui().expectBox(Text(6789), c.answer);
        qint16 close = 3;
        switch (c.asked) {
        case CloseAsked::CloseTool: frame->SSToolBarsMDITR_ToolClick("ID_Fermerdevis"); break;
        case CloseAsked::FileMenu: static_cast<startup::EstimateWindowBase&>(window).MnuFileItem_Click(close); break;
        case CloseAsked::CloseBox:
            qobject_cast<QMdiSubWindow*>(window.parentWidget())->close();
            // The estimate closes a moment later, through its File close command.
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.unsaved ? Ui().pending().isEmpty() : OpenCount() == 1; }, 5000));
            break;
        case CloseAsked::BrokenTreeInReorganiseView: frame->SSToolBarsMDITR_ToolClick("ID_Reorganiser"); break;
        }
    }
    // The close box of the main window, as the system sends it.
    static bool CloseBoxOfMainWindowAccepted(QWidget& frame)
    {
        QCloseEvent event;
        QSpontaneKeyEvent::setSpontaneous(&event);
        static_cast<QObject&>(frame).event(&event);
        return event.isAccepted();
    }
};

// Closing one of two estimates, however it is asked and whatever the answer to
// the save question, leaves the program usable: the estimate left takes input,
// the main window's tools are enabled and its close box is heard again.
TEST_P(ClosingOneOfTwoEstimates, LeavesTheOtherEstimateAndTheMainWindowUsable)
{
    const CloseCase& c = GetParam();
    Open(Archive("First"));
    Open(Archive("Second"));
    ASSERT_EQ(OpenCount(), 2);
    estimatewindow::Poste* first = Window(0);
    estimatewindow::Poste* second = Window(1);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(startup::G().CurrentQuotationID, 1);
    ASSERT_FALSE(startup::G().WindowsDisabled);

    second->NeedToSave = c.unsaved;
    ask(*second, c);

    ASSERT_EQ(OpenCount(), c.closes ? 1 : 2);
    estimatewindow::Poste* active = c.closes ? first : second;
    EXPECT_EQ(startup::G().CurrentQuotationID, c.closes ? 0 : 1);
    EXPECT_FALSE(startup::G().WindowsDisabled);
    EXPECT_FALSE(startup::G().OperationRunning);
    EXPECT_TRUE(active->isEnabled());
    EXPECT_TRUE(active->Catalog()->isEnabled());
    EXPECT_TRUE(active->F1Book1(0)->isEnabled());
    EXPECT_TRUE(active->TabStrip1()->isEnabled());
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(startup::G().MenusReady);
    EXPECT_TRUE(frame->SSToolBarsMDITR->enabled());

    // The main window's close box asks for each estimate left: Cancel keeps the program.
    for (estimatewindow::Poste* open : c.closes ? std::vector{first} : std::vector{first, second}) {
        open->NeedToSave = true;
        Ui().expectBox(Text(6789), ui::vbCancel);
    }
    EXPECT_FALSE(CloseBoxOfMainWindowAccepted(*frame));
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(", ").toStdString();
    EXPECT_TRUE(frame->SSToolBarsMDITR->enabled());
}

const CloseCase CloseCases[] = {
    {"CloseToolSaved", CloseAsked::CloseTool, false, ui::vbOK, true},
    {"CloseToolNotSaving", CloseAsked::CloseTool, true, ui::vbNo, true},
    {"CloseToolCancel", CloseAsked::CloseTool, true, ui::vbCancel, false},
    {"FileMenuNotSaving", CloseAsked::FileMenu, true, ui::vbNo, true},
    {"FileMenuCancel", CloseAsked::FileMenu, true, ui::vbCancel, false},
    {"CloseBoxSaved", CloseAsked::CloseBox, false, ui::vbOK, true},
    {"CloseBoxCancel", CloseAsked::CloseBox, true, ui::vbCancel, false},
    {"BrokenTreeInReorganiseViewNotSaving", CloseAsked::BrokenTreeInReorganiseView, true, ui::vbNo, true},
};
INSTANTIATE_TEST_SUITE_P(Closes, ClosingOneOfTwoEstimates, testing::ValuesIn(CloseCases),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace
