/*
 * Moves an estimate between its ordinary and progress-statement forms, and guards each move with
 * the same refusals. The public commands mostly just choose a step; the shared runner checks the
 * view, refuses when prices or changes are pending, performs the step, then compares file names to
 * learn whether a new file came out of it. The request to save a next statement travels through
 * the global DialogParam14, which must be set before the save and cleared after it.
 */
#include "mainwindow/ProgressCommands.h"

#include "estimate/minute/MinuteViewService.h"
#include "estimatefile/EstimateSave.h"
#include "mainwindow/DispatchContext.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "toolbars/EstimateToolState.h"

namespace mainwindow {

using startup::Text;

namespace {

enum class StatementStep { Next, Transform, BackToEstimate };

// Two menus happen to use the same number: this one indexes the File menu, the next the Calc menu.
constexpr qint16 SaveAsFileItem = 5;
constexpr qint16 GlobalRecalcItem = 5;

// The refusals the three commands share, each with its warning: prices to
// recalculate, unsaved changes, an estimate kept out of quotation management.
bool StatementStepRefused(const Command& c, StatementStep step)
{
    // Wrong prices are reported before unsaved changes, and the first refusal ends the checks, so
    // the user sees one message at a time.
    if (c.window->GlobalPVIsWrong) {
        ui::MsgBox(Text(7942), ui::vbExclamation);
        return true;
    }
    auto* file = c.find<estimatefile::EstimateFileWindow>();
    if (file && file->NeedToSaveFlag()) {
        switch (step) {
        case StatementStep::Next: ui::MsgBox(Text(7832), ui::vbExclamation, Text(7834)); break;
        case StatementStep::Transform: ui::MsgBox(Text(7479), ui::vbExclamation); break;
        case StatementStep::BackToEstimate: ui::MsgBox(Text(7480), ui::vbExclamation); break;
        }
        return true;
    }
    // Turning a statement back into an estimate is allowed even when the estimate is kept out of
    // management.
    if (step == StatementStep::BackToEstimate)
        return false;
    const auto* state = c.find<toolbars::ToolStateWindow>();
    if (state && state->ToolState().DoNotRecordToManagement) {
        ui::MsgBox(Text(step == StatementStep::Next ? 8241 : 8244) + QStringLiteral("\n\n") + Text(8242),
                   ui::vbExclamation, Text(8243));
        return true;
    }
    return false;
}

QString StatementFileName(const Command& c)
{
    // Trimmed and upper-cased so that a change of case alone, "job" to "JOB", does not pass for a
    // new file.
    return startup::GetEstimateFileName(c.window->QuotationID).trimmed().toUpper();
}

void SaveNextStatement(const Command& c)
{
    // Set before the save command runs, since the menu item number is the same as for a plain save
    // under a new name.
    startup::G().DialogParam14 = startup::NextStatementRequest;
    qint16 index = SaveAsFileItem;
    if (c.in("AB")) {
        c.window->MnuFileItem_Click(index);
    } else if (c.in("MN")) {
        c.closeUndoPoint();
        c.as<minute::MinuteCommands>().MMnuFileItem_Click(index);
    } else {
        c.as<environment::EnvironmentCommands>().ESaveAS();
    }
}

void RunStatementStep(const Command& c, StatementStep step)
{
    // The order matters: the window is tested first because the refusal checks dereference it, and
    // the view before any message can appear. View N is accepted for the next statement only.
    if (!c.window || !c.in(step == StatementStep::Next ? "ABMNE" : "ABME") || StatementStepRefused(c, step))
        return;
    const QString before = StatementFileName(c);
    if (step == StatementStep::Next) {
        SaveNextStatement(c);
    } else {
        if (c.in("M"))
            c.closeUndoPoint();
        c.as<tasks::StatementCommands>().TransformTracking(step == StatementStep::Transform);
    }
    // A new file was made: its prices are recalculated, the minute shown again.
    if (StatementFileName(c) != before) {
        c.as<bordereau::PricingCommands>().MnuCalcItem_Click(GlobalRecalcItem);
        if (auto* minute = c.find<minute::MinuteViewService>();
            minute && startup::GetWhereAmIString() == QLatin1String("M"))
            minute->QuicklyRebindTheODBC();
    }
    // Cleared even when the name did not change, so that a later save is not taken for a
    // next-statement request.
    if (step == StatementStep::Next)
        startup::G().DialogParam14.clear();
}

} // namespace

void FixInMinutesCommand(const Command& c)
{
    if (!c.window)
        return;
    // Without a file window there is no unsaved-changes flag to consult, and the fixing goes
    // ahead.
    auto* file = c.find<estimatefile::EstimateFileWindow>();
    if (c.window->GlobalPVIsWrong)
        ui::MsgBox(Text(7942), ui::vbExclamation);
    else if (file && file->NeedToSaveFlag())
        ui::MsgBox(Text(7479), ui::vbExclamation);
    else
        c.as<minute::FixForcedPricesCommands>().FixForcedPricesInMinutes();
}

void NextStatementCommand(const Command& c)
{
    RunStatementStep(c, StatementStep::Next);
}

void TransformTrackingCommand(const Command& c)
{
    RunStatementStep(c, StatementStep::Transform);
}

void NextStatementButtonCommand(const Command& c)
{
    const auto* state = c.find<toolbars::ToolStateWindow>();
    // Without a tool state the estimate counts as not being a situation, so the button asks for
    // the conversion, which view N does not accept.
    const bool situation = state && state->ToolState().ThisEstimateIsASituation;
    RunStatementStep(c, situation ? StatementStep::Next : StatementStep::Transform);
}

void TransformEstimateCommand(const Command& c)
{
    RunStatementStep(c, StatementStep::BackToEstimate);
}

void Reach100Command(const Command& c)
{
    if (!c.window || !c.in("ABM"))
        return;
    if (c.in("M"))
        c.closeUndoPoint();
    c.as<minute::ProgressPercentageCommands>().SetProgressPercentage();
}

} // namespace mainwindow
