/*
 * Connects an estimate window with quotation management. Small adapter classes wrap the window and
 * present its database, options, totals and variables through the interfaces that the management
 * dialogs, the numbering dialog and the recording step work on. The window's methods create an
 * adapter on the stack for a single call, so it must not be kept beyond that call. Management
 * reads estimate variables from the global tables, which is why these are assigned from the
 * environment before management opens or figures are recorded.
 */
#include "estimatewindow/PosteManagement.h"

#include "database/DirectoryFiles.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatewindow/BPUControl.h"
#include "estimatewindow/Poste.h"
#include "management/Declaration.h"
#include "management/GestionForm.h"
#include "management/ManagedEstimate.h"
#include "management/NumGestion.h"
#include "management/RecordToManagement.h"
#include "management/SimpleManage.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "printing/PrintGestion.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"

namespace estimatewindow {

using startup::G;
using startup::Text;

namespace {

// The bits of GestionEnvirWord that hold the estimate's own numbering.
constexpr qint16 AfterHighestBit = 8;
// This bit is stored the opposite way round from the setting: set means that the number may not be
// edited.
constexpr qint16 NotEditableBit = 16;
constexpr qint16 FirstFlagBit = 32;
constexpr qint16 DuplicatesRefusedBit = 64;

// The estimate's own numbering as its options hold it.
management::NumberingSettings OwnNumberingOf(const estimatefile::EstimateOptions& o)
{
    // A word of 24, that is 8 + 16, gives afterHighest true and editable false, with firstFlag and
    // duplicatesRefused both false.
    management::NumberingSettings settings;
    settings.firstFlag = (o.GestionEnvirWord & FirstFlagBit) != 0;
    settings.prefix = o.SHAREPrefixIn;
    settings.digits = o.SHARENbDigits;
    settings.firstNumber = o.SHAREFirstNumber;
    settings.editable = !(o.GestionEnvirWord & NotEditableBit);
    settings.afterHighest = (o.GestionEnvirWord & AfterHighestBit) != 0;
    settings.duplicatesRefused = (o.GestionEnvirWord & DuplicatesRefusedBit) != 0;
    return settings;
}

// The numbering settings of a window, for the numbering dialog.
class PosteNumbering : public management::EstimateNumbering {
public:
    explicit PosteNumbering(Poste& window) : window_(window) {}

    management::NumberingSettings Numbering() const override { return OwnNumberingOf(window_.Options); }
    void SetNumbering(const management::NumberingSettings& settings) override
    {
        estimatefile::EstimateOptions& o = static_cast<estimatefile::EstimateFileWindow&>(window_).WindowOptions();
        o.SHAREPrefixIn = settings.prefix;
        o.SHARENbDigits = qint16(settings.digits);
        o.SHAREFirstNumber = qint16(settings.firstNumber);
        // Only the four numbering bits, together 120, are cleared; the others survive, among them
        // the lowest bit, which OwnNumbering tests. A word of 73 (64 + 8 + 1) with only firstFlag
        // and editable set becomes 1, then 33.
        qint16 word =
            qint16(o.GestionEnvirWord & ~(AfterHighestBit | NotEditableBit | FirstFlagBit | DuplicatesRefusedBit));
        if (settings.afterHighest)
            word |= AfterHighestBit;
        if (!settings.editable)
            word |= NotEditableBit;
        if (settings.firstFlag)
            word |= FirstFlagBit;
        if (settings.duplicatesRefused)
            word |= DuplicatesRefusedBit;
        o.GestionEnvirWord = word;
        // The word is held both in the options and in the window's base class, so the two must be
        // written together.
        static_cast<startup::EstimateWindowBase&>(window_).GestionEnvirWord = word;
        static_cast<startup::EstimateWindowBase&>(window_).SetNeedToSave();
    }

private:
    Poste& window_;
};

// The estimate of a window as quotation management sees it.
class PosteManagedEstimate : public management::ManagedEstimate {
public:
    explicit PosteManagedEstimate(Poste& window) : window_(window) {}

    dao::Database EstimateDatabase() const override { return window_.WPRObject; }
    QString MasterCurrency() const override { return window_.Options.MasterMoney; }
    double SellingPrice() const override
    {
        // A result of 0 covers prices marked wrong, an empty table and a failed read alike.
        // Otherwise the price is that of the first record in WPRIndex order.
        if (window_.GlobalPVIsWrong)
            return 0;
        double price = 0;
        dao::ErrorNumberOf([&] {
            dao::Recordset first = window_.WPRObject.OpenRecordset(
                QStringLiteral("SELECT WPRForcedSellingTotalPrice FROM WordProc ORDER BY WPRIndex LIMIT 1"), {},
                dao::dbOpenSnapshot);
            if (!first.EOF_())
                price = first(0).Value().toDouble();
        });
        return price;
    }
    // The same cell feeds ReadFigures below; if the total moves on the sheet, both must follow.
    double TotalExcludingVat() const override { return window_.EstimateBook().sheet(1).number(3, 9); }
    std::vector<std::pair<QString, QString>> EstimateVariables() const override
    {
        const startup::EstimateSlotArrays& e = startup::G().Estimates;
        std::vector<std::pair<QString, QString>> variables;
        const auto slot = std::size_t(window_.QuotationID);
        // A slot outside either table gives an empty list. A negative QuotationID turns into a
        // huge index in the cast and is caught here as well.
        if (slot >= e.EstimateVariableNames.size() || slot >= e.EstimateVariableValues.size())
            return variables;
        for (std::size_t v = 0; v < e.EstimateVariableNames[slot].size(); ++v)
            variables.emplace_back(e.EstimateVariableNames[slot][v], e.EstimateVariableValues[slot][v]);
        return variables;
    }
    bool SellingPricesWrong() const override { return window_.GlobalPVIsWrong; }
    bool NotToBeRecorded() const override { return window_.Options.DoNotRecordToManagement; }
    void SetNotToBeRecorded(bool never) override { window_.Options.DoNotRecordToManagement = never; }
    bool IsSituation() const override { return window_.Options.ThisEstimateIsASituation; }
    QString DefaultClient() const override { return window_.Options.CustomerByDefault; }
    std::optional<management::NumberingSettings> OwnNumbering() const override
    {
        // The lowest bit tells whether the estimate has numbering of its own. Without it the
        // result is empty, which differs from settings that merely hold zeros.
        if (!(window_.Options.GestionEnvirWord & 1))
            return std::nullopt;
        management::NumberingSettings settings = OwnNumberingOf(window_.Options);
        settings.digits = management::CheckedDigits(settings.digits);
        return settings;
    }
    QString ListName(int list) const override
    {
        const estimatefile::EstimateOptions& o = window_.Options;
        // Any number other than 1 or 2 gives the third list's name.
        return list == 1 ? o.Tab1Singular : list == 2 ? o.Tab2Singular : o.Tab3Singular;
    }
    void SetListNames(const std::array<QString, 6>& names) override
    {
        estimatefile::EstimateOptions& o = window_.Options;
        bool changed = false;
        // The order must match that of names: the three singulars first, then the three plurals.
        const std::array<QString*, 6> kept{&o.Tab1Singular, &o.Tab2Singular, &o.Tab3Singular,
                                           &o.Tab1Plural,   &o.Tab2Plural,   &o.Tab3Plural};
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // An empty name keeps the present one, and an equal name is no change, so passing the
            // same names again does not mark the estimate for saving.
            if (names[i].isEmpty() || *kept[i] == names[i])
                continue;
            *kept[i] = names[i];
            changed = true;
        }
        if (changed)
            MarkChanged();
    }
    void PrintManagementRecord(management::GestionWindow& form) override { reports::ShowPrintGestion(form, &window_); }
    void MarkChanged() override { static_cast<startup::EstimateWindowBase&>(window_).SetNeedToSave(); }
    void RecordToManagement() override { window_.RecordToManagement(true); }

private:
    Poste& window_;
};

// The estimate of a window as its record into quotation management reads it.
class PosteRecordedEstimate : public management::RecordedEstimate {
public:
    explicit PosteRecordedEstimate(Poste& window) : window_(window) {}

    dao::Database EstimateDatabase() const override { return window_.WPRObject; }
    bool NotToBeRecorded() const override { return window_.Options.DoNotRecordToManagement; }
    management::RecordedFigures ReadFigures() override
    {
        // Has to run first: the variable names and values below are read from the global tables
        // and must match the present environment.
        window_.EnvironmentView().AssignGlobalVariablesFromEnvir();
        const int slot = window_.QuotationID;
        const startup::EstimateSlotArrays& e = startup::G().Estimates;
        management::RecordedFigures figures;
        figures.filePath = startup::GetEstimateFileName(slot);
        // The estimate's total excluding VAT, on the task sheet.
        figures.totalExcludingVat = window_.EstimateBook().sheet(1).number(3, 9);
        figures.pricesWrong = window_.GlobalPVIsWrong;
        figures.currency = window_.Options.MasterMoney;
        figures.variableNames = e.EstimateVariableNames[startup::SlotIndex(slot)];
        figures.variableValues = e.EstimateVariableValues[startup::SlotIndex(slot)];
        return figures;
    }
    QString StatusText() const override { return estimatefile::StatusPanelText(); }
    void ShowStatus(const QString& text) override { estimatefile::ShowStatusPanel(text); }

private:
    Poste& window_;
};

} // namespace

// The index is the position in the Tools menu, from 1 to 4; other values do nothing.
void Poste::MnuToolsItem_Click(qint16& index)
{
    if (index == 1) {
        OpenQuotationManagement();
    } else if (index == 2) {
        PosteManagedEstimate estimate(*this);
        management::RemoveManagementDeclaration(estimate);
    } else if (index == 3) {
        // The dialog receives the rewriting of the recalculation marks as a callback, so it needs
        // no access to tasks_.
        BPUControl dialog(
            *this, [this] { tasks_->WriteRecalcInAllWPRRecords(); }, this);
        database::RunModal(dialog);
        GiveFocusTOActiveControl();
    } else if (index == 4) {
        OpenGroupBuilding();
    }
}

void Poste::OpenQuotationManagement()
{
    // Declared before the windows that use it, so it is destroyed after them.
    PosteManagedEstimate estimate(*this);
    // With management disabled the simple window takes over, and neither the assignment nor the
    // writing of data names below takes place.
    if (G().ManagementDisabled) {
        management::SimpleManage window(
            estimate, [this] { environment_->LoadENVVar(); }, this);
        database::RunModal(window);
        return;
    }
    environment_->AssignGlobalVariablesFromEnvir();
    management::OpenQuotationManagement(estimate, this);
    // Comes after management has returned, so that names changed there through the adapter are the
    // ones written.
    environment_->WriteManagementDataNames();
}

void Poste::MenuRecordToManagement()
{
    // The refusal explains itself with a different text when the estimate is a situation.
    if (Options.DoNotRecordToManagement) {
        ui::MsgBox(Text(Options.ThisEstimateIsASituation ? 8245 : 8247) + QStringLiteral("\n\n") + Text(8242),
                   ui::vbExclamation, Text(8246));
        return;
    }
    if (GlobalPVIsWrong) {
        // With bit 64 set the prices are recalculated; otherwise a message warns the user.
        // Recording follows in both cases, and ReadFigures passes on GlobalPVIsWrong as it stands
        // by then.
        if (Options.FourthEnvirWord & 64)
            pricing_->RecalculateAllPrices();
        else
            ui::MsgBox(Text(7829), ui::vbInformation, Text(1314));
    }
    RecordToManagement(true);
}

// requested is true when the user asked for the recording and false when it comes from
// RecordToManagementIfAutomatic.
void Poste::RecordToManagement(bool requested)
{
    PosteRecordedEstimate estimate(*this);
    management::RecordToManagement(estimate, requested);
}

void Poste::RecordToManagementIfAutomatic()
{
    // Both conditions must hold: automatic recording switched on and mode 1.
    if (startup::IsAutoRecordToManagement() && startup::GetRecordToManagementMode() == 1)
        RecordToManagement(false);
}

void ClearManagementRecords(Poste& window)
{
    // The adapter class is private to these sources, so other callers pass the window and it is
    // wrapped here.
    PosteManagedEstimate estimate(window);
    management::ClearManagementRecords(estimate);
}

void ShowManagementNumbering(QWidget* parent)
{
    // The cast gives null when no estimate window is active or the active one is not a Poste. The
    // dialog then opens without an estimate's numbering.
    auto* window = dynamic_cast<Poste*>(startup::ActiveEstimateWindow());
    if (!window) {
        management::ShowNumberingSettings(nullptr, parent);
        return;
    }
    PosteNumbering numbering(*window);
    management::ShowNumberingSettings(&numbering, parent);
}

} // namespace estimatewindow
