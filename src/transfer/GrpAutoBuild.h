// The group building dialog: walks the estimate's branches in screen order,
// proposes a name, reference, unit and price for each, and builds the groups
// (and branch articles) one by one or all at once through a GroupBuilder.
#pragma once

#include "transfer/GroupBuilding.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace transfer {

// The question asked of a branch whose minute holds totals for the whole task.
class ConfirmGroup : public QDialog {
    Q_OBJECT

public:
    explicit ConfirmGroup(const QString& caption, QWidget* parent = nullptr);
    std::array<QPushButton*, 4> Command1{}; // update, cancel, always update, always cancel
    // "UPDATE", "CANCEL", "ALWAYS UPDATE", "ALWAYS CANCEL"; empty when closed otherwise.
    QString Reply() const { return reply_; }

private:
    QString reply_;
};

class GrpAutoBuild : public QDialog {
    Q_OBJECT

public:
    enum Action { BuildThis = 0, Skip = 1, BuildAll = 2, StopWalk = 3 };
    enum BaseBox { GroupBox = 1, RowArticleBox = 2, TargetArticleBox = 3 };

    explicit GrpAutoBuild(GroupBuilder& builder, QWidget* parent = nullptr);

    QGroupBox* SSFrame1 = nullptr; // the proposed group
    QGroupBox* SSFrame2 = nullptr; // target group base
    QGroupBox* SSFrame3 = nullptr; // row articles
    QGroupBox* SSFrame4 = nullptr; // target article base
    QPlainTextEdit* GroupNameText = nullptr;
    QLineEdit* Text1 = nullptr; // reference
    QLineEdit* Text2 = nullptr; // unit
    QLineEdit* Text3 = nullptr; // price
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QComboBox* Combo3 = nullptr;
    QPushButton* Command1 = nullptr; // new group base
    QPushButton* Command2 = nullptr; // new row article base
    QPushButton* Command4 = nullptr; // new target article base
    QCheckBox* SSCheck1 = nullptr;
    QCheckBox* SSCheck10 = nullptr;
    QCheckBox* SScheck6 = nullptr;
    QCheckBox* SScheck9 = nullptr;
    QCheckBox* LockTheGroups = nullptr;
    std::array<QRadioButton*, 2> Option1{}; // rows point to the row base / keep their own
    QCheckBox* SSCheck2 = nullptr;
    QCheckBox* SSCheck3 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* SSCheck4 = nullptr;
    QCheckBox* SSCheck5 = nullptr;
    QCheckBox* SScheck7 = nullptr;
    QCheckBox* SScheck8 = nullptr;
    std::array<QPushButton*, 4> Command3{};

    void Command3_Click(int index);
    // A base taken as the data-file chooser gives it: folder, file name, directory.
    void TakeBase(BaseBox box, const QString& folder, const QString& file, int directory);
    // The branch proposed (its index in the builder's tasks), -1 before the walk and after it.
    int ProposedTask() const { return proposed_ < branches_.size() ? int(branches_[proposed_]) : -1; }
    // Minute lines were pointed at the row article base.
    bool EstimateChanged() const { return estimateChanged_; }
    // The walk starts (the dialog does it 250 ms after it shows).
    void StartWalk();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Step { Done, Skipped, Stays };

    void Propose(std::size_t branch);
    void MoveOn();
    void Stop();
    Step BuildStep(bool all);
    void RunBuildAll();
    void ChooseBase(BaseBox box);
    // A new base made in the creation dialog becomes the box's base.
    void NewBase(BaseBox box);
    void ApplyOptionLinks();
    void CheckNegativeForcedPrices();
    void PriceKey(QKeyEvent& event);
    void PriceLeft();
    GroupBuildOptions OptionsFromBoxes() const;

    GroupBuilder& builder_;
    std::vector<std::size_t> branches_;
    std::size_t proposed_ = std::size_t(-1);
    bool walkStarted_ = false;
    bool stopped_ = false;
    bool buildAll_ = false;
    bool alwaysUpdate_ = false;
    bool alwaysCancel_ = false;
    bool forcedPriceChecked_ = false;
    bool estimateChanged_ = false;
};

} // namespace transfer
