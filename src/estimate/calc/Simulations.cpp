/*
 * Keeps five alternative sets of task quantities beside the real ones and lets the user copy
 * between them in a modal dialog. Each set lives twice, in a sheet column and in a field of the
 * task records: storing writes both from the records' WPRQuantity, loading reads the sheet column
 * and writes the quantity to the sheet and the records, and clearing zeroes both. Titles pass from
 * the text boxes to the window's strings through CopyTitles. The active set is known only by its
 * title, so CheckActiveTitle has to run after the titles are copied.
 */
#include "estimate/calc/Simulations.h"

#include "platform/sheet/Sheet.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace calc {

namespace {

using startup::Text;

constexpr int QuantityColumn = 4, FirstSetColumn = 42, RootRow = 3;
constexpr int TitleLength = 50;

// Set 1 is in column 42 (AP) and set 5 in column 46 (AT), hence the minus 1 for a k that counts
// from 1.
int SetColumn(int k)
{
    return FirstSetColumn - 1 + k;
}

QString SetField(int k)
{
    return QStringLiteral("TheAlternateQty%1").arg(k);
}

// No is the default button, so pressing Enter at once leaves quantities and titles as they are.
bool AskSimulation(const QString& prompt, const QString& title)
{
    return ui::MsgBox(prompt, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, title) == ui::vbYes;
}

// Runs `step` on every task record in screen order, the records' index and place kept.
template <typename Step> void WalkTasksInScreenOrder(dao::Recordset& r, Step&& step)
{
    // Both are saved before the walk because ScreenIndex replaces the index in use and the loop
    // ends past the last record.
    QString index;
    QByteArray bookmark;
    dao::ErrorNumberOf([&] {
        index = r.Index();
        bookmark = r.Bookmark();
    });
    dao::ErrorNumberOf([&] {
        r.setIndex(QStringLiteral("ScreenIndex"));
        // Position 0 on screen falls on row 3. The steps leave WPRPosOnScreen alone, so the order
        // being walked does not change under the loop.
        for (r.MoveFirst(); !r.EOF_(); r.MoveNext())
            dao::ErrorNumberOf([&] { step(r(QStringLiteral("WPRPosOnScreen")).Value().toInt() + RootRow); });
    });
    dao::ErrorNumberOf([&] {
        // The index goes back before the bookmark, since changing the index can move the current
        // record. An empty bookmark, when none could be read, is not applied.
        r.setIndex(index);
        if (!bookmark.isEmpty())
            r.setBookmark(bookmark);
    });
}

// The root task's record (the first in screen order) gets `value` in `field`.
void SetRootField(dao::Recordset& r, const QString& field, double value)
{
    dao::ErrorNumberOf([&] {
        r.setIndex(QStringLiteral("ScreenIndex"));
        r.MoveFirst();
        r.Edit();
        r(field).setValue(value);
        r.Update();
    });
}

} // namespace

QString DefaultSimulationTitle(int k)
{
    return Text(8064) + QLatin1Char(' ') + QString::number(k);
}

Simulations::Simulations(ScenarioWindow& window, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      window_(window)
{
    setModal(true);
    auto* grid = new QGridLayout(this);
    Frame1 = new QGroupBox(this);
    SSCheck1 = new QCheckBox(Frame1);
    (new QHBoxLayout(Frame1))->addWidget(SSCheck1);
    grid->addWidget(Frame1, 0, 0, 1, 5);
    Label7 = new QLabel(this);
    Label1 = new QLabel(this);
    Label8 = new QLabel(this);
    grid->addWidget(Label7, 1, 1);
    grid->addWidget(Label1, 1, 2);
    grid->addWidget(Label8, 1, 3, 1, 2);
    for (int k = 1; k <= SimulationCount; ++k) {
        const auto i = std::size_t(k - 1);
        RowLabels[i] = new QLabel(QString::number(k), this);
        Titles[i] = new QLineEdit(this);
        Titles[i]->setMaxLength(TitleLength);
        // Row k has its load, store and clear buttons at indexes k - 1, k + 4 and 15 - k; row 2
        // has 1, 6 and 13. The clear buttons therefore run backwards, and Command1_Click undoes
        // the same arithmetic. The lambda captures index by value because it changes with each
        // turn of the loop.
        for (const int index : {k - 1, k + 4, 15 - k}) {
            Command1[std::size_t(index)] = new QPushButton(this);
            Command1[std::size_t(index)]->setAutoDefault(false);
            connect(Command1[std::size_t(index)], &QPushButton::clicked, this,
                    [this, index] { Command1_Click(index); });
        }
        grid->addWidget(RowLabels[i], k + 1, 0);
        grid->addWidget(Command1[std::size_t(k - 1)], k + 1, 1);
        grid->addWidget(Titles[i], k + 1, 2);
        grid->addWidget(Command1[std::size_t(k + 4)], k + 1, 3);
        grid->addWidget(Command1[std::size_t(15 - k)], k + 1, 4);
        connect(Titles[i], &QLineEdit::editingFinished, this, [this] { Text_LostFocus(); });
    }
    Command3 = new QPushButton(this);
    grid->addWidget(Command3, SimulationCount + 2, 4);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(SSCheck1, &QCheckBox::clicked, this, [this] { SSCheck1_Click(); });
    Timer1.setSingleShot(true);
    Timer1.setInterval(250);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // Runs last because it fills the widgets created above and starts Timer1, whose timeout must
    // already be connected.
    Form_Load();
}

void Simulations::Form_Load()
{
    setWindowTitle(Text(5909));
    Frame1->setTitle(Text(6023));
    SSCheck1->setText(Text(904));
    Label7->setText(Text(8061));
    Label1->setText(Text(8063));
    Label8->setText(Text(8062));
    Command3->setText(Text(244));
    for (int k = 1; k <= SimulationCount; ++k) {
        Command1[std::size_t(k - 1)]->setText(QStringLiteral("<<"));
        Command1[std::size_t(k + 4)]->setText(QStringLiteral(">>"));
        Command1[std::size_t(15 - k)]->setText(Text(2314));
        // A blank stored title only shows its default in the box; the window's own string stays
        // blank until CopyTitles runs.
        const QString title = window_.ScenarioTitle(k);
        Titles[std::size_t(k - 1)]->setText(title.trimmed().isEmpty() ? DefaultSimulationTitle(k) : title);
    }
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    // Indexes 0 to 9, the load and store buttons, stay disabled with the check box and Command3
    // until Timer1 fires, 250 ms after its start.
    for (int index = 0; index < 2 * SimulationCount; ++index)
        Command1[std::size_t(index)]->setEnabled(false);
    SSCheck1->setEnabled(false);
    Command3->setEnabled(false);
    SSCheck1->setChecked(window_.SimulationColumnsShown());
    loading_ = false;
    Timer1.start();
}

void Simulations::Timer1_Timer()
{
    Timer1.stop();
    for (int index = 0; index < 2 * SimulationCount; ++index)
        Command1[std::size_t(index)]->setEnabled(true);
    SSCheck1->setEnabled(true);
    Command3->setEnabled(true);
    ui::SetMousePointer(ui::MousePointer::Default);
}

void Simulations::Command1_Click(int index)
{
    // Index 1 loads set 2, index 7 stores set 3 and index 13 clears set 2.
    if (index < SimulationCount)
        LoadSet(index + 1);
    else if (index < 2 * SimulationCount)
        StoreSet(index - 4);
    else
        ClearSet(15 - index);
}

void Simulations::CopyTitles()
{
    for (int k = 1; k <= SimulationCount; ++k)
        window_.ScenarioTitle(k) = Titles[std::size_t(k - 1)]->text();
}

void Simulations::CheckActiveTitle()
{
    QString& active = window_.ActiveScenario();
    for (int k = 1; k <= SimulationCount; ++k)
        if (window_.ScenarioTitle(k) == active)
            return;
    // The reference leads to the window's own string, so it is cleared before
    // UpdateScenarioDefinedName, which follows it. Titles are compared exactly: renaming the
    // active set from A to B also ends it.
    active.clear();
    sheet::Sheet& tasks = window_.ScenarioTaskSheet();
    tasks.setText(1, QuantityColumn, Text(5558));
    tasks.setText(2, QuantityColumn, QString());
    window_.UpdateScenarioDefinedName();
}

void Simulations::Text_LostFocus()
{
    for (int k = 1; k <= SimulationCount; ++k)
        if (window_.ScenarioTitle(k).trimmed().isEmpty())
            Titles[std::size_t(k - 1)]->setText(DefaultSimulationTitle(k));
    // The titles go to the window first, as CheckActiveTitle compares the stored strings and not
    // the boxes.
    CopyTitles();
    window_.ShowScenarioAndShareColumns();
    window_.ScenarioEstimate().SetNeedToSave();
    CheckActiveTitle();
}

void Simulations::StoreSet(int k)
{
    const QString title = Titles[std::size_t(k - 1)]->text();
    if (!AskSimulation(Text(1435) + title + QStringLiteral("\n\n") + Text(6099), Text(5494)))
        return;
    window_.QuantitiesChanged();
    sheet::Sheet& tasks = window_.ScenarioTaskSheet();
    dao::Recordset& r = window_.ScenarioTaskRecords();
    WalkTasksInScreenOrder(r, [&](int row) {
        // A null WPRQuantity reads as 0 and is stored as 0, in the sheet and the record alike.
        const double quantity = r(QStringLiteral("WPRQuantity")).Value().toDouble();
        tasks.setNumber(row, SetColumn(k), quantity);
        r.Edit();
        r(SetField(k)).setValue(quantity);
        r.Update();
    });
    // The root is set to 1 after the walk, which may just have written another quantity there.
    tasks.setNumber(RootRow, SetColumn(k), 1);
    SetRootField(r, SetField(k), 1);
    startup::EstimateWindowBase& estimate = window_.ScenarioEstimate();
    estimate.SetNeedToSave();
    estimate.NeedEnvirRefresh = true;
}

// Makes set k the current quantities and the active set. The values come from the sheet column,
// not from the record field, so that column must be filled before a load.
void Simulations::LoadSet(int k)
{
    const QString title = Titles[std::size_t(k - 1)]->text();
    if (!AskSimulation(Text(1434) + title + QStringLiteral("\n\n") + Text(6099), Text(1101)))
        return;
    window_.QuantitiesChanged();
    sheet::Sheet& tasks = window_.ScenarioTaskSheet();
    dao::Recordset& r = window_.ScenarioTaskRecords();
    WalkTasksInScreenOrder(r, [&](int row) {
        if (r(QStringLiteral("WPRQuantity")).Value().isNull())
            return;
        const QVariant option = r(QStringLiteral("WPRIsAnOption")).Value();
        // A task whose option mark is 1 gets quantity 0 whatever the set holds: a stored 12 loads
        // as 0. A null mark counts as 0, so the set's quantity is taken and the mark is written as
        // 0 below.
        const double quantity = option.toInt() == 1 ? 0 : tasks.number(row, SetColumn(k));
        r.Edit();
        if (option.isNull())
            r(QStringLiteral("WPRIsAnOption")).setValue(0);
        r(QStringLiteral("WPRQuantity")).setValue(quantity);
        r.Update();
        tasks.setNumber(row, QuantityColumn, quantity);
    });
    tasks.setNumber(RootRow, QuantityColumn, 1);
    SetRootField(r, QStringLiteral("WPRQuantity"), 1);
    startup::EstimateWindowBase& estimate = window_.ScenarioEstimate();
    // Loading changes the quantities behind the selling prices, so these are flagged wrong;
    // storing a set leaves the quantities alone and sets no such flag.
    startup::SetGlobalPVIsWrong(estimate, true);
    estimate.NeedEnvirRefresh = true;
    estimate.SetNeedToSave();
    // The two heading rows of the set's column become the heading of the quantity column.
    for (int row = 1; row <= 2; ++row)
        tasks.setText(row, QuantityColumn, tasks.text(row, SetColumn(k)));
    // Assigned before the two calls below, which bring the defined name and the heading in line
    // with it.
    window_.ActiveScenario() = window_.ScenarioTitle(k);
    window_.UpdateScenarioDefinedName();
    window_.WriteActiveScenarioHeader();
}

void Simulations::ClearSet(int k)
{
    if (!AskSimulation(Text(8188) + QStringLiteral("\n\n") + Text(1706), QString()))
        return;
    // setText does not emit editingFinished, so Text_LostFocus is not triggered and the titles are
    // copied explicitly further down.
    Titles[std::size_t(k - 1)]->setText(DefaultSimulationTitle(k));
    // One statement zeroes the field in every record of WordProc, the root's included; the loop
    // below does the same in the sheet from row 3 down. The tasks' own quantities are not touched.
    dao::ErrorNumberOf(
        [&] { window_.ScenarioDatabase().Execute(QStringLiteral("UPDATE WordProc SET [%1] = 0").arg(SetField(k))); });
    sheet::Sheet& tasks = window_.ScenarioTaskSheet();
    for (int row = RootRow; row <= tasks.lastRow(); ++row)
        tasks.setNumber(row, SetColumn(k), 0);
    CopyTitles();
    CheckActiveTitle();
    window_.ScenarioEstimate().SetNeedToSave();
}

void Simulations::SSCheck1_Click()
{
    if (loading_)
        return;
    // The flag is written through a reference, before the layout call, so that the layout finds
    // the new state.
    window_.SimulationColumnsShown() = SSCheck1->isChecked();
    window_.ShowScenarioAndShareColumns();
}

} // namespace calc
