// A large estimate opened as a user does: first rebuilt from its task records,
// then, once saved and closed, from the sheets stored in its archive.
#include "EstimateFilesFixture.h"

#include "estimate/tasks/TaskTree.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <QTreeWidget>

#include <set>
#include <vector>

namespace mainwindowtest {
namespace {

constexpr int kTasks = 20000;
constexpr int kFreeArea = 27; // AA: the bordereau's columns from here belong to the user

struct CellState {
    QString formula;
    QString text;
    sheet::CellFormat format;
    bool operator==(const CellState&) const = default;
};

// What the user finds in a few rows of each sheet (first, middle, last tasks and
// the bordereau's totals), columns A to AJ.
std::vector<CellState> Spots(const sheet::Workbook& book)
{
    std::vector<CellState> cells;
    for (int number = 1; number <= 2; ++number) {
        const sheet::Sheet& s = book.sheet(number);
        const int last = s.lastRow();
        for (const int row : {1, 2, 3, 4, 5, 23, 24, last / 2, last / 2 + 1, last - 5, last - 1, last})
            for (int col = 1; col <= 36; ++col)
                cells.push_back({s.formula(row, col), s.text(row, col), s.format(row, col)});
        cells.push_back({{}, QString::number(last), {}});
    }
    return cells;
}

// Counts the times the estimate window's tree is given its top-level items,
// from the window placed in the main window (before its records are read).
class TreeFillCounter : public QObject {
public:
    TreeFillCounter() { qApp->installEventFilter(this); }
    ~TreeFillCounter() override { qApp->removeEventFilter(this); }
    int fills = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = event->type() == QEvent::ParentChange ? qobject_cast<estimatewindow::Poste*>(watched) : nullptr;
        if (window && watched_.insert(window).second)
            connect(window->Catalog()->model(), &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex& parent) {
                        if (!parent.isValid())
                            ++fills;
                    });
        return QObject::eventFilter(watched, event);
    }

private:
    std::set<QObject*> watched_;
};

class LargeEstimateTest : public EstimateFilesTest {
protected:
    // The separators the start takes from the machine, as the close reads them again.
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::SetSystemSeparators(startup::FormatSamples(QLocale()));
    }
    estimatewindow::Poste& OpenLarge(const QString& archive)
    {
        return OpenWindow(archive);
    }
};

TEST_F(LargeEstimateTest, OpensAfterASaveWithTheSheetsOfTheRebuild)
{
    const QString archive = testsupport::Home() + "jobs/Large.dvz";
    ASSERT_TRUE(mainwindow::WriteLargeSample(archive, kTasks));

    estimatewindow::Poste& rebuilt = OpenLarge(archive);
    const sheet::Sheet& taskSheet = rebuilt.EstimateBook().sheet(1);
    ASSERT_EQ(taskSheet.lastRow(), kTasks + 2);
    EXPECT_EQ(taskSheet.text(kTasks + 2, 10), "0114311200000000"); // the last task: lot 20, chapter 49, task 18
    EXPECT_EQ(rebuilt.Catalog()->topLevelItemCount(), 1);
    EXPECT_EQ(tasks::FindTreeItem(*rebuilt.Catalog(), kTasks - 1)->text(0), "20.49.18");
    const double total = taskSheet.number(3, 6);
    EXPECT_GT(total, 100000);
    const std::vector<CellState> spots = Spots(rebuilt.EstimateBook());

    rebuilt.NeedToSave = true;
    qint16 save = 4;
    static_cast<startup::EstimateWindowBase&>(rebuilt).MnuFileItem_Click(save);
    qint16 close = 3;
    static_cast<startup::EstimateWindowBase&>(rebuilt).MnuFileItem_Click(close);
    ASSERT_EQ(OpenCount(), 0);

    estimatewindow::Poste& stored = OpenLarge(archive);
    EXPECT_EQ(stored.EstimateBook().sheet(1).number(3, 6), total);
    const std::vector<CellState> again = Spots(stored.EstimateBook());
    ASSERT_EQ(again.size(), spots.size());
    for (size_t i = 0; i < spots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again[i], spots[i]);
    }
    // The user's free area of the bordereau is a format of its columns: editable
    // on every task row, without a cell of its own.
    const sheet::Sheet& bordereau = stored.EstimateBook().sheet(2);
    for (const int row : {3, kTasks / 2, bordereau.lastRow()})
        for (const int col : {kFreeArea, 100, 256}) {
            SCOPED_TRACE(QString("row %1 col %2").arg(row).arg(col).toStdString());
            EXPECT_TRUE(bordereau.canEdit(row, col));
            EXPECT_EQ(bordereau.cellAt(row, col), nullptr);
        }
    EXPECT_FALSE(bordereau.canEdit(3, kFreeArea - 1));
}

// A packed estimate is rebuilt from its records as it opens: the tree shown
// before the rebuild stays, the records being the same.
TEST_F(LargeEstimateTest, OpensAPackedEstimateFillingItsTreeOnce)
{
    const QString archive = testsupport::Home() + "jobs/Small.dvz";
    ASSERT_TRUE(mainwindow::WriteLargeSample(archive, 200));
    TreeFillCounter counter;
    estimatewindow::Poste& window = OpenLarge(archive);
    EXPECT_EQ(counter.fills, 1);
    EXPECT_EQ(static_cast<estimatefile::EstimateFileWindow&>(window).TaskNodeCount(), window.Tree.count());
    EXPECT_EQ(window.EstimateBook().sheet(1).lastRow(), 202);
    for (const int position : {0, 1, 100, 199}) {
        const QTreeWidgetItem* item = tasks::FindTreeItem(*window.Catalog(), position);
        ASSERT_NE(item, nullptr) << position;
        EXPECT_EQ(item->text(0), window.Tree.node(position)->text);
    }
}

} // namespace
} // namespace mainwindowtest
