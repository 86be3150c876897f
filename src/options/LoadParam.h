// The parameters loader: chosen kinds of parameters copied from another
// estimate file (the source) into the active estimate (the target). Shown
// modally by the estimate window's parameters menu.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <utility>

#include "startup/WindowSlots.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace calc {
class CalcWindow;
}

namespace dao {
class Database;
}

namespace estimatefile {
class OptionValues;
}

namespace options {

class OptionsWindow;

// The check boxes of the loader, by index.
enum class LoadParamBox : int {
    EstimateVariables = 0,
    HoursRates = 1,
    Currencies = 2,
    SupplyKinds = 3,
    ColumnLayout = 4,
    OptionWords = 5,
    Presentation = 6,
    PriceRounding = 7,
    Nomenclature = 8,
    VatRate = 9,
    SpecialColumns = 10,
    QuantityRounding = 11,
    EnvironWorkbook = 12,
    DiscountContext = 13,
    Defaults = 14,
    Management = 15,
    WholeContent = 16
};
inline constexpr int LoadParamBoxCount = 17;

using EstimateVariableList = std::array<QString, startup::EstimateVariableCount>;

class LoadParam : public QDialog {
public:
    LoadParam(OptionsWindow& target, calc::CalcWindow& calc, QWidget* parent = nullptr);
    ~LoadParam() override;

    QCheckBox* SSCheck(LoadParamBox box) const { return boxes_[std::size_t(box)]; }
    QComboBox* Combo1() const { return combo_; }
    QPushButton* Command1() const { return ok_; }

    // The file dialog; a chosen estimate that is neither the target nor open
    // elsewhere becomes the source (an archive through its cache copy).
    void ChooseSourceEstimate();
    // Copies the ticked kinds from `sourcePath` and closes the dialog; a source
    // that cannot be read leaves the target unchanged and the dialog open.
    void LoadDataEffective(const QString& sourcePath);

private:
    // The first tick of the quantity rounding in this dialog shows a notice; ticking the whole
    // content unticks the other kinds but the presentation and special columns, ticked and locked.
    void SSCheck_Click(LoadParamBox box, bool ticked);
    void SetLoadParamCaptions();
    void EnableLoadParamControls(bool enabled);
    bool Ticked(LoadParamBox box) const;
    // The ticked option kinds and the workbook stage, in the loader's order; `reformat` is set
    // when the sheets must be laid out again. False when the load stops (an empty stored task workbook).
    bool LoadOptionKinds(const dao::Database& source, const estimatefile::OptionValues& numbers,
                         const estimatefile::OptionValues& texts, int slot, bool& reformat);
    // The source's stored task and bordereau workbook read for the ticked sheet kinds (the whole
    // content: it and the source's tasks replace the target's); false when it is empty.
    bool LoadStoredTaskWorkbook(const dao::Database& source, const estimatefile::OptionValues& texts);
    // The question on the special columns' formulas, then their totals block from the source.
    void LoadSpecialColumnsEnd();
    // The column definitions of the minute (of the nomenclature in view N) become the view's.
    void TakeColumnDefinitionsIntoView();
    void ResetActiveScenario();
    // The source's environment workbook and the settings stored beside it.
    void LoadEnvironWorkbook(const dao::Database& source, const estimatefile::OptionValues& numbers,
                             const estimatefile::OptionValues& texts);
    static std::pair<EstimateVariableList, EstimateVariableList> NotedEstimateVariables(int slot);
    void RefuseSource(const QString& message, const QString& title = {});

    OptionsWindow& target_;
    calc::CalcWindow& calc_;
    std::array<QCheckBox*, LoadParamBoxCount> boxes_{};
    QComboBox* combo_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QString SourceEstimatePath;
    QString CacheCopyPath;
    bool QuantityRoundingWarned = false;
    bool WholeContentWarned = false;
    bool WholeContentTicked = false;
    bool SourceWorkbookRead = false;
};

} // namespace options
