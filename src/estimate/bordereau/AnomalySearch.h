// The criteria of the bill-of-quantities anomaly search, kept while the program
// runs, the dialog that chooses them and the search for the next task that fails one.
#pragma once

#include <QDialog>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QPushButton;

namespace bordereau {

inline constexpr qint16 BordereauAnomalySearchFlagsAtStart = 91;

struct AnomalySearchSettings {
    // Bits 1 to 128: the checks ticked in the check dialog, read by the anomaly
    // search; set again by the main window's load.
    qint16 BordereauAnomalySearchFlags = BordereauAnomalySearchFlagsAtStart;
};

// The one instance.
AnomalySearchSettings& AnomalySearch();

// What the checks read of a task, in screen order.
struct TaskCheckFacts {
    int position = 0;
    bool hasSubTasks = false;
    qint16 option = 0;              // WPRIsAnOption: 1 an option head
    std::optional<double> quantity; // empty: no quantity
    QString unit;
    QString thirdLines; // the task's extra text
};

// The task that fails a check and the message naming the check.
struct TaskAnomaly {
    int position = 0;
    int messageText = 0;
};

// The first task after position `start` (1 or more; else from the first task) that fails a
// check ticked in `flags`, going on from the first task up to `start` itself; `tasks` in screen
// order without the root. Nothing when none fails.
std::optional<TaskAnomaly> FindTaskAnomaly(const std::vector<TaskCheckFacts>& tasks, int start, qint16 flags);

// The check dialog: its boxes show the ticked checks; OK stores them and sets DialogReply "OK".
class TroubleBordereau : public QDialog {
    Q_OBJECT

public:
    static constexpr int CheckCount = 8;
    explicit TroubleBordereau(QWidget* parent = nullptr);

    std::array<QCheckBox*, CheckCount> Check1{};
    std::array<QPushButton*, 2> Command1{}; // OK, Cancel
    void Command1_Click(int index);
};

} // namespace bordereau
