// The header panel above the minute sheet: the minute totals and the
// information of the line under the cursor.
#pragma once

#include "estimate/minute/MinuteLineRecalc.h"
#include "estimate/minute/MinuteSheetState.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>

class QLabel;

namespace sheet {
class Sheet;
}

namespace minute {

// Texts of the current line shown in the panel.
struct MinuteLineInfo {
    QString Reference;
    QString Familly;
    QString Supplier;
    QString UserDefinedField;
    QString Description;
    QString TimeKind; // empty for labour kind 0
    QString LineNumber;
};

// The owner label of the open task: the owner before its first "[\" mark (text 6341
// when it has none), in red when it is the user who shares the estimate.
struct TaskOwnerLabel {
    QString Text;
    bool Red = false;
};
TaskOwnerLabel TaskOwnerLabelOf(const QVariant& owner, const QString& sharingUser);

// The line information of sheet row `row`, read from the cells the column map places.
MinuteLineInfo ReadMinuteLineInfo(const sheet::Sheet& sheet, int row, const ColumnMap& map);

// The figures of a nomenclature row, from its cells.
struct NomenclatureRowInfo {
    double Supply = 0;
    double Hours = 0;
    double Labour = 0;
    double Cost = 0;
    double Quantity = 0;
    QString Unit; // a blank and the unit; empty when its column is not shown
    QString KeyOne; // the row's texts in the columns of the two sort keys
    QString KeyTwo;
};

// Row `row` of the nomenclature; a key column below 1 reads nothing.
NomenclatureRowInfo ReadNomenclatureRowInfo(const sheet::Sheet& sheet, int row, const ColumnMap& map,
                                            int keyOneColumn, int keyTwoColumn);

// While the totals are not up to date, the first row without a line from
// `activeRow` down, right under a line, shows "#N/A" in the line total columns
// (and in the user columns whose formula starts with "@" of estimate `slot`).
void MarkTotalsRowOutOfDate(sheet::Sheet& sheet, const ColumnMap& map, int activeRow, int slot);

class MinuteInfoPanel : public QWidget {
public:
    enum TotalLabel { SuppliesTotal, HoursTotal, LabourTotal, CostTotal, TotalLabelCount };
    enum InfoLabel {
        ReferenceInfo,
        FamillyInfo,
        SupplierInfo,
        UserFieldInfo,
        DescriptionInfo,
        TimeKindInfo,
        LineNumberInfo,
        InfoLabelCount
    };
    // The open task's figures (ShowTotal 4 to 6).
    enum TaskLabel { QuantityTask, InternalQuantityTask, PriceModeTask, TaskLabelCount };

    explicit MinuteInfoPanel(QWidget* parent);
    // Amounts follow with `money`; totals not up to date show the recalculation notice in red.
    void showTotals(const MinuteTotalsOfTask& totals, bool notUpToDate, const QString& money);
    // In the debug mode of the rows-in-columns display the line number gives way to its notice, in red.
    void showLine(const MinuteLineInfo& line, bool debugModeActive = false);
    // The captions of the minute, or of the nomenclature, whose panel shows the figures of the
    // row under the cursor, its quantity, unit and labour kind, and its values of the sort keys.
    void setNomenclatureShown(bool nomenclature);
    void showNomenclatureRow(const MinuteLineInfo& line, const NomenclatureRowInfo& row, const QString& money);
    // The task owner label and its caption (Label8), hidden where the estimate's options say so.
    void setOwnerShown(bool shown);
    // The caption of the user-defined field, as the estimate names it.
    void setUserFieldCaption(const QString& caption);
    void showOwner(const TaskOwnerLabel& owner);
    // The task's quantity and internal quantity ("0.00", blank when Null) and whether
    // it is priced by total (text 6316) or by unit (text 6603).
    void showTask(const QVariant& quantity, const QVariant& internalQuantity, bool byTotal);
    // No task's figures nor owner: the minute shown belongs to no task.
    void clearTask();
    // The description at most `descriptionWidth` pixels wide; the reference, the time
    // kind and the price mode at most `infoWidth`, unchanged when it is 0.
    void setInfoWidths(int descriptionWidth, int infoWidth);
    const QLabel* owner() const { return owner_; }
    const QLabel* ownerCaption() const { return ownerCaption_; }
    const QLabel* total(TotalLabel which) const { return totals_[std::size_t(which)]; }
    const QLabel* info(InfoLabel which) const { return infos_[std::size_t(which)]; }
    const QLabel* task(TaskLabel which) const { return tasks_[std::size_t(which)]; }
    const QLabel* infoCaption(InfoLabel which) const { return infoCaptions_[std::size_t(which)]; }
    const QLabel* taskCaption(TaskLabel which) const { return taskCaptions_[std::size_t(which)]; }

private:
    std::array<QLabel*, TotalLabelCount> totals_{};
    std::array<QLabel*, InfoLabelCount> infos_{};
    std::array<QLabel*, TaskLabelCount> tasks_{};
    std::array<QLabel*, InfoLabelCount> infoCaptions_{};
    std::array<QLabel*, TaskLabelCount> taskCaptions_{};
    QLabel* title_ = nullptr;
    QLabel* userFieldCaption_ = nullptr;
    QLabel* ownerCaption_ = nullptr; // Label8
    QLabel* owner_ = nullptr;        // TheUserLabel
};

} // namespace minute
