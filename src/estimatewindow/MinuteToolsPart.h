// The minute's tools in the estimate window: the searches and statistics, the
// copies into minute lines, the tool-state timer, the articles handed over by
// the article windows and the configurator, the article bases and the picker lists.
#pragma once

#include "estimate/calc/MinuteRebind.h"
#include "estimate/minute/MinuteLineEdit.h"
#include "estimate/minute/MinuteRowProtection.h"
#include "estimate/minute/MinuteSearch.h"
#include "estimate/minute/MinuteToolCommands.h"
#include "estimate/minute/MinuteToolServices.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimatewindow/WindowFrame.h"
#include "startup/MinuteArticleTarget.h"
#include "startup/MinuteSelection.h"
#include "startup/MinuteUndo.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace attachments {
struct ConfigurationExchange;
}

namespace calc {
class MinuteSheetHost;
}

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace startup {
class EstimateWindowBase;
}

namespace minute {
class MinutePickerList;
struct ArticleInsertResult;
struct ArticleInsertSettings;
struct KeptLineValues;
} // namespace minute

namespace transfer {
class GroupInsertTarget;
struct ArticleRecordingResult;
struct MinuteLinesForArticles;
struct MinuteInsertRequest;
struct TransferArticle;
} // namespace transfer

namespace estimatewindow {

struct EstimateSession;

// SecondEnvirWord: a group heading may stand inside a group (CutGroupsOfGroups).
inline constexpr int SubGroupHeadingsBit = 16384;
// The deepest level of the minute's group structure column.
inline constexpr int HighestStructureLevel = 8;

class MinuteToolsPart : public QObject,
                        public minute::MinuteToolCommands,
                        public minute::MinuteToolServices,
                        public startup::MinuteArticleTarget {
    Q_OBJECT

public:
    // `sheetHost` lays the minute sheet out again, `undo` keeps the undo point of the minute's
    // edits, `selection` tells where its selection stands; `coverPanel` is the window's SSPanel5.
    MinuteToolsPart(EstimateSession& session, calc::MinuteSheetHost& sheetHost,
                    startup::MinuteUndo& undo, startup::MinuteSelection& selection, QLabel* coverPanel, QWidget* frame);
    ~MinuteToolsPart() override;

    // --- keys
    // The key press of the three sheets (indexes of F1Book1): on the minute sheet a
    // key typed in a kind, currency or user-list column opens its picker list.
    void F1Book1_KeyPress(int index, int& keyAscii);
    // The line keys of the minute sheet: Ctrl+Down, Delete on whole lines, F3 and F9.
    void MinuteLineKeys(int& keyCode, int shift);

    // --- minute searches and statistics
    void FindTextInMinutesItem() override;
    // The next line breaking a checked rule.
    void FindNextMinuteAnomaly() override;
    void ShowMinuteStatistics() override;
    void RefreshSelectedLines() override;
    // The selected lines looked up in the bases their prefixes name (an import run: only marked
    // texts, no question on unknown prefixes).
    void ReplaceSelectedLinesFromBases(bool importRun, bool importRunToUpdate) override;

    // --- the lines written out to the bases (the minute's Data menu)
    // Items minute::RecordArticlesItem, WriteBackArticlesItem and RecordGroupItem; others do nothing.
    void MMnuDataItem_Click(qint16 index) override;
    // The current line or the selected lines recorded as articles of a base the user chooses.
    void RecordLinesIntoArticleBase();
    // The current line or the selected lines written back into the article base each came from.
    void WriteLinesBackToBases();
    // The selected lines recorded as one group of a group base the user chooses.
    void RecordLinesAsGroup();
    // The text of the minute text search, kept for F3.
    QString SharedTextToFind;

    // --- copies into minute lines
    void CopyOneCell() override;
    void PasteOneCell() override;
    void TransferLineFromBordToMin() override;
    // A CAD parts list (.n2) chosen by the user, inserted at the active minute line.
    void ImportSchemelectPartsList() override;

    // --- the tool-state timer, the return button and the minute's display switches
    void SetUpMinuteTools();
    void ShowTheRowsGrouped(bool grouped) override;
    void ShowFullBordereauLine(bool full) override;
    void HideLinesWithoutQuantity(bool hide) override;
    QPushButton* CommandX5 = nullptr; // back to the minute or the nomenclature, shown after a jump

    // --- articles from the transfer file
    // The records of the transfer file as new lines at the current minute line
    // (in place of the selected lines, or of the current one, for a replacing
    // request); true when lines were inserted. Article windows reach the active window's.
    bool MinuteInsertArticles(const transfer::MinuteInsertRequest& request);
    void KeepLastLineBeforeReplacing() override;
    bool DefaultArticleBase(int& directory, QString& fileName) const override;
    bool InsertingFromBOQ() const override;
    bool ClosesArticleWindowAfterInsert() const override;
    static void RouteArticleInsertionsToActiveWindow();
    // Articles or groups dropped on the task `key` of the task sheet or bordereau:
    // `insertFromSource` (the source window's insertion through the transfer file)
    // fills that task's minute while it is not open; the task then takes its totals.
    bool InsertIntoTaskMinute(const QString& key, const std::function<bool()>& insertFromSource) override;
    // The open minute as the target of the group windows' insertions.
    transfer::GroupInsertTarget& GroupTarget();
    // View M's way into the article bases: the base the current line came from, proposed in
    // the chooser with the line's keys to look it up; else the estimate's single base or the chooser.
    void CallTheArticleBase() override;
    // Find Source: the configurator of the line's configuration block restarted on
    // its kept files, or the line's article or group shown in its base's window.
    void FindTheCurrentArticle() override;

    // --- outside programs
    void ConnectConfigTimer();
    // `firstInterval` 0: the timer's own interval.
    void AwaitOutsideProgram(const QString& caller, int firstInterval) override;
    void ShowOutsideProgramPanel(const QString& caption) override;
    void StopOutsideProgramTimer(const QString& caller) override;
    // The outside program ConfigTimer waits for: "CONFIGTOOL" for a configurator, "RGEN" for
    // the report generator.
    QString MyXTRNCaller;
    // Stopped at load; polls once a second while the outside program runs.
    QTimer ConfigTimer{this};

    // --- picker lists
    void SetUpPickerLists();
    // An edit started with the cell's content (F2, double click) in a list column opens
    // the list instead: true when it did, and the edit is refused.
    bool PickerListInsteadOfEdit(const QString& editString) override;
    // The minute's picker lists (minute::PickerListKind) and the button under an open one.
    minute::MinutePickerList* SupplyList = nullptr;
    minute::MinutePickerList* HoursList = nullptr;
    minute::MinutePickerList* CurrencyList = nullptr;
    minute::MinutePickerList* CustomList = nullptr;
    minute::MinutePickerList* SortedCustomList = nullptr;
    QPushButton* EditButton = nullptr;
    // Kept by the edit button's jump to the environment for the return button CommandX(5).
    struct PickerJump {
        std::array<int, 4> ReturnPosition{}; // top row, left column, current row, current column
        QString TaskOpenAtJump;
    } Jump;

private:
    // View `index` of the window (0 estimate, 1 environment, 2 minute).
    sheet::SheetView* View(int index) const;
    // The minute view and the window's frame.
    minute::MinuteViewService& MinuteView() const;
    WindowFrame& Frame() const;

    // --- minute searches and statistics
    // The next line with the search's text (or mark).
    void FindNextTextInMinutes();
    struct MinuteSearchOutcome {
        bool Searched = false;     // there was a current line to start from
        bool Line = false;         // a line was found and shown
        bool WasStartLine = false; // the line found is the one the search started on
    };
    MinuteSearchOutcome SearchMinutes(bool allTasks, const minute::MinuteLineTest& test);
    // --- the tool-state timer and the return button
    void Timer1_Timer();
    void ShowReturnButton();
    void CommandX5_Click();

    // --- articles from the transfer file
    minute::ArticleInsertSettings ArticleInsertSettingsOf(const transfer::MinuteInsertRequest& request);
    // Asks whether the replaced lines give their values to the new ones.
    void AskKeptLineValues(minute::KeptLineValues& kept, const std::vector<transfer::TransferArticle>& records);
    void ReportArticleInsertFailures(const minute::ArticleInsertResult& result);
    // The records of the transfer file after the last line of the minute of MinuteTaskKeys, which is not open.
    bool InsertArticlesIntoClosedMinute(const transfer::MinuteInsertRequest& request);
    // "NN - file" of the base the current line came from, when it is there and one line is selected.
    QString CurrentLineBaseSource();
    // "NN - file" of a source naming a base that is there (the newest copy of a
    // dated base); empty otherwise.
    static QString ExistingBaseSource(const QString& source);
    // --- Find Source
    // The block mark (4th flag) of the line of a minute sheet row; blank without a line.
    QChar BlockMarkOfRow(int row);
    void RestartConfiguratorOfBlock(int header, int last);
    // The block's kept files, from its header line, back into the exchange folder.
    bool RestoreKeptFiles(const QString& configFile, const QString& folder);
    // View M: the minute recordset on the current row's line; false (after a message) when
    // the selection or the row has none.
    bool PositionOnMinuteRow();
    // View N: the same on the current nomenclature row; false when the rows show totals.
    bool PositionOnNomenclatureRow();
    // The article or group the positioned line came from, in its base's window.
    void ShowSourceOfLine(bool fromNomenclature);
    // What a group line's source search does with the workbook the line keeps.
    enum class GroupLineSearch { Stop, FindOnly, FindAlone, Retrieve };
    // A line keeping a group's calculation workbook asks whether to take the
    // group back with it (written to RetrievedGroupWorkbookFile()).
    GroupLineSearch AskToRetrieveGroup();
    // The rows of the group the current minute row begins, selected.
    void SelectGroupOfCurrentRow();
    // The FreeField of a minute sheet row's line; empty without a line.
    QString FlagsOfRow(int row);
    // The group window open on the base: the group found (and retrieved) there; false when none is open.
    bool FindGroupInOpenWindow(QWidget* open, bool retrieve);
    // The configurator runs again for the selected block: its answer replaces the block.
    bool LastCallWasFromASelectedConfig = false;

    // --- outside programs
    void ConfigTimer_Timer();
    // SSPanel5 with the configurator's notice while it runs, hidden once it has gone.
    void ShowConfiguratorPanel(bool running);
    // The configurator's answer made a block of minute lines, its files kept in the header line.
    void ImportConfiguratorAnswer();
    void KeepConfiguratorFiles(const attachments::ConfigurationExchange& x, const QString& key, int line);
    // The estimate marked changed and the cursor put on the block's header line; the
    // block's `articles` lines follow it.
    void SelectConfiguratorBlock(const QString& key, int line, int articles);
    // With kind columns shown, the warning that rows `first` to `last` of the minute sheet
    // hold a companion line of its head line, once; whether it was shown.
    bool WarnOfCompanionRows(int first, int last);
    // The `count` imported lines from `first` of task `key` selected, the description column active.
    void SelectImportedLines(const QString& key, int first, int count);
    bool ImportingConfiguratorAnswer = false; // a tick meanwhile imports nothing
    bool ConfiguratorPanelShown = false;      // SSPanel5 covers the window while the configurator runs

    // --- picker lists
    // The picker list of the active minute cell's column; nullptr when it has none.
    minute::MinutePickerList* PickerListOfColumn(int col, int& kind);
    void OpenPickerList(minute::MinutePickerList* list, int kind);
    void FillUserList(minute::MinutePickerList* list, int page, bool nameFirst);
    void PickerList_Pick(const QString& item);
    void ClosePickerList();
    void EditButton_Click();
    minute::MinutePickerList* OpenPickerListOfKind() const;
    int PickerListKind = 0;

    // --- the lines written out to the bases
    // The common start of a Data item: the windows busy, the header line refused, the
    // sheet position kept in `position` and the selected lines worked out; false ends it.
    bool BeginDataItem(calc::MinutePosition& position);
    // The common end; `restore`: the sheet laid out again at the kept position.
    void EndDataItem(calc::MinutePosition* restore);
    // The selected whole lines (wholeLines), else the current line alone.
    std::vector<int> LinesOfDataItem(bool& wholeLines) const;
    transfer::MinuteLinesForArticles LinesForArticles() const;
    void AfterLinesWritten(const transfer::ArticleRecordingResult& result, std::size_t lineCount);
    // In the rows-in-columns display: a selection ending on a head row extended over its
    // companion rows, and every selected run labelled "RECORD 001", "RECORD 002"... in its
    // user field. Answers the selection as it was (a reference text), empty outside that display.
    QString LabelRecordedRuns();
    void RestoreLabelledSelection(const QString& kept);

    // --- groups
    class MinuteGroupTarget;
    std::unique_ptr<MinuteGroupTarget> groupTarget_;
    bool deferGroupRecalculation_ = false; // a multiple insertion recalculates once at its end

    EstimateSession& session_;
    calc::MinuteSheetHost& sheetHost_;
    startup::MinuteUndo& undo_;
    startup::MinuteSelection& selection_;
    startup::EstimateWindowBase& window_;
    QLabel* panel5_ = nullptr; // cover panel
    QWidget* frame_ = nullptr;
};

} // namespace estimatewindow
