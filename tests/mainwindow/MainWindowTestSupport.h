// Fixture of the main window tests: settings, temporary and cache folders under
// the test's home, fresh main-window values, and a minimal estimate window.
#pragma once

#include "estimate/bordereau/PricingCommands.h"
#include "estimate/environment/EnvironmentCommands.h"
#include "estimate/minute/MinuteCommands.h"
#include "estimate/minute/MinuteToolCommands.h"
#include "estimate/tasks/TaskCommands.h"
#include "estimatefile/EstimateSave.h"
#include "mainwindow/Globals.h"
#include "mainwindow/MainWindowStart.h"
#include "mainwindow/MDITR.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/MinuteUndo.h"
#include "startup/StartProcedure.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"
#include "TestSupport.h"

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace mainwindowtest {

// Calls made on the windows, in order.
inline QStringList& Log()
{
    // An inline function has one static for the whole program, so windows and tests in different
    // source files share this list. It lives until the process ends, which is why SetUp has to
    // clear it.
    static QStringList log;
    return log;
}

// An estimate window whose close asks "Save?": Cancel keeps it open.
class TestEstimate : public QWidget,
                     public startup::EstimateWindowBase,
                     public startup::TaskRecordsService,
                     public tasks::TaskCommands,
                     public tasks::ReorganiseCommands,
                     public bordereau::PricingCommands,
                     public bordereau::AnomalyCommands,
                     public bordereau::ParameterCommands,
                     public bordereau::WorkbookCommands,
                     public minute::MinuteCommands,
                     public minute::MinuteToolCommands,
                     public environment::EnvironmentCommands,
                     public environment::CoefficientFreezeCommands,
                     public startup::MinuteUndo {
public:
    // The name starts every log entry, so a test with several windows can tell which one a command
    // reached.
    explicit TestEstimate(const QString& name) : name_(name) {}

    // Records the click with the save flags as they stand at that moment, for example "A.File3 by
    // command reindex". Then item 3 alone goes on to close: Cancel returns with the slot still in
    // use, while Yes and No both release it. Nothing is saved and the widget is not deleted here.
    void MnuFileItem_Click(qint16& index) override
    {
        const estimatefile::SaveFlags& saving = estimatefile::Saving();
        Log() << name_ + ".File" + QString::number(index) + (saving.SaveByCommand ? " by command" : "") +
                     (saving.ReindexOnSave ? " reindex" : "");
        if (index != 3 || !closes)
            return;
        if (ui::MsgBox("Save " + name_ + "?", ui::vbYesNoCancel) == ui::vbCancel)
            return;
        startup::ReleaseEstimateSlot(QuotationID);
    }
    // From here on most commands just record the window's name, a word for the command and its
    // number, if it has one. Tests compare these texts exactly, so changing a word here breaks
    // them.
    void MMnuEditItem_Click(qint16 index) override { Log() << name_ + ".MinuteEdit" + QString::number(index); }
    void MMnuFileItem_Click(qint16 index) override { Log() << name_ + ".MinuteFile" + QString::number(index); }
    void MMnuCalcItem_Click(qint16 index) override { Log() << name_ + ".MinuteCalc" + QString::number(index); }
    void MMnuVentilItem_Click(qint16 index) override { Log() << name_ + ".MinuteVentil" + QString::number(index); }
    void MnuVentilItem_Click(qint16 index) override { Log() << name_ + ".Ventil" + QString::number(index); }
    void MmnuScreenItem_Click(qint16 index) override { Log() << name_ + ".MinuteScreen" + QString::number(index); }
    void ShowTheRowsGrouped(bool grouped) override { Log() << name_ + ".Grouped" + QString::number(grouped); }
    void ShowFullBordereauLine(bool full) override { Log() << name_ + ".FullBordereauLine" + QString::number(full); }
    void HideLinesWithoutQuantity(bool hide) override { Log() << name_ + ".HideLines" + QString::number(hide); }
    void CommitAndBeginTrans(qint16 mode, const QString& text) override
    {
        // Mode and text follow each other without a separator: mode 2 with the text "abc" gives
        // ".Commit2abc".
        Log() << name_ + ".Commit" + QString::number(mode) + text;
    }
    // Records the letter and leaves TheWhereAmIString alone, so the window's current view does not
    // change unless the test sets it.
    void MenuStrip(const QString& letter) override { Log() << name_ + ".View" + letter; }
    void OpenHat() override { Log() << name_ + ".Hat"; }
    void CallTheArticleBase() override { Log() << name_ + ".ArticleBase"; }
    // The option number does not come as a parameter: it is read from the global DialogValue10 at
    // the time of the call, so the caller has to set it first. ShowMinutePresentationDialog reads
    // DialogParam1 in the same way.
    void OptionMenu() override { Log() << name_ + ".Options" + QString::number(startup::G().DialogValue10); }
    void MnuToolsItem_Click(qint16& index) override { Log() << name_ + ".Tools" + QString::number(index); }
    void MenuRecordToManagement() override { Log() << name_ + ".Record"; }
    void SetNeedToSave() override { Log() << name_ + ".NeedToSave"; }
    void MnuEditItemDevelop_Click() override { Log() << name_ + ".Develop"; }
    void Form_Resize() override { Log() << name_ + ".Resize"; }
    void MnuDataItem_Click(qint16& index) override { Log() << name_ + ".Data" + QString::number(index); }
    void ReindexCurrentFile(int fromOrder, int keepHidden, int doNotRenumer) override
    {
        // The three numbers are joined by commas in parameter order, so 1, 0 and 1 give
        // ".Reindex1,0,1".
        Log() << name_ + QStringLiteral(".Reindex%1,%2,%3").arg(fromOrder).arg(keepHidden).arg(doNotRenumer);
    }
    void NewTask() override { Log() << name_ + ".NewTask"; }
    void NewTaskTreeView() override { Log() << name_ + ".NewTaskTreeView"; }
    void NewUnderTask() override { Log() << name_ + ".NewUnderTask"; }
    void MnuEditItemKillTask_Click() override { Log() << name_ + ".Kill"; }
    void MnuEditItemCut_Click() override { Log() << name_ + ".Cut"; }
    void MnuEditItemCopy_Click() override { Log() << name_ + ".Copy"; }
    void MnuEditItemPaste_Click() override { Log() << name_ + ".Paste"; }
    void Renumerote() override { Log() << name_ + ".Renumber"; }
    // Answers from the field the test sets and leaves no log entry, so asking does not disturb a
    // comparison of the log.
    bool StructureIsLocked() const override { return structureLocked; }
    bool CheckBordereauMatchesTree(bool silent) override
    {
        // Silent and open checks get different entries, so a test can tell which was asked for;
        // the result is whatever the test put in bordereauMismatch.
        Log() << name_ + (silent ? ".CheckSilently" : ".Check");
        return bordereauMismatch;
    }
    void MnuCalcItem_Click(qint16 index) override { Log() << name_ + ".Calc" + QString::number(index); }
    void TroublesBordereau() override { Log() << name_ + ".TroublesBordereau"; }
    void ModeSelected(qint16 item) override { Log() << name_ + ".PriceMode" + QString::number(item); }
    void MnuEditItemKillOptions_Click() override { Log() << name_ + ".KillOptions"; }
    // The logged word can differ from the method's name: this one appears as ".BordereauCoeffs",
    // InsertANewChart as ".InsertObject". Look for the word here when a log comparison fails.
    void Command2_Click() override { Log() << name_ + ".BordereauCoeffs"; }
    void FreezeCalculatedCoefficients() override { Log() << name_ + ".FreezeCoeffs"; }
    void GoDirectlyToEnviron(qint16 page) override { Log() << name_ + ".EnvironPage" + QString::number(page); }
    void RepairEnvironFromMaster() override { Log() << name_ + ".RepairEnviron"; }
    void DefineIterations() override { Log() << name_ + ".Iterations"; }
    void ShowMinutePresentationDialog() override { Log() << name_ + ".Presentation" + startup::G().DialogParam1; }
    void ECboModeCheck() override { Log() << name_ + ".ModeCheck"; }
    void ShowNomenclatureBranchChooser() override { Log() << name_ + ".SelectTree"; }
    void ShowEstimateVariablesDialog() override { Log() << name_ + ".Variables"; }
    void ImportCSVIntoEnviron() override { Log() << name_ + ".ImportCSV"; }
    void LoadEnvironFromEstimate() override { Log() << name_ + ".LoadEnviron"; }
    void EDeleteMnu_Click() override { Log() << name_ + ".EDelete"; }
    void ClearAllData() override { Log() << name_ + ".ClearAll"; }
    void ECutMnu_Click() override { Log() << name_ + ".ECut"; }
    void ECopyMnu_Click() override { Log() << name_ + ".ECopy"; }
    void EPasteMnu_Click() override { Log() << name_ + ".EPaste"; }
    void EInsertMnu_Click() override { Log() << name_ + ".EInsert"; }
    void EKillMnu_Click() override { Log() << name_ + ".EKill"; }
    void ImportFromExcel() override { Log() << name_ + ".ImportExcel"; }
    void ESaveAS() override { Log() << name_ + ".ESaveAS"; }
    void ErecordMnu_Click() override { Log() << name_ + ".ERecord"; }
    void WriteVariableInEnv() override { Log() << name_ + ".WriteVar"; }
    void WriteVariableInBordereau() override { Log() << name_ + ".WriteVarBordereau"; }
    void EpasteNameMnu_Click() override { Log() << name_ + ".PasteName"; }
    // The E in the entry keeps commands with the same number apart: item 2 gives ".ECalc2" here,
    // ".Calc2" from MnuCalcItem_Click and ".MinuteCalc2" from MMnuCalcItem_Click.
    void EMnuCalcItem_Click(qint16 item) override { Log() << name_ + ".ECalc" + QString::number(item); }
    void EMnuToolsItem_Click(qint16 item) override { Log() << name_ + ".ETools" + QString::number(item); }
    void EFontMnu_Click() override { Log() << name_ + ".EFont"; }
    void ERowHeight() override { Log() << name_ + ".ERowHeight"; }
    void EColumnWidth() override { Log() << name_ + ".EColumnWidth"; }
    void EFmnNumberMnu_Click() override { Log() << name_ + ".ENumberFormat"; }
    void EAlignMnu_Click() override { Log() << name_ + ".EAlign"; }
    void EBorderMnu_Click() override { Log() << name_ + ".EBorder"; }
    void EFillMnu_Click() override { Log() << name_ + ".EFill"; }
    void EFontColorMnu_Click() override { Log() << name_ + ".EFontColor"; }
    void InsertANewChart(qint16 passedParm) override { Log() << name_ + ".InsertObject" + QString::number(passedParm); }
    void EFindMnu_Click() override { Log() << name_ + ".EFind"; }
    void FindAndReplace() override { Log() << name_ + ".EFindReplace"; }
    void EGotoMnu_Click() override { Log() << name_ + ".EGoto"; }
    void ENameMnu_Click() override { Log() << name_ + ".EName"; }
    void FindMnu_Click() override { Log() << name_ + ".Find"; }
    void GotoMnu_Click() override { Log() << name_ + ".Goto"; }
    void NameMnu_Click() override { Log() << name_ + ".Name"; }
    void EProtectMnu_Click() override { Log() << name_ + ".EProtect"; }
    // Every window command is offered, so that the routing shows.
    bool Offers(startup::WindowCommand) const override { return true; }

    bool closes = true; // File 3 asks and closes; off, it is only recorded
    // This flag and the next are set by the test before it sends a command; nothing in the class
    // changes them.
    bool structureLocked = false;
    bool bordereauMismatch = false;

private:
    QString name_;
};

// Gives each test fresh main-window values, an empty log and its own folders, and cleans up the
// lock, the buffer database and the windows afterwards. A derived fixture with its own SetUp or
// TearDown has to call these too.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mainwindow::ResetGlobals();
        Log().clear();
        startup::Globals& g = startup::G();
        // The settings and temporary folders end in a slash because file names are appended to
        // them directly. CacheRoot has none, so its users add it, as in "/RecoverTRV/". CacheRoot
        // is also not created here.
        g.UserSettingsFolder = testsupport::Home() + "settings/";
        g.TempFolder = testsupport::Home() + "temp/";
        g.CacheRoot = testsupport::Home() + "cache";
        QDir().mkpath(g.UserSettingsFolder);
        QDir().mkpath(g.TempFolder);
        startup::SetSharedWorkspace();
    }
    void TearDown() override
    {
        // A test may end with the instance lock taken or the buffer database open; both are given
        // up here so that they do not reach into the next test.
        mainwindow::ReleaseInstanceLock();
        mainwindow::CloseBufferDatabase();
        // The windows have no parent widget to delete them, so this loop does it through the
        // slots. Deleting a null pointer does nothing, so empty slots need no check.
        for (auto& window : startup::G().Estimates.EstimateWindows)
            delete window.data();
    }

    // Opens an estimate window in a new slot, which becomes the current one.
    template <class Window = TestEstimate> Window* OpenEstimate(const QString& name, const QString& view = "A")
    {
        // Fills in by hand the slot's window, in-use mark and file name, so that code looking up
        // windows through the globals finds this one. Another Window type needs a constructor
        // taking the name and the same members for slot and view.
        const int slot = startup::AllocateEstimateSlot();
        auto* window = new Window(name);
        // The window has to know its own slot, since closing through item 3 releases the slot
        // given by QuotationID.
        window->QuotationID = qint16(slot);
        window->TheWhereAmIString = view;
        auto& e = startup::G().Estimates;
        e.EstimateWindows[std::size_t(slot)] = window;
        e.EstimateSlotInUse[std::size_t(slot)] = true;
        // Just a path: no file is created under it, so a test that needs one has to write it.
        e.EstimateFileNames[std::size_t(slot)] = testsupport::Home() + name + ".DEV";
        // With several windows open, the last one opened is current; a test that wants an earlier
        // one has to set this back.
        startup::G().CurrentQuotationID = slot;
        return window;
    }
};

} // namespace mainwindowtest
