/*
 * Shows a group's composition in a spreadsheet control and, in edit mode, lets it be typed,
 * pasted, dropped into and saved. ShowGroup loads the stored rows and sets IntelliGroup,
 * priceBook_ and layout_, on which the other methods depend: a calculation group keeps its rows on
 * one sheet and its calculation on another, a plain group has a single sheet. Changes set
 * BooklWasChanged, which RecordTheCurrentGroupShown and RecordTheSpreadsheet test before writing
 * to the base or the cache. One undo step is kept as a copy of the whole workbook, so it must be
 * taken before the change it covers.
 */
#include "groups/GroupComposition.h"
#include "sheetdialogs/PasteSpecial.h"

#include "groups/GroupCompositionRows.h"
#include "groups/GroupWorkbook.h"
#include "groups/ListGroupMatrix.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/WindowDrag.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/Globals.h"
#include "transfer/GroupComponents.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

namespace groups {

using startup::Text;

namespace {

// Header row and row headings of the composition, in twips.
constexpr int HeaderHeight = 512;
constexpr int RowHeaderWidth = 500;
// A drop this near the top of the sheet goes before the row pointed at.
constexpr int TopDropZone = 600;
// A calculation group's zone reaches below its two heading rows.
constexpr int CalcDropZoneExtra = 950;
// In twips; DragOver converts it to pixels.
constexpr int BarHeight = 30;
constexpr int Combo2Width = 990;
// Rows offered below the composition for typing new ones in edit mode.
constexpr int SpareEditRows = 200;
// The prefix of formulas copied from another workbook.
const QString OtherBookPrefix = QStringLiteral("[F1Book1]");
// Captions above the sheet: a plain group, a calculation group.
constexpr int PlainCaption = 4507;
constexpr int CalcCaption = 2805;
// The information frame: name, reference, unit, selling price; the article keys.
constexpr std::array<int, 4> InfoCaptions = {9109, 9110, 9111, 9112};
constexpr int KeysCaption = 9113;
constexpr int NoKeysCaption = 9114;
constexpr int LastKeyMessage = 3172;
// Items of the field-name list and of the row-kind list of virtual rows.
constexpr std::array<int, 11> FieldNameTexts = {6605, 5487, 4760, 6448, 5758, 1597, 6277, 6458, 1599, 5468, 1656};
// These lists get an empty item in front, so the first text is item 1.
constexpr std::array<int, 6> RowKindTexts = {4630, 5149, 5886, 1270, 6708, 3651};
constexpr int Combo3Width = 2080;
constexpr int Combo4Width = 1490;
// A calculation-sheet column feeding a sub-group row: its first rows are marked.
constexpr int MarkedColumnRows = 500;
// A column narrower than this is set to the width below; a wider one keeps the user's width.
constexpr int MarkedColumnMinWidth = 1500;
constexpr int MarkedColumnWidth = 2500;
constexpr sheet::Color MarkedColumnFill = 0x00FFFF00;  // RGB(0, 255, 255)
constexpr sheet::Color MarkedColumnTitle = 0x00C000C0; // RGB(192, 0, 192)
constexpr int MarkedColumnText = 7551;

bool IsPlainArea(const sheet::Range& r)
{
    // Areas starting before row 1 or column 1 fail this test, and C_Clear passes over them.
    return r.row1 >= 1 && r.col1 >= 1;
}

// Runs a step of the sheet engine: false when it failed.
template <class Step> bool SheetStep(Step&& step)
{
    // Only errors of the sheet engine are turned into false; other exceptions still reach the
    // caller.
    try {
        step();
        return true;
    } catch (const sheet::Error&) {
        return false;
    }
}

} // namespace

GroupComposition::GroupComposition(CompositionHost& host, QWidget* parent) : QObject(parent), host_(host)
{
    Panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(Panel);
    layout->setContentsMargins(0, 0, 0, 0);
    Label4 = new QLabel(Panel);
    F1BookGROUP1 = new sheet::SheetView(Panel);
    F1BookGROUP1->setObjectName(QStringLiteral("F1BookGROUP1"));
    F1BookGROUP1->setIndex(1);
    ApplySeparator();
    Frame7 = new QFrame(Panel);
    auto* info = new QGridLayout(Frame7);
    info->setContentsMargins(2, 2, 2, 2);
    const std::array<int, 4>& captions = InfoCaptions;
    for (std::size_t i = 0; i < Labels53To56.size(); ++i) {
        // Each caption and its value take two neighbouring columns: 0 and 1, then 2 and 3, up to
        // 7. The lock label lands in column 8.
        info->addWidget(new QLabel(Text(captions[i]), Frame7), 0, int(2 * i));
        Labels53To56[i] = new QLabel(Frame7);
        Labels53To56[i]->setObjectName(QStringLiteral("Label%1").arg(53 + int(i)));
        info->addWidget(Labels53To56[i], 0, int(2 * i + 1));
    }
    Image2 = new QLabel(Text(5171), Frame7);
    Image2->setStyleSheet(QStringLiteral("color: darkred; font-weight: bold"));
    Image2->hide();
    info->addWidget(Image2, 0, int(2 * Labels53To56.size()));
    auto* keys = new QHBoxLayout;
    Label6 = new QLabel(Text(KeysCaption), Frame7);
    keys->addWidget(Label6);
    const std::array<int, 5> keyTexts = {4439, 4440, 4438, 4437, 4436};
    for (std::size_t i = 0; i < SSCheck1.size(); ++i) {
        SSCheck1[i] = new QCheckBox(Text(keyTexts[i]).trimmed(), Frame7);
        keys->addWidget(SSCheck1[i]);
        // clicked fires only for the user, so the setChecked calls in RestoreArticleKeys and
        // SSCheck1_Click do not call the handler again.
        connect(SSCheck1[i], &QCheckBox::clicked, this, [this, i] { SSCheck1_Click(i); });
    }
    // Has to follow the loop above, since it sets the boxes created there.
    RestoreArticleKeys();
    Label10 = new QLabel(Text(NoKeysCaption), Frame7);
    keys->addWidget(Label10);
    keys->addStretch();
    info->addLayout(keys, 1, 0, 1, int(2 * Labels53To56.size() + 1));
    SetUpLegend(Panel);
    auto* caption = new QHBoxLayout;
    caption->addWidget(Label4);
    caption->addStretch();
    caption->addWidget(Legend);
    layout->addLayout(caption);
    layout->addWidget(F1BookGROUP1, 1);
    SetUpSheetTabs();
    layout->addWidget(SheetTabs);
    layout->addWidget(Frame7);
    // The drop bar and the lists below are children of the sheet control, so their positions are
    // relative to it and they are drawn over the cells.
    Frame2 = new QFrame(F1BookGROUP1);
    Frame2->setStyleSheet(QStringLiteral("background: black"));
    Frame2->hide();
    connect(F1BookGROUP1, &sheet::SheetView::StartEdit, this, &GroupComposition::StartEdit);
    connect(F1BookGROUP1, &sheet::SheetView::EndEdit, this, &GroupComposition::EndEdit);
    connect(F1BookGROUP1, &sheet::SheetView::KeyDown, this, &GroupComposition::KeyDown);
    connect(F1BookGROUP1, &sheet::SheetView::SelChange, this, &GroupComposition::SelChange);
    Combo2 = new QComboBox(F1BookGROUP1);
    Combo2->hide();
    connect(Combo2, &QComboBox::activated, this, &GroupComposition::Combo2_Click);
    // The lists of a virtual row: an empty item, then their texts.
    const auto textList = [this](std::span<const int> texts, bool upper) {
        auto* combo = new QComboBox(F1BookGROUP1);
        combo->addItem(QString());
        for (int text : texts)
            combo->addItem(Text(text));
        combo->hide();
        connect(combo, &QComboBox::activated, this, [this, combo, upper] { ComboText_Click(combo, upper); });
        return combo;
    };
    Combo3 = textList(FieldNameTexts, false);
    Combo4 = textList(RowKindTexts, true);
    Timer6 = new QTimer(this);
    // The timer fires once, 100 ms after EndEdit starts it, so the column is coloured when the
    // entry is over and not from inside the edit handler.
    Timer6->setSingleShot(true);
    Timer6->setInterval(100);
    connect(Timer6, &QTimer::timeout, this, &GroupComposition::Timer6_Timer);
    connect(F1BookGROUP1, &sheet::SheetView::Modified, this, [this] { BooklWasChanged = true; });
    connect(F1BookGROUP1, &sheet::SheetView::DragOver, this,
            [this](QObject*, int x, int y, int state) { DragOver(x, y, state); });
    connect(F1BookGROUP1, &sheet::SheetView::DragDrop, this, [this](QObject*, int x, int y) { DragDrop(x, y); });
    // Comes last because it uses nearly all the widgets made above. Number 0 stands for no group
    // and shows an empty composition.
    ShowGroup(0);
}

GroupComposition::~GroupComposition() = default;

sheet::Sheet& GroupComposition::Rows() const
{
    // The sheet number depends on IntelliGroup, so a reference taken before ShowGroup changes that
    // flag may point to the wrong sheet.
    return F1BookGROUP1->workbook().sheet(IntelliGroup ? RowsSheet : 1);
}

void GroupComposition::ApplySeparator()
{
    // Only the first character of the setting is used, with a comma when it is empty. ShowGroup
    // and UndoLastCommand call this again after replacing the workbook's content.
    F1BookGROUP1->workbook().setDecimalSeparator(
        startup::G().DecimalSeparator.isEmpty() ? QLatin1Char(',') : startup::G().DecimalSeparator.at(0));
}

bool GroupComposition::OnRowsSheet() const
{
    return F1BookGROUP1->workbook().currentSheet() == (IntelliGroup ? RowsSheet : 1);
}

bool GroupComposition::IsVirtualRow(int row) const
{
    // The order of the tests matters: Row() refers to the visible sheet, so the text is looked up
    // only when that is the rows sheet.
    return IntelliGroup && OnRowsSheet() && IsVirtualRowFile(Rows().text(row, BaseFileCol));
}

// Showing.

void GroupComposition::ShowGroup(int groupIndex)
{
    sheet::Workbook& book = F1BookGROUP1->workbook();
    // The former repaint state is restored at the end rather than simply switched on, so a caller
    // that had already stopped repainting keeps it stopped.
    const bool repaint = book.repaint();
    book.setRepaint(false);
    // An unfinished entry or a pending column marking belongs to the group shown before and must
    // not reach the new one.
    F1BookGROUP1->abandonEdit();
    Timer6->stop();
    const dao::Database& base = host_.Base();
    // The presence of this table makes the base a price book, which adds a quantity column to the
    // query below and changes which entries and drops are accepted.
    priceBook_ = dao::ErrorNumberOf([&] { base.TableDefs()[QStringLiteral("ZizaZuvo")]; }) == 0;
    // Cleared first and set again only by a successful load. If the calculation cannot be loaded,
    // the group is shown as a plain one.
    IntelliGroup = false;
    if (groupIndex > 0 && HoldsGroupCalc(base, groupIndex)) {
        QString error;
        IntelliGroup = LoadGroupCalcWorkbook(base, host_.GroupBasePath(), groupIndex, book, error);
        if (!IntelliGroup && !host_.CheckRunning())
            ui::MsgBox(error, ui::vbCritical);
    }
    if (!IntelliGroup)
        book.clear();
    ApplySeparator();
    // Set before any row is written, because firstRow() and the column writers depend on both
    // flags.
    layout_ = {priceBook_, IntelliGroup};
    if (IntelliGroup)
        book.setCurrentSheet(RowsSheet);
    sheet::Sheet& rows = Rows();
    LayOutComposition(rows, layout_);
    book.setShowTabs(IntelliGroup);
    F1BookGROUP1->setHdrHeight(HeaderHeight);
    F1BookGROUP1->setHdrWidth(RowHeaderWidth);
    shownGroupIndex_ = groupIndex;
    // Starts one above the first row and is raised before each write. With no stored rows it stays
    // at firstRow() - 1, which the calls below read as an empty composition.
    int row = layout_.firstRow() - 1;
    bool plainBaseRow = false;
    if (groupIndex > 0)
        dao::ErrorNumberOf([&] {
            dao::RowReader read = base.ReadRows(
                QStringLiteral("SELECT ArticleQuantity, ArticleDescription, ArticleReference, ArticleFamilly, "
                               "ArticleSupplier, ArticleUserField, ArticlePath, ArticleDatabase, ArticleFutureUse%1 "
                               "FROM ArticlesInGroup WHERE AuxGroupIndex = ? ORDER BY ArticleOrder")
                    .arg(priceBook_ ? QStringLiteral(", ZizaZuvoQuantity") : QString()),
                {groupIndex});
            book.beginBulkWrite();
            while (read.Next()) {
                StoredRow stored;
                stored.quantity = read.Value(0).toDouble();
                stored.description = read.Value(1).toString();
                stored.reference = read.Value(2).toString();
                stored.family = read.Value(3).toString();
                stored.supplier = read.Value(4).toString();
                stored.userField = read.Value(5).toString();
                stored.directory = read.Value(6);
                stored.baseFile = read.Value(7).toString();
                stored.futureUse = read.Value(8);
                // Column 9 exists in the query only for a price book.
                if (priceBook_)
                    stored.priceBookQuantity = read.Value(9).toDouble();
                const bool virtualRow = IntelliGroup && IsVirtualRowFile(stored.baseFile);
                // One ordinary article row is enough to show the key boxes. Virtual rows of a
                // calculation group do not count.
                plainBaseRow = plainBaseRow || (!virtualRow && IsPlainBaseFile(stored.baseFile));
                WriteCompositionRow(rows, ++row, stored, layout_);
            }
            book.endBulkWrite();
        });
    // Rows the workbook kept below the stored ones go.
    if (IntelliGroup && rows.lastRow() > row)
        rows.clear({row + 1, 1, rows.lastRow(), sheet::MaxCols}, sheet::ClearKind::All);
    // Must follow the loading, since it sizes, formats and protects the sheet according to the
    // last row written.
    FinishLayout(row);
    if (IntelliGroup) {
        if (host_.InEditMode())
            LayOutVirtualRows(rows, row);
        rows.setSelection(sheet::Range::cell(FirstCalcRow, 1));
        book.setCurrentSheet(CalcSheet);
        book.sheet(CalcSheet).setTopLeft(1, 1);
        // Calculated only now, when the rows that the calculation can refer to are in place.
        book.recalcAll();
        book.setAutoRecalc(true);
    }
    ShowInformation(groupIndex, plainBaseRow);
    book.setRepaint(repaint);
    RefreshSheetTabs();
    // Drops the undo step of the former group. It also sets BooklWasChanged, so the flag has to be
    // cleared after this call or the group just loaded would count as edited.
    CommitAndBeginSheetTrans(QString());
    BooklWasChanged = false;
}

void GroupComposition::ShowInformation(int groupIndex, bool plainBaseRow)
{
    Label4->setText(Text(IntelliGroup ? CalcCaption : PlainCaption));
    // Starts as four empty texts, which stay if no group is shown or the read fails.
    QStringList values(int(Labels53To56.size()));
    if (groupIndex > 0)
        dao::ErrorNumberOf([&] {
            dao::RowReader read = host_.Base().ReadRows(
                QStringLiteral("SELECT GroupName, GroupReference, GroupUnit, GroupSellingPrice FROM Groups "
                               "WHERE MasterGroupIndex = ?"),
                {groupIndex});
            if (!read.Next())
                return;
            for (int i = 0; i < 3; ++i)
                values[i] = read.Value(i).toString();
            const double price = read.Value(3).toDouble();
            // A zero price is shown as a text of its own instead of 0.00.
            values[3] = price == 0 ? Text(1140) : startup::FormatShownNumber(price, QStringLiteral("0.00"));
        });
    for (std::size_t i = 0; i < Labels53To56.size(); ++i)
        Labels53To56[i]->setText(values[int(i)]);
    Frame7->setVisible(!host_.InEditMode() && groupIndex > 0);
    Image2->setVisible(groupIndex > 0 && host_.ShownGroupLocked());
    // The key boxes and Label10 exclude each other: the boxes appear when at least one ordinary
    // article row was loaded.
    for (QCheckBox* box : SSCheck1)
        box->setVisible(plainBaseRow);
    Label6->setVisible(plainBaseRow);
    Label10->setVisible(!plainBaseRow);
    ShowLegend();
}

std::array<bool, 5> GroupComposition::ArticleKeys() const
{
    std::array<bool, 5> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = SSCheck1[i]->isChecked();
    return keys;
}

void GroupComposition::RestoreArticleKeys()
{
    // With no key switched on, all five are, and the completed set is stored back, so the shared
    // setting has at least one key on after this.
    std::array<bool, 5> keys = transfer::G().GroupArticleKeys;
    if (std::none_of(keys.begin(), keys.end(), [](bool on) { return on; }))
        keys.fill(true);
    for (std::size_t i = 0; i < keys.size(); ++i)
        SSCheck1[i]->setChecked(keys[i]);
    transfer::G().GroupArticleKeys = keys;
}

void GroupComposition::SSCheck1_Click(std::size_t index)
{
    host_.ReinitTimer10();
    std::array<bool, 5> keys = ArticleKeys();
    if (std::none_of(keys.begin(), keys.end(), [](bool on) { return on; })) {
        ui::MsgBox(Text(LastKeyMessage), ui::vbExclamation);
        // The box just switched off was the last one, so it is switched on again. The local copy
        // is corrected too, because that copy is what gets stored.
        SSCheck1[index]->setChecked(true);
        keys[index] = true;
    }
    transfer::G().GroupArticleKeys = keys;
}

void GroupComposition::FinishLayout(int lastRow)
{
    sheet::Sheet& rows = Rows();
    // One row beyond the last is formatted as well. An empty composition has lastRow at firstRow()
    // - 1, and its first row is formatted.
    const int formatted = std::max(layout_.firstRow(), lastRow + 1);
    FormatCompositionRows(rows, formatted, layout_);
    SetRowCount(lastRow);
    rows.autoFitRows(layout_.firstRow(), formatted);
    // Outside edit mode the rows are protected, while the calculation sheet stays open so that its
    // parameters can still be changed.
    rows.setProtected(!host_.InEditMode());
    if (IntelliGroup)
        F1BookGROUP1->workbook().sheet(CalcSheet).setProtected(false);
    rows.setSelection(sheet::Range::cell(layout_.firstRow(), 1));
    rows.setTopLeft(1, 1);
}

void GroupComposition::SetRowCount(int lastRow)
{
    // With 12 as the last row, the sheet shows 212 rows in edit mode and 12 otherwise. At least
    // the first composition row is kept.
    Rows().setRowCount(std::max(layout_.firstRow(), lastRow) + (host_.InEditMode() ? SpareEditRows : 0));
}

void GroupComposition::ReloadComposition()
{
    // Reads the group from the base again, so changes not yet saved are dropped.
    ShowGroup(shownGroupIndex_);
}

// Saving.

bool GroupComposition::RecordTheCurrentGroupShown(bool fromGroupRecording)
{
    // The result is true only when the group to save was not found in the base; a failed save is
    // reported to the user but returns false.
    host_.ReinitTimer10();
    // Outside edit mode the rows cannot have been changed by the user, so only the calculation is
    // kept.
    if (!host_.InEditMode()) {
        RecordTheSpreadsheet();
        return false;
    }
    // The skip is good for one call: it is cleared as it is read.
    if (std::exchange(SkipNextGroupRecording, false))
        return false;
    if (!BooklWasChanged)
        return false;
    const dao::Database& base = host_.Base();
    // Stays false when the read fails as well, so no rows are written under a number that could
    // not be confirmed.
    bool found = false;
    if (shownGroupIndex_ > 0)
        dao::ErrorNumberOf([&] {
            dao::RowReader groups =
                base.ReadRows(QStringLiteral("SELECT 1 FROM Groups WHERE MasterGroupIndex = ?"), {shownGroupIndex_});
            found = groups.Next();
        });
    if (!found) {
        // With no group shown the call ends silently, unless it comes from recording the group
        // itself.
        if (fromGroupRecording || shownGroupIndex_ > 0)
            ui::MsgBox(Text(3487), ui::vbCritical, Text(2377));
        return true;
    }
    // A cell still being edited is given up; only entries already completed are saved.
    F1BookGROUP1->abandonEdit();
    host_.SetCompositionBusy(true);
    sheet::Sheet& rows = Rows();
    const int last = LastCompositionRow(rows, layout_);
    std::vector<database::NewGroupRow> records;
    // last can be firstRow() - 1 for an empty composition, hence the floor of 0. Saving then
    // replaces the stored rows by none.
    records.reserve(std::size_t(std::max(0, last - layout_.firstRow() + 1)));
    sheet::Workbook& book = F1BookGROUP1->workbook();
    book.beginBulkWrite();
    for (int row = layout_.firstRow(); row <= last; ++row)
        records.push_back(ValidateCompositionRow(rows, row, layout_));
    book.endBulkWrite();
    // Trims the sheet to the saved rows, adding the spare ones again in edit mode.
    SetRowCount(last);
    // In a plain group a failed save leaves BooklWasChanged set, so the next call tries again. In
    // a calculation group the flag is left for RecordTheSpreadsheet, which tests and clears it.
    if (!database::ReplaceGroupRows(host_.GroupWorkspace(), base, shownGroupIndex_, records, priceBook_))
        ui::MsgBox(Text(9044), ui::vbCritical, Text(2377));
    else if (!IntelliGroup)
        BooklWasChanged = false;
    RecordTheSpreadsheet();
    host_.SetCompositionBusy(false);
    return false;
}

void GroupComposition::RecordTheSpreadsheet()
{
    // Only a changed calculation group that has a number goes further. The callers do not repeat
    // these tests.
    if (!BooklWasChanged || !IntelliGroup || shownGroupIndex_ <= 0)
        return;
    BooklWasChanged = false;
    sheet::Workbook& book = F1BookGROUP1->workbook();
    // Outside edit mode the base is not written: the changed workbook is kept in the cache under
    // the base's path and group number.
    if (!host_.InEditMode()) {
        KeepGroupCalcInCache(host_.GroupBasePath(), shownGroupIndex_, host_.ShownGroupMarked(), book);
        return;
    }
    CommitAndBeginSheetTrans(QString());
    // The call above drops the undo step but also sets the flag, so it needs clearing a second
    // time.
    BooklWasChanged = false;
    if (const QString failure = StoreGroupCalcInBase(host_.Base(), shownGroupIndex_, book); !failure.isEmpty())
        ui::MsgBox(failure, ui::vbCritical);
}

// Undo.

void GroupComposition::CommitAndBeginSheetTrans(const QString& text)
{
    // Set even when no undo step is taken. Callers that change nothing have to clear it
    // afterwards, as ShowGroup does.
    BooklWasChanged = true;
    undo_.reset();
    undoText_.clear();
    // An empty text means that the former step is dropped without a new one. The copy holds the
    // workbook as it is now, so callers must come here before they change a cell.
    if (host_.InEditMode() && !text.isEmpty()) {
        undo_ = std::make_unique<sheet::Workbook>();
        undo_->copyFrom(F1BookGROUP1->workbook());
        undoText_ = Text(143) + QLatin1Char(' ') + text;
    }
    host_.UndoChanged();
}

void GroupComposition::KeepUndoStep(std::unique_ptr<sheet::Workbook> before, const QString& text)
{
    // Serves changes known only once they are made, such as a typed entry: the caller took the
    // copy earlier. This first call clears the old step and marks the change, then the copy is put
    // in place.
    CommitAndBeginSheetTrans(QString());
    if (!before || !host_.InEditMode())
        return;
    undo_ = std::move(before);
    undoText_ = Text(143) + QLatin1Char(' ') + text;
    host_.UndoChanged();
}

void GroupComposition::UndoLastCommand()
{
    if (!undo_ || !host_.InEditMode())
        return;
    F1BookGROUP1->abandonEdit();
    // Moving the copy out leaves no step behind, so undoing twice in a row does nothing the second
    // time and there is no redo.
    const std::unique_ptr<sheet::Workbook> before = std::move(undo_);
    sheet::Workbook& book = F1BookGROUP1->workbook();
    const int current = book.currentSheet();
    book.copyFrom(*before);
    // The user stays on the same sheet, limited to the sheets the restored workbook has: on sheet
    // 3 of a copy with 2, sheet 2 is shown.
    book.setCurrentSheet(std::min(current, book.sheetCount()));
    ApplySeparator();
    undoText_.clear();
    // The restored content differs from what may have been saved meanwhile, so it has to be saved
    // again.
    BooklWasChanged = true;
    host_.UndoChanged();
}

// Entry.

void GroupComposition::StartEdit(QString&, int& cancel)
{
    // A calculation sheet takes its parameters in every mode; the rows only in edit mode.
    const bool calcSheet = IntelliGroup && F1BookGROUP1->workbook().currentSheet() == CalcSheet;
    if (!host_.InEditMode() && !calcSheet) {
        // A nonzero cancel refuses the edit.
        cancel = 1;
        return;
    }
    // EndEdit puts this text back when an entry is refused. Entries on the calculation sheet are
    // not checked, so they need none.
    cellTextBeforeEdit_ = OnRowsSheet() ? Rows().text(F1BookGROUP1->Row(), F1BookGROUP1->Col()) : QString();
    if (host_.InEditMode()) {
        // The workbook is copied before the entry changes it; EndEdit either makes this copy the
        // undo step or drops it.
        editStart_ = std::make_unique<sheet::Workbook>();
        editStart_->copyFrom(F1BookGROUP1->workbook());
    }
}

void GroupComposition::EndEdit(QString& text, int& cancel)
{
    // A column asked for by an earlier entry must not be marked again after this one.
    ExtraColumnToFormat = 0;
    host_.ReinitTimer10();
    // Taken out at once, so that the copy is released on the early returns for cancelled and
    // refused entries too.
    std::unique_ptr<sheet::Workbook> before = std::move(editStart_);
    if (cancel != 0)
        return;
    if (OnRowsSheet()) {
        sheet::Sheet& rows = Rows();
        const int row = F1BookGROUP1->Row();
        const int col = F1BookGROUP1->Col();
        // What may be typed depends on the row as well as the column, so the row's base file is
        // examined before the entry is checked.
        const EntryRow kind{IsSubGroupFile(rows.text(row, BaseFileCol)), priceBook_, IntelliGroup, IsVirtualRow(row)};
        const EntryCheck check = CheckCompositionEntry(col, text, kind);
        if (check.refusal != 0) {
            QString message = Text(check.refusal);
            if (check.detail != 0)
                message += QStringLiteral("\n\n") + Text(check.detail);
            ui::MsgBox(message, check.warning ? ui::vbExclamation : ui::vbCritical);
            // A refused entry is either emptied or set back to the former text, and no undo step
            // is made for it.
            text = check.emptied ? QString() : cellTextBeforeEdit_;
            return;
        }
        text = check.text;
        // A nonzero number asks the user whether that column should be marked for the entry. No is
        // the default and empties the entry; yes leaves the column number for Timer6_Timer.
        if (check.askColumn != 0) {
            const QString question = Text(7545) + QLatin1Char(' ') + text + QLatin1Char(' ') + Text(7546) +
                                     QStringLiteral("\n\n") + Text(7547);
            const QString title = Text(7548) + QStringLiteral(" %1 ?").arg(check.askColumn);
            if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, title) == ui::vbYes)
                ExtraColumnToFormat = check.askColumn;
            else
                text.clear();
        }
    }
    KeepUndoStep(std::move(before), Text(2414));
    if (ExtraColumnToFormat != 0)
        Timer6->start();
}

void GroupComposition::KeyDown(int& keyCode, int& shift)
{
    host_.ReinitTimer10();
    // Only Delete without a modifier is handled. During an edit the key belongs to the cell
    // editor. Setting keyCode to 0 below marks the key as used, so that the sheet does not act on
    // it as well.
    if (shift != 0 || keyCode != ui::vbKeyDelete || F1BookGROUP1->isEditing())
        return;
    const bool edit = host_.InEditMode();
    const int col = F1BookGROUP1->Col();
    if (!OnRowsSheet()) {
        // Outside edit mode the key is left to the sheet, because the calculation sheet stays open
        // to changes there.
        if (edit && col > 0) {
            C_Clear();
            keyCode = 0;
        }
        return;
    }
    sheet::Sheet& rows = Rows();
    const int row = F1BookGROUP1->Row();
    // These columns must not stay empty on an ordinary row, so Delete puts a standard value in
    // them.
    const bool resetColumn = col == DirectoryCol || col == BaseFileCol || col == LabourCol;
    if (!edit) {
        // Nothing changes outside edit mode.
        ui::Beep();
        if (resetColumn || col == OwnTimeCol)
            keyCode = 0;
        return;
    }
    if (col == OwnTimeCol && priceBook_) {
        // In a price book this column cannot be cleared, so the user gets a message and the cell
        // keeps its value.
        ui::MsgBox(Text(1446), ui::vbExclamation);
        keyCode = 0;
        return;
    }
    const bool virtualRow = IsVirtualRow(row);
    if (col == LabourCol && (virtualRow || IsSubGroupFile(rows.text(row, BaseFileCol)))) {
        // A labour cell has no standard value on a virtual or sub-group row, so it is simply
        // emptied. On a sub-group row the key also goes on to the sheet.
        rows.setText(row, LabourCol, QString());
        BooklWasChanged = true;
        if (virtualRow)
            keyCode = 0;
        return;
    }
    if (resetColumn) {
        // An ordinary row gets directory 1, base file .trb or the text for the article's own time.
        // A virtual row gets directory 0 or the virtual file name.
        CommitAndBeginSheetTrans(Text(2314));
        if (col == DirectoryCol)
            rows.setNumber(row, col, virtualRow ? 0 : 1);
        else if (col == BaseFileCol)
            rows.setText(row, col, virtualRow ? QString::fromLatin1(VirtualRowFile) : QStringLiteral(".trb"));
        else
            rows.setText(row, col, Text(ArticleTimeText));
        keyCode = 0;
        return;
    }
    // Columns without a standard value are cleared over the whole selection, not just the current
    // cell.
    C_Clear();
    keyCode = 0;
}

// The labour option's list: it offers its own wording and writes the option text.

namespace {

std::vector<int> LabourOptions(bool priceBook)
{
    // A price book does not offer the own-time option. SelChange fills the list from this order
    // and Combo2_Click reads positions by it, so both must pass the same flag.
    return priceBook ? std::vector<int>{ArticleTimeText, NoLabourText}
                     : std::vector<int>{ArticleTimeText, OwnTimeText, NoLabourText};
}

int LabourItemText(int option)
{
    // The list shows a wording different from the text written in the cell, hence two sets of text
    // numbers.
    return option == OwnTimeText ? 8082 : option == NoLabourText ? 5029 : 8081;
}

} // namespace

void GroupComposition::PlaceCombo(QComboBox* combo, int row, int col, int width)
{
    int x = 0;
    int y = 0;
    int w = 0;
    int height = 0;
    // The cell's own width in w is not used: the list takes the width passed in twips, and is at
    // least as tall as it needs to be readable.
    F1BookGROUP1->RangeToTwips(row, col, row, col, x, y, w, height);
    combo->setGeometry(ui::TwipsToPixelsX(x), ui::TwipsToPixelsY(y), ui::TwipsToPixelsX(width),
                       std::max(combo->sizeHint().height(), ui::TwipsToPixelsY(height)));
    combo->show();
    combo->raise();
}

void GroupComposition::SelChange()
{
    host_.ReinitTimer10();
    // The lists belong to the cell just left, so all go before the new one is examined.
    for (QComboBox* combo : {Combo2, Combo3, Combo4})
        combo->hide();
    sheet::Workbook& book = F1BookGROUP1->workbook();
    if (IntelliGroup) {
        if (book.currentSheet() == CalcSheet)
            book.sheet(CalcSheet).setProtected(false);
        Label4->setText(Text(book.currentSheet() == CalcSheet ? CalcCaption : PlainCaption));
    }
    sheet::Sheet& rows = Rows();
    const int row = F1BookGROUP1->Row();
    const int col = F1BookGROUP1->Col();
    // Lists appear only for composition rows in edit mode, not for the headings or the calculation
    // sheet.
    if (!host_.InEditMode() || !OnRowsSheet() || row < layout_.firstRow())
        return;
    if (IsVirtualRow(row)) {
        // While this is set, ComboText_Click ignores the lists, so preparing one cannot write to
        // the cell.
        comboFilling_ = true;
        if (col == VirtualKindCol) {
            // A text not in the list gives -1, which is raised to 0, the empty item. The match
            // ignores case, as the cell holds capitals.
            const int item = Combo4->findText(rows.text(row, col).trimmed(), Qt::MatchFixedString);
            Combo4->setCurrentIndex(std::max(0, item));
            PlaceCombo(Combo4, row, col, Combo4Width);
        } else if (col >= FirstFieldCol && col <= LastFieldCol && col % 2 == 0) {
            const QString text = rows.text(row, col).trimmed();
            // Field names stand in the even columns of the field range. Empty text selects the
            // empty item; a name not in the list gives -1 and no list is shown, leaving the cell
            // open to typing.
            const int item = text.isEmpty() ? 0 : Combo3->findText(text, Qt::MatchFixedString);
            if (item >= 0) {
                Combo3->setCurrentIndex(item);
                PlaceCombo(Combo3, row, col, Combo3Width);
            }
        }
        comboFilling_ = false;
        return;
    }
    if (col != LabourCol || IsSubGroupFile(rows.text(row, BaseFileCol)))
        return;
    combo2Filling_ = true;
    Combo2->clear();
    const std::vector<int> options = LabourOptions(priceBook_);
    // If the cell matches none of the options, the first one is selected. The comparison uses the
    // option's cell text, not the wording shown in the list.
    int position = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        Combo2->addItem(Text(LabourItemText(options[i])).trimmed().toUpper());
        if (rows.text(row, LabourCol).trimmed().compare(Text(options[i]).trimmed(), Qt::CaseInsensitive) == 0)
            position = int(i);
    }
    Combo2->setCurrentIndex(position);
    PlaceCombo(Combo2, row, LabourCol, Combo2Width);
    combo2Filling_ = false;
}

void GroupComposition::Combo2_Click(int position)
{
    const std::vector<int> options = LabourOptions(priceBook_);
    if (combo2Filling_ || position < 0 || position >= int(options.size()))
        return;
    // The undo copy is taken before the cell changes.
    CommitAndBeginSheetTrans(Text(2414));
    // Writes the option's cell text, which SelChange compares with when the cell is selected
    // again.
    Rows().setText(F1BookGROUP1->Row(), LabourCol, Text(options[std::size_t(position)]));
}

// The list's item goes straight into the cell.
void GroupComposition::ComboText_Click(QComboBox* combo, bool upper)
{
    if (comboFilling_)
        return;
    const QString text = combo->currentText().trimmed();
    // Choosing the empty item empties the cell, and that can be undone like other choices.
    CommitAndBeginSheetTrans(Text(2414));
    Rows().setText(F1BookGROUP1->Row(), F1BookGROUP1->Col(), upper ? text.toUpper() : text);
}

// The calculation-sheet column just chosen for a sub-group row: cyan under a purple title.
void GroupComposition::Timer6_Timer()
{
    Timer6->stop();
    const int col = ExtraColumnToFormat;
    // Columns outside 30 to 256 are not marked, nor is the 0 that means no request. The focus
    // returns to the sheet in either case.
    if (IntelliGroup && col >= 30 && col <= 256) {
        sheet::Workbook& book = F1BookGROUP1->workbook();
        const bool repaint = book.repaint();
        book.setRepaint(false);
        sheet::Sheet& calc = book.sheet(CalcSheet);
        const sheet::Range block{1, col, MarkedColumnRows, col};
        // Only formats go, so the figures already in the column stay. Former borders and fills
        // must be gone before the new ones are set.
        calc.clear(block, sheet::ClearKind::Formats);
        sheet::BorderSpec lines;
        lines.outline = lines.insideVertical = int(sheet::LineStyle::Thin);
        lines.insideHorizontal = int(sheet::LineStyle::None);
        calc.setBorders(block, lines);
        calc.modifyFormat(block, [](sheet::CellFormat& f) { f.fill = {1, MarkedColumnFill, MarkedColumnFill}; });
        // Applied after the fill of the whole block, which would otherwise cover the title cell's
        // own colour.
        calc.modifyFormat(sheet::Range::cell(1, col), [](sheet::CellFormat& f) {
            f.fill = {1, MarkedColumnTitle, MarkedColumnTitle};
            f.alignment.horizontal = sheet::HAlign::Center;
            f.alignment.vertical = sheet::VAlign::Center;
            f.alignment.wrap = true;
        });
        // Replaces whatever row 1 of the column held.
        calc.setText(1, col, Text(MarkedColumnText));
        if (calc.colWidthSetting(col) < MarkedColumnMinWidth)
            calc.setColWidth(col, col, MarkedColumnWidth);
        // The user has just chosen this column, so it is shown even if it was hidden.
        calc.setColHidden(col, col, false);
        book.setRepaint(repaint);
    }
    F1BookGROUP1->setFocus();
}

// Cell commands.

void GroupComposition::C_Clear()
{
    // In edit mode the copy taken here lets the user undo a clearing that stops halfway.
    CommitAndBeginSheetTrans(Text(2314));
    sheet::Sheet& shown = F1BookGROUP1->workbook().current();
    for (const sheet::Range& area : shown.selection().areas) {
        if (!IsPlainArea(area))
            continue;
        // A failure ends the command; areas cleared before it stay cleared.
        if (!SheetStep([&] { shown.clear(area, sheet::ClearKind::Contents); })) {
            ui::MsgBox(Text(3129), ui::vbExclamation);
            return;
        }
        // Cleared cells are also made unlocked and visible, so they can be filled again on a
        // protected sheet.
        shown.modifyFormat(area, [](sheet::CellFormat& f) {
            f.locked = false;
            f.hidden = false;
        });
    }
}

void GroupComposition::CopyInCompositionSheet()
{
    // Copying changes no cell, yet it starts a new undo step like the other commands and so
    // replaces the former one.
    CommitAndBeginSheetTrans(Text(1809));
    sheet::Sheet& shown = F1BookGROUP1->workbook().current();
    // Only the first selected area is copied, and a failure is not reported.
    SheetStep([&] { sheet::EditCopy(shown, shown.selection().areas.front()); });
}

void GroupComposition::CutInCompositionSheet()
{
    CommitAndBeginSheetTrans(Text(1831));
    sheet::Sheet& shown = F1BookGROUP1->workbook().current();
    if (!SheetStep([&] { sheet::EditCut(shown, shown.selection().areas.front()); }))
        ui::MsgBox(Text(6922), ui::vbExclamation);
}

void GroupComposition::EraseInCompositionSheet()
{
    CommitAndBeginSheetTrans(Text(2320));
    sheet::Sheet& shown = F1BookGROUP1->workbook().current();
    const bool done = SheetStep([&] {
        for (const sheet::Range& area : shown.selection().areas)
            shown.clear(area, sheet::ClearKind::All);
    });
    if (!done) {
        ui::MsgBox(Text(6923), ui::vbExclamation);
        return;
    }
    // Clearing everything also removed the formats and headings' cell styles within the selection,
    // so the composition rows are formatted again, including one row beyond the last.
    if (OnRowsSheet())
        FormatCompositionRows(shown, std::max(layout_.firstRow(), LastCompositionRow(shown, layout_) + 1), layout_);
}

void GroupComposition::PasteInCompositionSheet()
{
    sheet::Workbook& book = F1BookGROUP1->workbook();
    // The calculation sheet pastes what the paste-special dialog chose; the rows sheet formulas.
    std::optional<sheet::PasteKind> kind = sheet::PasteKind::Formulas;
    // This sheet gives up an open edit and then asks what to paste. No answer means the user
    // cancelled, so nothing changes and the undo step stays.
    if (IntelliGroup && book.currentSheet() == CalcSheet) {
        F1BookGROUP1->abandonEdit();
        kind = sheetcommands::AskPasteKind(F1BookGROUP1, false);
        book.setAutoRecalc(true);
        if (!kind)
            return;
    } else if (F1BookGROUP1->isEditing()) {
        // During an edit on a rows sheet the clipboard's text goes into the cell editor at the
        // cursor, and no undo step is made until the entry ends.
        F1BookGROUP1->cellEditor()->insert(QGuiApplication::clipboard()->text());
        return;
    }
    CommitAndBeginSheetTrans(Text(1622));
    sheet::Sheet& rows = book.current();
    // The paste starts at the top left cell of the first selected area, whatever the size of the
    // selection.
    const sheet::Range target = rows.selection().areas.front();
    // Formulas copied from another workbook name it: the prefix goes before the
    // engine reads them, so that they point into this group.
    sheet::ClipData clip = sheet::ClipboardData();
    bool prefixed = false;
    for (sheet::ClipCell& cell : clip.cells)
        if (cell.formula.contains(OtherBookPrefix, Qt::CaseInsensitive)) {
            // A formula such as [F1Book1]Sheet1!A1 becomes Sheet1!A1, which names a sheet of this
            // workbook. Only the local copy of the clipboard changes.
            cell.formula.remove(OtherBookPrefix, Qt::CaseInsensitive);
            prefixed = true;
        }
    const bool keepsFormulas = *kind == sheet::PasteKind::All || *kind == sheet::PasteKind::Formulas;
    const bool done = SheetStep([&] {
        // The altered copy is used only when formulas are pasted and a prefix was found. A cut,
        // and all other cases, go through EditPaste, which takes the clipboard itself.
        if (prefixed && keepsFormulas && !clip.cut)
            sheet::PasteRange(rows, clip, target.row1, target.col1, *kind);
        else
            sheet::EditPaste(rows, target.row1, target.col1, *kind);
    });
    if (!done)
        ui::MsgBox(Text(6919), ui::vbExclamation);
}

// Drops.

int GroupComposition::DropRowAt(int x, int y) const
{
    // The answer is the row after which to insert, or -1 for no drop: outside the rows, or on the
    // calculation sheet.
    int row = 0;
    int col = 0;
    F1BookGROUP1->TwipsToRC(x, y, row, col);
    if (row <= 0 || !OnRowsSheet())
        return -1;
    // With a plain sheet, y = 400 over row 3 lies in the top zone and gives 2, so the drop goes
    // before row 3; at y = 900 it gives 3. The floor keeps drops below the headings.
    return std::max(layout_.firstRow() - 1, y < TopZone() ? row - 1 : row);
}

int GroupComposition::TopZone() const
{
    // 600 twips for a plain group, 600 + 950 = 1550 for a calculation group.
    return TopDropZone + (IntelliGroup ? CalcDropZoneExtra : 0);
}

void GroupComposition::HideBar()
{
    Frame2->hide();
}

void GroupComposition::DragOver(int x, int y, int state)
{
    host_.ReinitTimer10();
    // No row accepts the drop until the tests below have passed.
    dropAfterRow_ = -1;
    const std::optional<startup::WindowDragSource> source = startup::ReadWindowDragData(F1BookGROUP1->dragData());
    startup::DragSourceWindow* window = source ? startup::DragSourceWindowOf(*source) : nullptr;
    if (window)
        window->ReinitTimer10();
    // Anything other than an article sheet counts as a group here, and a price book takes no
    // groups.
    const bool groups = source && source->kind != startup::DragSourceKind::ArticleSheet;
    if (state != sheet::SheetView::DragLeave && window && host_.InEditMode() && !(groups && priceBook_))
        dropAfterRow_ = DropRowAt(x, y);
    if (dropAfterRow_ < 0) {
        HideBar();
        F1BookGROUP1->setDropAccepted(false);
        return;
    }
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // In the top zone DropRowAt has gone back one row, so 1 is added to find the row the bar
    // should stand at.
    const int pointed = y < TopZone() ? dropAfterRow_ + 1 : dropAfterRow_;
    F1BookGROUP1->RangeToTwips(pointed, 1, pointed, 1, left, top, width, height);
    // The bar lies at the upper edge of the pointed row in the top zone, otherwise at its lower
    // edge, showing the side where the new rows will go.
    const int barTop = y < TopZone() ? top + BarHeight : top + height;
    // The sheet's width is already in pixels; only the twips values are converted.
    Frame2->setGeometry(0, ui::TwipsToPixelsY(barTop), F1BookGROUP1->width(), ui::TwipsToPixelsY(BarHeight));
    Frame2->show();
    Frame2->raise();
}

void GroupComposition::DragDrop(int x, int y)
{
    HideBar();
    const std::optional<startup::WindowDragSource> source = startup::ReadWindowDragData(F1BookGROUP1->dragData());
    // The drag data is read and tested again here: the drop does not rely on what DragOver found.
    if (!source || !host_.InEditMode())
        return;
    const int afterRow = DropRowAt(x, y);
    if (afterRow < 0)
        return;
    F1BookGROUP1->abandonEdit();
    startup::DragSourceWindow* window = startup::DragSourceWindowOf(*source);
    if (source->kind == startup::DragSourceKind::ArticleSheet) {
        // The cast gives null when the source window is gone or is of another type, and the drop
        // is then ignored.
        auto* articles = dynamic_cast<transfer::ArticleWindowBase*>(window);
        if (!articles)
            return;
        host_.SetCompositionBusy(true);
        const std::vector<transfer::GroupComponent> picked = transfer::PickedGroupComponents(*articles, false);
        host_.SetCompositionBusy(false);
        if (!picked.empty()) {
            InsertArticleRows(afterRow, picked);
            // The articles are deselected only after their rows were inserted, so an empty pick
            // leaves the selection as it was.
            articles->DeselectAllBmks();
        }
    } else if (auto* groupWindow = dynamic_cast<ListGroupMatrix*>(window); groupWindow && !priceBook_)
        groupWindow->InsertGroupInGroup(host_.WindowSlot(), afterRow);
    QCoreApplication::processEvents();
    F1BookGROUP1->setFocus();
}

void GroupComposition::InsertSubGroupRows(int afterRow, const std::vector<SubGroupRow>& rows)
{
    std::vector<database::NewGroupRow> made;
    for (const SubGroupRow& g : rows) {
        database::NewGroupRow row;
        row.quantity = g.quantity;
        // The standard text for a missing name becomes an empty description instead of being
        // stored as if it were a name.
        row.description = g.name.trimmed().compare(Text(5040).trimmed(), Qt::CaseInsensitive) == 0 ? QString() : g.name;
        row.reference =
            g.reference.trimmed().compare(Text(5041).trimmed(), Qt::CaseInsensitive) == 0 ? QString() : g.reference;
        // A sub-group has no family, supplier or user field of its own, so all three get the same
        // text.
        row.family = row.supplier = row.userField = Text(3054);
        row.directory = g.directory;
        row.file = g.baseFile;
        made.push_back(row);
    }
    InsertRows(afterRow, made);
}

void GroupComposition::InsertArticleRows(int afterRow, const std::vector<transfer::GroupComponent>& rows)
{
    std::vector<database::NewGroupRow> made;
    for (const transfer::GroupComponent& c : rows) {
        database::NewGroupRow row;
        row.quantity = c.quantity;
        // Both quantities start from the picked one; the second matters to a price book.
        row.priceBookQuantity = c.quantity;
        row.description = c.description;
        row.reference = c.reference;
        row.family = c.family;
        row.supplier = c.supplier;
        row.userField = c.userField;
        row.directory = c.directory;
        row.file = c.baseFile;
        made.push_back(row);
    }
    InsertRows(afterRow, made);
}

void GroupComposition::InsertRows(int afterRow, const std::vector<database::NewGroupRow>& made)
{
    sheet::Sheet& rows = Rows();
    sheet::Workbook& book = F1BookGROUP1->workbook();
    const bool repaint = book.repaint();
    // Repainting stops while rows are inserted, deleted and formatted, and its former state
    // returns before saving.
    book.setRepaint(false);
    if (!made.empty()) {
        // Room is made for all the rows at once. With afterRow 5 and three rows, rows 6 to 8 are
        // opened and then filled in order.
        rows.insertRows(afterRow + 1, int(made.size()));
        int row = afterRow;
        for (const database::NewGroupRow& m : made) {
            StoredRow stored;
            stored.quantity = m.quantity;
            stored.description = m.description;
            stored.reference = m.reference;
            stored.family = m.family;
            stored.supplier = m.supplier;
            stored.userField = m.userField;
            stored.directory = m.directory;
            stored.baseFile = m.file;
            stored.priceBookQuantity = m.priceBookQuantity;
            WriteCompositionRow(rows, ++row, stored, layout_);
            // A new row of a calculation group starts from its quantity.
            if (IntelliGroup)
                rows.setNumber(row, QuantityCol, m.quantity);
        }
    }
    // Runs even when nothing was inserted, and may remove rows above or below the new ones, so the
    // last row is worked out again afterwards.
    DeleteEmptyRows();
    const int last = LastCompositionRow(rows, layout_);
    FinishLayout(last);
    // Follows FinishLayout, as in ShowGroup, so that the virtual rows are laid out on top of the
    // general formatting.
    if (IntelliGroup && host_.InEditMode())
        LayOutVirtualRows(rows, last);
    book.setRepaint(repaint);
    // The recording below does nothing unless this is set. Inserted rows are thus saved at once,
    // without waiting for the user to leave the group.
    BooklWasChanged = true;
    RecordTheCurrentGroupShown(false);
}

// Rows with nothing in their texts and base file go.
void GroupComposition::DeleteEmptyRows()
{
    sheet::Sheet& rows = Rows();
    // Goes from the bottom up, because deleting a row moves those below it; the rows still to be
    // examined keep their numbers.
    for (int row = LastCompositionRow(rows, layout_); row >= layout_.firstRow(); --row) {
        // The quantity does not count: a row with a quantity of 5 but no base file and no texts is
        // deleted. One text, or a base file alone, keeps the row.
        bool empty = rows.text(row, BaseFileCol).trimmed().isEmpty();
        for (int col = DescriptionCol; empty && col <= UserFieldCol; ++col)
            empty = rows.text(row, col).trimmed().isEmpty();
        if (empty)
            rows.deleteRows(row, 1);
    }
}

} // namespace groups
