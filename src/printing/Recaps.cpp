/*
 * Shows a modal recap of a chosen position, a range of minute lines or the hat's minute, as a
 * workbook under a toolbar. The constructor copies the estimate's rates, finds the chosen task and
 * reads its branch into branch_; a short timer then runs the first RebuildRecap. Later colour,
 * scope and hat choices rebuild the workbook from that same branch. RecapBusy refuses closing
 * during a build, and toolLock_ keeps toolbar events from starting work inside other work.
 * Printing takes the current sheet of the built workbook, while export trims a copy of it.
 */
#include "printing/Recaps.h"

#include "database/DirectoryFiles.h"
#include "estimate/minute/MinuteLineAttributes.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/tasks/TaskKeys.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "printing/MarkerColours.h"
#include "printing/PrintWindow.h"
#include "printing/SheetOutput.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/WindowSlots.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace reports {

using startup::Text;

namespace {

constexpr int WindowWidth = 11295; // twips
constexpr int WindowHeight = 7785;
constexpr int FirstBuildDelay = 100; // ms
constexpr int TaskKeyColumn = 10;
constexpr int TaskRowColumn = 12; // the bordereau's column of the task sheet row
constexpr int LastRecapRow = 315;
constexpr int ShownColumns = 5;
// Distance between the tops of stacked blocks: they start at row offsets 0, 317, 634 and so on.
constexpr int BlockRows = 317;
constexpr int LastPrintedRow = 320;  // of a block, its selling-price note included
constexpr int LastExportColumn = 13; // M
constexpr qint32 InternalQuantityBit = 0x800;

const QString ExportName = QStringLiteral("XLStats.xlsx");

// Text numbers, looked up with Text() when a caption, tip or message is needed.
enum RecapText : int {
    WindowCaption = 5671,
    WaitCaption = 6525,
    ExitTip = 2786,
    PrintTip = 3542,
    ExportTip = 2741,
    WhatTip = 8265,
    WhiteTip = 8266,
    ColourTip = 8267,
    ColourTitle = 8268,
    HatTip = 8153,
    OneBlock = 8264,
    SheetPerSubPosition = 8263,
    ExportQuestion = 7864,
    ExportTitle = 7865,
    CannotDelete = 3434,
    FileInUse = 1075,
    CannotWrite = 3307,
    NotOpened = 9862,
};

// The tools: buttons, the scope list, the hat and the colours (MarkerColours).
const char* const ExitTool = "ID_Exit";
const char* const PrintTool = "ID_Print";
const char* const ExportTool = "ID_Export";
const char* const WhatTool = "ID_What";
const char* const HatTool = "ID_Hat";

QIcon ColourIcon(QChar letter)
{
    QPixmap swatch(16, 16);
    swatch.fill(sheet::ToQColor(minute::HighlighterFill(letter)));
    return QIcon(swatch);
}

QString ColourTipOf(const MarkerColour& colour)
{
    return colour.name == 0 ? Text(WhiteTip) : Text(ColourTip) + QLatin1Char(' ') + Text(colour.name);
}

// Returns null when the id belongs to no colour, which is how the click handler tells colours from
// other tools. Case is ignored.
const MarkerColour* ColourOfTool(const QString& id)
{
    for (const MarkerColour& colour : MarkerColours)
        if (id.compare(QLatin1String(colour.id), Qt::CaseInsensitive) == 0)
            return &colour;
    return nullptr;
}

QString FieldText(dao::Recordset& tasks, const char* field)
{
    return tasks(QLatin1String(field)).Value().toString();
}

double FieldNumber(dao::Recordset& tasks, const char* field)
{
    return tasks(QLatin1String(field)).Value().toDouble();
}

// The quantity field the weights of a branch read.
const char* QuantityField(const PrintEstimateSettings& settings, qint16 thirdEnvirWord, bool chosenIsOption)
{
    // The bit in EnvirWord takes precedence. With it set, the internal quantity is read whatever
    // the third word says; the option field needs it clear, the third word's bit set and an option
    // as the chosen task.
    const bool internal = (settings.EnvirWord & InternalQuantityBit) != 0;
    if ((thirdEnvirWord & InternalQuantityBit) != 0 && !internal && chosenIsOption)
        return "WPRBordValue05";
    return internal ? "WPRInternalQuantity" : "WPRBordValue02";
}

} // namespace

// The steps depend on their order: the controls must exist before captions and states are set, and
// FindChosenPosition must move the task recordset before ReadBranch reads from it.
Recaps::Recaps(PrintWindow& window, QWidget* parent) : QDialog(parent), window_(window)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    const startup::EstimateWindowBase& estimate = window_.PrintBase();
    viewLetter_ = estimate.TheWhereAmIString;
    fromHat_ = startup::G().DialogParam12 == FromHatMinute;
    // The quotation number is the slot in the shared estimate arrays. The rates are copied out of
    // it here, so each rebuild works with the values of the moment the window opened.
    const auto slot = std::size_t(estimate.QuotationID);
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    rates_.CurrencyRates = e.CurrencyRates[slot];
    rates_.HoursRateUnitsPerHour = e.HoursRateUnitsPerHour[slot];
    rates_.HoursRateBaseValues = e.HoursRateBaseValues[slot];
    // A user column counts as shown when its definition has a field position above 0; the others
    // are skipped when the lines are read.
    for (int column = 0; column < RecapUserColumns; ++column)
        rates_.UserColumnShown[std::size_t(column)] =
            e.ColumnDefs[slot][std::size_t(startup::FirstUserColumnSlot + column)].PositionOfField > 0;

    BuildControls();
    SetRecapCaptions();
    RecapColourTitle.clear();
    // The sheet stays hidden and disabled behind the wait text until the first build has finished.
    F1Book1->setEnabled(false);
    F1Book1->hide();
    SSPanel1->show();
    setFixedSize(ui::TwipsToPixelsX(WindowWidth), ui::TwipsToPixelsY(WindowHeight));

    LayOutEmptyRecap(RecapBook->sheet(1));

    toolbar::Tool* what = SSActiveToolBars1->tool(QLatin1String(WhatTool));
    what->addItem(Text(OneBlock));
    what->addItem(Text(SheetPerSubPosition));
    // With the lock on, the handlers ignore whatever these first settings raise; otherwise a build
    // could start before the branch is read.
    toolLock_ = true;
    what->setListIndex(0);
    SSActiveToolBars1->tool(QLatin1String(MarkerColours[0].id))->setState(1);
    SSActiveToolBars1->tool(QLatin1String(HatTool))->setState(0);
    toolLock_ = false;

    FindChosenPosition();
    ReadBranch();
    DisableRecapTools();
    // The build starts from the event loop, not from here, so the window can appear with its wait
    // text first.
    Timer1->start();
}

Recaps::~Recaps() = default;

void Recaps::BuildControls()
{
    RecapBook = new sheet::Workbook(this);
    startup::ApplyProgramSeparators(*RecapBook);
    auto* frame = new QMainWindow(this);
    // A QMainWindow is a top-level window by default; this flag lets it sit inside the dialog's
    // layout and carry the toolbar.
    frame->setWindowFlags(Qt::Widget);
    SSActiveToolBars1 = new toolbar::ToolBarModel(this);
    toolbar::Band* band = SSActiveToolBars1->addBand(QStringLiteral("Recaps"), toolbar::BandKind::ToolBar);
    for (const char* id : {ExitTool, PrintTool, ExportTool})
        SSActiveToolBars1->addTool(QLatin1String(id), toolbar::ToolKind::Button);
    SSActiveToolBars1->addTool(QLatin1String(WhatTool), toolbar::ToolKind::ComboBox)->setEditable(false);
    SSActiveToolBars1->addTool(QLatin1String(HatTool), toolbar::ToolKind::StateButton);
    for (const char* id : {ExitTool, PrintTool, ExportTool, WhatTool, HatTool})
        band->appendTool(QLatin1String(id));
    band->appendSeparator();
    for (const MarkerColour& colour : MarkerColours) {
        toolbar::Tool* tool = SSActiveToolBars1->addTool(QLatin1String(colour.id), toolbar::ToolKind::StateButton);
        // The button's picture is a 16 by 16 swatch in the fill that the marker letter gives in
        // the minute.
        tool->setPicture(ColourIcon(QLatin1Char(colour.letter)));
        band->appendTool(tool->id());
    }
    SSActiveToolBars1->ToolClick = [this](const QString& id) { SSActiveToolBars1_ToolClick(id); };
    SSActiveToolBars1->ComboChange = [this](const QString& id) { SSActiveToolBars1_ComboChange(id); };
    toolbarView_ = new toolbar::ToolBarView(*SSActiveToolBars1, *frame);

    auto* body = new QWidget(frame);
    F1Book1 = new sheet::SheetView(RecapBook, body);
    SSPanel1 = new QLabel(body);
    SSPanel1->setAlignment(Qt::AlignCenter);
    SSPanel1->setFrameShape(QFrame::Panel);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(F1Book1);
    bodyLayout->addWidget(SSPanel1);
    frame->setCentralWidget(body);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    Timer1 = new QTimer(this);
    // Fires once per start; later rebuilds are called directly by the toolbar handlers.
    Timer1->setSingleShot(true);
    Timer1->setInterval(FirstBuildDelay);
    connect(Timer1, &QTimer::timeout, this, &Recaps::RebuildRecap);
}

// The empty recap: its labels and lines, 5 columns of 315 rows shown, the headings beside it.
void Recaps::LayOutEmptyRecap(sheet::Sheet& sheet) const
{
    PrepareRecapSheet(sheet, 0);
    sheet.setRowCount(LastRecapRow);
    sheet.setColCount(ShownColumns);
    WriteHiddenArea(sheet);
}

void Recaps::SetRecapCaptions()
{
    setWindowTitle(Text(WindowCaption));
    SSPanel1->setText(Text(WaitCaption));
    const std::pair<const char*, int> tips[] = {
        {ExitTool, ExitTip}, {PrintTool, PrintTip}, {ExportTool, ExportTip}, {WhatTool, WhatTip}, {HatTool, HatTip}};
    for (const auto& [id, tip] : tips) {
        toolbar::Tool* tool = SSActiveToolBars1->tool(QLatin1String(id));
        tool->setToolTip(Text(tip));
        if (tool->kind() != toolbar::ToolKind::ComboBox)
            tool->setCaptionEverywhere(Text(tip));
    }
    for (const MarkerColour& colour : MarkerColours)
        SSActiveToolBars1->tool(QLatin1String(colour.id))->setToolTip(ColourTipOf(colour));
}

// Outside view M the chosen position is the task of the active row: of the task sheet in
// view A, of the first row at or above it that holds a task on the bordereau.
void Recaps::FindChosenPosition()
{
    dao::Recordset& tasks = window_.PrintTaskRecords();
    // Nothing is sought here: view M works from the record the recordset already stands on, and
    // the hat reads no task record.
    if (viewLetter_ == QLatin1String("M") || fromHat_)
        return;
    int position = -1;
    const sheet::Workbook& book = window_.PrintEstimateBook();
    if (viewLetter_ == QLatin1String("A")) {
        // Positions count from 0, so a cell in row TaskSheetFirstRow gives 0 and one above it
        // gives a negative number, which means no task.
        position = book.sheet(1).activeCell().row - tasks::TaskSheetFirstRow;
    } else {
        const sheet::Sheet& bordereau = book.sheet(2);
        // A task row is recognised by the length of its key text alone. Its row column holds a row
        // of the task sheet, not of the bordereau, hence the same subtraction as in view A.
        for (int row = bordereau.activeCell().row; row >= tasks::TaskSheetFirstRow && position < 0; --row)
            if (bordereau.text(row, TaskKeyColumn).size() == minute::TaskKeyLength)
                position = int(bordereau.number(row, TaskRowColumn)) - tasks::TaskSheetFirstRow;
    }
    if (position < 0)
        return;
    // A failed seek is not reported here; ReadBranch tests NoMatch and then leaves the branch
    // empty.
    dao::ErrorNumberOf([&] {
        tasks.setIndex(QStringLiteral("ScreenIndex"));
        tasks.Seek(QStringLiteral("="), {position});
    });
}

// The chosen task and every task below it, in screen order.
void Recaps::ReadBranch()
{
    branch_.clear();
    // The hat needs no walk through the tasks: a single entry with the key of the estimate's own
    // minute is enough for the build.
    if (fromHat_) {
        branch_.push_back({0, minute::OwnMinuteKey, {}, 1, 1, false, false, {}});
        return;
    }
    dao::Recordset& tasks = window_.PrintTaskRecords();
    const PrintEstimateSettings settings = window_.PrintSettings();
    const RecapEstimateSettings recap = window_.RecapSettings();
    const bool linksFollowed = (settings.EnvirWord & InternalQuantityBit) == 0;
    dao::ErrorNumberOf([&] {
        if (tasks.NoMatch() || tasks.EOF_() || tasks.BOF())
            return;
        // Index and bookmark are kept because the recordset belongs to the print window. The
        // bookmark is set again after each change of index, so the walk starts at the chosen task
        // and the same record is current again afterwards.
        const QByteArray chosen = tasks.Bookmark();
        const QString keptIndex = tasks.Index();
        // The field is picked once, from the chosen task, and used for the whole branch, so the
        // quantities of all its tasks are comparable.
        const char* quantity =
            QuantityField(settings, recap.ThirdEnvirWord, tasks(QStringLiteral("WPRIsAnOption")).Value().toInt() == 1);
        const QString prefix = startup::TaskBranchPrefix(FieldText(tasks, "WPRIndex"));
        tasks.setIndex(QStringLiteral("ScreenIndex"));
        tasks.setBookmark(chosen);
        for (; !tasks.EOF_(); tasks.MoveNext()) {
            const QString key = FieldText(tasks, "WPRIndex");
            // Tasks below the chosen one follow it directly in screen order, so the first key
            // without the prefix ends the branch. An empty prefix would match every key, so it
            // ends the walk at once and leaves the branch empty.
            if (key.startsWith(QLatin1String("FF")) || !key.startsWith(prefix) || prefix.isEmpty())
                break;
            RecapTask task;
            task.Position = tasks(QStringLiteral("WPRPosOnScreen")).Value().toInt();
            task.Key = key;
            task.Label = FieldText(tasks, "WPRLabel");
            task.Quantity = FieldNumber(tasks, quantity);
            task.WPRQuantity = FieldNumber(tasks, "WPRQuantity");
            task.ByTotal = tasks(QStringLiteral("WPRByTotal")).Value().toBool();
            task.ForcedMode = tasks(QStringLiteral("WPRForcedMode")).Value().toBool();
            const QVariant source = tasks(QStringLiteral("WPRBordText01")).Value();
            // A link is followed only while the internal-quantity bit is clear. A task naming
            // itself as source counts as unlinked, so its own minute is used.
            if (linksFollowed && FieldText(tasks, "WPRBordText02") == QLatin1String("LINKED") && !source.isNull() &&
                source.toString() != key)
                task.LinkedSource = source.toString();
            branch_.push_back(task);
        }
        tasks.setIndex(keptIndex);
        tasks.setBookmark(chosen);
    });
    // Decides whether the scope list can be used. View M and an empty branch have no sub-positions
    // to split by, and the test for emptiness must come before front().
    hasSubPositions_ =
        viewLetter_ != QLatin1String("M") && !branch_.empty() && window_.PrintTaskHasSubTasks(branch_.front().Position);
}

void Recaps::DisableRecapTools()
{
    for (toolbar::Tool* tool : SSActiveToolBars1->tools())
        tool->setEnabled(false);
}

void Recaps::EnableRecapTools()
{
    for (const char* id : {ExitTool, PrintTool, ExportTool})
        SSActiveToolBars1->tool(QLatin1String(id))->setEnabled(true);
    for (const MarkerColour& colour : MarkerColours)
        SSActiveToolBars1->tool(QLatin1String(colour.id))->setEnabled(true);
    SSActiveToolBars1->tool(QLatin1String(WhatTool))->setEnabled(hasSubPositions_);
    toolbar::Tool* hat = SSActiveToolBars1->tool(QLatin1String(HatTool));
    const bool hatOffered = (window_.PrintSettings().FourthEnvirWord & RecapHatBit) != 0;
    // The hat can be pressed only for the task at position 0 in one block, outside view M and not
    // when the window was opened on the hat itself. Whether it is visible depends on the setting
    // alone.
    const bool hatUsable = hatOffered && viewLetter_ != QLatin1String("M") && !branch_.empty() &&
                           branch_.front().Position == 0 && OneBlockChosen() && !fromHat_;
    // A hat that can no longer be used is also released, so HatPressed does not go on answering
    // true for a disabled button. The lock keeps the release from counting as a click.
    if (!hatUsable && hat->state() != 0) {
        toolLock_ = true;
        hat->setState(0);
        toolLock_ = false;
    }
    hat->setEnabled(hatUsable);
    hat->setVisible(hatOffered);
}

bool Recaps::OneBlockChosen() const
{
    // An index of -1, with nothing selected, counts as one block too.
    return SSActiveToolBars1->tool(QLatin1String(WhatTool))->listIndex() <= 0;
}

bool Recaps::HatPressed() const
{
    return SSActiveToolBars1->tool(QLatin1String(HatTool))->state() == 1;
}

void Recaps::SSActiveToolBars1_ToolClick(const QString& id)
{
    // A click that arrives while another is being handled is dropped, not queued.
    if (toolLock_)
        return;
    toolLock_ = true;
    if (id == QLatin1String(ExitTool)) {
        // This branch returns before the release at the end, so the lock is dropped here.
        // Otherwise a close refused by closeEvent would leave the toolbar dead.
        toolLock_ = false;
        close();
        return;
    }
    if (id == QLatin1String(HatTool)) {
        RebuildRecap();
    } else if (id == QLatin1String(ExportTool)) {
        ExportRecapToExcel();
    } else if (id == QLatin1String(PrintTool)) {
        PrintRecap();
    } else if (const MarkerColour* colour = ColourOfTool(id)) {
        PressColour(QLatin1String(colour->id));
        // White has no name number, so it clears the title; any other colour gives its name in
        // square brackets. It must be set before the rebuild that follows.
        RecapColourTitle = colour->name == 0 ? QString()
                                             : QStringLiteral(" [") + Text(ColourTitle) + QLatin1Char(' ') +
                                                   Text(colour->name) + QLatin1Char(']');
        RebuildRecap();
    }
    toolLock_ = false;
}

void Recaps::SSActiveToolBars1_ComboChange(const QString& id)
{
    if (toolLock_ || id != QLatin1String(WhatTool))
        return;
    toolLock_ = true;
    // Lets the window handle pending events before the long build. The lock is already on, so a
    // toolbar event among them cannot start a second one.
    QCoreApplication::processEvents();
    RebuildRecap();
    toolLock_ = false;
}

// One colour pressed at a time; a click on the pressed one keeps it pressed.
void Recaps::PressColour(const QString& id)
{
    for (const MarkerColour& colour : MarkerColours)
        SSActiveToolBars1->tool(QLatin1String(colour.id))->setState(id == QLatin1String(colour.id) ? 1 : 0);
}

RecapLineFilter Recaps::ChosenLines() const
{
    // The filter starts with a blank letter, which lets every line through when no colour is
    // pressed.
    RecapLineFilter filter;
    for (const MarkerColour& colour : MarkerColours)
        if (SSActiveToolBars1->tool(QLatin1String(colour.id))->state() == 1)
            filter.Letter = QLatin1Char(colour.letter);
    const startup::Globals& g = startup::G();
    if (viewLetter_ == QLatin1String("M") && g.DialogValue5 >= 1) {
        filter.FirstLine = int(g.DialogValue5);
        filter.LastLine = int(g.DialogValue6);
    }
    return filter;
}

void Recaps::RebuildRecap()
{
    // Stays set until the workbook is complete, so neither Escape nor the close button can end the
    // dialog in the middle of a build.
    RecapBusy = true;
    DisableRecapTools();
    SSPanel1->setText(Text(WaitCaption));
    F1Book1->hide();
    SSPanel1->show();
    RecapBook->clear();
    startup::ApplyProgramSeparators(*RecapBook);
    LayOutEmptyRecap(RecapBook->sheet(1));
    RecapBlockOffset = 0;
    // An empty branch leaves the empty layout on show. The test also protects size() - 1 below,
    // which is unsigned and would wrap round at 0.
    if (!branch_.empty()) {
        if (OneBlockChosen()) {
            RecapBook->setShowTabs(false);
            BuildRecapBlock(RecapBook->sheet(1), 0, branch_.size() - 1);
            RecapBook->sheet(1).pageSetup().printArea = sheet::Range{1, 1, LastPrintedRow, ShownColumns};
        } else {
            BuildSheetPerSubPosition();
        }
    }
    RecapBook->setCurrentSheet(1);
    RecapBusy = false;
    EnableRecapTools();
    SSPanel1->hide();
    F1Book1->setEnabled(true);
    F1Book1->show();
    F1Book1->setFocus();
}

// A sheet per task one level below the chosen position: its own block, then a block for
// each task one level below it.
void Recaps::BuildSheetPerSubPosition()
{
    // Sheet 1 gives up its present name first, so a sub-position with that same label can still
    // have it.
    RecapBook->renameSheet(1, QStringLiteral("Z--z"));
    RecapBook->setShowTabs(false);
    const int depth = startup::GetTaskIndexDepth(branch_.front().Key);
    // The end of the sub-branch that starts at `first`: its last task.
    const auto lastBelow = [this](std::size_t first) {
        const QString prefix = startup::TaskBranchPrefix(branch_[first].Key);
        std::size_t last = first;
        while (last + 1 < branch_.size() && branch_[last + 1].Key.startsWith(prefix))
            ++last;
        return last;
    };
    int count = 0;
    for (std::size_t child = 1; child < branch_.size(); ++child) {
        // Deeper tasks get no sheet of their own; they are counted in the blocks of the child
        // above them.
        if (startup::GetTaskIndexDepth(branch_[child].Key) != depth + 1)
            continue;
        // The first child takes the sheet laid out by RebuildRecap; each later one adds a sheet at
        // the end, which the next line then picks up as the last.
        if (count > 0)
            LayOutEmptyRecap(RecapBook->insertSheet(RecapBook->sheetCount() + 1));
        sheet::Sheet& sheet = RecapBook->sheet(RecapBook->sheetCount());
        RecapBook->renameSheet(RecapBook->sheetCount(), SubPositionSheetName(branch_[child].Label.trimmed(), count));
        ++count;
        // Each sheet starts again at the top, since the offset left by the previous child would
        // push its first block down.
        RecapBlockOffset = 0;
        const std::size_t childEnd = lastBelow(child);
        BuildRecapBlock(sheet, child, childEnd);
        for (std::size_t grandchild = child + 1; grandchild <= childEnd; ++grandchild) {
            if (startup::GetTaskIndexDepth(branch_[grandchild].Key) != depth + 2)
                continue;
            // The grandchild's tasks are counted twice on purpose of layout: in the child's block
            // above and in this one of their own.
            RecapBlockOffset += BlockRows;
            PrepareRecapSheet(sheet, RecapBlockOffset);
            BuildRecapBlock(sheet, grandchild, lastBelow(grandchild));
        }
        // The offset is now that of the last block. With two grandchildren it is 634, so the print
        // area ends at row 954.
        sheet.pageSetup().printArea = sheet::Range{1, 1, RecapBlockOffset + LastPrintedRow, ShownColumns};
    }
    RecapBook->setShowTabs(true);
}

// The name of a sub-position's sheet: its label; "<count>" without one; the label and
// " <count>" when another sheet has it; the label's usable characters and "-count" when the
// label cannot name a sheet.
QString Recaps::SubPositionSheetName(const QString& label, int count) const
{
    const QString number = QString::number(count);
    // A name can be used when it is valid for a sheet and no sheet of the workbook has it yet.
    const auto free = [this](const QString& name) {
        return sheet::Workbook::IsValidSheetName(name) && !RecapBook->findSheet(name);
    };
    if (label.isEmpty())
        return QLatin1Char('<') + number + QLatin1Char('>');
    if (free(label))
        return label;
    // A second "Walls" met at count 2 becomes "Walls <2>". If the addition makes the name invalid,
    // the fallback below takes over.
    if (const QString again = label + QStringLiteral(" <") + number + QLatin1Char('>'); free(again))
        return again;
    QString usable = label;
    usable.remove(QRegularExpression(QStringLiteral("[:\\\\/?*\\[\\]]")));
    // Keeps the name within the 31 characters Excel allows: for number 12, 28 characters of the
    // label and "-12".
    const QString fallback = usable.left(30 - number.size()) + QLatin1Char('-') + number;
    return free(fallback) ? fallback : QLatin1Char('<') + number + QLatin1Char('>');
}

void Recaps::PrintRecap()
{
    sheet::Sheet& sheet = RecapBook->current();
    sheet::PageSetup& page = sheet.pageSetup();
    page.landscape = false;
    // Replaces the print area set by the build with all rows of the sheet, so the whole current
    // sheet is printed, but no other sheet.
    page.printArea = sheet::Range{1, 1, sheet.rowCount(), ShownColumns};
    page.fitToPages = true;
    page.fitWidth = 1;
    // One page wide with up to 1000 pages in height: the width sets the scale, and a long recap
    // runs over more pages instead of shrinking.
    page.fitHeight = 1000;
    PrintSheetOnDefaultPrinter(sheet, this); // a failure is reported there
    F1Book1->setFocus();
}

// The recap as a workbook in the temporary folder, opened with the desktop's program:
// columns A to M with the headings beside the recap, or A to E only.
void Recaps::ExportRecapToExcel()
{
    // The folder and the name are joined as they are, so TempFolder must end with a separator.
    const QString path = startup::G().TempFolder + ExportName;
    // The old export goes before the question is asked, so a file that cannot be removed stops the
    // export early. Cancelling afterwards does not bring it back.
    if (QFile::exists(path) && !QFile::remove(path)) {
        ui::MsgBox(Text(CannotDelete) + startup::Space + path + startup::Space + Text(FileInUse), ui::vbCritical);
        return;
    }
    // Yes keeps columns A to M, No keeps A to E, and Cancel writes nothing. The second button, No,
    // is the default.
    const int answer =
        ui::MsgBox(Text(ExportQuestion), ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2, Text(ExportTitle));
    if (answer == ui::vbCancel)
        return;
    const bool wide = answer == ui::vbYes;
    sheet::Workbook exported;
    // The trimming below works on a copy, so the recap on screen keeps its hidden columns.
    exported.copyFrom(*RecapBook);
    for (int number = 1; number <= exported.sheetCount(); ++number) {
        sheet::Sheet& sheet = exported.sheet(number);
        // At least 1, so that the ranges below stay valid for a sheet without content.
        const int lastRow = std::max(sheet.lastRow(), 1);
        if (wide && lastRow > LastRecapRow)
            sheet.clear(sheet::Range::rows(LastRecapRow + 1, lastRow));
        if (!wide)
            sheet.clear(sheet::Range{1, ShownColumns + 1, lastRow, sheet::MaxCols});
        const int lastColumn = wide ? LastExportColumn : ShownColumns;
        sheet.setColCount(lastColumn);
        sheet.setFrozen(0, 0);
        sheet::PageSetup& page = sheet.pageSetup();
        page.landscape = false;
        page.fitToPages = true;
        page.fitWidth = 1;
        page.fitHeight = 1000;
        page.printArea = sheet::Range{1, 1, std::min(lastRow, sheet.rowCount()), lastColumn};
        sheet.setSelection(sheet::Range::cell(1, 1));
    }
    try {
        sheet::WriteXlsx(exported, path);
    } catch (const sheet::Error& failure) {
        ui::MsgBox(Text(CannotWrite) + startup::Space + path + QStringLiteral("\r\r") +
                       QString::fromUtf8(failure.what()),
                   ui::vbCritical);
        return;
    }
    if (!shell::OpenDocument(path))
        ui::MsgBox(Text(NotOpened) + startup::Space + path, ui::vbExclamation, Text(WindowCaption));
}

void Recaps::reject()
{
    // Escape reaches reject() without a close event, so the busy test is needed here as well as in
    // closeEvent.
    if (!RecapBusy)
        QDialog::reject();
}

void Recaps::closeEvent(QCloseEvent* event)
{
    if (RecapBusy)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ShowRecaps(PrintWindow& window)
{
    // The dialog lives on the stack and holds a reference to the window, which must outlast the
    // modal run. If the print base is not a QWidget, the cast gives null and the dialog has no
    // parent.
    Recaps dialog(window, dynamic_cast<QWidget*>(&window.PrintBase()));
    database::RunModal(dialog);
}

} // namespace reports
