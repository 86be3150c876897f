#include "estimatewindow/Poste.h"
#include "management/GestionForm.h"
#include "management/ManagedEstimate.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "printing/PrintGestion.h"

namespace estimatewindow {

namespace {

// The estimate of a window as quotation management sees it.
class PosteManagedEstimate : public management::ManagedEstimate {
public:
    explicit PosteManagedEstimate(Poste& window) : window_(window) {}

    dao::Database EstimateDatabase() const override { return window_.WPRObject; }
    QString MasterCurrency() const override { return window_.Options.MasterMoney; }
    double SellingPrice() const override
    {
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
    double TotalExcludingVat() const override { return window_.EstimateBook().sheet(1).number(3, 9); }
    std::vector<std::pair<QString, QString>> EstimateVariables() const override
    {
        const startup::EstimateSlotArrays& e = startup::G().Estimates;
        std::vector<std::pair<QString, QString>> variables;
        const auto slot = std::size_t(window_.QuotationID);
        if (slot >= e.EstimateVariableNames.size() || slot >= e.EstimateVariableValues.size())
            return variables;
        for (std::size_t v = 0; v < e.EstimateVariableNames[slot].size(); ++v)
            variables.emplace_back(e.EstimateVariableNames[slot][v], e.EstimateVariableValues[slot][v]);
        return variables;
    }
    bool SellingPricesWrong() const override { return window_.GlobalPVIsWrong; }
    void RecordToManagement() override { window_.MenuRecordToManagement(); }
    bool NotToBeRecorded() const override { return window_.Options.DoNotRecordToManagement; }
    bool IsSituation() const override { return window_.Options.ThisEstimateIsASituation; }
    QString DefaultClient() const override { return window_.Options.CustomerByDefault; }
    std::optional<management::NumberingSettings> OwnNumbering() const override
    {
        const estimatefile::EstimateOptions& o = window_.Options;
        if (!(o.GestionEnvirWord & 1))
            return std::nullopt;
        management::NumberingSettings settings;
        settings.prefix = o.SHAREPrefixIn;
        settings.digits = management::CheckedDigits(o.SHARENbDigits);
        settings.firstNumber = o.SHAREFirstNumber;
        settings.editable = !(o.GestionEnvirWord & 16);
        settings.afterHighest = (o.GestionEnvirWord & 8) != 0;
        settings.duplicatesRefused = (o.GestionEnvirWord & 64) != 0;
        return settings;
    }
    QString ListName(int list) const override
    {
        const estimatefile::EstimateOptions& o = window_.Options;
        return list == 1 ? o.Tab1Singular : list == 2 ? o.Tab2Singular : o.Tab3Singular;
    }
    void SetListNames(const std::array<QString, 6>& names) override
    {
        estimatefile::EstimateOptions& o = window_.Options;
        bool changed = false;
        const std::array<QString*, 6> kept{&o.Tab1Singular, &o.Tab2Singular, &o.Tab3Singular,
                                           &o.Tab1Plural,   &o.Tab2Plural,   &o.Tab3Plural};
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (names[i].isEmpty() || *kept[i] == names[i])
                continue;
            *kept[i] = names[i];
            changed = true;
        }
        if (changed)
            MarkChanged();
    }
    void PrintManagementRecord(management::GestionWindow& form) override
    {
        reports::ShowPrintGestion(form, &window_);
    }
    void MarkChanged() override { static_cast<startup::EstimateWindowBase&>(window_).SetNeedToSave(); }

private:
    Poste& window_;
};

} // namespace

void Poste::MnuToolsItem_Click(qint16& index)
{
    if (index != 1)
        return;
    AssignGlobalVariablesFromEnvir();
    PosteManagedEstimate estimate(*this);
    management::OpenQuotationManagement(estimate, this);
}

} // namespace estimatewindow
