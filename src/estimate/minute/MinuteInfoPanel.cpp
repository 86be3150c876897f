/*
 * Fills the labels above the minute sheet: free functions read the cells of a sheet row into plain
 * structs, and the panel's methods turn those structs and the open task's figures into label
 * texts. The constructor creates the labels once; later calls change their text, color, alignment,
 * width or visibility. The minute and the nomenclature share the same labels, so
 * setNomenclatureShown swaps the captions, while showTotals, showLine and showTask, or
 * showNomenclatureRow in their place, fill the values. Caption and text arrays are matched to
 * labels by position, so their order must follow the enums of the class.
 */
#include "estimate/minute/MinuteInfoPanel.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Sheet.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QGridLayout>
#include <QLabel>

#include <vector>

namespace minute {

namespace {

using startup::Text;

// Captions of the four totals and of the line information, in the order of the labels.
constexpr std::array<int, MinuteInfoPanel::TotalLabelCount> TotalCaptionTexts = {5535, 4904, 5536, 5534};
// The TimeKindInfo and LineNumberInfo entries are read again by setNomenclatureShown to bring the
// minute's captions back; the UserFieldInfo entry holds until setUserFieldCaption replaces it.
constexpr std::array<int, MinuteInfoPanel::InfoLabelCount> InfoCaptionTexts = {5720, 2768, 2756, 1454,
                                                                               4441, 6468, 5094};
// Quantity and cost price headed as on the task sheet, between them the internal quantity.
constexpr std::array<int, MinuteInfoPanel::TaskLabelCount> TaskCaptionTexts = {5558, 9987, 1961};
// In the nomenclature: the row's quantity, unit and labour kind; the sort keys' values in place
// of the labour kind and line number.
constexpr std::array<int, MinuteInfoPanel::TaskLabelCount> NomTaskCaptionTexts = {5558, 6605, 6468};
constexpr int NomKeyOneCaption = 8223;
constexpr int NomKeyTwoCaption = 8224;
constexpr int MinuteTitleText = 5555;
constexpr int MinuteHoursText = 3084;
constexpr int NomHoursText = 3080;

sheet::FormatSettings InfoPanelFormatSettings()
{
    // An empty separator setting falls back to '.', which also keeps separator[0] from reading an
    // empty string.
    const QString separator = startup::G().DecimalSeparator;
    return sheet::FormatSettings::ForDecimalSeparator(separator.isEmpty() ? QChar('.') : separator[0]);
}

QString InfoPanelAmount(double value)
{
    return sheet::FormatValue(sheet::Value::number(value), QStringLiteral("#,##0.00"), InfoPanelFormatSettings()).text;
}

QString InfoPanelQuantity(const QVariant& value)
{
    // Without this test a null would convert to 0 and show as 0.00, as if a quantity of zero had
    // been entered.
    if (value.isNull() || !value.isValid())
        return {};
    return sheet::FormatValue(sheet::Value::number(value.toDouble()), QStringLiteral("0.00"), InfoPanelFormatSettings())
        .text;
}

QString InfoPanelCell(const sheet::Sheet& sheet, int row, const ColumnMap& map, int slot)
{
    // A field without a column gives an empty text, so its label goes blank and the sheet is not
    // read at column 0.
    const int col = map.GetTheColFromField(slot);
    return col > 0 ? sheet.text(row, col) : QString();
}

// The marks stay within columns 4 to 254, both included; a field placed outside them, or nowhere,
// is passed over.
constexpr int LastStaleColumn = 254;
constexpr int StaleFirstColumn = 4;

} // namespace

void MarkTotalsRowOutOfDate(sheet::Sheet& sheet, const ColumnMap& map, int activeRow, int slot)
{
    // From here on activeRow is at least 2, so row - 1 below is a valid row.
    if (activeRow <= 1)
        return;
    // Walks down over the line rows, those with text in WholeIndexColumn. With lines in rows 5 to
    // 8 and activeRow 6, row stops at 9.
    int row = activeRow;
    while (row <= sheet.lastRow() && !sheet.text(row, WholeIndexColumn).isEmpty())
        ++row;
    // Nothing is marked when the lines run to the sheet's last row, or when neither activeRow nor
    // the row above it holds a line. If activeRow is itself the row right under the last line, the
    // walk does not move and activeRow gets the marks.
    if (row > sheet.lastRow() || sheet.text(row - 1, WholeIndexColumn).isEmpty())
        return;
    std::vector<int> fields = {SlotTotalSupply, SlotTotalTime, SlotTotalAmountForTime, SlotTotalCost,
                               SlotLineSellingPrice};
    // The formulas are looked up by estimate slot, then by field; without added columns in the map
    // the user fields are not examined at all.
    if (map.ThereAreAddedColsInODBC) {
        const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
        for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field)
            if (defs[std::size_t(field)].ColumnFormula.startsWith(QLatin1Char('@')))
                fields.push_back(field);
    }
    for (const int field : fields)
        if (const int col = map.GetTheColFromField(field); col >= StaleFirstColumn && col <= LastStaleColumn)
            sheet.setText(row, col, QStringLiteral("#N/A"));
}

MinuteLineInfo ReadMinuteLineInfo(const sheet::Sheet& sheet, int row, const ColumnMap& map)
{
    MinuteLineInfo line;
    line.Reference = InfoPanelCell(sheet, row, map, SlotReference);
    line.Familly = InfoPanelCell(sheet, row, map, SlotFamilly);
    line.Supplier = InfoPanelCell(sheet, row, map, SlotSupplier);
    line.UserDefinedField = InfoPanelCell(sheet, row, map, SlotUserDefinedField);
    line.Description = InfoPanelCell(sheet, row, map, SlotDescription);
    line.TimeKind = InfoPanelCell(sheet, row, map, SlotTimeKind);
    if (line.TimeKind == QLatin1String("0"))
        line.TimeKind.clear();
    // The line number has a fixed sheet column, so it is read without the column map.
    line.LineNumber = sheet.text(row, LineNumberSheetColumn);
    return line;
}

// The grid holds the title and owner in row 0, the totals in columns 0 and 1, the line information
// in columns 2 to 5 and the task's figures in columns 6 and 7, each value to the right of its
// caption. The labels are children of this widget: Qt deletes them with it, and the pointers kept
// in the arrays own nothing.
MinuteInfoPanel::MinuteInfoPanel(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setVerticalSpacing(1);
    // Set before the labels are created, so that they inherit the plain font; captions are then
    // given the bold copy one by one.
    QFont plain = font();
    plain.setBold(false);
    setFont(plain);
    QFont bold = plain;
    bold.setBold(true);
    title_ = new QLabel(Text(MinuteTitleText), this);
    title_->setFont(bold);
    grid->addWidget(title_, 0, 0, 1, 2);
    for (int i = 0; i < TotalLabelCount; ++i) {
        auto* caption = new QLabel(Text(TotalCaptionTexts[std::size_t(i)]), this);
        caption->setFont(bold);
        grid->addWidget(caption, i + 1, 0);
        totals_[std::size_t(i)] = new QLabel(this);
        totals_[std::size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals_[std::size_t(i)]->setMinimumWidth(120);
        grid->addWidget(totals_[std::size_t(i)], i + 1, 1);
    }
    // Two columns of caption and value pairs beside the totals.
    for (int i = 0; i < InfoLabelCount; ++i) {
        // Four pairs go down before the next pair of columns starts: i = 3 lands in row 4, column
        // 2, i = 4 in row 1, column 4, and the last, i = 6, in row 3, column 4.
        const int row = i % 4 + 1;
        const int col = 2 + i / 4 * 2;
        auto* caption = new QLabel(Text(InfoCaptionTexts[std::size_t(i)]), this);
        caption->setFont(bold);
        infoCaptions_[std::size_t(i)] = caption;
        // The same label as infoCaptions_[UserFieldInfo], kept under a second name because its
        // text comes from the estimate.
        if (i == UserFieldInfo)
            userFieldCaption_ = caption;
        grid->addWidget(caption, row, col, Qt::AlignLeft);
        infos_[std::size_t(i)] = new QLabel(this);
        infos_[std::size_t(i)]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(infos_[std::size_t(i)], row, col + 1);
    }
    for (int i = 0; i < TaskLabelCount; ++i) {
        auto* caption = new QLabel(Text(TaskCaptionTexts[std::size_t(i)]), this);
        caption->setFont(bold);
        taskCaptions_[std::size_t(i)] = caption;
        grid->addWidget(caption, i + 1, 6, Qt::AlignLeft);
        tasks_[std::size_t(i)] = new QLabel(this);
        tasks_[std::size_t(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(tasks_[std::size_t(i)], i + 1, 7);
    }
    ownerCaption_ = new QLabel(Text(6616), this);
    ownerCaption_->setFont(bold);
    grid->addWidget(ownerCaption_, 0, 2, Qt::AlignLeft);
    owner_ = new QLabel(this);
    grid->addWidget(owner_, 0, 3, 1, 3);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    // Must follow the last addWidget, as the height is taken from the finished layout. Hiding the
    // title or the owner later does not change it.
    setFixedHeight(sizeHint().height());
}

void MinuteInfoPanel::showTotals(const MinuteTotalsOfTask& totals, bool notUpToDate, const QString& money)
{
    const QString suffix = QLatin1Char(' ') + money;
    // In the order of TotalLabel; the hours alone take the hour unit in place of the money.
    const std::array<QString, TotalLabelCount> texts = {
        InfoPanelAmount(totals.PxTotalFo) + suffix,
        InfoPanelAmount(totals.NbHrsTotal) + QLatin1Char(' ') + Text(MinuteHoursText),
        InfoPanelAmount(totals.PxTotalMo) + suffix, InfoPanelAmount(totals.PRtotal()) + suffix};
    for (std::size_t i = 0; i < totals_.size(); ++i) {
        totals_[i]->setText(notUpToDate ? Text(5658) : texts[i]);
        // The empty style sheet lifts the red left by an earlier call made while the totals were
        // out of date.
        totals_[i]->setStyleSheet(notUpToDate ? QStringLiteral("color: red") : QString());
    }
}

TaskOwnerLabel TaskOwnerLabelOf(const QVariant& owner, const QString& sharingUser)
{
    const QString mark = QStringLiteral("[\\");
    const QString text = owner.isNull() ? QString() : owner.toString();
    // A null or blank owner, or one made of the mark alone, counts as no owner and is not shown in
    // red, whoever shares the estimate.
    if (text.trimmed().isEmpty() || text.trimmed() == mark)
        return {Text(6341), false};
    const QString name = text.contains(mark) ? text.left(text.indexOf(mark)) : text;
    // Only the owner's side is trimmed and put in upper case, so sharingUser must arrive in that
    // form to match. An owner stored as "abc[\1" shows "abc" and is compared as "ABC".
    return {name, name.trimmed().toUpper() == sharingUser};
}

void MinuteInfoPanel::showOwner(const TaskOwnerLabel& owner)
{
    owner_->setText(owner.Text);
    owner_->setStyleSheet(owner.Red ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

void MinuteInfoPanel::showTask(const QVariant& quantity, const QVariant& internalQuantity, bool byTotal)
{
    tasks_[QuantityTask]->setText(InfoPanelQuantity(quantity));
    tasks_[InternalQuantityTask]->setText(InfoPanelQuantity(internalQuantity));
    tasks_[PriceModeTask]->setText(Text(byTotal ? 6316 : 6603));
}

// The captions stay, and so does the owner's color, which showOwner sets anew with each text.
void MinuteInfoPanel::clearTask()
{
    for (QLabel* label : tasks_)
        label->clear();
    owner_->clear();
}

void MinuteInfoPanel::setInfoWidths(int descriptionWidth, int infoWidth)
{
    // Set ahead of the exit below, so a call with infoWidth 0 still changes the description's
    // width.
    infos_[DescriptionInfo]->setMaximumWidth(descriptionWidth);
    if (infoWidth <= 0)
        return;
    for (QLabel* label : {infos_[ReferenceInfo], infos_[TimeKindInfo], tasks_[PriceModeTask]})
        label->setMaximumWidth(infoWidth);
}

void MinuteInfoPanel::setUserFieldCaption(const QString& caption)
{
    userFieldCaption_->setText(caption);
}

void MinuteInfoPanel::showLine(const MinuteLineInfo& line, bool debugModeActive)
{
    // A named local because the array below holds pointers: the text must live until the loop has
    // read it.
    const QString debugNotice = QStringLiteral("DEBUG MODE ACTIVATED");
    const std::array<const QString*, InfoLabelCount> texts = {&line.Reference,
                                                              &line.Familly,
                                                              &line.Supplier,
                                                              &line.UserDefinedField,
                                                              &line.Description,
                                                              &line.TimeKind,
                                                              debugModeActive ? &debugNotice : &line.LineNumber};
    for (std::size_t i = 0; i < infos_.size(); ++i)
        infos_[i]->setText(*texts[i]);
    // Both cases set a color, so leaving the debug mode turns the label black again.
    infos_[LineNumberInfo]->setStyleSheet(debugModeActive ? QStringLiteral("color: red")
                                                          : QStringLiteral("color: black"));
}

NomenclatureRowInfo ReadNomenclatureRowInfo(const sheet::Sheet& sheet, int row, const ColumnMap& map,
                                            int keyOneColumn, int keyTwoColumn)
{
    // A figure whose column is not placed counts as 0 and later shows as 0.00, not as a blank.
    const auto number = [&](int slot) {
        const int col = map.GetTheColFromField(slot);
        return col > 0 ? sheet.number(row, col) : 0.0;
    };
    NomenclatureRowInfo info;
    info.Supply = number(SlotTotalSupply);
    info.Hours = number(SlotTotalTime);
    info.Labour = number(SlotTotalAmountForTime);
    info.Cost = number(SlotTotalCost);
    info.Quantity = number(SlotQuantity);
    if (map.GetTheColFromField(SlotUnit) > 0)
        info.Unit = QLatin1Char(' ') + InfoPanelCell(sheet, row, map, SlotUnit);
    info.KeyOne = keyOneColumn > 0 ? sheet.text(row, keyOneColumn) : QString();
    info.KeyTwo = keyTwoColumn > 0 ? sheet.text(row, keyTwoColumn) : QString();
    return info;
}

// Changes captions and layout only: the values of the former display stay until the next show call
// replaces them.
void MinuteInfoPanel::setNomenclatureShown(bool nomenclature)
{
    title_->setVisible(!nomenclature);
    infoCaptions_[TimeKindInfo]->setText(Text(nomenclature ? NomKeyOneCaption : InfoCaptionTexts[TimeKindInfo]));
    infoCaptions_[LineNumberInfo]->setText(Text(nomenclature ? NomKeyTwoCaption : InfoCaptionTexts[LineNumberInfo]));
    const auto& captions = nomenclature ? NomTaskCaptionTexts : TaskCaptionTexts;
    for (std::size_t i = 0; i < taskCaptions_.size(); ++i)
        taskCaptions_[i]->setText(Text(captions[i]));
    // This label holds a number in the minute and the unit's text in the nomenclature, so its
    // alignment changes with the display.
    tasks_[InternalQuantityTask]->setAlignment((nomenclature ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    // Going back to the minute does not show the owner again; the caller must do so through
    // setOwnerShown.
    if (nomenclature)
        setOwnerShown(false);
}

void MinuteInfoPanel::showNomenclatureRow(const MinuteLineInfo& line, const NomenclatureRowInfo& row,
                                         const QString& money)
{
    const QString suffix = QLatin1Char(' ') + money;
    const std::array<QString, TotalLabelCount> totals = {
        InfoPanelAmount(row.Supply) + suffix, InfoPanelAmount(row.Hours) + QLatin1Char(' ') + Text(NomHoursText),
        InfoPanelAmount(row.Labour) + suffix, InfoPanelAmount(row.Cost) + suffix};
    for (std::size_t i = 0; i < totals_.size(); ++i) {
        totals_[i]->setText(totals[i]);
        totals_[i]->setStyleSheet(QString());
    }
    // On a copy, the two sort key values take the places of the labour kind and the line number,
    // so showLine can fill the labels unchanged. The true labour kind is taken from `line` further
    // down, for the PriceModeTask label.
    MinuteLineInfo shown = line;
    shown.TimeKind = row.KeyOne;
    shown.LineNumber = row.KeyTwo;
    showLine(shown);
    // Written with the amount format, thousands grouped, where showTask uses plain "0.00".
    tasks_[QuantityTask]->setText(InfoPanelAmount(row.Quantity));
    tasks_[InternalQuantityTask]->setText(row.Unit);
    tasks_[PriceModeTask]->setText(line.TimeKind);
}

void MinuteInfoPanel::setOwnerShown(bool shown)
{
    ownerCaption_->setVisible(shown);
    owner_->setVisible(shown);
}

} // namespace minute
