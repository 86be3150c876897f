#include "TypedQuantity.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatewindow/Poste.h"
#include "estimatewindow/PosteSupport.h"
#include "mainwindow/SampleEstimates.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/MinuteFieldDictionary.h"

#include "../EstimateSession.h"
#include "../Median.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace typedquantity {
namespace {

constexpr int kRounds = 7;

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The cost total of the bordereau's grand total row (the selling prices wait for a calculation).
double GrandTotal(estimatewindow::Poste& w)
{
    const sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
    return bordereau.number(int(bordereau.number(1, 13)), 6);
}

// The quantity typed in the cell under edit, and the minute left for the bordereau.
[[gnu::noinline]] void TypeAndLeave(estimatewindow::Poste& w, sheet::SheetView& view, double& stored)
{
    const auto t0 = std::chrono::steady_clock::now();
    view.finishEdit();
    stored = Since(t0);
    w.MenuStrip(QStringLiteral("B"));
    QCoreApplication::processEvents(); // the bordereau painted
}

} // namespace

int Run(const QString& home)
{
    benchsupport::EstimateSession session(home);
    const QString archive = home + QStringLiteral("jobs/Typed.dvz");
    if (!session.ready() || !mainwindow::WriteLargeSample(archive, kTasks))
        return 1;
    // What the program's start lays down: which minute fields are typed.
    startup::BuildMinuteFieldTable();
    estimatewindow::Poste* w = session.open(archive);
    if (!w)
        return 2;
    std::vector<double> store, close, cpu;
    for (int round = 0; round < kRounds; ++round) {
        // A task of the middle of the estimate, another each round.
        const int position = kTasks / 2 + 20 * round + 1;
        QTreeWidgetItem* item = tasks::FindTreeItem(*w->Catalog(), position);
        if (!item)
            return 3;
        w->Catalog()->setCurrentItem(item);
        w->MenuStrip(QStringLiteral("M"));
        const QString task = w->Minute.TaskCurrentlyOpen;
        sheet::Sheet& lines = w->MinuteView().MinuteBook().sheet(1);
        const int row = estimatewindow::detail::SearchRowOfLine(lines, task, 1);
        const int column = w->Minute.Map.GetTheColFromField(minute::SlotQuantity);
        if (row < 1 || column < 1)
            return 4;
        const double before = GrandTotal(*w);
        sheet::SheetView& view = *w->F1Book1(2);
        lines.setActiveCell(row, column);
        if (!view.beginEdit(true))
            return 5;
        view.cellEditor()->setText(QString::number(lines.number(row, column) + 3));

        const std::clock_t cpu0 = std::clock();
        const auto t0 = std::chrono::steady_clock::now();
        double stored = 0;
        TypeAndLeave(*w, view, stored);
        const double after = GrandTotal(*w);
        const double closed = Since(t0) - stored;
        const double cpuSeconds = double(std::clock() - cpu0) / CLOCKS_PER_SEC;
        if (after <= before) // three more of the line's article cost more
            return 6;
        store.push_back(stored);
        close.push_back(closed);
        cpu.push_back(cpuSeconds);
    }
    // locale-free: the parent reads these with QByteArray::toDouble
    const auto number = [](double seconds) { return QByteArray::number(seconds, 'f', 6); };
    std::printf("%s %s %s\n", number(benchsupport::Median(store)).constData(),
                number(benchsupport::Median(close)).constData(), number(benchsupport::Median(cpu)).constData());
    return 0;
}

} // namespace typedquantity
