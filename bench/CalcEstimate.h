// The generated estimate of the calculation benchmarks: tasks of costed
// minute lines in two currencies, and the run context of its rates.
#pragma once

#include "database/EstimateDatabase.h"
#include "estimate/calc/RecalculateTasks.h"
#include "startup/Globals.h"

#include <QString>

namespace benchsupport {

inline QString CalcTaskKey(int task)
{
    return QStringLiteral("01%1").arg(task, 4, 10, QLatin1Char('0')) + QStringLiteral("0000000000");
}

// Creates the estimate at `path` with `tasks` tasks of `linesPerTask` lines each.
inline void WriteCalcEstimate(const QString& path, int tasks, int linesPerTask)
{
    database::CreateEstimateDatabase(path, true, true, false);
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    dao::Database db = workspace.OpenDatabase(path);
    workspace.BeginTrans();
    const QString task = QStringLiteral(
        "INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) VALUES (?, ?, ?, 'U', 1)");
    const QString line = QStringLiteral(
        "INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity, PricePerUnit, PriceOff, LocalDouble, "
        "SupplyKind, TimePerUnit, TimeKind, CoeffOnPrice, CoeffOnTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)");
    for (int t = 1; t <= tasks; ++t) {
        const QString key = CalcTaskKey(t);
        db.Execute(task, {key, t, QStringLiteral("Task %1").arg(t)});
        db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Unit) VALUES (?, 0, 'RECALC!')"), {key});
        for (int l = 1; l <= linesPerTask; ++l)
            db.Execute(line, {key, l, QStringLiteral("Cable 3G2.5 line %1").arg(l), (l % 7) + 1, 10.0 + l,
                              l % 3 ? 0 : 5, l % 2 ? 0 : 2, 1 + l % 4, l % 5 ? 0.25 : 0, 1 + l % 2});
    }
    workspace.CommitTrans();
    db.Close();
}

inline calc::CalcContext CalcRunContext(const dao::Database& db)
{
    calc::CalcContext context;
    context.Estimate = db;
    minute::CostingTables& t = context.Tables;
    t.CurrencyRates.fill(1);
    t.CurrencyRates[2] = 1.1;
    t.SupplyKindCoeffs.fill(1.2);
    t.TimeKindCoeffs.fill(1.5);
    t.HoursRateUnitsPerHour.fill(1);
    t.HoursRateBaseValues.fill(40);
    return context;
}

// Asks for a recalculation of the task `key`, or of every task when it is empty.
inline void RequestRecalculation(const QString& key)
{
    auto& g = startup::G();
    g.DialogParam4 = calc::kModeRecalc;
    g.DialogParam5 = key.isEmpty() ? calc::kAllTasks : QString();
    g.DialogParam7 = key;
    g.DialogValue6 = -1;
}

} // namespace benchsupport
