#include "estimatewindow/PosteManagement.h"

#include "estimatewindow/Poste.h"
#include "management/Declaration.h"
#include "management/GestionForm.h"
#include "management/ManagedEstimate.h"
#include "management/NumGestion.h"
#include "platform/dao/Dao.h"
#include "startup/ViewState.h"

namespace estimatewindow {

namespace {

// The bits of GestionEnvirWord that hold the estimate's own numbering.
constexpr qint16 AfterHighestBit = 8;
constexpr qint16 NotEditableBit = 16;
constexpr qint16 FirstFlagBit = 32;
constexpr qint16 DuplicatesRefusedBit = 64;

// The estimate's own numbering as its options hold it.
management::NumberingSettings OwnNumberingOf(const estimatefile::EstimateOptions& o)
{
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
        qint16 word = qint16(o.GestionEnvirWord & ~(AfterHighestBit | NotEditableBit | FirstFlagBit |
                                                     DuplicatesRefusedBit));
        if (settings.afterHighest)
            word |= AfterHighestBit;
        if (!settings.editable)
            word |= NotEditableBit;
        if (settings.firstFlag)
            word |= FirstFlagBit;
        if (settings.duplicatesRefused)
            word |= DuplicatesRefusedBit;
        o.GestionEnvirWord = word;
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
    bool NotToBeRecorded() const override { return window_.Options.DoNotRecordToManagement; }
    void SetNotToBeRecorded(bool never) override { window_.Options.DoNotRecordToManagement = never; }
    bool IsSituation() const override { return window_.Options.ThisEstimateIsASituation; }
    QString DefaultClient() const override { return window_.Options.CustomerByDefault; }
    std::optional<management::NumberingSettings> OwnNumbering() const override
    {
        if (!(window_.Options.GestionEnvirWord & 1))
            return std::nullopt;
        management::NumberingSettings settings = OwnNumberingOf(window_.Options);
        settings.digits = management::CheckedDigits(settings.digits);
        return settings;
    }
    QString ListName(int list) const override
    {
        const estimatefile::EstimateOptions& o = window_.Options;
        return list == 1 ? o.Tab1Singular : list == 2 ? o.Tab2Singular : o.Tab3Singular;
    }
    void MarkChanged() override { static_cast<startup::EstimateWindowBase&>(window_).SetNeedToSave(); }

private:
    Poste& window_;
};

} // namespace

void Poste::MnuToolsItem_Click(qint16& index)
{
    PosteManagedEstimate estimate(*this);
    if (index == 1)
        management::OpenQuotationManagement(estimate, this);
    else if (index == 2)
        management::RemoveManagementDeclaration(estimate);
}

void ClearManagementRecords(Poste& window)
{
    PosteManagedEstimate estimate(window);
    management::ClearManagementRecords(estimate);
}

void ShowManagementNumbering(QWidget* parent)
{
    auto* window = dynamic_cast<Poste*>(startup::ActiveEstimateWindow());
    if (!window) {
        management::ShowNumberingSettings(nullptr, parent);
        return;
    }
    PosteNumbering numbering(*window);
    management::ShowNumberingSettings(&numbering, parent);
}

} // namespace estimatewindow
