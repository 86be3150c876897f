// The reorganise view applied on a generated estimate of 5,000 tasks (under the
// root, lots of 50 chapters of 19 tasks with their minutes): a first lot of
// about 1,000 tasks dragged after the last one, the view left; then 25 chapters
// (500 tasks) marked for deletion, the view left. Each leaving is timed from the
// view switch to the window rebuilt; a plain reindex of the same estimate is the
// floor. Five rounds, each on a fresh copy of the estimate, the floor taken in turn
// just before the move; the bars take the medians, the ratio that of each round's move
// over its own floor, so that a slow spell weighs on both. After each apply, the tree and the
// bordereau must equal those a rebuild from the records gives. The bars print as
// "BAR <what>: <value> <= <limit>".
#include "database/Globals.h"
#include "estimate/tasks/PasteTree.h"
#include "estimate/tasks/TaskCommands.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatewindow/Poste.h"
#include "mainwindow/SampleEstimates.h"
#include "platform/sheet/Workbook.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"

#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../EstimateSession.h"
#include "../Median.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTasks = 5000;
constexpr int kMarkedChapters = 25;
constexpr int kRounds = 5;

// Each round's times, in seconds.
struct Figures {
    std::vector<double> moveSeconds;
    std::vector<double> deleteSeconds;
    std::vector<double> reindexSeconds;
    bool everyApplyMatchesRebuild = true;
    int movedTasks = 0;
    int deletedTasks = 0;
} figures;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The tree (each node's text and depth) and the bordereau's task keys, as shown.
QStringList Shown(estimatewindow::Poste& window)
{
    QStringList shown;
    for (QTreeWidgetItemIterator it(window.Catalog()); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        shown << QString::number(depth) + QLatin1Char(' ') + (*it)->text(0);
    }
    const sheet::Sheet& bordereau = window.EstimateBook().sheet(2);
    for (int row = 3; row <= bordereau.lastRow(); ++row)
        shown << bordereau.text(row, 10);
    return shown;
}

bool MatchesRebuild(estimatewindow::Poste& window)
{
    const QStringList applied = Shown(window);
    window.Tasks().ReindexCurrentFile(-1, 0, 0);
    return applied == Shown(window);
}

void Send(QTreeWidget& tree, QEvent::Type type, QTreeWidgetItem* at, Qt::MouseButtons buttons, int dy = 0)
{
    tree.scrollToItem(at);
    const QPointF point = QRectF(tree.visualItemRect(at)).center() + QPointF(0, dy);
    QMouseEvent event(type, point, tree.viewport()->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &event);
}

double LeaveView(estimatewindow::Poste& window)
{
    const auto t0 = std::chrono::steady_clock::now();
    window.MenuStrip(QStringLiteral("A"));
    return Seconds(t0);
}

int BranchSize(const QTreeWidgetItem* node)
{
    int size = 1;
    for (int i = 0; i < node->childCount(); ++i)
        size += BranchSize(node->child(i));
    return size;
}

// One round on a fresh copy of the estimate: the floor, the move, the marks.
bool Round(benchsupport::EstimateSession& session, const QString& archive, const QString& copy)
{
    if (!QFile::copy(archive, copy))
        return false;
    estimatewindow::Poste* window = session.open(copy);
    if (!window)
        return false;
    const auto t0 = std::chrono::steady_clock::now();
    window->Tasks().ReindexCurrentFile(-1, 0, 0);
    figures.reindexSeconds.push_back(Seconds(t0));

    // The first lot dragged after the last one.
    window->MenuStrip(QStringLiteral("T"));
    QTreeWidget& tree = *window->Catalog();
    QTreeWidgetItem* root = tree.topLevelItem(0);
    QTreeWidgetItem* lot = root->child(0);
    QTreeWidgetItem* last = root->child(root->childCount() - 1);
    figures.movedTasks = BranchSize(lot);
    Send(tree, QEvent::MouseButtonPress, lot, Qt::LeftButton);
    Send(tree, QEvent::MouseMove, lot, Qt::LeftButton, 20);
    Send(tree, QEvent::MouseMove, last, Qt::LeftButton);
    Send(tree, QEvent::MouseButtonRelease, last, Qt::NoButton);
    session.boxes().expectBox(startup::Text(6834), ui::vbYes);
    figures.moveSeconds.push_back(LeaveView(*window));
    figures.everyApplyMatchesRebuild &= MatchesRebuild(*window);

    // 25 chapters of the first lot marked.
    window->MenuStrip(QStringLiteral("T"));
    QTreeWidgetItem* first = tree.topLevelItem(0)->child(0);
    figures.deletedTasks = 0;
    for (int i = 0; i < kMarkedChapters && i < first->childCount(); ++i) {
        tree.setCurrentItem(first->child(i));
        window->Find<tasks::ReorganiseCommands>()->DeleteTree(); // the delete tool
        figures.deletedTasks += BranchSize(first->child(i));
    }
    session.boxes().expectBox(startup::Text(6834), ui::vbYes);
    figures.deleteSeconds.push_back(LeaveView(*window));
    figures.everyApplyMatchesRebuild &= MatchesRebuild(*window);

    window->NeedToSave = false;
    qint16 close = 3;
    static_cast<startup::EstimateWindowBase&>(*window).MnuFileItem_Click(close);
    QCoreApplication::processEvents();
    return true;
}

void BM_ReorganiseApply(benchmark::State& state, const QString* folder)
{
    benchsupport::EstimateSession session(*folder);
    const QString archive = *folder + QStringLiteral("jobs/Large.dvz");
    if (!session.ready() || !mainwindow::WriteLargeSample(archive, kTasks)) {
        state.SkipWithError("the estimate could not be made");
        return;
    }
    database::G().RunModal = [](QDialog& dialog) {
        static_cast<tasks::PasteTree&>(dialog).Button_Click(int(tasks::PastePlacement::AfterTask));
    };
    for (auto _ : state) {
        const QString copy = *folder + QStringLiteral("jobs/Round%1.dvz").arg(figures.moveSeconds.size() + 1);
        if (!Round(session, archive, copy)) {
            state.SkipWithError("the estimate did not open");
            break;
        }
        state.SetIterationTime(figures.moveSeconds.back() + figures.deleteSeconds.back());
    }
    database::G().RunModal = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::BenchApplication application(argc, argv);
    if (!application.argumentsKnown())
        return 1;
    const QString folder = application.folder();
    benchmark::RegisterBenchmark("BM_ReorganiseApply", BM_ReorganiseApply, &folder)
        ->Iterations(kRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (figures.moveSeconds.size() != std::size_t(kRounds))
        return 1;
    using benchsupport::Median;
    const double move = Median(figures.moveSeconds);
    const double reindex = Median(figures.reindexSeconds);
    std::vector<double> ratios;
    for (int round = 0; round < kRounds; ++round)
        ratios.push_back(figures.moveSeconds[size_t(round)] / figures.reindexSeconds[size_t(round)]);
    std::printf("Plain reindex of %d tasks: %.2f s (median)\n", kTasks, reindex);
    benchsupport::PrintBar("BAR leaving view T after moving a lot of %d tasks (s, median): %.2f <= 2\n",
                           figures.movedTasks, move);
    benchsupport::PrintBar("BAR leaving view T after marking %d tasks (s, median): %.2f <= 2\n", figures.deletedTasks,
                           Median(figures.deleteSeconds));
    benchsupport::PrintBar("BAR leaving view T after the move / plain reindex (median of the rounds): %.2f <= 3\n",
                           Median(ratios));
    benchsupport::PrintBar("BAR tree and bordereau after every apply equal to a rebuild (1 yes): %d >= 1\n",
                           int(figures.everyApplyMatchesRebuild));
    return 0;
}
