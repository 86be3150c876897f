// The column definer: the minute's (or nomenclature's) columns chosen,
// ordered, named, formatted and given formulas on work copies, and the minute's
// kind columns; OK writes them into the estimate's working set.
#pragma once

#include "estimate/columns/DefinerWork.h"
#include "estimate/columns/ShownColumnList.h"

#include <QDialog>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace columns {

class ShownColumnListView;

class MinutesAttrib : public QDialog {
    Q_OBJECT

public:
    // Buttons of Command1.
    enum Button { AddField = 0, RemoveField, CancelButton, OkButton, ResetButton, RemoveKind, AddKind, ButtonCount };
    // Which kind list was focused last.
    enum class FocusList { None, Available, Shown, Supply, Labour };

    MinutesAttrib(int estimateSlot, bool nomenclature, const calc::SubstitutionColumns& substitution,
                  const ListSheetSource& listSheets = {}, QWidget* parent = nullptr);

    // The work copies (the formula editor reads them and, on OK, writes them).
    DefinerWork& Work() { return work_; }
    const std::vector<ShownItem>& ShownItems() const { return items_; }
    int EstimateSlot() const { return slot_; }
    bool WereFromNoms() const { return work_.WereFromNoms; }
    // True once OK wrote the work copies into the estimate.
    bool Validated() const { return validated_; }

    // --- controls
    QTreeWidget* ListView1 = nullptr; // available fields
    ShownColumnListView* ListView2 = nullptr;
    QTreeWidget* ListView3 = nullptr; // supply kinds
    QTreeWidget* ListView4 = nullptr; // labour kinds
    QGroupBox* SSFrame1 = nullptr;    // attribute panel
    QGroupBox* SSFrame2 = nullptr;    // view settings
    QComboBox* Combo1 = nullptr;      // number format
    QComboBox* Combo2 = nullptr;      // alignment
    QComboBox* Combo3 = nullptr;      // view font size
    QComboBox* Combo4 = nullptr;      // view font name
    QComboBox* SumGroups = nullptr;
    QComboBox* Combo8 = nullptr;   // substitution column of a formula field, A to ET
    QCheckBox* SSCheck2 = nullptr; // a user column is a list column
    QComboBox* Combo5 = nullptr;   // the environment sheet of its list, 20 to 37
    QComboBox* Combo6 = nullptr;   // the two fields summed on that sheet, by summary code
    QComboBox* Combo7 = nullptr;
    QLabel* Label2 = nullptr; // caption of Combo5
    QLabel* Label3 = nullptr; // nomenclature: the minute shows this user column too
    QLabel* Label4 = nullptr; // caption of Combo6 and Combo7
    // Captions of the panel: (0) format, (1) alignment, (3) colour, (4) name, (6) group
    // formula, (7) width, (9) formula, (10) substitution column; the others unused.
    std::array<QLabel*, 11> Label1{};
    QLineEdit* Text1 = nullptr;    // width, millimetres
    QLineEdit* Text2 = nullptr;    // name
    QLineEdit* Text3 = nullptr;    // column formula
    QLineEdit* Text4 = nullptr;    // group formula
    QPushButton* Frame1 = nullptr; // column colour
    QPushButton* Frame2 = nullptr; // view colour
    QCheckBox* LockCol = nullptr;
    QCheckBox* Check3 = nullptr;       // shown in the estimate
    QCheckBox* Check4 = nullptr;       // shown in the progress statement
    QCheckBox* SSCheck1 = nullptr;     // kind sub-column not shown
    QLabel* Label5 = nullptr;          // reserved name
    std::array<QLabel*, 4> SSPanel1{}; // titles; (2) labour kinds, (3) supply kinds
    std::array<QPushButton*, ButtonCount> Command1{};
    QPushButton* Command2 = nullptr; // formula sets and preview
    static constexpr int MaxNameBoxLength = 30;
    // The last formula set file used: the next file dialog starts there.
    QString SharedPFMFile;

    // --- handlers
    void Command1_Click(int index);
    void Command2_Click();
    void ListView2_ItemClick();
    void KindList_Click(bool labour);
    void DropOnShownList(int dragged, int target);
    void Combo1_Click();
    void Combo2_Click();
    void Text1_Change();
    void Frame1_Click();
    void Frame2_Click();
    void LockCol_Click();
    void Check3_Click();
    void Check4_Click();
    void SSCheck1_Click();
    void SumGroups_Click();
    void SSCheck2_Click();
    void Combo5_Click();
    void Combo6_Click();
    void Combo7_Click();
    void Combo8_Click();
    void Text2_Click();
    void Text3_Click();
    void Text4_Click();

    // Rebuilds the available, kind and shown lists; selects the shown item of
    // `identity` (none: the first item and a beep).
    void RebuildLists(const QString& identity);
    // The shown item selected, or nullptr.
    const ShownItem* SelectedItem() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc presses the add-kind button when it is enabled (it is the cancel button), else nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void FillAvailableFieldList();
    void FillShownColumnList();
    void FillKindLists();
    void SelectShownItem(int index);
    void EnableAttributePanel(bool on);
    void ShowColumnAttributes();
    void ShowSubColumnAttributes(const ShownItem& item);
    void ShowGroupFormulaBox(bool shown);
    void FillSummaryLists();
    // The list-column controls of user column `slot`, after its list flag (Part of the display).
    void ShowListColumnControls(int slot, bool minuteShowsIt);
    void ShowFormatControls(bool shown);
    void ShowFormulaBox(bool shown);
    // The user column selected (slots 36 to 95), or nullptr with a beep.
    ColumnDefinition* SelectedUserColumn();
    // True when the minute half of the estimate's stored sets shows user column `slot`.
    bool MinuteShows(int slot) const;
    // After a list-column choice: a short wait while events run, then the shown list focused.
    void BackToShownList();
    void ShowViewSettings();
    void ReadViewSettings();
    void SetColourBox(QPushButton* box, quint32 colour);
    bool ChooseColour(quint32& colour);
    void EditFormula(bool groups);
    ColumnDefinition* SelectedColumn();

    DefinerWork work_;
    ListSheetSource listSheets_;
    std::vector<ShownItem> items_;
    int slot_ = 0;
    bool validated_ = false;
    bool panelFilling_ = true;
    bool definerLoaded_ = false;
    bool kindListIsLabour_ = false;
    FocusList focusedList_ = FocusList::None;
    quint32 columnColour_ = 0;
};

} // namespace columns
