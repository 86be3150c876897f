// The estimate window's key-press handler and the minute's picker lists, which a
// key typed in a kind, currency or user-list column opens over the cell.
#include "estimatewindow/MinuteToolsPart.h"

#include "estimate/environment/EnvironmentView.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinutePickerList.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/WindowSlots.h"

#include <QPushButton>
#include <QScopedValueRollback>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

constexpr int EditButtonHeight = 255; // twips
constexpr int KindListLimit = 99;
// Highest entry number handed to minute::PreselectedEntry for a user list. It matches the sheet
// rows below: rows 4 to 503 carry the numbers 0 to 499, so the three constants have to change
// together.
constexpr int UserListLimit = 499;
constexpr int FirstUserListRow = 4;
constexpr int LastUserListRow = 503;
// Columns that belong to a supply kind's group carry a content code in this range, and
// neighbouring columns of one group share the same code.
constexpr int FirstKindGroupCode = 1001;
constexpr int LastKindGroupCode = 1098;
// Environment pages of the fixed lists.
constexpr int EnvironLabourPage = 3;
constexpr int EnvironSupplyPage = 4;
constexpr int EnvironCurrencyPage = 8;
constexpr int CurrencyPageLockedBit = 0x4;

int PickerWidthTwips(int kind)
{
    switch (kind) {
    case minute::CurrencyPicker: return 1200;
    case minute::HoursPicker: return 4500;
    default: return 4000;
    }
}

// The user list of environment page `page` is present in the estimate's environment.
bool UserListPagePresent(int page, int secondWord, int thirdWord)
{
    // The presence flags are spread over two option words: the first nine pages use the second
    // word from bit 0x20 upwards, the later ones the third word from bit 0x1. Index 0 tests 0x20,
    // index 8 tests 0x2000 and index 9 tests 0x1 of the third word. The page has to be a user-list
    // page, since a lower one would give a negative shift.
    constexpr int PagesInSecondWord = 9;
    const int index = page - minute::FirstUserListPicker;
    return index < PagesInSecondWord ? (secondWord & (0x20 << index)) != 0
                                     : (thirdWord & (0x1 << (index - PagesInSecondWord))) != 0;
}

} // namespace

// Has to run before the minute sheet takes keys or edits: the other picker methods use the five
// lists and the button without testing for null. All six widgets are children of the minute view,
// so their geometry is relative to it.
void MinuteToolsPart::SetUpPickerLists()
{
    for (minute::MinutePickerList** list : {&SupplyList, &HoursList, &CurrencyList, &CustomList, &SortedCustomList}) {
        *list = new minute::MinutePickerList(View(2));
        connect(*list, &minute::MinutePickerList::Picked, this, [this](const QString& item) { PickerList_Pick(item); });
        connect(*list, &minute::MinutePickerList::Closed, this, [this] { ClosePickerList(); });
    }
    // Only this list sorts. It takes the entries that begin with the name, while CustomList keeps
    // the order in which FillUserList adds them.
    SortedCustomList->setSortingEnabled(true);
    EditButton = new QPushButton(View(2));
    // The open list keeps the focus: a click on the button is its jump.
    EditButton->setFocusPolicy(Qt::NoFocus);
    EditButton->hide();
    connect(EditButton, &QPushButton::clicked, this, [this] { EditButton_Click(); });
}

// ---------------------------------------------------------------- key press

void MinuteToolsPart::F1Book1_KeyPress(int index, int& keyAscii)
{
    // Whichever sheet the key comes from, the record of an edit in progress is dropped first. From
    // here on, setting keyAscii to 0 swallows the key, and returning without touching it lets the
    // key go on to the sheet.
    session_.Keys.EditInProgress = false;
    session_.Keys.EditStartRow = 0;
    session_.Keys.EditStartColumn = 0;
    if (index == EstimateSession::EstimateSheetIndex) {
        View(0)->setEnableProtection(true);
        return;
    }
    if (index == EstimateSession::EnvironSheetIndex) {
        session_.Window->FindOrDefault<environment::EnvironmentControls>().EnvironSheetKeyPress(keyAscii);
        return;
    }
    // A key arriving while the minute is still busy with an earlier one is swallowed, so it can
    // neither open a list nor raise a message.
    if (session_.Keys.MinuteKeyBusy) {
        keyAscii = 0;
        return;
    }
    if (!session_.Workbooks[2]->repaint())
        session_.Workbooks[2]->setRepaint(true);
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::Range selected = sheet.selection().areas.front();
    // Selections touching the first column or reaching the last one, digits and Escape pass
    // through unchanged. Digits therefore open no list here and can be typed as a code directly.
    // This test stands before the protection test, so none of these cases brings up the message
    // below.
    if (selected.col1 <= 1 || selected.col2 > sheet::MaxCols - 1 || (keyAscii >= '0' && keyAscii <= '9') ||
        keyAscii == ui::vbKeyEscape)
        return;
    const sheet::CellRef at = sheet.activeCell();
    // The protection test is skipped in the nomenclature ("N"). Elsewhere a locked cell gets a
    // message, the key is swallowed and the focus goes back to the active control. With grouped
    // rows, text 2045 becomes the message and text 2304 moves to its title.
    if (window_.TheWhereAmIString != QLatin1String("N") && !sheet.canEdit(at.row, at.col)) {
        if (session_.Minute.Map.TheRowsAreShownGrouped)
            ui::MsgBox(Text(2045), ui::vbExclamation, Text(2304));
        else
            ui::MsgBox(Text(2304), ui::vbExclamation);
        keyAscii = 0;
        window_.GiveFocusTOActiveControl();
        return;
    }
    // A list serves one line only, so with several rows selected the key passes through.
    if (selected.row1 != selected.row2)
        return;
    int kind = 0;
    // The key only triggers the list: it is swallowed so that the character does not also land in
    // the cell.
    if (minute::MinutePickerList* list = PickerListOfColumn(at.col, kind)) {
        keyAscii = 0;
        OpenPickerList(list, kind);
    }
}

// Tests the supply kind groups first, then the fixed currency, supply and time columns, then the
// user columns. `kind` is written only when a list is returned. For a user column it is the number
// of the environment page that holds the entries.
minute::MinutePickerList* MinuteToolsPart::PickerListOfColumn(int col, int& kind)
{
    const minute::ColumnMap& map = session_.Minute.Map;
    // Answers -1 for a column outside the map, so the look-back to col - 1 and col - 2 below also
    // works at the left edge.
    const auto code = [&map](int c) {
        return c >= 1 && c < minute::MapColumnCount ? int(map.ColumnContentCodes[std::size_t(c)]) : -1;
    };
    const int content = code(col);
    // With columns 7, 8 and 9 all coded 1005, only column 8 qualifies: column 7 has a different
    // code before it, and column 9 finds 1005 two columns back as well.
    if (content >= FirstKindGroupCode && content <= LastKindGroupCode) {
        // The second column of a supply kind's group holds its currency.
        if (code(col - 1) != content || code(col - 2) == content)
            return nullptr;
        kind = minute::CurrencyPicker;
        return CurrencyList;
    }
    if (col == map.GetTheColFromField(minute::SlotLocalDouble)) {
        kind = minute::CurrencyPicker;
        return CurrencyList;
    }
    if (col == map.GetTheColFromField(minute::SlotSupplyKind)) {
        kind = minute::SupplyPicker;
        return SupplyList;
    }
    if (col == map.GetTheColFromField(minute::SlotTimeKind)) {
        kind = minute::HoursPicker;
        return HoursList;
    }
    const auto& defs = G().Estimates.ViewColumnDefs[std::size_t(window_.QuotationID)];
    for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field) {
        // A user column has a list only if it is placed in the view, flagged as a list box, tied
        // to a user-list page and shown in this very column.
        const startup::ColumnDefinition& def = defs[std::size_t(field)];
        if (def.PositionOfField > 0 && def.ListBox && def.SummarySheet >= minute::FirstUserListPicker &&
            def.SummarySheet <= minute::LastUserListPicker && map.GetTheColFromField(field) == col) {
            kind = def.SummarySheet;
            // The choice between the two lists has to use the same NameComesFirst test as
            // OpenPickerList and OpenPickerListOfKind. Otherwise the entries would be filled into
            // one list and read from the other.
            return minute::NameComesFirst(session_.Options.ThirdEnvirWord, session_.Minute.Map.ThereAreRowInColsShown)
                       ? SortedCustomList
                       : CustomList;
        }
    }
    return nullptr;
}

// Returning true refuses the edit, either because a list has just been asked for or because one is
// already open.
bool MinuteToolsPart::PickerListInsteadOfEdit(const QString& editString)
{
    // OpenPickerList starts an edit of its own. While it does so, the edit is let through instead
    // of leading to another list.
    if (session_.Keys.OpeningPickerList)
        return false;
    for (const QWidget* list :
         {static_cast<QWidget*>(SupplyList), static_cast<QWidget*>(HoursList), static_cast<QWidget*>(CurrencyList),
          static_cast<QWidget*>(CustomList), static_cast<QWidget*>(SortedCustomList)})
        if (list->isVisible())
            return true;
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::Range selected = sheet.selection().areas.front();
    if (selected.row1 != selected.row2 || selected.col1 <= 1 || selected.col2 >= sheet::MaxCols)
        return false;
    const int col = sheet.activeCell().col;
    int kind = 0;
    minute::MinutePickerList* list = PickerListOfColumn(col, kind);
    if (!list)
        return false;
    const int content = session_.Minute.Map.ColumnContentCodes[std::size_t(col)];
    const bool groupCurrency = content >= FirstKindGroupCode && content <= LastKindGroupCode;
    // The currency column of a supply kind's group opens its list on a single digit or a formula
    // start. The other list columns open theirs when the edit begins with the text already shown,
    // or by double click. So with "12" in a supply kind column, an edit starting with "12" opens
    // the list, while a typed "3" edits the cell. An empty cell opens it only by double click.
    const bool digitOrFormula =
        (editString.size() == 1 && editString.at(0).isDigit()) || editString.startsWith(QLatin1Char('='));
    const QString shown = sheet.entryText(sheet.activeCell().row, col);
    const bool fromContent = (editString == shown && !shown.isEmpty()) || session_.Keys.EditStartedByDoubleClick;
    if (groupCurrency ? !digitOrFormula : !fromContent)
        return false;
    OpenPickerList(list, kind);
    return true;
}

// Row 16 with the label "Site" gives "Site [012]" when the name comes first, and "012 - Site"
// otherwise. Rows without a label are left out in the first form. In the second they follow the
// labelled ones as a bare number, so an undefined code can still be picked.
void MinuteToolsPart::FillUserList(minute::MinutePickerList* list, int page, bool nameFirst)
{
    list->clear();
    const sheet::Sheet& entries = Frame().EnvironWorkbook().sheet(page);
    QStringList used;
    QStringList free;
    for (int row = FirstUserListRow; row <= LastUserListRow; ++row) {
        const QString number = QStringLiteral("%1").arg(row - FirstUserListRow, 3, 10, QLatin1Char('0'));
        const QString label = entries.text(row, 2);
        if (nameFirst) {
            if (!label.isEmpty())
                used << label + QStringLiteral(" [") + number + QLatin1Char(']');
        } else if (label.isEmpty()) {
            free << number + QStringLiteral(" - ");
        } else {
            used << number + QStringLiteral(" - ") + label;
        }
    }
    list->addItems(used + free);
}

void MinuteToolsPart::OpenPickerList(minute::MinutePickerList* list, int kind)
{
    QString proposed;
    int cancel = 0;
    {
        // The flag covers only the call that starts the edit and falls back at the end of this
        // block, also when the edit is then cancelled.
        const QScopedValueRollback<bool> opening(session_.Keys.OpeningPickerList, true);
        MinuteView().F1Book2_StartEdit(proposed, cancel);
    }
    // The minute view can refuse the edit through `cancel`; no list is filled or shown then.
    if (cancel != 0)
        return;
    const bool nameFirst =
        minute::NameComesFirst(session_.Options.ThirdEnvirWord, session_.Minute.Map.ThereAreRowInColsShown);
    const bool userList = kind >= minute::FirstUserListPicker;
    if (userList) {
        FillUserList(list, kind, nameFirst);
    } else {
        list->clear();
        list->addItems(kind == minute::CurrencyPicker ? session_.Minute.CurrencyList
                       : kind == minute::HoursPicker  ? session_.Minute.HoursList
                                                      : session_.Minute.SupplyList);
    }
    sheet::SheetView* view = View(2);
    // The list is placed over the active cell. All positions stay in twips until setGeometry
    // converts them to pixels.
    const sheet::CellRef at = view->sheet().activeCell();
    int left = 0, top = 0, cellWidth = 0, cellHeight = 0;
    view->RangeToTwips(at.row, at.col, at.row, at.col, left, top, cellWidth, cellHeight);
    const int width = PickerWidthTwips(kind);
    const int height = minute::PickerListHeight(list->count());
    // Inside the sheet, its button under it.
    if (top + height + EditButtonHeight > view->Height())
        top = view->Height() - height - (kind == minute::CurrencyPicker ? 0 : EditButtonHeight);
    if (left + width > view->Width())
        left = view->Width() - width;
    // The texts are read back from the widget rather than from their source, because
    // SortedCustomList may have reordered them and the index found below must be a row of the list
    // as shown.
    const QStringList items = [list] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }();
    const int preselected = minute::PreselectedEntry(items, view->sheet().text(at.row, at.col), userList, nameFirst,
                                                     userList ? UserListLimit : KindListLimit);
    if (preselected >= 0)
        list->setCurrentRow(preselected);
    list->setGeometry(ui::TwipsToPixelsX(left), ui::TwipsToPixelsY(top), ui::TwipsToPixelsX(width),
                      ui::TwipsToPixelsY(height));
    EditButton->setGeometry(list->x(), list->y() + list->height(), list->width(), ui::TwipsToPixelsY(EditButtonHeight));
    EditButton->setText(Text(2285));
    EditButton->show();
    EditButton->raise();
    // Kept for PickerList_Pick and EditButton_Click, which need it to extract the code from an
    // entry.
    PickerListKind = kind;
    list->show();
    list->raise();
    list->setFocus();
}

// Goes by the last kind opened, not by what is visible; PickerListKind is not reset when a list
// closes.
minute::MinutePickerList* MinuteToolsPart::OpenPickerListOfKind() const
{
    switch (PickerListKind) {
    case minute::CurrencyPicker: return CurrencyList;
    case minute::HoursPicker: return HoursList;
    case minute::SupplyPicker: return SupplyList;
    default:
        return minute::NameComesFirst(session_.Options.ThirdEnvirWord, session_.Minute.Map.ThereAreRowInColsShown)
                   ? SortedCustomList
                   : CustomList;
    }
}

void MinuteToolsPart::PickerList_Pick(const QString& item)
{
    QString code = minute::PickedCode(
        item, PickerListKind >= minute::FirstUserListPicker,
        minute::NameComesFirst(session_.Options.ThirdEnvirWord, session_.Minute.Map.ThereAreRowInColsShown));
    // The value is stored before the list closes, because ClosePickerList abandons an edit still
    // open in the minute view.
    MinuteView().StoreTypedMinuteValue(code);
    ClosePickerList();
}

// Common end of a pick, of a list closed without one and of the edit button. It hides all the
// lists without asking which was open, then drops the pending edit and returns the focus.
void MinuteToolsPart::ClosePickerList()
{
    for (QWidget* list : {static_cast<QWidget*>(SupplyList), static_cast<QWidget*>(HoursList),
                          static_cast<QWidget*>(CurrencyList), static_cast<QWidget*>(CustomList),
                          static_cast<QWidget*>(SortedCustomList), static_cast<QWidget*>(EditButton)})
        list->hide();
    if (View(2)->isEditing())
        View(2)->abandonEdit();
    window_.GiveFocusTOActiveControl();
}

// The button under a list: the picked code is stored, then the environment page that
// defines it opens on its row.
void MinuteToolsPart::EditButton_Click()
{
    minute::MinutePickerList* list = OpenPickerListOfKind();
    const int kind = PickerListKind;
    const bool userList = kind >= minute::FirstUserListPicker;
    QString code;
    if (QListWidgetItem* item = list->currentItem())
        code = minute::PickedCode(
            item->text(), userList,
            minute::NameComesFirst(session_.Options.ThirdEnvirWord, session_.Minute.Map.ThereAreRowInColsShown));
    // Turns the padded code into a plain number: "012" is stored as "12", and the same number
    // later selects the row. A list without a current entry yields 0.
    const int number = code.toInt();
    code = QString::number(number);
    MinuteView().StoreTypedMinuteValue(code);
    const estimatefile::EstimateOptions& options = session_.Options;
    // Only the jump is refused, when the currency page is locked or the user-list page is absent
    // from the estimate. The picked code has already been stored.
    const bool refused = (kind == minute::CurrencyPicker && (options.SecondEnvirWord & CurrencyPageLockedBit)) ||
                         (userList && !UserListPagePresent(kind, options.SecondEnvirWord, options.ThirdEnvirWord));
    if (refused) {
        ClosePickerList();
        ui::MsgBox(Text(kind == minute::CurrencyPicker ? 3872 : 7243), ui::vbExclamation, Text(2833));
        window_.GiveFocusTOActiveControl();
        return;
    }
    ClosePickerList();
    const sheet::Sheet& minuteSheet = session_.Workbooks[2]->sheet(1);
    // The open task and the sheet position are kept before MenuStrip switches the view, so the
    // return button can lead back to them.
    Jump.TaskOpenAtJump = session_.TaskCurrentlyOpen;
    Jump.ReturnPosition = {minuteSheet.topRow(), minuteSheet.leftCol(), minuteSheet.activeCell().row,
                           minuteSheet.activeCell().col};
    if (!userList)
        CommandX5->setText(
            Text(window_.TheWhereAmIString == QLatin1String("N") ? ReturnToNomenclatureText : ReturnToMinuteText));
    // The fixed lists have pages of their own, while for a user list the kind already is the page
    // number.
    const int page = kind == minute::CurrencyPicker ? EnvironCurrencyPage
                     : kind == minute::SupplyPicker ? EnvironSupplyPage
                     : kind == minute::HoursPicker  ? EnvironLabourPage
                                                    : kind;
    window_.MenuStrip(QStringLiteral("E"));
    // MenuStrip may not have reached the environment, and the workbook may have fewer sheets than
    // the page asks for. In both cases no return button appears and no cell is selected.
    if (window_.TheWhereAmIString != QLatin1String("E") || page > Frame().EnvironWorkbook().sheetCount())
        return;
    ShowReturnButton();
    Frame().EnvironWorkbook().setCurrentSheet(page);
    sheet::Sheet& target = Frame().EnvironWorkbook().sheet(page);
    target.setTopLeft(target.topRow(), 1);
    // The reverse of the numbering in FillUserList: code 12 goes to row 16. The fixed pages use
    // the same offset.
    target.setActiveCell(number + FirstUserListRow, 2);
    View(1)->ShowActiveCell();
    window_.GiveFocusTOActiveControl();
}

} // namespace estimatewindow
