#include "groups/GroupComposition.h"

#include "groups/GroupCompositionRows.h"
#include "groups/ListGroupMatrix.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowDrag.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/GroupComponents.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>

namespace groups {

using startup::Text;

namespace {

// Header row and row headings of the composition, in twips.
constexpr int HeaderHeight = 512;
constexpr int RowHeaderWidth = 500;
// A drop this near the top of the sheet goes before the row pointed at.
constexpr int TopDropZone = 600;
constexpr int BarHeight = 30;
constexpr int Combo2Width = 990;
// Rows offered below the composition for typing new ones in edit mode.
constexpr int SpareEditRows = 200;
// The prefix of formulas copied from another workbook.
const QString OtherBookPrefix = QStringLiteral("[F1Book1]");

bool IsPlainArea(const sheet::Range& r)
{
    return r.row1 >= 1 && r.col1 >= 1;
}

// Runs a step of the sheet engine: false when it failed.
template <class Step> bool SheetStep(Step&& step)
{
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
    F1BookGROUP1 = new sheet::SheetView(parent);
    F1BookGROUP1->setObjectName(QStringLiteral("F1BookGROUP1"));
    F1BookGROUP1->setIndex(1);
    F1BookGROUP1->workbook().setDecimalSeparator(
        startup::G().DecimalSeparator.isEmpty() ? QLatin1Char(',') : startup::G().DecimalSeparator.at(0));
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
    connect(F1BookGROUP1, &sheet::SheetView::Modified, this, [this] { BooklWasChanged = true; });
    connect(F1BookGROUP1, &sheet::SheetView::DragOver, this,
            [this](QObject*, int x, int y, int state) { DragOver(x, y, state); });
    connect(F1BookGROUP1, &sheet::SheetView::DragDrop, this, [this](QObject*, int x, int y) { DragDrop(x, y); });
    ShowGroup(0);
}

GroupComposition::~GroupComposition() = default;

sheet::Sheet& GroupComposition::Rows() const
{
    return F1BookGROUP1->workbook().sheet(1);
}

// Showing.

void GroupComposition::ShowGroup(int groupIndex)
{
    sheet::Workbook& book = F1BookGROUP1->workbook();
    const bool repaint = book.repaint();
    book.setRepaint(false);
    F1BookGROUP1->abandonEdit();
    const dao::Database& base = host_.Base();
    priceBook_ = false;
    priceBook_ = dao::ErrorNumberOf([&] { base.TableDefs()[QStringLiteral("ZizaZuvo")]; }) == 0;
    sheet::Sheet& rows = Rows();
    LayOutComposition(rows, priceBook_);
    book.setShowTabs(false);
    F1BookGROUP1->setHdrHeight(HeaderHeight);
    F1BookGROUP1->setHdrWidth(RowHeaderWidth);
    shownGroupIndex_ = groupIndex;
    int row = 0;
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
                if (priceBook_)
                    stored.priceBookQuantity = read.Value(9).toDouble();
                WriteCompositionRow(rows, ++row, stored, priceBook_);
            }
            book.endBulkWrite();
        });
    FinishLayout(row);
    book.setRepaint(repaint);
    BooklWasChanged = false;
}

void GroupComposition::FinishLayout(int lastRow)
{
    sheet::Sheet& rows = Rows();
    const int formatted = std::max(1, lastRow + 1);
    FormatCompositionRows(rows, formatted, priceBook_);
    SetRowCount(lastRow);
    rows.autoFitRows(1, formatted);
    rows.setProtected(!host_.InEditMode());
    rows.setSelection(sheet::Range::cell(1, 1));
    rows.setTopLeft(1, 1);
}

void GroupComposition::SetRowCount(int lastRow)
{
    Rows().setRowCount(std::max(1, lastRow) + (host_.InEditMode() ? SpareEditRows : 0));
}

void GroupComposition::ReloadComposition()
{
    ShowGroup(shownGroupIndex_);
}

// Saving.

bool GroupComposition::RecordTheCurrentGroupShown(bool fromGroupRecording)
{
    host_.ReinitTimer10();
    if (!host_.InEditMode())
        return false;
    if (std::exchange(SkipNextGroupRecording, false))
        return false;
    if (!BooklWasChanged)
        return false;
    const dao::Database& base = host_.Base();
    bool found = false;
    if (shownGroupIndex_ > 0)
        dao::ErrorNumberOf([&] {
            dao::RowReader groups =
                base.ReadRows(QStringLiteral("SELECT 1 FROM Groups WHERE MasterGroupIndex = ?"), {shownGroupIndex_});
            found = groups.Next();
        });
    if (!found) {
        if (fromGroupRecording || shownGroupIndex_ > 0)
            ui::MsgBox(Text(3487), ui::vbCritical, Text(2377));
        return true;
    }
    F1BookGROUP1->abandonEdit();
    host_.SetCompositionBusy(true);
    sheet::Sheet& rows = Rows();
    const int last = LastCompositionRow(rows, priceBook_);
    std::vector<database::NewGroupRow> records;
    records.reserve(std::size_t(last));
    sheet::Workbook& book = F1BookGROUP1->workbook();
    book.beginBulkWrite();
    for (int row = 1; row <= last; ++row)
        records.push_back(ValidateCompositionRow(rows, row, priceBook_));
    book.endBulkWrite();
    SetRowCount(last);
    if (database::ReplaceGroupRows(host_.GroupWorkspace(), base, shownGroupIndex_, records, priceBook_))
        BooklWasChanged = false;
    else
        ui::MsgBox(Text(9044), ui::vbCritical, Text(2377));
    host_.SetCompositionBusy(false);
    return false;
}

// Entry.

void GroupComposition::StartEdit(QString&, int& cancel)
{
    if (!host_.InEditMode()) {
        cancel = 1;
        return;
    }
    cellTextBeforeEdit_ = Rows().text(F1BookGROUP1->Row(), F1BookGROUP1->Col());
}

void GroupComposition::EndEdit(QString& text, int& cancel)
{
    host_.ReinitTimer10();
    if (cancel != 0)
        return;
    sheet::Sheet& rows = Rows();
    const int row = F1BookGROUP1->Row();
    const EntryRow kind{IsSubGroupFile(rows.text(row, BaseFileCol)), priceBook_};
    const EntryCheck check = CheckCompositionEntry(F1BookGROUP1->Col(), text, kind);
    if (check.refusal != 0) {
        ui::MsgBox(Text(check.refusal), check.warning ? ui::vbExclamation : ui::vbCritical);
        text = cellTextBeforeEdit_;
        return;
    }
    text = check.text;
    BooklWasChanged = true;
}

void GroupComposition::KeyDown(int& keyCode, int& shift)
{
    host_.ReinitTimer10();
    if (shift != 0 || keyCode != ui::vbKeyDelete || F1BookGROUP1->isEditing())
        return;
    const bool edit = host_.InEditMode();
    sheet::Sheet& rows = Rows();
    const int row = F1BookGROUP1->Row();
    const int col = F1BookGROUP1->Col();
    const bool resetColumn = col == DirectoryCol || col == BaseFileCol || col == LabourCol;
    if (!edit) {
        // Nothing changes outside edit mode.
        ui::Beep();
        if (resetColumn || col == OwnTimeCol)
            keyCode = 0;
        return;
    }
    if (col == OwnTimeCol && priceBook_) {
        ui::MsgBox(Text(1446), ui::vbExclamation);
        keyCode = 0;
        return;
    }
    if (col == LabourCol && IsSubGroupFile(rows.text(row, BaseFileCol))) {
        rows.setText(row, LabourCol, QString());
        BooklWasChanged = true;
        return;
    }
    if (resetColumn) {
        if (col == DirectoryCol)
            rows.setNumber(row, col, 1);
        else
            rows.setText(row, col, col == BaseFileCol ? QStringLiteral(".trb") : Text(ArticleTimeText));
        BooklWasChanged = true;
        keyCode = 0;
        return;
    }
    C_Clear();
    keyCode = 0;
}

// The labour option's list: it offers its own wording and writes the option text.

namespace {

std::vector<int> LabourOptions(bool priceBook)
{
    return priceBook ? std::vector<int>{ArticleTimeText, NoLabourText}
                     : std::vector<int>{ArticleTimeText, OwnTimeText, NoLabourText};
}

int LabourItemText(int option)
{
    return option == OwnTimeText ? 8082 : option == NoLabourText ? 5029 : 8081;
}

} // namespace

void GroupComposition::SelChange()
{
    host_.ReinitTimer10();
    Combo2->hide();
    sheet::Sheet& rows = Rows();
    const int row = F1BookGROUP1->Row();
    if (!host_.InEditMode() || F1BookGROUP1->Col() != LabourCol || row < 1 ||
        IsSubGroupFile(rows.text(row, BaseFileCol)))
        return;
    combo2Filling_ = true;
    Combo2->clear();
    const std::vector<int> options = LabourOptions(priceBook_);
    int position = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        Combo2->addItem(Text(LabourItemText(options[i])).trimmed().toUpper());
        if (rows.text(row, LabourCol).trimmed().compare(Text(options[i]).trimmed(), Qt::CaseInsensitive) == 0)
            position = int(i);
    }
    Combo2->setCurrentIndex(position);
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    F1BookGROUP1->RangeToTwips(row, LabourCol, row, LabourCol, x, y, width, height);
    Combo2->setGeometry(ui::TwipsToPixelsX(x), ui::TwipsToPixelsY(y), ui::TwipsToPixelsX(Combo2Width),
                        std::max(Combo2->sizeHint().height(), ui::TwipsToPixelsY(height)));
    Combo2->show();
    Combo2->raise();
    combo2Filling_ = false;
}

void GroupComposition::Combo2_Click(int position)
{
    const std::vector<int> options = LabourOptions(priceBook_);
    if (combo2Filling_ || position < 0 || position >= int(options.size()))
        return;
    Rows().setText(F1BookGROUP1->Row(), LabourCol, Text(options[std::size_t(position)]));
    BooklWasChanged = true;
}

// Cell commands.

void GroupComposition::C_Clear()
{
    sheet::Sheet& rows = Rows();
    for (const sheet::Range& area : rows.selection().areas) {
        if (!IsPlainArea(area))
            continue;
        if (!SheetStep([&] { rows.clear(area, sheet::ClearKind::Contents); })) {
            ui::MsgBox(Text(3129), ui::vbExclamation);
            return;
        }
        rows.modifyFormat(area, [](sheet::CellFormat& f) {
            f.locked = false;
            f.hidden = false;
        });
    }
    BooklWasChanged = true;
}

void GroupComposition::CopyInCompositionSheet()
{
    sheet::Sheet& rows = Rows();
    SheetStep([&] { sheet::EditCopy(rows, rows.selection().areas.front()); });
}

void GroupComposition::CutInCompositionSheet()
{
    sheet::Sheet& rows = Rows();
    if (!SheetStep([&] { sheet::EditCut(rows, rows.selection().areas.front()); })) {
        ui::MsgBox(Text(6922), ui::vbExclamation);
        return;
    }
    BooklWasChanged = true;
}

void GroupComposition::EraseInCompositionSheet()
{
    sheet::Sheet& rows = Rows();
    const bool done = SheetStep([&] {
        for (const sheet::Range& area : rows.selection().areas)
            rows.clear(area, sheet::ClearKind::All);
    });
    if (!done) {
        ui::MsgBox(Text(6923), ui::vbExclamation);
        return;
    }
    FormatCompositionRows(rows, std::max(1, LastCompositionRow(rows, priceBook_) + 1), priceBook_);
    BooklWasChanged = true;
}

void GroupComposition::PasteInCompositionSheet()
{
    if (F1BookGROUP1->isEditing()) {
        F1BookGROUP1->cellEditor()->insert(QGuiApplication::clipboard()->text());
        return;
    }
    sheet::Sheet& rows = Rows();
    const sheet::Range target = rows.selection().areas.front();
    // Formulas copied from another workbook name it: the prefix goes before the
    // engine reads them, so that they point into this group.
    sheet::ClipData clip = sheet::ClipboardData();
    bool prefixed = false;
    for (sheet::ClipCell& cell : clip.cells)
        if (cell.formula.contains(OtherBookPrefix, Qt::CaseInsensitive)) {
            cell.formula.remove(OtherBookPrefix, Qt::CaseInsensitive);
            prefixed = true;
        }
    const bool done = SheetStep([&] {
        if (prefixed && !clip.cut)
            sheet::PasteRange(rows, clip, target.row1, target.col1, sheet::PasteKind::Formulas);
        else
            sheet::EditPaste(rows, target.row1, target.col1, sheet::PasteKind::Formulas);
    });
    if (!done) {
        ui::MsgBox(Text(6919), ui::vbExclamation);
        return;
    }
    BooklWasChanged = true;
}

// Drops.

int GroupComposition::DropRowAt(int x, int y) const
{
    int row = 0;
    int col = 0;
    F1BookGROUP1->TwipsToRC(x, y, row, col);
    if (row <= 0)
        return -1;
    return y < TopDropZone ? row - 1 : row;
}

void GroupComposition::HideBar()
{
    Frame2->hide();
}

void GroupComposition::DragOver(int x, int y, int state)
{
    host_.ReinitTimer10();
    dropAfterRow_ = -1;
    const std::optional<startup::WindowDragSource> source = startup::ReadWindowDragData(F1BookGROUP1->dragData());
    startup::DragSourceWindow* window = source ? startup::DragSourceWindowOf(*source) : nullptr;
    if (window)
        window->ReinitTimer10();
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
    const int pointed = y < TopDropZone ? dropAfterRow_ + 1 : dropAfterRow_;
    F1BookGROUP1->RangeToTwips(pointed, 1, pointed, 1, left, top, width, height);
    const int barTop = y < TopDropZone ? top + BarHeight : top + height;
    Frame2->setGeometry(0, ui::TwipsToPixelsY(barTop), F1BookGROUP1->width(), ui::TwipsToPixelsY(BarHeight));
    Frame2->show();
    Frame2->raise();
}

void GroupComposition::DragDrop(int x, int y)
{
    HideBar();
    const std::optional<startup::WindowDragSource> source = startup::ReadWindowDragData(F1BookGROUP1->dragData());
    if (!source || !host_.InEditMode())
        return;
    const int afterRow = DropRowAt(x, y);
    if (afterRow < 0)
        return;
    F1BookGROUP1->abandonEdit();
    startup::DragSourceWindow* window = startup::DragSourceWindowOf(*source);
    if (source->kind == startup::DragSourceKind::ArticleSheet) {
        auto* articles = dynamic_cast<transfer::ArticleWindowBase*>(window);
        if (!articles)
            return;
        host_.SetCompositionBusy(true);
        const std::vector<transfer::GroupComponent> picked = transfer::PickedGroupComponents(*articles, false);
        host_.SetCompositionBusy(false);
        if (!picked.empty()) {
            InsertArticleRows(afterRow, picked);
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
        row.description = g.name.trimmed().compare(Text(5040).trimmed(), Qt::CaseInsensitive) == 0 ? QString() : g.name;
        row.reference =
            g.reference.trimmed().compare(Text(5041).trimmed(), Qt::CaseInsensitive) == 0 ? QString() : g.reference;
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
    book.setRepaint(false);
    if (!made.empty()) {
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
            WriteCompositionRow(rows, ++row, stored, priceBook_);
        }
    }
    DeleteEmptyRows();
    FinishLayout(LastCompositionRow(rows, priceBook_));
    book.setRepaint(repaint);
    BooklWasChanged = true;
    RecordTheCurrentGroupShown(false);
}

// Rows with nothing in their texts and base file go.
void GroupComposition::DeleteEmptyRows()
{
    sheet::Sheet& rows = Rows();
    for (int row = LastCompositionRow(rows, priceBook_); row >= 1; --row) {
        bool empty = rows.text(row, BaseFileCol).trimmed().isEmpty();
        for (int col = DescriptionCol; empty && col <= UserFieldCol; ++col)
            empty = rows.text(row, col).trimmed().isEmpty();
        if (empty)
            rows.deleteRows(row, 1);
    }
}

} // namespace groups
