// The quantity simulations of an estimate: five alternative sets of task
// quantities (TheAlternateQty1..5, columns AP to AT of the estimate sheet),
// stored from, loaded into and cleared beside the task quantities.
#pragma once

#include "platform/dao/Dao.h"

#include <QDialog>
#include <QTimer>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sheet {
class Sheet;
}
namespace startup {
class EstimateWindowBase;
}

namespace calc {

constexpr int SimulationCount = 5;

// What the simulations need of the estimate window.
class ScenarioWindow {
public:
    virtual ~ScenarioWindow() = default;
    virtual startup::EstimateWindowBase& ScenarioEstimate() = 0;
    // WPRCloneRecordset, the estimate database and the estimate sheet (tasks).
    virtual dao::Recordset& ScenarioTaskRecords() = 0;
    virtual dao::Database ScenarioDatabase() = 0;
    virtual sheet::Sheet& ScenarioTaskSheet() = 0;
    // Scenario1..Scenario5 (k = 1..5), TheActiveScenario and TheSimColsAreShown.
    virtual QString& ScenarioTitle(int k) = 0;
    virtual QString& ActiveScenario() = 0;
    virtual bool& SimulationColumnsShown() = 0;
    // The set columns laid out again with their titles.
    virtual void ShowScenarioAndShareColumns() = 0;
    // The environment's name of the active set, and the quantity heading, follow TheActiveScenario.
    virtual void UpdateScenarioDefinedName() = 0;
    virtual void WriteActiveScenarioHeader() = 0;
    // The cumulated task quantities are out of date (InternalQTIsOk).
    virtual void QuantitiesChanged() = 0;
};

class Simulations : public QDialog {
    Q_OBJECT

public:
    explicit Simulations(ScenarioWindow& window, QWidget* parent = nullptr);

    std::array<QLabel*, SimulationCount> RowLabels{}; // Label2..Label6
    std::array<QLineEdit*, SimulationCount> Titles{}; // Text1..Text5
    // 0..4 load set index + 1, 5..9 store set index - 4, 10..14 clear set 15 - index.
    std::array<QPushButton*, 3 * SimulationCount> Command1{};
    QLabel* Label7 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label8 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* SSCheck1 = nullptr; // the set columns shown
    QPushButton* Command3 = nullptr;
    QTimer Timer1;

    void Form_Load();
    void Timer1_Timer();
    void Command1_Click(int index);
    // A title box lost the focus: the five titles stored.
    void Text_LostFocus();
    void SSCheck1_Click();

private:
    void LoadSet(int k);
    void StoreSet(int k);
    void ClearSet(int k);
    // The active set ends when its title is none of the five.
    void CheckActiveTitle();
    void CopyTitles();

    ScenarioWindow& window_;
    bool loading_ = true;
};

// The default title of set k: text 8064 and the digit.
QString DefaultSimulationTitle(int k);

} // namespace calc
