// The task recalculation run: the minute of one task, or the minutes of every
// task of an estimate in screen order, turned into costs and selling prices
// written into the Minute lines, the minutes' header lines and the task
// records. The run reads its mode from DialogParam4, DialogParam5 and
// DialogParam7 and reports in DialogValue2 to DialogValue6 (startup::G()).
#pragma once

#include "estimate/calc/LineFormulas.h"
#include "estimate/minute/LineCosting.h"
#include "platform/dao/Dao.h"
#include "transfer/LineUpdate.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace sheet {
class Workbook;
}

namespace startup {
class EstimateWindowBase;
}

namespace calc {

// Modes of a run (DialogParam4) and the all-tasks request (DialogParam5).
inline const QString kModeRecalc = QStringLiteral("RECALCUL");
inline const QString kModeDisplayPV = QStringLiteral("DISP-PV");
inline const QString kModeUpdate = QStringLiteral("UPDATE");
inline const QString kAllTasks = QStringLiteral("CALCALLTASKS");
// Task key of the estimate's hat minute; Unit mark of a minute to recalculate.
inline const QString kHatMinuteKey = QStringLiteral("ZZZZZZZZZZZZZZZZ");
inline const QString kRecalcMark = QStringLiteral("RECALC!");

// Option bits the run reads.
enum : qint32 {
    kEnvirLinksOff = 0x800,             // EnvirWord: links between tasks off
    kEnvirPriceGroups = 0x2000,         // EnvirWord: price groups, two-decimal unit prices
    kFourthWriteVariables = 0x10,       // FourthEnvirWord: estimate variables from the environment first
    kFourthAskKeepDescriptions = 0x200, // FourthEnvirWord: the price update asks whether descriptions stay
    kFourthHatMinute = 0x1000,          // FourthEnvirWord: the hat minute follows a walk
};

// Where the run shows its progress (the Recalcul window's LabelCalc3 and
// Evolut); the run lets pending events run after a refresh, at most every
// 50 ms (its first refresh, then one once the interval has passed).
class RunDisplay {
public:
    virtual ~RunDisplay() = default;
    virtual void ShowStage(const QString& text) = 0;
    virtual void ShowProgress(const QString& text) = 0;
};

// The Minute fields of the level structure, found by the window from the
// column definitions; -1 where the estimate has no such column.
struct SpecialColumns {
    int LevelField = -1;  // Minute field number of the level column
    int FactorField = -1; // of the factor column
    // The columns of a progress statement: the first and second terms of its
    // quantity formula and its progress percentage.
    bool FirstTerm = false;
    bool SecondTerm = false;
    bool Percentage = false;
};

// Everything a run reads of the estimate and its window, and the window
// flags it writes.
struct CalcContext {
    dao::Database Estimate; // the open estimate database (WPRObject)
    minute::CostingTables Tables;
    minute::CostingOptions Costing; // PriceDigits is taken from SharedRoundedMinute by the run
    qint16 SharedRoundedMinute = 0;
    qint16 PVMode = 0;
    qint32 EnvirWord = 0;
    qint32 FourthEnvirWord = 0;
    bool FromCalculGlobal = false;
    bool FromCalculPR = false;
    SpecialColumns Columns;
    // The Minute field numbers of the unit columns the costing fills (unit
    // supply cost, hours per unit, unit labour cost); -1 where the estimate
    // shows none.
    std::array<int, 3> UnitColumnFields{-1, -1, -1};
    bool QuantityHasFormula = false; // the Quantity column carries a column formula
    bool ThisEstimateIsASituation = false;
    // The window whose estimate this is: marked modified, and its selling
    // prices wrong when lines were costed; nullptr in tests of the run alone.
    startup::EstimateWindowBase* Window = nullptr;
    // Whether the task at a screen position is a chapter (its tree node has children).
    std::function<bool(int position)> IsChapter;
    // Closes the minute open in the shown minute sheet (CloseTheTask) before a
    // walk over all tasks, so that its typed values are costed; none in tests
    // of the run alone.
    std::function<void()> CloseOpenMinute;
    // The task's path for messages and captions (GetTaskPathWithoutCodes).
    std::function<QString(const QString& key)> TaskPath;
    // The defined names of the environment workbook and the refresh of the
    // estimate variables from it (AssignGlobalVariablesFromEnvir).
    QStringList EnvironmentNames;
    std::function<void()> AssignGlobalVariablesFromEnvir;
    RunDisplay* Display = nullptr;
    // The estimate workbook (task sheet and bordereau) whose kind columns a
    // walk fills, with the number of nodes of the task tree; none in tests
    // of the minutes alone.
    sheet::Workbook* EstimateBook = nullptr;
    int TaskNodeCount = 0;
    // What the price update reads of the estimate (currencies, language, columns).
    transfer::LineUpdateEstimate UpdateEstimate;
    // The currency of each labour kind's hourly rate (HoursRateCurrencies).
    std::array<int, startup::KindCount> HoursRateCurrencies{};
    // The minute's formula columns, evaluated for every line the run visits.
    FormulaSetup Formulas;

    // Written by the run.
    bool GlobalCancel = false; // also set by the stop button while the run yields
    bool SharedFlagForcedMinute = false;
    bool PRWasWrittenWrong = false;
    bool LinesWereCosted = false; // the estimate's selling prices need a global recalculation
};

// The run. `calledFromMinute`: the minute's own recalculation of the open
// task (no progress display). Every early exit leaves DialogValue6 at 0.
void RecalculateTasks(CalcContext& context, bool calledFromMinute);

} // namespace calc
