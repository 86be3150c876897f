/*
 * Copies chosen kinds of settings from another estimate's file into the current one. The user
 * ticks boxes and picks a source, which is checked against the open estimates and unpacked when it
 * is an archive. LoadDataEffective then upgrades the source, opens it and copies the ticked kinds
 * in a fixed order: options and the stored task workbook first, then rates, currencies, supply
 * kinds and the environment workbook. After the source is closed, formula names are translated,
 * the estimate is recalculated and the views are refreshed.
 */
#include "options/LoadParam.h"

#include "database/EstimateUpgrade.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "estimate/bordereau/LoadedPresentation.h"
#include "estimate/bordereau/LoadedSpecialColumns.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/columns/LoadedColumnLayout.h"
#include "estimate/environment/EnvironmentLoad.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/Rates.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimatefile/CalculationMarks.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/Globals.h"
#include "estimatefile/OptionValues.h"
#include "options/FormulaVariableNames.h"
#include "options/LoadedKindTables.h"
#include "options/LoadedOptions.h"
#include "options/OptionsWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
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

#include <QSignalBlocker>

#include <functional>
#include <utility>

namespace options {

using startup::Text;

namespace {

// The boxes top to bottom with their caption.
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

// Ticked and locked while the whole content is ticked.
bool LockedByWholeContent(LoadParamBox box)
{
    // SSCheck_Click and EnableLoadParamControls both ask here, so that a box locked by one is not
    // freed by the other.
    return box == LoadParamBox::Presentation || box == LoadParamBox::SpecialColumns;
}

// The source combo: a list the user cannot type in; opening it or a key runs `choose`.
class LoadParamSourceCombo : public QComboBox {
public:
    explicit LoadParamSourceCombo(std::function<void()> choose) : choose_(std::move(choose)) {}
    // The base class's popup is not called: the combo merely displays the path chosen, and the
    // file dialog takes the place of its list.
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

// The source's stored task and bordereau workbook, extracted for the load.
QString LoadParamStoredTaskFile()
{
    // LoadStoredTaskWorkbook writes this file and LoadSpecialColumnsEnd reads it again, so both
    // must use the same path.
    return startup::G().TempFolder + QStringLiteral("TEMPSH.TMP");
}

// The combo's text of a path: beyond 30 characters, "..." and its last 27.
QString LoadParamShownPath(const QString& path)
{
    // A path of 31 characters becomes 3 + 27 = 30, so the text shown is never longer than 30.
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
        // The clicked signal, unlike toggled, is not sent by setChecked, so the boxes that
        // SSCheck_Click changes do not call it again.
        connect(box, &QCheckBox::clicked, this, [this, kind = row.box](bool ticked) { SSCheck_Click(kind, ticked); });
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

void LoadParam::SSCheck_Click(LoadParamBox box, bool ticked)
{
    // The flag is set when the box is first ticked, so the warning appears once per dialog;
    // unticking does not use it up.
    if (box == LoadParamBox::QuantityRounding && ticked && !std::exchange(QuantityRoundingWarned, true))
        ui::MsgBox(Text(4115) + QLatin1Char('\n') + Text(1390), ui::vbInformation, Text(1093));
    const bool whole = Ticked(LoadParamBox::WholeContent);
    // Clicks that leave the whole-content box as it was end here. Without this test, ticking
    // another kind beside the whole content would clear it again at once.
    if (whole == WholeContentTicked)
        return;
    WholeContentTicked = whole;
    if (whole) {
        if (!std::exchange(WholeContentWarned, true))
            ui::MsgBox(Text(8348), ui::vbExclamation, Text(8349));
        // The boxes with an enum value below WholeContent are cleared, and the two that go with
        // the whole content are ticked again in the next loop.
        for (int i = 0; i < int(LoadParamBox::WholeContent); ++i)
            boxes_[std::size_t(i)]->setChecked(false);
    }
    // The presentation and the special columns go with the whole content.
    for (int i = 0; i < LoadParamBoxCount; ++i) {
        if (LockedByWholeContent(LoadParamBox(i))) {
            boxes_[std::size_t(i)]->setChecked(whole);
            boxes_[std::size_t(i)]->setEnabled(!whole);
        }
    }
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
    // Enabling everything after a refused load must not free the two boxes held by the whole
    // content.
    for (int i = 0; i < LoadParamBoxCount; ++i)
        boxes_[std::size_t(i)]->setEnabled(enabled && !(WholeContentTicked && LockedByWholeContent(LoadParamBox(i))));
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
    // A cancelled or refused choice leaves this global empty; it is filled further down, once the
    // path has passed the checks.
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
    // An open estimate can have a second path, its original file name, so both are compared; an
    // empty original is left out.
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
    // Another estimate's files, named as an open would.
    const estimatefile::EstimateFiles source = estimatefile::EstimateFiles::Of(path);
    const bool archive = source.IsArchive();
    // An empty result means that unpacking succeeded. On failure the dialog keeps its former combo
    // text and path.
    if (archive && !estimatefile::PackOrUnpackEstimate(QString(), path, estimatefile::DezipInCache).isEmpty()) {
        ok_->setFocus();
        return;
    }
    database::G().SourceEstimateFile = path;
    combo_->clear();
    combo_->addItem(LoadParamShownPath(path));
    combo_->setCurrentIndex(0);
    SourceEstimatePath = path;
    // For an archive the global keeps the path the user chose, while the load reads the unpacked
    // copy. CacheCopyPath notes that copy for the destructor, which deletes it, and for the
    // comparison in LoadDataEffective.
    if (archive) {
        CacheCopyPath = source.CacheCopy();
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
    // Keeps the user from starting a second load or changing the ticks while this one reads them;
    // each return below turns the controls on again.
    EnableLoadParamControls(false);
    database::Globals& d = database::G();
    startup::Globals& g = startup::G();
    d.ReadingOtherEstimate = true;
    const int slot = g.CurrentQuotationID;
    const auto variables = NotedEstimateVariables(slot);
    // The reply is in place just for the upgrade call: set when the source is the unpacked copy,
    // empty for a file opened directly, and cleared straight after so that nothing later reads it.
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
    environment::EnvironmentWindow& environ = *target_.Base().Find<environment::EnvironmentWindow>();
    bool reformat = false;
    try {
        dao::Database source = dao::DBEngine::OpenDatabase(sourcePath, false, true);
        const estimatefile::OptionValues numbers(source, QStringLiteral("OptionsTable"), QStringLiteral("OptionIndex"));
        estimatefile::OptionValues texts;
        // An error while reading the text table is turned into a number that is ignored here,
        // which leaves `texts` empty and lets the load go on with the numeric options.
        dao::ErrorNumberOf([&] {
            texts = estimatefile::OptionValues(source, QStringLiteral("OptionsTextTable"),
                                               QStringLiteral("OptionTextIndex"));
        });
        // Must be set before TranslateFormulaVariableNames below, which reads the language to
        // translate from out of this global. Without the stored option the translation does
        // nothing.
        estimatefile::G().EstimateLanguage = texts.text(QStringLiteral("Last_Language_Used")).value_or(QString());
        if (!LoadOptionKinds(source, numbers, texts, slot, reformat)) {
            // An empty stored task workbook ends the load here; what was copied stays.
            source.Close();
            target_.TakeWindowValuesFromOptions();
            target_.SetNeedToSave();
            EnableLoadParamControls(true);
            return;
        }
        const dao::Database targetFile = environ.EstimateDatabase();
        // The load call stands before `|| reformat`, since the other way round a reformat already
        // due would skip the load by short-circuit.
        if (Ticked(LoadParamBox::HoursRates))
            reformat = LoadHoursRates(source, targetFile, slot) || reformat;
        if (Ticked(LoadParamBox::Currencies))
            LoadCurrencies(source, targetFile, slot);
        if (Ticked(LoadParamBox::SupplyKinds))
            LoadSupplyKinds(source, targetFile, slot);
        // Stands after both loads, so that tasks are marked and rates recalculated once, with the
        // new rates and the new currencies in place.
        if (Ticked(LoadParamBox::HoursRates) || Ticked(LoadParamBox::Currencies)) {
            calc::MarkAllTasksForRecalc(target_.Base(), targetFile);
            environment::RecalcHoursRatesInBasis(environ);
        }
        if (Ticked(LoadParamBox::EnvironWorkbook))
            LoadEnvironWorkbook(source, numbers, texts);
        source.Close();
        // Comes after the workbooks have been copied, so that formulas brought in are renamed too.
        // The pricing window may have no environment workbook, hence the test for null.
        TranslateFormulaVariableNames(target_.Base(), target_.EstimateBook());
        if (sheet::Workbook* book = target_.Base().Find<bordereau::PricingWindow>()->EnvironmentBook())
            TranslateFormulaVariableNames(target_.Base(), *book);
    } catch (const std::exception&) {
        // Kinds copied before the error stay copied. The dialog remains open with its source path,
        // so the load can be started again.
        ui::MsgBox(Text(4077) + QLatin1Char(' ') + sourcePath + QLatin1Char(' ') + Text(4856), ui::vbCritical);
        EnableLoadParamControls(true);
        return;
    }
    SettleLoadedOptions(target_.WindowOptions());
    target_.TakeWindowValuesFromOptions();
    target_.SetNeedToSave();
    bool messageShown = false;
    calc_.CalcAllAndUpdate(messageShown, false);
    if (reformat)
        target_.Base().FindOrDefault<OptionsTaskRecords>().ReindexCurrentFile(-1, 0, -1);
    // The whole content ticks the special columns too, but the workbook has then been replaced in
    // one piece, so this finishing step is left out.
    if (Ticked(LoadParamBox::SpecialColumns) && !Ticked(LoadParamBox::WholeContent))
        LoadSpecialColumnsEnd();
    // The view test below asks whether "MN" contains the view's letter: true for "M" and "N", but
    // also for an empty string, which is why emptiness is tested separately.
    if (Ticked(LoadParamBox::ColumnLayout)) {
        ui::WaitSeconds(1);
        TakeColumnDefinitionsIntoView();
        // The other views lay the minute sheet out when they show it.
        if (QStringLiteral("MN").contains(target_.Base().TheWhereAmIString) &&
            !target_.Base().TheWhereAmIString.isEmpty())
            minute::MinuteViewOf(target_.Base()).QuicklyRebindTheODBC();
    }
    if (Ticked(LoadParamBox::HoursRates) || Ticked(LoadParamBox::Currencies) || Ticked(LoadParamBox::SupplyKinds)) {
        target_.Base().FindOrDefault<environment::MinuteKindLists>().CheckForBindCols();
        estimatefile::ShowStatusPanel(Text(4699));
        environment::RebuildEnvironSheets(environ, Text(4699));
        estimatefile::ShowStatusPanel(QString());
    }
    toolbars::UpdateMenusForCurrentView(0);
    target_.Base().FindOrDefault<environment::EnvironmentContent>().LoadENVVar();
    if (sheet::Workbook* book = target_.Base().Find<bordereau::PricingWindow>()->EnvironmentBook())
        book->recalc();
    // The workbooks are marked here when a name or value differs from those noted before the load,
    // whichever of the ticked kinds brought the change.
    if (NotedEstimateVariables(slot) != variables)
        estimatefile::MarkWorkbooksToBeCalculated(environ.EstimateDatabase());
    database::G().SourceEstimateFile.clear();
    EnableLoadParamControls(true);
    accept();
}

// Numeric options, except the VAT rate, come first, then the stored task workbook, then the
// options kept as texts. `reformat` is set to true or left as it is, not set back to false, so
// that reasons add up. False is returned for an empty stored workbook, and the kinds after that
// point are then not copied.
bool LoadParam::LoadOptionKinds(const dao::Database& source, const estimatefile::OptionValues& numbers,
                                const estimatefile::OptionValues& texts, int slot, bool& reformat)
{
    estimatefile::EstimateOptions& o = target_.WindowOptions();
    if (Ticked(LoadParamBox::ColumnLayout)) {
        columns::LoadColumnLayout(source, numbers, o, slot);
        TakeColumnDefinitionsIntoView();
    }
    if (Ticked(LoadParamBox::OptionWords))
        LoadOptionWords(numbers, o);
    if (Ticked(LoadParamBox::Management))
        LoadManagementOptions(numbers, o);
    if (Ticked(LoadParamBox::PriceRounding))
        reformat = LoadPriceRounding(numbers, o) || reformat;
    if (Ticked(LoadParamBox::QuantityRounding))
        reformat = LoadQuantityRounding(numbers, o) || reformat;
    if (Ticked(LoadParamBox::Nomenclature))
        estimatefile::LoadNomenclatureOptions(numbers, o);
    if (Ticked(LoadParamBox::Presentation))
        reformat = LoadPresentationOptions(numbers, o, slot, target_.EstimateBook()) || reformat;
    if (Ticked(LoadParamBox::DiscountContext))
        LoadDiscountContextDate(numbers, o);
    if (Ticked(LoadParamBox::Defaults))
        LoadDefaultKinds(numbers, o);
    if (Ticked(LoadParamBox::Currencies))
        LoadCurrencyWords(numbers, o);
    // The whole content brings the stored workbook in one piece, the other two take parts of it.
    // Any of the three calls for a reformat, even when the workbook turns out unreadable.
    if (Ticked(LoadParamBox::Presentation) || Ticked(LoadParamBox::SpecialColumns) ||
        Ticked(LoadParamBox::WholeContent)) {
        reformat = true;
        if (!LoadStoredTaskWorkbook(source, texts)) {
            target_.TakeWindowValuesFromOptions();
            return false;
        }
    }
    if (Ticked(LoadParamBox::VatRate))
        LoadVatRate(numbers, o);
    if (Ticked(LoadParamBox::ColumnLayout))
        columns::LoadColumnFontNames(texts, slot);
    if (Ticked(LoadParamBox::DiscountContext)) {
        LoadDiscountContextText(texts, o);
        // The check is a callback that may not be set; it runs once both the date and the text of
        // the context have been loaded.
        if (const auto check = target_.OptionsLink().GetDiscountContext)
            check(o);
    }
    if (Ticked(LoadParamBox::Management))
        LoadManagementTexts(texts, o);
    if (Ticked(LoadParamBox::Currencies))
        LoadBaseCurrency(texts, o);
    if (Ticked(LoadParamBox::Presentation))
        LoadPresentationTexts(texts, o, slot);
    if (Ticked(LoadParamBox::OptionWords)) {
        LoadOptionTexts(texts, o);
        ResetActiveScenario();
    }
    if (Ticked(LoadParamBox::EstimateVariables)) {
        const dao::Database targetFile = target_.Base().Find<environment::EnvironmentWindow>()->EstimateDatabase();
        estimatefile::MarkWorkbooksToBeCalculated(targetFile);
        o.GlobalPVIsWrong = true;
        startup::SetGlobalPVIsWrong(target_.Base(), true);
        LoadEstimateVariables(texts, slot);
        target_.Base().FindOrDefault<environment::EnvironmentContent>().LoadENVVar();
        calc::MarkAllTasksForRecalc(target_.Base(), targetFile);
    }
    if (Ticked(LoadParamBox::OptionWords))
        LoadDatabaseName(texts, o);
    target_.TakeWindowValuesFromOptions();
    return true;
}

bool LoadParam::LoadStoredTaskWorkbook(const dao::Database& source, const estimatefile::OptionValues& texts)
{
    const QString file = LoadParamStoredTaskFile();
    // A file left by an earlier load must not be taken for this source's workbook if the
    // extraction below is not reached.
    QFile::remove(file);
    dao::Recordset records = source.OpenRecordset(QStringLiteral("EnvironTable"), dao::dbOpenTable);
    // The workbook sits in the second record, so fewer than two mean there is none; that is no
    // failure, and the load goes on.
    if (records.RecordCount() < 2) {
        records.Close();
        return true;
    }
    records.MoveFirst();
    records.MoveNext();
    // The one case that answers false: the caller then stops copying further kinds and keeps the
    // dialog open.
    if (records(u"DataString").FieldSize() == 0) {
        records.Close();
        return false;
    }
    const QString failure = database::ExtractFieldToFile(records(u"DataString"), file);
    records.Close();
    sheet::Workbook stored;
    // Extraction and reading can both fail; either way the user is told, and true is returned so
    // that the remaining kinds are still loaded.
    bool readable = failure.isEmpty();
    if (readable) {
        try {
            stored.read(file);
        } catch (const std::exception&) {
            readable = false;
        }
    }
    if (!readable) {
        ui::MsgBox(failure.isEmpty() ? Text(4006) : failure, ui::vbCritical);
        return true;
    }
    // Tells LoadSpecialColumnsEnd that the extracted file was readable and can be read again.
    SourceWorkbookRead = true;
    if (Ticked(LoadParamBox::WholeContent)) {
        target_.Base().FindOrDefault<environment::EnvironmentContent>().ReplaceWholeContent(file, source);
        return true;
    }
    sheet::Workbook& book = target_.EstimateBook();
    // The partial loads work on the target's sheets, so its current sheet is noted here and put
    // back at the end.
    const int current = book.currentSheet();
    if (Ticked(LoadParamBox::Presentation)) {
        bordereau::LoadBordereauPresentation(stored, book, Ticked(LoadParamBox::VatRate));
        if (auto* styles = target_.Base().Find<LevelStylesWindow>())
            styles->X_GetAndAssignFontsAndAlignement();
    }
    if (Ticked(LoadParamBox::SpecialColumns))
        bordereau::LoadSpecialColumns(stored, book,
                                      bordereau::SpecialColumnWordsOf(texts.text(QStringLiteral("TheString_7004"))));
    book.setCurrentSheet(current);
    return true;
}

void LoadParam::LoadSpecialColumnsEnd()
{
    const bool sums = ui::MsgBox(Text(915), ui::vbYesNo | ui::vbQuestion, Text(1811)) == ui::vbYes;
    sheet::Workbook& book = target_.EstimateBook();
    if (sums)
        bordereau::FillSpecialColumnsDown(book);
    if (!SourceWorkbookRead)
        return;
    sheet::Workbook stored;
    try {
        // The file is read afresh, as the workbook object in LoadStoredTaskWorkbook was local to
        // it. A failure here leaves out the totals block without a message.
        stored.read(LoadParamStoredTaskFile());
    } catch (const std::exception&) {
        return;
    }
    bordereau::LoadSpecialTotalsBlock(stored, book, sums);
}

void LoadParam::LoadEnvironWorkbook(const dao::Database& source, const estimatefile::OptionValues& numbers,
                                    const estimatefile::OptionValues& texts)
{
    environment::StoredEnvironSettings settings;
    estimatefile::ReadOption(numbers, QStringLiteral("Envir_Mode"), settings.priceMode);
    estimatefile::ClampOption<qint16>(settings.priceMode, 0, 2, 0);
    settings.lockString = texts.text(QStringLiteral("LockEnvironString")).value_or(QString()).trimmed();
    settings.workbookLanguage = texts.text(QStringLiteral("Last_Language_Used")).value_or(QString());
    environment::EnvironmentWindow& environ = *target_.Base().Find<environment::EnvironmentWindow>();
    environment::LoadEnvironWorkbookFrom(environ, target_.EnvironState(), source, settings);
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    if (toolbar::Tool* mode = tools ? tools->tool(QStringLiteral("ID_Mode")) : nullptr) {
        startup::Globals& g = startup::G();
        // Setting the list index could otherwise pass for a choice by the user: the flag and the
        // signal blocker keep handlers quiet, and the flag gets back its former value rather than
        // plain true.
        const bool ready = std::exchange(g.MenusReady, false);
        const QSignalBlocker quiet(tools);
        mode->setListIndex(environ.EnvironOptions().PVMode);
        g.MenusReady = ready;
    }
}

void LoadParam::TakeColumnDefinitionsIntoView()
{
    // The current definitions are one set, filled from the nomenclature's in view "N" and from the
    // minute's in any other.
    const bool nomenclature = target_.Base().TheWhereAmIString == QLatin1String("N");
    calc_.CopyColumnDefinitions(nomenclature ? calc::NomToCurrent : calc::MinuteToCurrent);
}

// The bordereau heading shows no scenario: D1 of the task sheet says the
// quantities, D2 is empty.
void LoadParam::ResetActiveScenario()
{
    sheet::Sheet& tasks = target_.EstimateBook().sheet(1);
    tasks.setText(1, 4, Text(5558));
    tasks.setText(2, 4, QString());
    target_.Base().FindOrDefault<environment::EnvironmentContent>().UpdateScenarioDefinedName();
}

std::pair<EstimateVariableList, EstimateVariableList> LoadParam::NotedEstimateVariables(int slot)
{
    const auto& e = startup::G().Estimates;
    // The pair holds copies, so a later load into the slot does not change what was noted.
    return {e.EstimateVariableNames[std::size_t(slot)], e.EstimateVariableValues[std::size_t(slot)]};
}

} // namespace options
