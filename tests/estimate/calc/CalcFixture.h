// A small estimate for the calculation engine: two chapters over three
// levels, leaves with labour, supply and subcontract lines in two currencies,
// and the rates and coefficients of its environment.
#pragma once

#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimate/calc/Recalcul.h"
#include "estimate/calc/RecalculateTasks.h"
#include "startup/Globals.h"

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <set>

namespace calc::test {

inline const QString kTask11 = QStringLiteral("0101000000000000");
inline const QString kTask12 = QStringLiteral("0102000000000000");
inline const QString kTask211 = QStringLiteral("0201010000000000");

// One Minute line as a test writes it.
struct LineSpec {
    QString key;
    int line = 1;
    double quantity = 0, price = 0, discount = 0;
    int currency = 0, supplyKind = 0;
    double timePerUnit = 0;
    int timeKind = 0;
    double forced = 0; // FreeDouble2
};

inline void AddTask(const dao::Database& db, const QString& key, int position, const QString& label)
{
    db.Execute(QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) "
                              "VALUES (?, ?, ?, 'U', 1)"),
               {key, position, label});
}

inline void AddLine(const dao::Database& db, const LineSpec& s)
{
    db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Quantity, PricePerUnit, PriceOff, "
                              "LocalDouble, SupplyKind, TimePerUnit, TimeKind, FreeDouble2, CoeffOnPrice, "
                              "CoeffOnTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"),
               {s.key, s.line, s.quantity, s.price, s.discount, s.currency, s.supplyKind, s.timePerUnit, s.timeKind,
                s.forced});
}

inline void AddHeader(const dao::Database& db, const QString& key)
{
    db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Unit) VALUES (?, 0, 'RECALC!')"), {key});
}

// Chapters 1 (position 1) and 2 (4) with the sub-chapter 2.1 (5); leaves
// 1.1 (2), 1.2 (3) and 2.1.1 (6).
inline dao::Database MakeCalcEstimate(const QString& name)
{
    const QString path = testsupport::Home() + name + QStringLiteral(".DEV");
    database::CreateEstimateDatabase(path, true, true, false);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    AddTask(db, QStringLiteral("0100000000000000"), 1, QStringLiteral("Gros oeuvre"));
    AddTask(db, kTask11, 2, QStringLiteral("Murs \"porteurs\""));
    AddTask(db, kTask12, 3, QStringLiteral("Cloisons"));
    AddTask(db, QStringLiteral("0200000000000000"), 4, QStringLiteral("Electricite"));
    AddTask(db, QStringLiteral("0201000000000000"), 5, QStringLiteral("Tableau"));
    AddTask(db, kTask211, 6, QStringLiteral("Disjoncteurs"));
    for (const QString& key : {kTask11, kTask12, kTask211})
        AddHeader(db, key);
    // Labour and material in the own currency; subcontract in currency 2.
    AddLine(db, {kTask11, 1, 3, 10, 10, 0, 1, 0.5, 1, 0});
    AddLine(db, {kTask11, 2, 2, 100, 0, 2, 3, 0, 0, 0});
    AddLine(db, {kTask12, 1, 4, 0, 0, 0, 0, 2, 2, 0});
    AddLine(db, {kTask12, 2, 1.5, 12.34, 5, 2, 1, 0, 0, 0});
    AddLine(db, {kTask211, 1, 10, 3.5, 0, 0, 1, 0, 0, 0});
    AddLine(db, {kTask211, 2});
    AddLine(db, {kTask211, 3, 2, 10, 0, 0, 1, 0, 0, 15.555});
    return db;
}

// Kind 1 material x1.2, kind 3 subcontract x1.1; labour kind 1 at 40 x1.5,
// kind 2 at 55 x1.4; currency 2 at 1.1.
inline CalcContext MakeCalcContext(const dao::Database& db)
{
    CalcContext context;
    context.Estimate = db;
    minute::CostingTables& t = context.Tables;
    t.SupplyKindCoeffs.fill(1);
    t.TimeKindCoeffs.fill(1);
    t.CurrencyRates.fill(1);
    t.SupplyKindCoeffs[1] = 1.2;
    t.SupplyKindCoeffs[3] = 1.1;
    t.TimeKindCoeffs[1] = 1.5;
    t.TimeKindCoeffs[2] = 1.4;
    t.HoursRateUnitsPerHour[1] = t.HoursRateUnitsPerHour[2] = 1;
    t.HoursRateBaseValues[1] = 40;
    t.HoursRateBaseValues[2] = 55;
    t.HoursRateUnitNames[1] = QStringLiteral("h");
    t.HoursRateUnitNames[2] = QStringLiteral("h");
    t.CurrencyRates[2] = 1.1;
    context.Costing.QuantityDigits = 3;
    context.IsChapter = [](int position) { return std::set<int>{1, 4, 5}.count(position) > 0; };
    context.TaskPath = [](const QString& key) { return QStringLiteral("Devis/") + key; };
    return context;
}

// A value of a Minute line, Null as an invalid QVariant.
inline QVariant LineValue(const dao::Database& db, const QString& key, int line, const QString& field)
{
    dao::Recordset r = db.OpenRecordset(QStringLiteral("SELECT ") + field +
                                            QStringLiteral(" FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
                                        {key, line});
    return r.EOF_() ? QVariant() : r(0).Value();
}

inline double Line(const dao::Database& db, const QString& key, int line, const char* field)
{
    return LineValue(db, key, line, QString::fromLatin1(field)).toDouble();
}

inline QVariant TaskValue(const dao::Database& db, const QString& key, const QString& field)
{
    dao::Recordset r = db.OpenRecordset(
        QStringLiteral("SELECT ") + field + QStringLiteral(" FROM WordProc WHERE WPRIndex = ?"), {key});
    return r.EOF_() ? QVariant() : r(0).Value();
}

inline double Task(const dao::Database& db, const QString& key, const char* field)
{
    return TaskValue(db, key, QString::fromLatin1(field)).toDouble();
}

// Every value of the Minute and WordProc tables, to compare two states.
inline QStringList Dump(const dao::Database& db)
{
    QStringList rows;
    for (const QString& sql : {QStringLiteral("SELECT * FROM Minute ORDER BY TaskIndex, LineNumber"),
                               QStringLiteral("SELECT * FROM WordProc ORDER BY WPRIndex")}) {
        dao::Recordset r = db.OpenRecordset(sql, QVariantList{});
        const int count = r.Fields().Count();
        for (; !r.EOF_(); r.MoveNext()) {
            QStringList values;
            for (int i = 0; i < count; ++i)
                values << r(i).Value().toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Sets the shared variables of a run over all tasks (or of the one task `key`).
inline void RequestRun(const QString& mode, const QString& key = {})
{
    auto& g = startup::G();
    g.DialogParam4 = mode;
    g.DialogParam5 = key.isEmpty() ? kAllTasks : QString();
    g.DialogParam7 = key;
    g.DialogValue6 = -1;
}

// Runs the Recalcul window `dialog` modally; with `pressStop`, its Stop button is
// pressed at the first events the run lets run, once it shows its first stage.
inline void RunRecalcul(QDialog& dialog, bool pressStop)
{
    QTimer stopper;
    if (pressStop) {
        auto& recalcul = static_cast<Recalcul&>(dialog);
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (!recalcul.LabelCalc3->text().isEmpty() && recalcul.CommandCalc1->isEnabled())
                recalcul.CommandCalc1->click();
        });
        stopper.start(0);
    }
    dialog.exec();
}

} // namespace calc::test
