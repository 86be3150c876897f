#include "estimate/bordereau/OptionalTasks.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/TypedPrices.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "startup/WindowServices.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"

#include <vector>

namespace bordereau {

namespace {

using namespace columns;
using startup::Text;

const QString OptionNewLines = QStringLiteral("\r\r");

// A task of the estimate in screen order, as the option rules read it.
struct OptionRecord {
    QString key;
    int option = NormalTask;
};

// The tasks in screen order, up to the first buffer copy ("FF" or "ZZ" key).
std::vector<OptionRecord> TasksForOptions(PricingWindow& w)
{
    std::vector<OptionRecord> records;
    dao::Recordset r = w.EstimateDatabase().OpenRecordset(
        QStringLiteral("SELECT WPRIndex, WPRIsAnOption FROM WordProc ORDER BY WPRPosOnScreen"), {},
        dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext()) {
        const QString key = r(0).Value().toString();
        if (key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive) ||
            key.startsWith(QLatin1String("ZZ"), Qt::CaseInsensitive))
            break;
        records.push_back({key, r(1).Value().toInt()});
    }
    return records;
}

// The key up to its first "00" pair: the keys of a branch begin with its head's prefix.
QString OptionKeyPrefix(const QString& key)
{
    return key.left(2 * startup::GetTaskIndexDepth(key));
}

bool InBranch(const QString& key, const QString& prefix)
{
    return key.startsWith(prefix);
}

// Some normal task stands outside the branch (the root, first in screen order, is no such task).
bool NormalTaskOutside(const std::vector<OptionRecord>& records, const QString& prefix)
{
    for (std::size_t i = 1; i < records.size(); ++i)
        if (!InBranch(records[i].key, prefix) && records[i].option == NormalTask)
            return true;
    return false;
}

// The parent of the branch keeps another normal direct child.
bool ParentKeepsANormalChild(const std::vector<OptionRecord>& records, const QString& prefix)
{
    const QString parent = prefix.left(prefix.size() - 2);
    int normalChildren = 0;
    for (const OptionRecord& t : records) {
        const QString own = t.key.mid(parent.size(), 2);
        const QString next = t.key.mid(parent.size() + 2, 2);
        if (InBranch(t.key, parent) && own != QLatin1String("00") && (next.isEmpty() || next == QLatin1String("00")) &&
            t.option == NormalTask && ++normalChildren >= 2)
            return true;
    }
    return false;
}

bool OptionInsideBranch(const std::vector<OptionRecord>& records, const QString& key, const QString& prefix)
{
    for (const OptionRecord& t : records)
        if (t.key != key && InBranch(t.key, prefix) && t.option != NormalTask)
            return true;
    return false;
}

// The message of the rule the request breaks; empty when the switch may go on.
QString OptionRefusal(PricingWindow& w, bool makeOption, int option, int& icon)
{
    const dao::Recordset& r = w.TaskRecords();
    icon = ui::vbExclamation;
    if (option != (makeOption ? NormalTask : OptionHead))
        return Text(3145);
    if (makeOption && r(QStringLiteral("WPRByTotal")).Value().toBool())
        return Text(3146);
    if (r(QStringLiteral("WPRPosOnScreen")).Value().toInt() == 0) {
        icon = ui::vbCritical;
        return Text(3126);
    }
    if (!makeOption)
        return {};
    const QString key = r(QStringLiteral("WPRIndex")).Value().toString();
    const QString prefix = OptionKeyPrefix(key);
    const std::vector<OptionRecord> records = TasksForOptions(w);
    if (!NormalTaskOutside(records, prefix))
        return Text(3199);
    if (!ParentKeepsANormalChild(records, prefix))
        return Text(5960) + OptionNewLines + Text(6955);
    if (OptionInsideBranch(records, key, prefix))
        return Text(3803) + OptionNewLines + Text(6201);
    return {};
}

// The head and the tasks below it change state; an option head counts for nothing (quantity 0),
// a head made normal again counts once when it had no quantity.
void StoreOptionState(PricingWindow& w, const QString& key, bool makeOption)
{
    dao::Database db = w.EstimateDatabase();
    const QString prefix = OptionKeyPrefix(key);
    db.Execute(
        QStringLiteral("UPDATE WordProc SET WPRIsAnOption = ? WHERE substr(WPRIndex, 1, ?) = ? AND WPRIndex <> ?"),
        {makeOption ? InsideOption : NormalTask, int(prefix.size()), prefix, key});
    if (makeOption)
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRIsAnOption = ?, WPRQuantity = 0 WHERE WPRIndex = ?"),
                   {OptionHead, key});
    else
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRIsAnOption = ?, WPRQuantity = CASE WHEN WPRQuantity = 0 "
                                  "THEN 1 ELSE WPRQuantity END WHERE WPRIndex = ?"),
                   {NormalTask, key});
}

// Reads the option state of the task the records stand on, writing 0 for Null; false when it cannot be read.
bool ReadOptionState(dao::Recordset& r, int& option)
{
    try {
        const QVariant value = r(QStringLiteral("WPRIsAnOption")).Value();
        if (!value.isValid() || value.isNull()) {
            r.Edit();
            r(QStringLiteral("WPRIsAnOption")).setValue(NormalTask);
            r.Update();
        }
        option = value.toInt();
        return true;
    } catch (const dao::Error&) {
        return false;
    }
}

// The busy state of the switch, left on every way out.
class OptionSwitchBusy {
public:
    explicit OptionSwitchBusy(PricingWindow& w) : w_(w), running_(w.RunningRecallFlag())
    {
        running_ = true;
        w_.Pricing().InternalQTIsOk = false;
        startup::EnableEstimateWindows(false);
    }
    ~OptionSwitchBusy()
    {
        running_ = false;
        w_.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
        startup::EnableEstimateWindows(true);
        w_.Base().GiveFocusTOActiveControl();
    }
    OptionSwitchBusy(const OptionSwitchBusy&) = delete;
    OptionSwitchBusy& operator=(const OptionSwitchBusy&) = delete;

private:
    PricingWindow& w_;
    bool& running_;
    const ui::BusyCursor busy_;
};

} // namespace

void SwitchTaskOption(startup::EstimateWindowBase& window, bool makeOption)
{
    PricingWindow& w = PricingOf(window);
    if (window.TheWhereAmIString != QLatin1String("A") && window.TheWhereAmIString != QLatin1String("B")) {
        ui::Beep();
        window.GiveFocusTOActiveControl();
        return;
    }
    const OptionSwitchBusy busy(w);
    sheet::Workbook& book = w.PricingBook();
    const int shownSheet = book.currentSheet();
    const int taskRow = ActiveTaskRow(book);
    if (taskRow < FirstTaskSheetRow || !SeekTaskOfRow(w, taskRow))
        return;
    dao::Recordset& r = w.TaskRecords();
    int option = NormalTask;
    if (!ReadOptionState(r, option)) {
        ui::MsgBox(Text(4073), ui::vbCritical);
        return;
    }
    int icon = 0;
    if (const QString refusal = OptionRefusal(w, makeOption, option, icon); !refusal.isEmpty()) {
        ui::MsgBox(refusal, icon);
        return;
    }
    const QString key = r(QStringLiteral("WPRIndex")).Value().toString();
    StoreOptionState(w, key, makeOption);
    window.SetNeedToSave();
    startup::SetGlobalPVIsWrong(window, true);
    // The options pass of the rebuild places every option block below the grand total.
    w.RebuildFromRecords();
    book.setCurrentSheet(shownSheet);
    book.sheet(TaskSheetNumber).setNumber(taskRow, ColP, makeOption ? -1 : 0);
    if (shownSheet == BordereauSheetNumber)
        book.current().setActiveCell(int(book.sheet(TaskSheetNumber).number(taskRow, ColM)), ColB);
}

void KillOptions(startup::EstimateWindowBase& window)
{
    if (ui::MsgBox(Text(6351) + OptionNewLines + Text(1710), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) !=
        ui::vbYes)
        return;
    PricingWindow& w = PricingOf(window);
    {
        const ui::BusyCursor busy;
        window.SetNeedToSave();
        if (auto* environ = window.Find<environment::EnvironmentWindow>())
            environ->NeedAnEnvironRefresh(true);
        dao::Database db = w.EstimateDatabase();
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRQuantity = 1 WHERE WPRIsAnOption = ?"), {OptionHead});
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRIsAnOption = ?"), {NormalTask});
        startup::SetGlobalPVIsWrong(window, true);
    }
    w.RebuildFromRecords();
}

} // namespace bordereau
