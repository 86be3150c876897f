// The minute's lines written out to the bases: recorded as articles of a chosen
// base, written back into the bases they came from, or recorded as a group.
#include "estimatewindow/MinuteToolsPart.h"

#include "database/GetDataF.h"
#include "database/Globals.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/MinuteToolCommands.h"
#include "estimatewindow/BaseWindowsRefresh.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "transfer/ArticleRecording.h"
#include "transfer/GroupRecording.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace estimatewindow {

using detail::Quietly;
using startup::G;
using startup::Text;

// Apart from the other files of the folder, which share one unity build.
namespace datamenu {

constexpr int ConfigurationRowText = 3313;
constexpr int ConfigurationRowTitle = 2386;
constexpr int NoWholeLinesText = 5407;
constexpr int NoWholeLinesTitle = 5270;
constexpr int AutomaticReferencesBit = 0x400; // FourthEnvirWord
constexpr std::size_t RefreshLimit = 500;     // more lines written: no window is refreshed
constexpr int HighestLevel = 9;

// The chooser of the data files on `kind`; the chosen base's path and directory, false when none.
bool ChooseBase(const QString& kind, bool locked, const QString& proposed, QString& path, int& directory)
{
    // The dialog is driven through shared globals: filter, proposal and lock go in; file name,
    // folder and directory number come out. The three results are emptied first, so that a reply
    // left by an earlier dialog cannot pass for a choice made in this one.
    startup::Globals& g = G();
    database::G().DataFileKindFilter = kind;
    g.DialogReply.clear();
    g.DialogParam1.clear();
    g.DialogParam2.clear();
    g.DialogParam8 = proposed;
    g.DialogParam13 = locked ? QStringLiteral("LOCK") : QString();
    {
        database::GetDataF chooser(g.MainWindow);
        database::RunModal(chooser);
    }
    // The lock and the proposal are cleared before the reply is tested, so neither outcome leaves
    // them behind for the next dialog.
    g.DialogParam13.clear();
    g.DialogParam8.clear();
    if (g.DialogReply.trimmed().isEmpty() || g.DialogParam1.isEmpty())
        return false;
    QString folder = g.DialogParam1;
    // Exactly one slash must join the parts: folder "bases" and reply "a.xdb" give "bases/a.xdb",
    // and "bases/" gives the same.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    path = folder + g.DialogReply.trimmed();
    // A blank directory number means directory 1; other text goes through toInt, which gives 0
    // when it is not a number.
    directory = g.DialogParam2.trimmed().isEmpty() ? 1 : g.DialogParam2.toInt();
    return true;
}

// Gives the field name of a dictionary slot. A slot below 1 or past the end gives an empty string,
// which the group recording reads as "no such column".
QString FieldOfSlot(int slot)
{
    const auto& fields = G().MinuteFieldDictionary;
    return slot >= 1 && std::size_t(slot) < fields.size() ? fields[std::size_t(slot)].FieldName : QString();
}

} // namespace datamenu

void MinuteToolsPart::MMnuDataItem_Click(qint16 index)
{
    switch (index) {
    case minute::RecordArticlesItem: return RecordLinesIntoArticleBase();
    case minute::WriteBackArticlesItem: return WriteLinesBackToBases();
    case minute::RecordGroupItem: return RecordLinesAsGroup();
    default: break;
    }
}

// Disables the estimate windows and raises OperationRunning before its first test, so a false
// return still needs EndDataItem. `position` is filled only on success; callers therefore pass
// nullptr after a failure and its address later, when the sheet has to be restored.
bool MinuteToolsPart::BeginDataItem(calc::MinutePosition& position)
{
    startup::EnableEstimateWindows(false);
    G().OperationRunning = true;
    if (selection_.OnLineZero())
        return false;
    if (!MinuteView().SetTheMinuteRecordset(false)) {
        MinuteView().AssignSelLines();
        return false;
    }
    position = MinuteView().KeptMinutePosition();
    MinuteView().AssignSelLines();
    return true;
}

// Closes what BeginDataItem opened. The rebinding runs first, while the windows are still disabled
// and OperationRunning is still set; the focus is given last, once the windows are enabled again.
void MinuteToolsPart::EndDataItem(calc::MinutePosition* restore)
{
    if (restore)
        calc::RebindMinuteRestoringPosition(sheetHost_, *restore, session_.Minute.TaskCurrentlyOpen);
    session_.Timer1.start();
    G().OperationRunning = false;
    startup::EnableEstimateWindows(true);
    window_.GiveFocusTOActiveControl();
}

// Reads the line bounds kept in the session, so AssignSelLines must have run, as BeginDataItem
// sees to. Bounds 7 and 4 give 4, 5, 6, 7 with `wholeLines` true; a lower bound of 0 gives just
// the current line with `wholeLines` false.
std::vector<int> MinuteToolsPart::LinesOfDataItem(bool& wholeLines) const
{
    const int first = std::min(session_.Minute.FirstSelLine, session_.Minute.LastSelLine);
    const int last = std::max(session_.Minute.FirstSelLine, session_.Minute.LastSelLine);
    wholeLines = first >= 1;
    std::vector<int> lines;
    if (!wholeLines) {
        lines.push_back(MinuteView().CurrentMinuteLine());
        return lines;
    }
    for (int line = first; line <= last; ++line)
        lines.push_back(line);
    return lines;
}

transfer::MinuteLinesForArticles MinuteToolsPart::LinesForArticles() const
{
    using namespace datamenu;
    transfer::MinuteLinesForArticles lines;
    lines.estimate = session_.WPRObject;
    lines.taskKey = session_.Minute.TaskCurrentlyOpen;
    lines.lines = LinesOfDataItem(lines.wholeLines);
    const minute::SubstitutionFields substitutes = MinuteView().ShownSubstitutes();
    lines.priceField = FieldOfSlot(substitutes.PricePerUnit);
    lines.timeField = FieldOfSlot(substitutes.TimePerUnit);
    lines.forcedPriceField = FieldOfSlot(substitutes.FreeDouble2);
    // A quotation whose slot lies outside the currency table simply sends no currency codes.
    const std::size_t slot = startup::SlotIndex(window_.QuotationID);
    const auto& codes = G().Estimates.CurrencyCodes;
    if (slot < codes.size())
        for (const auto& code : codes[slot])
            lines.currencyCodes << code.text();
    lines.databaseLanguage = session_.Options.TheDatabaseLanguage;
    lines.automaticReferences = (session_.Options.FourthEnvirWord & AutomaticReferencesBit) != 0;
    lines.rowsInColumns = session_.Minute.Map.ThereAreRowInColsShown;
    return lines;
}

// The unsaved mark comes before the size test because it must be set however many lines were
// written. With 500 lines the base windows are still refreshed; with 501 they are not.
void MinuteToolsPart::AfterLinesWritten(const transfer::ArticleRecordingResult& result, std::size_t lineCount)
{
    using namespace datamenu;
    if (result.linesChanged) {
        window_.SetNeedToSave();
        window_.Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    }
    if (lineCount > RefreshLimit)
        return;
    for (const transfer::WrittenBase& base : result.written)
        RefreshBaseWindowsOfFile(base.fileName, base.directory, true);
}

void MinuteToolsPart::RecordLinesIntoArticleBase()
{
    using namespace datamenu;
    calc::MinutePosition position;
    if (selection_.OnAconfig() != 0) {
        // BeginDataItem has not run yet on this path, so the windows are disabled here to match
        // the enabling in EndDataItem.
        startup::EnableEstimateWindows(false);
        ui::MsgBox(Text(ConfigurationRowText), ui::vbInformation, Text(ConfigurationRowTitle));
        return EndDataItem(nullptr);
    }
    // Labelling comes before BeginDataItem because it can widen the sheet's selection to take in
    // the companion rows of the last head, and the selected lines are assigned after that. The
    // text returned is the selection as it was before widening, empty when no rows-in-columns are
    // shown.
    const QString selection = LabelRecordedRuns();
    if (!BeginDataItem(position))
        return EndDataItem(nullptr);
    const transfer::MinuteLinesForArticles lines = LinesForArticles();
    if (!transfer::HasLinesToRecord(lines, false))
        return EndDataItem(nullptr);
    QString path;
    int directory = 1;
    QString proposed;
    // The base proposed is the source of the minute's current record; if the read fails, the
    // proposal stays empty.
    Quietly([&] { proposed = session_.Minute.MinuteRecordset("DatabaseSource").Value().toString(); });
    if (!ChooseBase(QStringLiteral("XDB"), true, proposed, path, directory))
        return EndDataItem(nullptr);
    const transfer::ArticleRecordingResult result =
        transfer::RecordLinesIntoArticleBase(lines, path, directory, G().MainWindow);
    AfterLinesWritten(result, lines.lines.size());
    EndDataItem(&position);
    // Must follow EndDataItem, whose rebinding restores a position of its own; the user's first
    // selection is put back over it.
    RestoreLabelledSelection(selection);
}

// Follows the same path as the recording into a chosen base, but without a chooser, since the
// lines go back to the bases they came from. HasLinesToRecord is told of this by its second
// argument.
void MinuteToolsPart::WriteLinesBackToBases()
{
    calc::MinutePosition position;
    const QString selection = LabelRecordedRuns();
    if (!BeginDataItem(position))
        return EndDataItem(nullptr);
    const transfer::MinuteLinesForArticles lines = LinesForArticles();
    if (!transfer::HasLinesToRecord(lines, true))
        return EndDataItem(nullptr);
    const transfer::ArticleRecordingResult result = transfer::WriteLinesBackToTheirBases(lines, G().MainWindow);
    AfterLinesWritten(result, lines.lines.size());
    EndDataItem(&position);
    RestoreLabelledSelection(selection);
}

// Works on whole lines only and does not label runs. It reads the lines from the Minute table into
// a request, checks them, asks for the group base and then records. Once BeginDataItem has
// succeeded, each exit passes the position so that the sheet is restored.
void MinuteToolsPart::RecordLinesAsGroup()
{
    using namespace datamenu;
    calc::MinutePosition position;
    if (!BeginDataItem(position))
        return EndDataItem(nullptr);
    bool wholeLines = false;
    const std::vector<int> numbers = LinesOfDataItem(wholeLines);
    if (!wholeLines) {
        ui::MsgBox(Text(NoWholeLinesText), ui::vbInformation, Text(NoWholeLinesTitle));
        return EndDataItem(&position);
    }
    transfer::GroupRecordingRequest request;
    const QString quantityField = FieldOfSlot(MinuteView().ShownSubstitutes().Quantity);
    // When no field holds the group structure, the request says so and each line carries an empty
    // level.
    const QString levelField = FieldOfSlot(session_.Minute.Map.SHAREDFieldGroupStructure);
    request.structureShown = !levelField.isEmpty();
    std::set<int> levels;
    Quietly([&] {
        // The line numbers are consecutive, so the first and last are enough to bound the query.
        // The order by line number matters: the defaults and the first level below depend on which
        // line comes first.
        dao::Recordset r = session_.WPRObject.OpenRecordset(
            QStringLiteral(
                "SELECT * FROM Minute WHERE TaskIndex = ? AND LineNumber BETWEEN ? AND ? ORDER BY LineNumber"),
            {session_.Minute.TaskCurrentlyOpen, numbers.front(), numbers.back()}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext()) {
            const auto text = [&](const char* field) { return r(QLatin1String(field)).Value().toString().trimmed(); };
            transfer::MinuteLineForGroup line{
                startup::RemoveCarriageReturns(text("Description")),
                text("Reference"),
                text("Familly"),
                text("Supplier"),
                text("UserDefinedField"),
                r(quantityField.isEmpty() ? QStringLiteral("Quantity") : quantityField).Value().toDouble(),
                text("DatabaseSource"),
                levelField.isEmpty() ? QVariant() : r(levelField).Value()};
            transfer::GroupDefaults& d = request.defaults;
            for (auto [value, kept] : {std::pair{line.description, &d.name}, std::pair{line.reference, &d.reference},
                                       std::pair{text("Unit"), &d.unit}})
                if (kept->isEmpty())
                    *kept = value;
            if (line.level.isValid() && !line.level.isNull()) {
                const int level = int(std::lround(line.level.toDouble()));
                // Levels are rounded, then kept only from 1 to 9; a line outside that range still
                // joins the group. Levels 3, 1, 3 give a first level of 3 and, as the set sorts
                // and drops duplicates, the list 1, 3.
                if (level >= 1 && level <= HighestLevel) {
                    if (levels.empty() && request.firstLevel == 0)
                        request.firstLevel = level;
                    levels.insert(level);
                }
            }
            // The line is moved away here, so whatever needs its fields has to come before this.
            request.lines.push_back(std::move(line));
        }
    });
    request.levels.assign(levels.begin(), levels.end());
    if (!transfer::PrecheckLinesForGroup(request.lines))
        return EndDataItem(&position);
    if (!ChooseBase(QStringLiteral("GRP"), false, QString(), request.basePath, request.directory))
        return EndDataItem(&position);
    request.runModal = [](QDialog& dialog) { database::RunModal(dialog); };
    // Base windows are refreshed only if the group was recorded, and they are looked up by bare
    // file name, without the folder.
    if (transfer::RecordLinesAsGroup(request))
        RefreshBaseWindowsOfFile(QFileInfo(request.basePath).fileName(), request.directory, false);
    EndDataItem(&position);
}

} // namespace estimatewindow
