// The panel a group run shows over the group window: the insertion's
// progress (the sub-group being expanded, the article sought and the one
// found, the steps after the rows) or the check's (its title, the group being
// checked and, when it covers every group, a Stop button).
#pragma once

#include "transfer/GroupProgress.h"

#include <QFrame>
#include <QString>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

namespace groups {

class GroupRunPanel : public QFrame, public transfer::GroupProgress {
public:
    explicit GroupRunPanel(QWidget* window);

    // The insertion's face; the panel shows at the run's first news.
    void BeginInsertion();
    // The check's face: every group (with Stop) or the current one.
    void BeginCheck(bool everyGroup);
    void ShowCheckedGroup(const QString& name, const QString& reference);
    bool StopRequested() const { return stopRequested_; }
    // The run ended: the panel hides.
    void End();

    void SubGroup(const transfer::GroupRow& row, int workRow) override;
    void Row(const transfer::GroupRow& row, int done, int count) override;
    void Found(const transfer::TransferArticle& article) override;
    void Problem(int text) override;
    void Step(int text) override;

    QLabel* Title = nullptr;         // the check's title
    QLabel* GroupCaption = nullptr;  // the group checked
    QPushButton* Command1 = nullptr; // Stop
    QGroupBox* SSFrame3 = nullptr;   // the article sought
    QGroupBox* SSFrame4 = nullptr;   // the article found
    // Base, folder, description, reference, family, supplier, user field.
    std::array<QLabel*, 7> Demande{};
    // Description, reference, family, supplier, user field, net price, time, currency, labour kind.
    std::array<QLabel*, 9> GotData{};
    QLabel* Label28 = nullptr;   // caption of the row reached
    QLabel* Evolution = nullptr; // row reached
    QLabel* Label29 = nullptr;   // caption of what the lookup says
    QLabel* Status = nullptr;    // what the lookup says
    QLabel* Label1 = nullptr;    // a step shown alone

private:
    void Command1_Click();
    // The frames, or the step's text alone.
    void ShowFrames(bool frames);
    void Bring();
    void Paint();

    QWidget* window_;
    bool checking_ = false;
    bool stopRequested_ = false;
};

} // namespace groups
