// The article window's edit mode: a cell edit saves its row into the base,
// new and deleted articles, the supplier code and the marker tables.
#include "articles/ArticleEditing.h"
#include "articles/ArticleRowLayout.h"
#include "articles/ListArtMatrix.h"

#include "database/BaseCompaction.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"
#include "transfer/Globals.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QTimer>

#include <set>

namespace articles {

using startup::Text;

namespace {

void ShowWriteFailure(int text, int title, const dao::Error& failure)
{
    ui::MsgBox(Text(text) + QStringLiteral("\r\r") + failure.Description(), ui::vbCritical, Text(title));
}

// An engine failure: the text, the error number on six digits and its description.
void ShowCompactionFailure(int text, const database::CompactionOutcome& outcome)
{
    ui::MsgBox(Text(text) + QStringLiteral("\r\r") + Text(2538) + QLatin1Char(' ') +
                   QStringLiteral("%1").arg(outcome.error, 6, 10, QLatin1Char('0')) + QLatin1Char('\r') +
                   outcome.description,
               ui::vbCritical, QString());
}

// One flag out of the three is enough. ShowEditTools hides "ID_ByRef" for such a base, and
// SetMarkerState keeps its marker off without writing a table, so a change here reaches both.
bool IsSupplierBase(const ArticleBase& base)
{
    return base.namedAsSupplierBase || base.codeRemiseIsExternal || base.discountBaseOpen;
}

} // namespace

// Returns true once the refusal has been shown, so a caller only has to back out. The access right
// is refreshed on each call, before EditRefusal judges the column; that is why SaveEditedRow asks
// a second time although F1BookART_StartEdit has already asked. deleteKey tells EditRefusal that
// the cell is to be emptied and not typed in.
bool ListArtMatrix::ColumnRefused(int column, bool deleteKey)
{
    RefreshAccessRight(base_);
    const ColumnRefusal refusal = EditRefusal(base_, column, TreeColumnOf(base_, TheTreeField), deleteKey);
    if (!refusal.refused())
        return false;
    QString text = Text(refusal.text);
    if (refusal.second != 0)
        text += QStringLiteral("\r\r") + Text(refusal.second);
    ui::MsgBox(text, ui::vbExclamation, Text(refusal.title));
    return true;
}

// The tests run from left to right: outside edit mode the edit is cancelled without a message, and
// the recordset is positioned only for a column that may be edited. The bookmark and the column
// are kept because the row is saved after the edit has ended, when the recordset may stand
// elsewhere.
void ListArtMatrix::F1BookART_StartEdit(QString& /*editText*/, int& cancel)
{
    ReinitTimer10();
    if (SharedModeEdit != EditMode || ColumnRefused(F1BookART->Col(), false) || !PositionRecordset()) {
        cancel = 1;
        return;
    }
    EditedBookmark = list_.recordset().Bookmark();
    editedColumn_ = F1BookART->Col();
    startup::G().SheetCursorMode = true;
}

// Nothing is saved here. SaveEditedRow reads its values from the sheet's cells, and editText is
// still being handed back to the sheet at this point, so the save is left to follow Timer9. The
// window stays disabled in between, which keeps EditedRow and EditedBookmark pointing at the same
// article.
void ListArtMatrix::F1BookART_EndEdit(QString& editText, int& cancel)
{
    startup::G().SheetCursorMode = false;
    if (SharedModeEdit != EditMode)
        return;
    editText = startup::ReplaceQuotesWithApostrophes(editText);
    // If the article can no longer be reached by its bookmark, there is nothing to save into: the
    // edit is dropped, and neither Timer9 nor the disabling of the window takes place.
    if (dao::ErrorNumberOf([&] { list_.recordset().setBookmark(EditedBookmark); }) != 0) {
        cancel = 1;
        F1BookART->abandonEdit();
        return;
    }
    EditedRow = F1BookART->Row();
    Timer9->start();
    EnableDisable(false);
}

// The cell is emptied directly in the sheet, with no cell edit open, so the row can be saved at
// once without waiting for Timer9. EditedRow, editedColumn_ and EditedBookmark must be set first,
// since SaveEditedRow works from these three alone.
void ListArtMatrix::DeleteKeyInEditMode()
{
    const int column = F1BookART->Col();
    if (ColumnRefused(column, true))
        return;
    const int row = F1BookART->Row();
    F1BookART->sheet().setText(row, column, QString());
    EditedRow = row;
    editedColumn_ = column;
    if (PositionRecordset()) {
        EditedBookmark = list_.recordset().Bookmark();
        SaveEditedRow();
    }
}

void ListArtMatrix::SaveEditedRow()
{
    Timer9->stop();
    // Each way out of this method goes through done. F1BookART_EndEdit left the window disabled,
    // and a return that skipped this would leave it so.
    const auto done = [this] {
        EnableDisable(true);
        GiveFocusToSSSheet();
    };
    if (SharedModeEdit != EditMode)
        return done();
    // EditedRow counts from 1 like the sheet's rows, so the last valid value is the size of the
    // list. The bookmark finds the article in the base and the row number finds its cells; both
    // must hold before anything is written.
    const bool found = dao::ErrorNumberOf([&] { list_.recordset().setBookmark(EditedBookmark); }) == 0;
    if (!found || EditedRow < 1 || EditedRow > int(list_.rows().size())) {
        ui::MsgBox(Text(3288), ui::vbCritical, Text(2277));
        return done();
    }
    // The right may have changed since the edit began: a refusal shows the row as stored.
    if (ColumnRefused(editedColumn_, false)) {
        ShowStoredRow(EditedRow);
        return done();
    }
    // Columns 2 to 6 are read as text for every base, and EditColumnsOf adds the text columns of
    // this one. The remaining stored columns are read as numbers. A cell "00123" in column 2
    // therefore keeps its zeros, where reading it as a number would give 123.
    std::set<int> textColumns{2, 3, 4, 5, 6};
    for (const EditColumn& c : EditColumnsOf(base_))
        if (c.text)
            textColumns.insert(c.column);
    const sheet::Sheet& sheet = F1BookART->sheet();
    RowValues row;
    // All the stored columns of the row are collected, not just the edited one, so StoreArticleRow
    // receives the complete row as the sheet shows it.
    for (const int column : StoredColumnsOf(base_))
        row[column] = textColumns.count(column) ? QVariant(sheet.text(EditedRow, column))
                                                : QVariant(sheet.number(EditedRow, column));
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf(
            [&] {
                StoreArticleRow(base_, list_.recordset(), EditedBookmark, row, startup::GetWindowsUserName(),
                                QDateTime::currentDateTime());
            },
            &failure) != 0)
        ShowWriteFailure(3289, 2278, failure);
    // The row shows what the base holds, stored or not.
    ShowStoredRow(EditedRow);
    F1BookART_SelChange();
    done();
}

// Reads the row again from the base, which replaces whatever was typed in the sheet. The column is
// noted before the repaint and set again after the row move, so the cursor ends in the cell column
// where the user was.
void ListArtMatrix::ShowStoredRow(int row)
{
    const int column = F1BookART->Col();
    list_.RereadRow(row);
    PaintRows();
    MoveCurrentRow(row);
    F1BookART->setCol(column);
}

// The question is asked until it is answered with Yes, which EditModeConfirmed remembers; a No is
// not remembered, so the next attempt asks again. A base that matches none of the kinds below is
// confirmed without a question.
bool ListArtMatrix::ConfirmEditMode()
{
    if (EditModeConfirmed)
        return true;
    const BaseKind& kind = base_.kind;
    // The first match wins: a virtual base that is also a price book gets the pair 6973 and 3119.
    // The pair of zeros means that no question is needed.
    const auto [first, second] = kind.virtualBase            ? std::pair(6973, 3119)
                                 : kind.priceBook            ? std::pair(6970, 3186)
                                 : base_.discountBaseOpen    ? std::pair(6971, 3184)
                                 : base_.namedAsSupplierBase ? std::pair(6972, 3183)
                                                             : std::pair(0, 0);
    if (first != 0 &&
        ui::MsgBox(Text(first) + QStringLiteral("\r\n\r\n") + Text(second) + QStringLiteral("\r\r") + Text(2105),
                   ui::vbYesNo | ui::vbQuestion, Text(1093)) != ui::vbYes)
        return false;
    EditModeConfirmed = true;
    return true;
}

void ListArtMatrix::AddNewArticle()
{
    if (!CheckFullRights(false))
        return GiveFocusToSSSheet();
    // Asked only when there is a selection or a filter to lose, because both are dropped before
    // the article is added.
    if ((!selection_.empty() || !ThePattern.isEmpty()) &&
        ui::MsgBox(Text(4176) + QStringLiteral("\r\r") + Text(6083), ui::vbYesNo | ui::vbQuestion, Text(3113)) !=
            ui::vbYes)
        return GiveFocusToSSSheet();
    DeselectAllBmks();
    ThePattern.clear();
    Combo1->setEditText(ThePattern);
    const QString defaultKey = Text(5071);
    dao::Error failure(0, QString());
    // A failure is reported, but the method goes on: the selection and the filter are already
    // gone, so the list has to be built again either way.
    if (dao::ErrorNumberOf([&] { AddDefaultArticle(base_, defaultKey, QDateTime::currentDateTime()); }, &failure) != 0)
        ShowWriteFailure(3289, 2278, failure);
    // The same default text stands in all the keys, so the new article can be looked up whichever
    // sort key is active.
    const ArticleKeys keys{defaultKey, defaultKey, defaultKey, defaultKey, defaultKey};
    list_.pattern.clear();
    list_.Build(keys, false);
    SetZeScroll();
    FillFivtyRows();
    // FindRow gives 0 when the article is not in the view; the cursor then goes to row 1.
    MoveCurrentRow(std::max(1, list_.FindRow(keys)));
    F1BookART_SelChange();
    GiveFocusToSSSheet();
}

// Works on the selection, not on the current row: with nothing selected it shows a message and
// stops. The bookmark and the keys of the current article are taken before the deletion, because
// they are needed afterwards to decide where the cursor returns.
void ListArtMatrix::DeleteSelectedArticles()
{
    if (!CheckFullRights(false))
        return GiveFocusToSSSheet();
    const QByteArray current = PositionRecordset() ? list_.recordset().Bookmark() : QByteArray();
    const ArticleKeys currentKeys = CurrentRowKeys();
    const int count = selection_.count();
    if (count == 0) {
        ui::MsgBox(Text(5937), ui::vbExclamation, Text(5926));
        return GiveFocusToSSSheet();
    }
    const QString question =
        count == 1 ? Text(2639)
                   : Text(2640) + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') + Text(1060);
    if (ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion, Text(count == 1 ? 2136 : 2148)) != ui::vbYes)
        return GiveFocusToSSSheet();
    // The bookmarks are copied out of the selection, and each is compared with the current article
    // on the way. One match is enough to send the cursor to the first row later on.
    std::vector<QByteArray> bookmarks;
    bool currentDeleted = false;
    for (int i = 0; i < count; ++i) {
        bookmarks.push_back(selection_.entry(i).bookmark);
        currentDeleted = currentDeleted || bookmarks.back() == current;
    }
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { DeleteArticles(base_, list_.recordset(), bookmarks); }, &failure) != 0) {
        ShowWriteFailure(9143, 5926, failure);
        // After a failed deletion the current article is taken as still present, so the list is
        // built around its keys; if FindRow does not find them, the cursor goes to row 1.
        currentDeleted = false;
    }
    selection_.clear();
    // Back at the article that was current, or at the first one when it went.
    list_.Build(currentDeleted ? ArticleKeys() : currentKeys, currentDeleted || current.isEmpty());
    SetZeScroll();
    FillFivtyRows();
    MoveCurrentRow(currentDeleted ? 1 : std::max(1, list_.FindRow(currentKeys)));
    EnableInsertArticleTools();
    F1BookART_SelChange();
    GiveFocusToSSSheet();
}

void ListArtMatrix::AskSupplierCode()
{
    if (!CheckFullRights(false))
        return GiveFocusToSSSheet();
    // Proposes the last two characters of the present code, trimmed and in capitals: " ab1c " is
    // offered as "1C". An empty answer leaves the code as it is.
    const QString answer = ui::InputBox(Text(7258), Text(7258), base_.codeFab.trimmed().toUpper().right(2));
    if (answer.isEmpty())
        return GiveFocusToSSSheet();
    const QString code = SupplierCodeOfAnswer(answer);
    // An empty result means that SupplierCodeOfAnswer found no usable code in the answer; the beep
    // is the only notice, and neither base_ nor the database changes.
    if (code.isEmpty()) {
        ui::Beep();
        return GiveFocusToSSSheet();
    }
    base_.codeFab = code;
    WriteSupplierCode(base_.database, code);
    GiveFocusToSSSheet();
}

// For an external discount code or a web database the marker table is left untouched.
void ListArtMatrix::SetMatchReferenceTable()
{
    if (base_.codeRemiseIsExternal || base_.itsAWebDatabase)
        return;
    SetMarkerTable(base_.database, QStringLiteral("MatchReference"), base_.articlesByReference);
}

void ListArtMatrix::SetVirtualMatchTable()
{
    if (base_.kind.virtualBase)
        SetMarkerTable(base_.database, QStringLiteral("VirtualMatch"), base_.noQuestion);
}

// The tools of edit mode, shown for the base's kind.
void ListArtMatrix::ShowEditTools()
{
    const bool edit = SharedModeEdit == EditMode;
    // A hidden tool is also disabled, whatever the third argument says. The pointer is used
    // directly, so each id passed here must exist on the toolbar.
    const auto show = [&](const char* id, bool shown, bool enabled) {
        toolbar::Tool* tool = SSActiveToolBars1->tool(QLatin1String(id));
        tool->setVisible(shown);
        tool->setEnabled(shown && enabled);
    };
    for (const char* id : {"ID_AddArticle", "ID_KillArticle", "ID_Optimize"})
        show(id, edit, true);
    show("ID_Code", edit && MyPathNum == SupplierDirectory && base_.codeRemiseIsExternal, true);
    const BaseKind& kind = base_.kind;
    // The tool stays visible but disabled when matchReferenceIsConfig is set, so its state can be
    // seen and not changed.
    show("ID_ByRef", edit && !IsSupplierBase(base_) && !kind.priceBook && !kind.virtualBase,
         !base_.matchReferenceIsConfig);
    show("ID_NoQuestion", edit && kind.virtualBase, true);
    SetToolState(QStringLiteral("ID_ByRef"), base_.articlesByReference ? 1 : 0);
    SetToolState(QStringLiteral("ID_NoQuestion"), base_.noQuestion ? 1 : 0);
    ShowColumnTools();
    // The workbook tools: edit mode; browse mode follows the current article (Timer3).
    for (const char* id : {"ID_Calcul", "ID_KillCalcul", "ID_Text", "ID_KillText"}) {
        toolbar::Tool* tool = SSActiveToolBars1->tool(QLatin1String(id));
        tool->setVisible(SharedModeEdit != ReducedMode);
        tool->setEnabled(AttachmentsInEditModeAllowed());
    }
    Timer3->start();
}

// "ID_ByRef" and "ID_NoQuestion": the state of the tool kept in the base's marker table.
void ListArtMatrix::SetMarkerState(const QString& id, int state)
{
    if (id == QLatin1String("ID_ByRef")) {
        if (IsSupplierBase(base_)) {
            base_.articlesByReference = false;
            return;
        }
        base_.articlesByReference = state == 1;
        ui::MsgBox(Text(state == 1 ? 7758 : 7759), ui::vbInformation, Text(3562));
        return SetMatchReferenceTable();
    }
    // Any id other than "ID_ByRef" arrives here. On a base that is not virtual the flag becomes
    // false and SetVirtualMatchTable writes nothing.
    base_.noQuestion = base_.kind.virtualBase && state == 1;
    SetVirtualMatchTable();
}

// Timer10 is stopped for the whole run, and ReinitTimer10 follows on the paths that keep the
// window open. The base is closed, compacted and loaded again; after a failure other than
// FinalName it is loaded again too, once the message has been shown.
void ListArtMatrix::OptimizeArticleBase()
{
    Timer10->stop();
    if (!CheckFullRights(false)) {
        GiveFocusToSSSheet();
        return ReinitTimer10();
    }
    EnableDisable(false);
    WriteViewSettings();
    // Copied before CloseBase, so that the path does not depend on what closing does to the
    // window's members.
    const QString path = ZeFullBaseName;
    int removed = 0;
    database::CompactionOutcome outcome;
    {
        // The inner block ends the busy cursor before one of the message boxes below opens.
        // CloseBase has to come before the compaction, which puts another file in the place of
        // this one.
        const ui::BusyCursor busy;
        CloseBase();
        // The callback removes the duplicates and reports whether there were any; the count is
        // also kept for the final message.
        outcome = database::CompactWithDatedCopy(path, QDateTime::currentDateTime(), [&](const dao::Database& base) {
            removed = RemoveDuplicateArticles(base);
            return removed > 0;
        });
    }
    switch (outcome.failed) {
    case database::CompactionOutcome::Open: ShowCompactionFailure(3363, outcome); break;
    case database::CompactionOutcome::RemovePrevious:
        ui::MsgBox(Text(3438) + QLatin1Char(' ') + outcome.compacted + QStringLiteral(" !"), ui::vbCritical,
                   Text(5130));
        break;
    case database::CompactionOutcome::Compact: ShowCompactionFailure(4258, outcome); break;
    case database::CompactionOutcome::DatedName: ShowCompactionFailure(9142, outcome); break;
    case database::CompactionOutcome::FinalName:
        // The former base stays under its dated name: the window cannot reopen it.
        ui::MsgBox(Text(3485) + QStringLiteral("\r\r") + outcome.datedCopy, ui::vbCritical, Text(5130));
        EnableDisable(true);
        return CloseArticleWindow();
    // The gain is shown with two decimals and the user's separator: 12.5 with a comma gives
    // "12,50%".
    case database::CompactionOutcome::Done:
        // Yes, the default, keeps the dated copy.
        if (ui::MsgBox(
                Text(3740) + QLatin1Char(' ') + QString::number(removed) + QLatin1Char(' ') + Text(1053) +
                    QLatin1Char(' ') +
                    QString::number(outcome.gain(), 'f', 2).replace(QLatin1Char('.'), startup::G().DecimalSeparator) +
                    QStringLiteral("%.\r\r") + Text(6725) + QLatin1Char(' ') +
                    startup::GetFileNamePart(outcome.datedCopy) + QStringLiteral("\r\r") + Text(2110),
                ui::vbYesNo | ui::vbQuestion, Text(1717)) == ui::vbNo)
            QFile::remove(outcome.datedCopy);
        break;
    }
    EnableDisable(true);
    startup::G().DialogParam8.clear();
    ReloadBase();
    ReinitTimer10();
}

} // namespace articles
