#include "options/LoadParam.h"

#include "database/EstimateUpgrade.h"
#include "database/Globals.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Rates.h"
#include "estimate/environment/Rebuild.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "options/LoadedKindTables.h"
#include "options/OptionsWindow.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace options {

using startup::Text;

namespace {

// The boxes top to bottom with their caption; the kinds not listed in
// LoadParamBuiltKinds stay disabled.
struct LoadParamRow {
    LoadParamBox box;
    int caption;
};
constexpr std::array<LoadParamRow, LoadParamBoxCount> LoadParamRows{{
    {LoadParamBox::HoursRates, 4419},
    {LoadParamBox::Currencies, 4418},
    {LoadParamBox::SupplyKinds, 4429},
    {LoadParamBox::ColumnLayout, 4327},
    {LoadParamBox::OptionWords, 4397},
    {LoadParamBox::Presentation, 4328},
    {LoadParamBox::PriceRounding, 4322},
    {LoadParamBox::QuantityRounding, 4323},
    {LoadParamBox::VatRate, 4289},
    {LoadParamBox::EstimateVariables, 4435},
    {LoadParamBox::SpecialColumns, 4348},
    {LoadParamBox::EnvironWorkbook, 4366},
    {LoadParamBox::Nomenclature, 4326},
    {LoadParamBox::Defaults, 4432},
    {LoadParamBox::DiscountContext, 7371},
    {LoadParamBox::Management, 7895},
    {LoadParamBox::WholeContent, 8347},
}};

bool LoadParamKindBuilt(LoadParamBox box)
{
    return box == LoadParamBox::HoursRates || box == LoadParamBox::Currencies || box == LoadParamBox::SupplyKinds;
}

// The source combo: a list the user cannot type in; opening it or a key runs `choose`.
class LoadParamSourceCombo : public QComboBox {
public:
    explicit LoadParamSourceCombo(std::function<void()> choose) : choose_(std::move(choose)) {}
    void showPopup() override { choose_(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        event->accept();
        choose_();
    }

private:
    std::function<void()> choose_;
};

// The combo's text of a path: beyond 30 characters, "..." and its last 27.
QString LoadParamShownPath(const QString& path)
{
    return path.size() > 30 ? QStringLiteral("...") + path.right(27) : path;
}

} // namespace

LoadParam::LoadParam(OptionsWindow& target, calc::CalcWindow& calc, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), target_(target), calc_(calc)
{
    auto* layout = new QVBoxLayout(this);
    auto* kinds = new QGroupBox(Text(6964), this);
    auto* kindsLayout = new QVBoxLayout(kinds);
    for (const LoadParamRow& row : LoadParamRows) {
        auto* box = new QCheckBox(kinds);
        box->setProperty("caption", row.caption);
        boxes_[std::size_t(row.box)] = box;
        kindsLayout->addWidget(box);
    }
    layout->addWidget(kinds);
    auto* source = new QGroupBox(Text(791), this);
    combo_ = new LoadParamSourceCombo([this] { ChooseSourceEstimate(); });
    combo_->setEditable(false);
    (new QVBoxLayout(source))->addWidget(combo_);
    layout->addWidget(source);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    layout->addWidget(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { LoadDataEffective(SourceEstimatePath); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    SetLoadParamCaptions();
    EnableLoadParamControls(true);
    database::G().SourceEstimateFile.clear();
}

LoadParam::~LoadParam()
{
    if (!CacheCopyPath.isEmpty())
        estimatefile::DeleteFileSilently(CacheCopyPath);
    database::G().SourceEstimateFile.clear();
}

void LoadParam::SetLoadParamCaptions()
{
    setWindowTitle(Text(1506));
    for (QCheckBox* box : boxes_)
        box->setText(Text(box->property("caption").toInt()));
    ok_->setText(Text(169));
    cancel_->setText(Text(143));
}

void LoadParam::EnableLoadParamControls(bool enabled)
{
    for (int i = 0; i < LoadParamBoxCount; ++i)
        boxes_[std::size_t(i)]->setEnabled(enabled && LoadParamKindBuilt(LoadParamBox(i)));
    combo_->setEnabled(enabled);
    ok_->setEnabled(enabled);
    cancel_->setEnabled(enabled);
}

bool LoadParam::Ticked(LoadParamBox box) const
{
    return SSCheck(box)->isChecked();
}

void LoadParam::RefuseSource(const QString& message, const QString& title)
{
    ui::MsgBox(message, ui::vbExclamation, title);
    ok_->setFocus();
}

void LoadParam::ChooseSourceEstimate()
{
    database::G().SourceEstimateFile.clear();
    const startup::Globals& g = startup::G();
    ui::FileDialogRequest request;
    request.title = Text(1506);
    request.filter = Text(2867);
    request.folder = estimatefile::EstimateDialogFolder();
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty())
        return;
    const QString path = chosen.front().trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const startup::EstimateSlotArrays& e = g.Estimates;
    const int current = g.CurrentQuotationID;
    const auto isFileOf = [&](int slot) {
        const std::size_t s = std::size_t(slot);
        return estimatefile::SameFile(path, e.EstimateFileNames[s]) ||
               (!e.EstimateOriginalFileNames[s].isEmpty() &&
                estimatefile::SameFile(path, e.EstimateOriginalFileNames[s]));
    };
    if (isFileOf(current)) {
        RefuseSource(path + QLatin1Char(' ') + Text(2571));
        return;
    }
    for (int slot = 0; slot < e.slotCount(); ++slot) {
        if (slot != current && e.EstimateSlotInUse[std::size_t(slot)] && isFileOf(slot)) {
            RefuseSource(Text(4077) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(2580), Text(2179));
            return;
        }
    }
    const bool archive = estimatefile::HasExtension(path, QStringLiteral(".DVZ"));
    if (archive && !estimatefile::PackOrUnpackEstimate(QString(), path, estimatefile::DezipInCache).isEmpty()) {
        ok_->setFocus();
        return;
    }
    database::G().SourceEstimateFile = path;
    combo_->clear();
    combo_->addItem(LoadParamShownPath(path));
    combo_->setCurrentIndex(0);
    SourceEstimatePath = path;
    if (archive) {
        CacheCopyPath = estimatefile::CacheCopyPath(path);
        SourceEstimatePath = CacheCopyPath;
    }
    ok_->setFocus();
}

void LoadParam::LoadDataEffective(const QString& sourcePath)
{
    if (sourcePath.isEmpty()) {
        ui::MsgBox(Text(6869), ui::vbExclamation);
        combo_->setFocus();
        return;
    }
    EnableLoadParamControls(false);
    database::Globals& d = database::G();
    startup::Globals& g = startup::G();
    d.ReadingOtherEstimate = true;
    g.DialogReply =
        sourcePath == CacheCopyPath && !CacheCopyPath.isEmpty() ? QStringLiteral("DoNotCreateReplica") : QString();
    const bool refused = database::UpgradeEstimateFile(sourcePath, true);
    g.DialogReply.clear();
    d.ReadingOtherEstimate = false;
    if (refused) {
        EnableLoadParamControls(true);
        combo_->setFocus();
        return;
    }
    const int slot = g.CurrentQuotationID;
    environment::EnvironmentWindow& environ = target_.EnvironmentOfWindow();
    bool reformat = false;
    try {
        dao::Database source = dao::DBEngine::OpenDatabase(sourcePath, false, true);
        const dao::Database targetFile = environ.EstimateDatabase();
        if (Ticked(LoadParamBox::HoursRates))
            reformat = LoadHoursRates(source, targetFile, slot) || reformat;
        if (Ticked(LoadParamBox::Currencies))
            LoadCurrencies(source, targetFile, slot);
        if (Ticked(LoadParamBox::SupplyKinds))
            LoadSupplyKinds(source, targetFile, slot);
        source.Close();
        if (Ticked(LoadParamBox::HoursRates) || Ticked(LoadParamBox::Currencies)) {
            calc::MarkAllTasksForRecalc(target_.Base(), targetFile);
            environment::RecalcHoursRatesInBasis(environ);
        }
    } catch (const std::exception&) {
        ui::MsgBox(Text(4077) + QLatin1Char(' ') + sourcePath + QLatin1Char(' ') + Text(4856), ui::vbCritical);
        EnableLoadParamControls(true);
        return;
    }
    target_.SetNeedToSave();
    bool messageShown = false;
    calc_.CalcAllAndUpdate(messageShown, false);
    if (reformat)
        target_.ReindexCurrentFile(-1, 0, -1);
    if (Ticked(LoadParamBox::HoursRates) || Ticked(LoadParamBox::Currencies) || Ticked(LoadParamBox::SupplyKinds)) {
        target_.CheckForBindCols();
        estimatefile::ShowStatusPanel(Text(4699));
        environment::RebuildEnvironSheets(environ);
        estimatefile::ShowStatusPanel(QString());
    }
    toolbars::UpdateMenusForCurrentView(0);
    database::G().SourceEstimateFile.clear();
    EnableLoadParamControls(true);
    accept();
}

} // namespace options
