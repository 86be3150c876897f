/*
 * Dialog in which the user picks, orders and formats the columns of a minute or nomenclature
 * sheet. The edits go into work_, a working copy loaded by the constructor, and reach the
 * estimate's slot only when OK stores it. The lists are views of work_: a change is made there
 * first, then the lists are filled again and the wanted row is found and selected. items_ runs
 * parallel to the rows of ListView2, so a row number there is also an index into items_. Focus
 * decides which list the buttons act on, and eventFilter keeps track of it.
 */
#include "estimate/columns/MinutesAttrib.h"

#include "database/DirectoryFiles.h"
#include "estimate/columns/FormulaEditor.h"
#include "estimate/columns/ShownColumnListView.h"
#include "estimate/environment/ListColumnPages.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace columns {

using startup::Text;

namespace {

// Sizes are in twips, 1440 to the inch: at 96 dots per inch a pixel is 15 twips, so 11430 is 762
// pixels.
constexpr int DefinerWidthTwips = 11430;
constexpr int DefinerHeightTwips = 7260;
// The field lists; in the minute they share the height with the kind lists below them.
constexpr int MinuteListHeightTwips = 3000;
constexpr int KindListHeightTwips = 1500;
constexpr int NomenclatureListHeightTwips = 6570;
constexpr int AttributePanelWidthTwips = 4200;
constexpr int LetterColumnTwips = 820;
// Kinds are numbered 1 to 99 in both lists, which is why two digits are enough for their labels.
constexpr int KindsPerList = 99;
constexpr QRgb FocusedListColour = qRgb(0xFF, 0xFF, 0xC0);
const char* const NumberFormats[] = {"general",
                                     "#,##0",
                                     "#,##0.0",
                                     "#,##0.00",
                                     "#,##0.000",
                                     "#,##0.0000",
                                     "0",
                                     "0.0",
                                     "0.00",
                                     "0.000",
                                     "0.0000",
                                     "dd/mm/yy hh:mm:ss",
                                     "mm/dd/yy hh:mm:ss",
                                     "dd/mm/yyyy",
                                     "mm/dd/yyyy",
                                     "dd/mmmm/yy",
                                     "mmmm/dd/yy",
                                     "dd/mmmm/yyyy",
                                     "mmmm/dd/yyyy",
                                     "@"};
const int FontSizes[] = {6, 8, 10, 12, 14, 16, 18};

// Sorting stays off because row order carries meaning: in the kind lists a row's index plus one is
// the kind's number, and Command1_Click works the code out from it.
QTreeWidget* NewReportList(QWidget* parent, const QStringList& headings)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headings);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    return list;
}

void SetListColour(QTreeWidget* list, bool focused)
{
    // The unfocused colour is taken from the style's standard palette, so no earlier colour has to
    // be remembered.
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base,
                     focused ? QColor(FocusedListColour) : list->style()->standardPalette().color(QPalette::Base));
    list->setPalette(palette);
}

// Pads with a zero: 7 gives "07", 42 stays "42".
QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

MinutesAttrib::MinutesAttrib(int estimateSlot, bool nomenclature, const calc::SubstitutionColumns& substitution,
                             const ListSheetSource& listSheets, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), listSheets_(listSheets),
      slot_(estimateSlot)
{
    // With no temporary folder set, the path would shrink to a bare file name in the current
    // directory, so nothing is removed then.
    if (const QString& temp = startup::G().TempFolder; !temp.isEmpty())
        QFile::remove(temp + QStringLiteral("Browser.tmp"));
    // The work comes first, since the fills below read it, and the controls second, since the
    // fills write to them.
    work_ = LoadDefinerWork(estimateSlot, nomenclature, substitution);
    BuildControls();
    FillSummaryLists();
    setWindowTitle(Text(nomenclature ? 2024 : 2023));
    FillAvailableFieldList();
    FillKindLists();
    FillShownColumnList();
    ShowViewSettings();
    // Kind columns belong to the minute alone, so in the nomenclature their lists, buttons and
    // headings are hidden and the field lists take over the height.
    for (QWidget* kindControl : {static_cast<QWidget*>(ListView3), static_cast<QWidget*>(ListView4),
                                 static_cast<QWidget*>(Command1[RemoveKind]), static_cast<QWidget*>(Command1[AddKind]),
                                 static_cast<QWidget*>(SSPanel1[2]), static_cast<QWidget*>(SSPanel1[3])})
        kindControl->setVisible(!nomenclature);
    const int listHeight = ui::TwipsToPixelsY(nomenclature ? NomenclatureListHeightTwips : MinuteListHeightTwips);
    ListView1->setMinimumHeight(listHeight);
    ListView2->setMinimumHeight(listHeight);
    ListView3->setFixedHeight(ui::TwipsToPixelsY(KindListHeightTwips));
    ListView4->setFixedHeight(ui::TwipsToPixelsY(KindListHeightTwips));
    // The documented size, taller when the fonts need it.
    setFixedHeight(std::max(ui::TwipsToPixelsY(DefinerHeightTwips), sizeHint().height()));
    Command1[RemoveKind]->setEnabled(false);
    Command1[AddKind]->setEnabled(false);
    EnableAttributePanel(false);
    // Set last: until then ListView2_ItemClick ignores the selection changes caused by filling the
    // lists.
    definerLoaded_ = true;
}

void MinutesAttrib::BuildControls()
{
    setFixedWidth(ui::TwipsToPixelsX(DefinerWidthTwips));
    ListView1 = NewReportList(this, {Text(4441), QString()});
    // Has a class of its own for the Dropped callback, so the settings NewReportList gives the
    // other lists are repeated here.
    ListView2 = new ShownColumnListView(this);
    ListView2->setRootIsDecorated(false);
    ListView2->setHeaderLabels({Text(4441), Text(1634)});
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView3 = NewReportList(this, {Text(4441), Text(6156)});
    ListView4 = NewReportList(this, {Text(4441), Text(6156)});
    // The first column takes the spare width and the second keeps a fixed one. The event filter is
    // what lets the dialog know which list has the focus.
    for (QTreeWidget* list : {ListView1, static_cast<QTreeWidget*>(ListView2), ListView3, ListView4}) {
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        list->header()->resizeSection(1, ui::TwipsToPixelsX(LetterColumnTwips));
        list->installEventFilter(this);
    }
    // Caption numbers in the order of the button indexes. The same index goes to Command1_Click,
    // so changing the order of one without the other would put a caption on the wrong action.
    const std::array<int, ButtonCount> captions{123, 596, 802, 460, 408, 798, 883};
    for (int i = 0; i < ButtonCount; ++i) {
        Command1[std::size_t(i)] = new QPushButton(Text(captions[std::size_t(i)]), this);
        connect(Command1[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Command1[OkButton]->setDefault(true);
    Command1[RemoveField]->setEnabled(false);
    Command2 = new QPushButton(QLatin1Char(' ') + Text(998), this);
    connect(Command2, &QPushButton::clicked, this, &MinutesAttrib::Command2_Click);

    SSFrame1 = new QGroupBox(Text(5504), this);
    SSFrame1->setFixedWidth(ui::TwipsToPixelsX(AttributePanelWidthTwips));
    Combo1 = new QComboBox(SSFrame1);
    Combo1->setEditable(true);
    for (const char* format : NumberFormats)
        Combo1->addItem(QString::fromLatin1(format));
    Combo2 = new QComboBox(SSFrame1);
    Combo2->addItems({Text(784), Text(1375), Text(773)});
    Text1 = new QLineEdit(SSFrame1);
    // Three characters and the validator together keep the entry to whole numbers from 0 to 999.
    Text1->setMaxLength(3);
    Text1->setValidator(new QIntValidator(0, 999, Text1));
    Text2 = new QLineEdit(SSFrame1);
    Text2->setMaxLength(MaxNameBoxLength);
    Text3 = new QLineEdit(SSFrame1);
    Text4 = new QLineEdit(SSFrame1);
    // These boxes cannot be typed in. They act as buttons: eventFilter turns a mouse press on them
    // into a call of their click method.
    for (QLineEdit* box : {Text2, Text3, Text4}) {
        box->setReadOnly(true);
        box->installEventFilter(this);
    }
    Frame1 = new QPushButton(SSFrame1);
    LockCol = new QCheckBox(Text(7249), SSFrame1);
    Check3 = new QCheckBox(Text(7950), SSFrame1);
    Check4 = new QCheckBox(Text(7951), SSFrame1);
    SSCheck1 = new QCheckBox(Text(4604), SSFrame1);
    SumGroups = new QComboBox(SSFrame1);
    SumGroups->addItems({Text(8059), Text(8060), Text(8065), Text(8091)});
    Combo8 = new QComboBox(SSFrame1);
    // Entry 0 is column 1, so the combo's index is always one less than the column number.
    for (int c = 1; c <= SubstitutionLetterCount; ++c)
        Combo8->addItem(startup::ColumnNumberToLetters(c));
    Label1[10] = new QLabel(Text(7787), SSFrame1);
    Label5 = new QLabel(QStringLiteral("NOM RESERVE"), SSFrame1);
    Label5->setVisible(false);
    SSCheck2 = new QCheckBox(Text(7238), SSFrame1);
    Label2 = new QLabel(Text(7239), SSFrame1);
    Combo5 = new QComboBox(SSFrame1);
    Label4 = new QLabel(Text(7242), SSFrame1);
    Combo6 = new QComboBox(SSFrame1);
    Combo7 = new QComboBox(SSFrame1);
    Label3 = new QLabel(Text(7240), SSFrame1);
    Label3->setWordWrap(true);
    // Hidden at the start. A hidden widget takes no room in the grid, so the rows below them move
    // up.
    for (QWidget* control :
         {static_cast<QWidget*>(SSCheck2), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Combo5),
          static_cast<QWidget*>(Label4), static_cast<QWidget*>(Combo6), static_cast<QWidget*>(Combo7),
          static_cast<QWidget*>(Label3)})
        control->setVisible(false);
    auto* panel = new QGridLayout(SSFrame1);
    int row = 0;
    // `label` is the place in Label1, not the row; rows follow the order of the calls. The first
    // call, for instance, puts Label1[4] in row 0.
    const auto addRow = [&](int label, int caption, QWidget* control) {
        Label1[std::size_t(label)] = new QLabel(Text(caption), SSFrame1);
        panel->addWidget(Label1[std::size_t(label)], row, 0);
        panel->addWidget(control, row++, 1);
    };
    addRow(4, 1822, Text2);
    addRow(0, 2942, Combo1);
    addRow(1, 963, Combo2);
    addRow(7, 4984, Text1);
    addRow(3, 2358, Frame1);
    addRow(9, 2943, Text3);
    addRow(6, 6228, Text4);
    // The label is placed without moving `row` on, so the control added next lands beside it and
    // then advances the row.
    panel->addWidget(Label1[10], row, 0);
    panel->addWidget(Combo8, row++, 1);
    panel->addWidget(SumGroups, row++, 0, 1, 2);
    panel->addWidget(SSCheck2, row++, 0, 1, 2);
    panel->addWidget(Label2, row, 0);
    panel->addWidget(Combo5, row++, 1);
    panel->addWidget(Label4, row, 0);
    panel->addWidget(Combo6, row++, 1);
    panel->addWidget(Combo7, row++, 1);
    panel->addWidget(Label3, row++, 0, 1, 2);
    for (QWidget* box : {static_cast<QWidget*>(LockCol), static_cast<QWidget*>(Check3), static_cast<QWidget*>(Check4),
                         static_cast<QWidget*>(SSCheck1), static_cast<QWidget*>(Label5)})
        panel->addWidget(box, row++, 0, 1, 2);
    // `row` is now the first unused row. Giving it the stretch lets it take the spare height and
    // keeps the controls together at the top.
    panel->setRowStretch(row, 1);

    SSFrame2 = new QGroupBox(Text(1137), this);
    Combo4 = new QComboBox(SSFrame2);
    QStringList fonts = QFontDatabase::families();
    fonts.sort(Qt::CaseInsensitive);
    Combo4->addItems(fonts);
    Combo3 = new QComboBox(SSFrame2);
    for (int size : FontSizes)
        Combo3->addItem(QString::number(size));
    Frame2 = new QPushButton(SSFrame2);
    auto* view = new QHBoxLayout(SSFrame2);
    view->addWidget(Combo4, 1);
    view->addWidget(Combo3);
    view->addWidget(Frame2);

    // Combo1 is editable, so its text signal is used to catch typed formats as well as chosen
    // ones. It also fires when code changes the text, unlike the activated, clicked and textEdited
    // signals below, which follow the user's actions and stay quiet when the panel is filled.
    connect(Combo1, &QComboBox::currentTextChanged, this, &MinutesAttrib::Combo1_Click);
    connect(Combo2, &QComboBox::activated, this, &MinutesAttrib::Combo2_Click);
    connect(Text1, &QLineEdit::textEdited, this, &MinutesAttrib::Text1_Change);
    connect(Frame1, &QPushButton::clicked, this, &MinutesAttrib::Frame1_Click);
    connect(Frame2, &QPushButton::clicked, this, &MinutesAttrib::Frame2_Click);
    connect(LockCol, &QCheckBox::clicked, this, &MinutesAttrib::LockCol_Click);
    connect(Check3, &QCheckBox::clicked, this, &MinutesAttrib::Check3_Click);
    connect(Check4, &QCheckBox::clicked, this, &MinutesAttrib::Check4_Click);
    connect(SSCheck1, &QCheckBox::clicked, this, &MinutesAttrib::SSCheck1_Click);
    connect(SumGroups, &QComboBox::activated, this, &MinutesAttrib::SumGroups_Click);
    connect(Combo8, &QComboBox::activated, this, &MinutesAttrib::Combo8_Click);
    connect(SSCheck2, &QCheckBox::clicked, this, &MinutesAttrib::SSCheck2_Click);
    connect(Combo5, &QComboBox::activated, this, &MinutesAttrib::Combo5_Click);
    connect(Combo6, &QComboBox::activated, this, &MinutesAttrib::Combo6_Click);
    connect(Combo7, &QComboBox::activated, this, &MinutesAttrib::Combo7_Click);
    // Both signals are needed: currentItemChanged follows the keyboard and selections made by
    // code, while itemClicked also reports a click on the row that is already current.
    connect(ListView2, &QTreeWidget::itemClicked, this, &MinutesAttrib::ListView2_ItemClick);
    connect(ListView2, &QTreeWidget::currentItemChanged, this, &MinutesAttrib::ListView2_ItemClick);
    connect(ListView3, &QTreeWidget::currentItemChanged, this, [this] { KindList_Click(false); });
    connect(ListView4, &QTreeWidget::currentItemChanged, this, [this] { KindList_Click(true); });
    ListView2->Dropped = [this](int dragged, int target) { DropOnShownList(dragged, target); };

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Text(1642), this), 0, 0);
    grid->addWidget(new QLabel(Text(1641), this), 0, 2);
    grid->addWidget(ListView1, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(Command1[AddField]);
    moves->addWidget(Command1[RemoveField]);
    moves->addStretch();
    grid->addLayout(moves, 1, 1);
    grid->addWidget(ListView2, 1, 2);
    // Spans rows 0 to 4, beside the field lists, the kind lists and the font box; the button row
    // below runs across all four columns.
    grid->addWidget(SSFrame1, 0, 3, 5, 1);
    SSPanel1[2] = new QLabel(Text(6482), this);
    SSPanel1[3] = new QLabel(Text(6473), this);
    grid->addWidget(SSPanel1[3], 2, 0);
    grid->addWidget(SSPanel1[2], 2, 2);
    grid->addWidget(ListView3, 3, 0);
    auto* kindButtons = new QVBoxLayout;
    kindButtons->addWidget(Command1[AddKind]);
    kindButtons->addWidget(Command1[RemoveKind]);
    kindButtons->addStretch();
    grid->addLayout(kindButtons, 3, 1);
    grid->addWidget(ListView4, 3, 2);
    grid->addWidget(SSFrame2, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command2);
    buttons->addWidget(Command1[ResetButton]);
    buttons->addStretch();
    buttons->addWidget(Command1[OkButton]);
    buttons->addWidget(Command1[CancelButton]);
    grid->addLayout(buttons, 5, 0, 1, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

// An entry is added for each list sheet even when there is no workbook or it has too few sheets.
// The empty entry keeps the combo's index equal to the sheet number minus FirstListSheet.
void MinutesAttrib::FillSummaryLists()
{
    for (int sheet = FirstListSheet; sheet <= LastListSheet; ++sheet)
        Combo5->addItem(listSheets_.Book && sheet <= listSheets_.Book->sheetCount()
                            ? listSheets_.Book->sheet(sheet).name()
                            : QString());
    Combo5->setCurrentIndex(Combo5->count() - 1);
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot_)];
    // Entry 0 is the fixed text and code n stands at index n, so the index can serve as the
    // summary code. The names come from the slot's view definitions, not from work_.
    for (QComboBox* list : {Combo6, Combo7}) {
        list->addItem(Text(5881));
        for (int code = 1; code < SummaryCodeCount; ++code)
            list->addItem(defs[std::size_t(environment::SummaryCodeField(code))].ShownFieldName);
        list->setCurrentIndex(0);
    }
}

void MinutesAttrib::FillAvailableFieldList()
{
    ListView1->clear();
    const auto& dictionary = startup::G().MinuteFieldDictionary;
    for (int slot : AvailableFieldSlots(work_.ColumnWork)) {
        auto* item = new QTreeWidgetItem(ListView1, {dictionary[std::size_t(slot)].FieldCaption});
        // The field's slot travels with the row because the row number says nothing about it;
        // Command1_Click reads it back when adding or removing.
        item->setData(0, Qt::UserRole, slot);
    }
    // Adding is offered only while the attribute panel is off, so callers that switch the panel
    // must do it before calling this method.
    Command1[AddField]->setEnabled(ListView1->topLevelItemCount() > 0 && !SSFrame1->isEnabled());
}

void MinutesAttrib::FillShownColumnList()
{
    // The old items are passed in to build the new ones. Afterwards, pointers obtained from
    // SelectedItem() are no longer valid.
    items_ = columns::FillShownColumnList(work_, slot_, items_);
    ListView2->clear();
    for (const ShownItem& shown : items_) {
        auto* item = new QTreeWidgetItem(ListView2, {shown.Text, shown.Letter});
        item->setTextAlignment(1, Qt::AlignCenter);
        QFont font = item->font(0);
        font.setBold(shown.Kind != ShownItemKind::KindSubRow);
        item->setFont(0, font);
        // Red marks the description and the quantity, the two fields that the remove button
        // refuses to take out.
        const bool red = shown.Kind == ShownItemKind::Field &&
                         (shown.Slot == minute::SlotDescription || shown.Slot == minute::SlotQuantity);
        item->setForeground(0, shown.Kind != ShownItemKind::Field ? QColor(Qt::blue)
                               : red                              ? QColor(Qt::red)
                                                                  : QColor(Qt::black));
    }
    // The lock box is offered only as long as no kind header is among the shown columns.
    LockCol->setVisible(std::none_of(items_.begin(), items_.end(),
                                     [](const ShownItem& i) { return i.Kind == ShownItemKind::KindHeader; }));
}

void MinutesAttrib::FillKindLists()
{
    const auto& e = startup::G().Estimates;
    const std::size_t s = std::size_t(slot_);
    for (const bool labour : {false, true}) {
        QTreeWidget* list = labour ? ListView4 : ListView3;
        // Keeps the clearing and refilling from calling KindList_Click for rows that are about to
        // go.
        const QSignalBlocker quiet(list);
        list->clear();
        for (int i = 1; i <= KindsPerList; ++i) {
            // Supply kinds use their number as code and labour kinds add HourKindCodeBase: row 7
            // is code 7 in one list and the base plus 7 in the other.
            const qint16 code = qint16(labour ? i + minute::HourKindCodeBase : i);
            const QString name = labour ? e.HoursRateNames[s][std::size_t(i)] : e.SupplyKindNames[s][std::size_t(i)];
            new QTreeWidgetItem(list, {TwoDigits(i) + QStringLiteral(" - ") + name,
                                       Text(FindKindColumn(work_.Kinds, code) >= 0 ? 1634 : 4482)});
        }
    }
}

// Finds the row again by its identity, because a move or a new formula set changes the row
// numbers. When nothing matches, the first row is selected with a beep.
void MinutesAttrib::RebuildLists(const QString& identity)
{
    FillAvailableFieldList();
    FillKindLists();
    FillShownColumnList();
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].identity() == identity) {
            SelectShownItem(int(i));
            ListView2->setFocus();
            return;
        }
    SelectShownItem(0);
    ui::Beep();
    ListView2->setFocus();
}

void MinutesAttrib::SelectShownItem(int index)
{
    // topLevelItem gives null for an index outside the list, so an empty list or an index of -1
    // selects nothing.
    if (QTreeWidgetItem* item = ListView2->topLevelItem(index)) {
        ListView2->setCurrentItem(item);
        ListView2->scrollToItem(item);
    }
}

// Null when no row is current or the row has no item. The pointer leads into items_, so copy what
// is needed from it before the list is filled again.
const ShownItem* MinutesAttrib::SelectedItem() const
{
    const int index = ListView2->currentItem() ? ListView2->indexOfTopLevelItem(ListView2->currentItem()) : -1;
    return index >= 0 && index < int(items_.size()) ? &items_[std::size_t(index)] : nullptr;
}

void MinutesAttrib::ListView2_ItemClick()
{
    if (definerLoaded_)
        ShowColumnAttributes();
}

void MinutesAttrib::KindList_Click(bool labour)
{
    QTreeWidget* list = labour ? ListView4 : ListView3;
    const QTreeWidgetItem* item = list->currentItem();
    // The second column is the only mark of a kind's state. The comparison uses the same text
    // number, 4482, that FillKindLists writes for a kind not shown; change both together.
    const bool shown = item && item->text(1) != Text(4482);
    Command1[RemoveKind]->setEnabled(item && shown);
    Command1[AddKind]->setEnabled(item && !shown);
}

void MinutesAttrib::DropOnShownList(int dragged, int target)
{
    if (dragged < 0 || dragged >= int(items_.size()))
        return;
    // Taken before the move, which changes the order that `dragged` refers to. If the move is
    // refused, the lists are left alone and the user hears a beep.
    const QString identity = items_[std::size_t(dragged)].identity();
    if (!columns::DropOnShownList(work_, items_, dragged, target)) {
        ui::Beep();
        return;
    }
    RebuildLists(identity);
}

void MinutesAttrib::Command1_Click(int index)
{
    switch (index) {
    case AddField: {
        QTreeWidgetItem* item = ListView1->currentItem();
        if (ListView1->topLevelItemCount() == 0 || !item) {
            Command1[AddField]->setEnabled(ListView1->topLevelItemCount() > 0);
            ui::Beep();
            return;
        }
        const int slot = item->data(0, Qt::UserRole).toInt();
        // The new position is one past the number of rows, kind rows included: with 12 rows shown
        // it is 13. The last row is then selected as the new one.
        AddFieldColumn(work_, slot, ListView2->topLevelItemCount() + 1);
        FillAvailableFieldList();
        FillShownColumnList();
        SelectShownItem(ListView2->topLevelItemCount() - 1);
        ListView2->setFocus();
        return;
    }
    case RemoveField: {
        const ShownItem* item = SelectedItem();
        if (!item) {
            ui::Beep();
            return;
        }
        if (item->Kind != ShownItemKind::Field)
            return;
        if (item->Slot == minute::SlotDescription || item->Slot == minute::SlotQuantity) {
            ListView2->setFocus();
            ui::Beep();
            return;
        }
        // Copied because the fill below replaces items_ and `item` with it.
        const int slot = item->Slot;
        // Position 0 takes the field out of the shown columns; its width, formulas and other
        // settings stay in work_.
        work_.ColumnWork[std::size_t(slot)].PositionOfField = 0;
        FillShownColumnList();
        // Has to come before the available fields are filled, as the add button is enabled there
        // only when the panel is off.
        EnableAttributePanel(false);
        FillAvailableFieldList();
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
            if (ListView1->topLevelItem(i)->data(0, Qt::UserRole).toInt() == slot)
                ListView1->setCurrentItem(ListView1->topLevelItem(i));
        ListView1->setFocus();
        return;
    }
    case CancelButton:
        // ShowMinutePresentationDialog looks for this reply and then skips the new layout. Nothing
        // needs undoing, since the edits were made in work_.
        startup::G().DialogReply = QStringLiteral("CANCELED");
        reject();
        return;
    case OkButton: {
        const ui::BusyCursor busy;
        // The row order and the view settings are gathered into work_ before it is stored. The
        // list sheets come after, because they are built from the slot and not from work_.
        PositionsFromShownList(work_.ColumnWork, items_);
        ReadViewSettings();
        StoreDefinerWork(work_, slot_);
        if (!work_.WereFromNoms)
            BuildListColumnSheets(slot_, listSheets_);
        validated_ = true;
        accept();
        return;
    }
    case ResetButton:
        // No is the default button, so pressing Enter by reflex loses nothing. Even a confirmed
        // reset touches only work_ and can still be cancelled.
        if (ui::MsgBox(Text(2647), ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) == ui::vbYes) {
            ResetDefinerWork(work_);
            ShowViewSettings();
            FillKindLists();
        }
        FillAvailableFieldList();
        FillShownColumnList();
        ListView1->setFocus();
        return;
    case RemoveKind:
    case AddKind: {
        const ShownItem* shown = SelectedItem();
        // A kind can be removed from two places: its row among the shown columns, if that list had
        // the focus last, or else its row in the kind list used last. Adding always starts from a
        // kind list.
        const bool fromShown =
            index == RemoveKind && focusedList_ == FocusList::Shown && shown && shown->Kind != ShownItemKind::Field;
        QTreeWidget* list = kindListIsLabour_ ? ListView4 : ListView3;
        const QTreeWidgetItem* item = list->currentItem();
        if (!fromShown && !item) {
            ui::Beep();
            return;
        }
        // The row index plus one is the kind's number: row 6 is kind 7, with HourKindCodeBase
        // added for labour.
        const qint16 code = fromShown ? shown->KindCode
                                      : qint16(list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) + 1 +
                                               (kindListIsLabour_ ? minute::HourKindCodeBase : 0));
        // A negative answer means the kind was not added; the message is shown and the lists stay
        // as they are.
        if (index == AddKind && AddKindColumn(work_.Kinds, code) < 0) {
            ui::MsgBox(Text(3127), ui::vbExclamation);
            list->setFocus();
            return;
        }
        if (index == RemoveKind)
            RemoveKindColumn(work_.Kinds, code);
        FillKindLists();
        FillShownColumnList();
        QTreeWidget* kindList = IsLabourKind(code) ? ListView4 : ListView3;
        // Turns the code back into a row: 7 and the base plus 7 both leave 7, which is row 6. This
        // relies on the base being greater than 99.
        kindList->setCurrentItem(kindList->topLevelItem(code % minute::HourKindCodeBase - 1));
        KindList_Click(IsLabourKind(code));
        // The focus goes to where the result can be seen: the new column after adding, the kind's
        // own row after removing.
        if (index == AddKind) {
            SelectShownItem(ListView2->topLevelItemCount() - 1);
            ListView2->setFocus();
        } else {
            kindList->setFocus();
        }
        return;
    }
    default: return;
    }
}

void MinutesAttrib::Command2_Click()
{
    // Font and size live only in the combos until they are read, so they must be in work_ before
    // the editor opens on this dialog.
    ReadViewSettings();
    FormulaEditor editor(*this, FormulaEditor::Mode::FormulaSet, -1, this);
    database::RunModal(editor);
    if (!editor.Validated()) {
        ListView2->setFocus();
        return;
    }
    const ShownItem* item = SelectedItem();
    // A validated set can change any column, so all lists are rebuilt and the earlier selection is
    // looked up again, then the view settings are shown from work_.
    RebuildLists(item ? item->identity() : QString());
    ShowViewSettings();
}

void MinutesAttrib::ShowViewSettings()
{
    SetColourBox(Frame2, work_.MinuteExtendColorWork);
    const QSignalBlocker quietFont(Combo4);
    const QSignalBlocker quietSize(Combo3);
    // The match ignores case. A font that is not installed, or a size not in the list, leaves the
    // combo on its current entry.
    if (const int font = Combo4->findText(work_.MinuteFontNameWork, Qt::MatchFixedString); font >= 0)
        Combo4->setCurrentIndex(font);
    if (const int size = Combo3->findText(QString::number(work_.MinuteFontSizeWork)); size >= 0)
        Combo3->setCurrentIndex(size);
}

void MinutesAttrib::ReadViewSettings()
{
    if (!Combo4->currentText().isEmpty())
        work_.MinuteFontNameWork = Combo4->currentText();
    work_.MinuteFontSizeWork = qint16(Combo3->currentText().toInt());
}

// The lowest byte is red, then green, then blue: 0x00FF8000 gives red 0, green 128 and blue 255,
// written to the style sheet as #0080ff.
void MinutesAttrib::SetColourBox(QPushButton* box, quint32 colour)
{
    const QColor c(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    box->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
}

void MinutesAttrib::keyPressEvent(QKeyEvent* event)
{
    // Escape does not reach QDialog, which would close the dialog on it. Here it presses the
    // button that adds a kind, if that is visible and enabled.
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (Command1[AddKind]->isVisible() && Command1[AddKind]->isEnabled())
        Command1[AddKind]->click();
}

// Watches the four lists and the three read-only boxes. Events are only observed: each goes on to
// the base class, so selection and painting work as usual.
bool MinutesAttrib::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Text2)
            Text2_Click();
        else if (watched == Text3)
            Text3_Click();
        else if (watched == Text4)
            Text4_Click();
    } else if (event->type() == QEvent::FocusIn) {
        const std::array<QTreeWidget*, 4> lists{ListView1, ListView2, ListView3, ListView4};
        // Repaints all four lists each time, so exactly one carries the focus colour. It stays
        // when the focus moves on to a button.
        for (QTreeWidget* list : lists)
            SetListColour(list, list == watched);
        if (watched == ListView1) {
            focusedList_ = FocusList::Available;
            EnableAttributePanel(false);
        } else if (watched == ListView2) {
            focusedList_ = FocusList::Shown;
            ShowColumnAttributes();
        } else if (watched == ListView3 || watched == ListView4) {
            focusedList_ = watched == ListView3 ? FocusList::Supply : FocusList::Labour;
            // Kept when the focus later moves to the shown columns, so the kind buttons still know
            // which list was used last.
            kindListIsLabour_ = watched == ListView4;
            EnableAttributePanel(false);
            Command1[AddField]->setEnabled(false);
            Command1[RemoveField]->setEnabled(false);
            KindList_Click(kindListIsLabour_);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace columns
