/*
 * Carries values typed or changed on the nomenclature sheet back to the minute lines, and runs the
 * copy, paste, search, catalogue and order commands of that view. A grouped edit starts in
 * NomenclatureStartEdit, which keeps the field number in editField_, and ends in
 * NomenclatureEndEdit, which writes one line with WriteLineField and then has ReportAllValues
 * spread it. The spreading itself is left to nomview::CarryValuesBack, which reaches the sheet,
 * the recordset, the columns and the rates through this object's private overrides. A sheet row is
 * tied to its database line by the task key and line number that nomview::LineOfRow gives. The
 * find dialog leaves its settings in search_, and the find-next command starts from them.
 */
#include "estimatewindow/NomenclatureEditPart.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/Glossary.h"
#include "estimate/minute/GlossaryEntries.h"
#include "estimate/minute/MinuteClipboard.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteSheetBuild.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "estimate/minute/MinuteWindow.h"
#include "estimate/nomenclature/Commande.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/WindowFrame.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "toolbars/EstimateToolState.h"

#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <array>

namespace estimatewindow {

using startup::G;
using startup::Text;

namespace {

// OpenWebCatalogueForLine looks up a line only when its task key has exactly this length.
constexpr int NomKeyLength = 16;
// Inclusive limit, used with a lowest line number of 1.
constexpr int NomLastLineNumber = 9999;
// Exclusive limit, compared with the cell's number while it is still a double, before it is cut to
// an int.
constexpr int NomLineNumberBound = 10000;
constexpr int NomDescriptionField = 2;
constexpr int NomReferenceField = 19;
constexpr int NomUserField = 21;
constexpr int NomSourceField = 24;
constexpr qint64 NomSearchEventsEveryMs = 20;
// Fields a grouped row shows but nobody types: keys, flags, the attachment and the block's sums.
constexpr std::array<int, 10> NomComputedFields{0, 1, 10, 15, 16, 17, 25, 28, 29, 35};
// These fields store the typed text as it is. A typed value for a field outside this list must
// read as a number, or the edit is held open.
constexpr std::array<int, 11> NomTextFields{2, 3, 12, 18, 19, 20, 21, 24, 25, 32, 34};

template <std::size_t N> bool OneOf(const std::array<int, N>& fields, int field)
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

} // namespace

NomenclatureEditPart::NomenclatureEditPart(EstimateSession& session, QWidget* frame) : session_(session), frame_(frame)
{
}

minute::MinuteViewService& NomenclatureEditPart::MinuteView() const
{
    return minute::MinuteViewOf(*session_.Window);
}

void NomenclatureEditPart::ShowLineInRow(int row, const dao::Recordset& line)
{
    minute::ShowMinuteLine(*session_.Window->Find<minute::MinuteWindow>(), row, line);
}

// ---------------------------------------------------------------- the carry-back window

sheet::Sheet& NomenclatureEditPart::NomenclatureSheet()
{
    return session_.Workbooks[2]->sheet(1);
}

// Opens the minute recordsets on first need. The recordset returned is the session's own, so a
// Seek through it moves the current record for its other users too.
dao::Recordset& NomenclatureEditPart::MinuteLines()
{
    if (!minute::IsOpen(session_.Minute.TableRecordset))
        minute::OpenMinuteRecordsets(session_.WPRObject, session_.Minute);
    return session_.Minute.TableRecordset;
}

int NomenclatureEditPart::ColumnOfField(int field) const
{
    return session_.Minute.Map.GetTheColFromField(field);
}

// The first index is the estimate's slot, the second the field. Nothing is checked here, so the
// field must already be known to lie within the minute's fields, as the callers in this file make
// sure.
const startup::ColumnDefinition& NomenclatureEditPart::ColumnDefinitionOf(int field) const
{
    return G().Estimates.ViewColumnDefs[std::size_t(session_.Window->QuotationID)][std::size_t(field)];
}

// Currency 0, a negative one or one past the table gives the neutral rate 1. The two hour lookups
// below differ: they accept kind 0 and answer 0 when out of range.
double NomenclatureEditPart::CurrencyRate(int currency) const
{
    if (currency <= 0 || currency >= startup::KindCount)
        return 1;
    return G().Estimates.CurrencyRates[std::size_t(session_.Window->QuotationID)][std::size_t(currency)];
}

double NomenclatureEditPart::HoursRateUnitsPerHour(int kind) const
{
    if (kind < 0 || kind >= startup::KindCount)
        return 0;
    return G().Estimates.HoursRateUnitsPerHour[std::size_t(session_.Window->QuotationID)][std::size_t(kind)];
}

double NomenclatureEditPart::HoursRateBaseValue(int kind) const
{
    if (kind < 0 || kind >= startup::KindCount)
        return 0;
    return G().Estimates.HoursRateBaseValues[std::size_t(session_.Window->QuotationID)][std::size_t(kind)];
}

bool NomenclatureEditPart::InNomenclature() const
{
    return session_.Window->TheWhereAmIString == QLatin1String("N");
}

// Decides who owns an edit. When it is false, the start and end handlers return false without
// touching cancel, which leaves the edit to the caller.
bool NomenclatureEditPart::GroupedNomenclature() const
{
    return InNomenclature() && !session_.Options.NomRowMode && session_.Options.NomGroupTheRows >= 1;
}

// ---------------------------------------------------------------- carrying values back

void NomenclatureEditPart::ReportAllValues(bool fromChangeArt, bool& reportWord, bool& reportXL)
{
    // The mode takes the two flags as they come in, because the same references are overwritten
    // with the outcome further down.
    const nomview::CarryBackMode mode{GroupedNomenclature(), session_.Options.NomRowMode, fromChangeArt, reportWord,
                                      reportXL};
    sheet::Workbook& book = *session_.Workbooks[2];
    nomview::CarryBackResult result;
    // Filled in beforehand for the failure path: if CarryValuesBack throws, its result is never
    // assigned and both flags return to the caller unchanged.
    result.document = reportWord;
    result.workbook = reportXL;
    {
        const ui::BusyCursor hourglass;
        startup::EnableEstimateWindows(false);
        // Repainting and the windows are switched off in this order and back on in the same order
        // after the catch, so a standard exception cannot leave the sheet frozen or the windows
        // disabled.
        book.setRepaint(false);
        try {
            result = nomview::CarryValuesBack(*this, mode);
        } catch (const std::exception& failure) {
            ui::MsgBox(Text(2512) + QStringLiteral("\n\n") + QString::fromUtf8(failure.what()), ui::vbCritical);
        }
        book.setRepaint(true);
        startup::EnableEstimateWindows(true);
    }
    reportWord = result.document;
    reportXL = result.workbook;
    // A line that was not found makes a beep even when the carry-back otherwise reached its end.
    if (result.end != nomview::CarryBackEnd::Carried || result.lineMissing)
        ui::Beep();
    // Tested apart from how the run ended, so a carry-back that stopped after some rows still
    // marks the estimate as needing a save.
    if (result.rowsCarried > 0)
        session_.Window->SetNeedToSave();
    session_.Window->GiveFocusTOActiveControl();
}

// Returns the caption that blocks the toolbar's carry-back, or an empty string when it may go on.
// A user column titled "[Note" blocks it, one titled "Note" does not.
QString NomenclatureEditPart::KeptUserColumnCaption() const
{
    const int col = session_.Workbooks[2]->sheet(1).activeCell().col;
    // The column is checked before it indexes the map.
    if (col < 0 || col >= minute::MapColumnCount)
        return {};
    const int field = session_.Minute.Map.ColumnContentCodes[std::size_t(col)];
    // The map must agree in both directions: the column names the field, and the field must lead
    // back to that same column.
    if (field < startup::FirstUserColumnSlot || field >= startup::MinuteFieldCount || ColumnOfField(field) != col)
        return {};
    const QString& caption = ColumnDefinitionOf(field).ShownFieldName;
    return caption.startsWith(QLatin1Char('[')) ? caption : QString();
}

void NomenclatureEditPart::ReportValuesCommand()
{
    if (const QString caption = KeptUserColumnCaption(); !caption.isEmpty()) {
        ui::MsgBox(Text(8220) + QLatin1Char(' ') + caption, ui::vbExclamation);
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    // Both flags are false, so neither the Word document nor the workbook is carried. They are
    // variables only because ReportAllValues writes its outcome into them.
    bool word = false;
    bool workbook = false;
    ReportAllValues(false, word, workbook);
}

// Returning true means the edit was dealt with here, not that it was allowed: a refusal also
// returns true, with cancel set to 1.
bool NomenclatureEditPart::NomenclatureStartEdit(int& cancel)
{
    if (!GroupedNomenclature())
        return false;
    // Cleared first, so that after a refusal NomenclatureEndEdit finds -1 and writes nothing.
    editField_ = -1;
    const sheet::Sheet& sheet = NomenclatureSheet();
    const sheet::CellRef at = sheet.activeCell();
    const int field = at.col < minute::MapColumnCount ? session_.Minute.Map.ColumnContentCodes[std::size_t(at.col)]
                                                      : minute::NoContent;
    // The edited row is a total whose article line stands in the row above: an edit in row 7
    // concerns the line of row 6. Row 1 has no row above it and is refused, as are rows without a
    // valid line and the computed fields.
    if (at.row <= 1 || !nomview::LineOfRow(sheet, at.row - 1).valid() || field < 0 ||
        field >= startup::MinuteFieldCount || OneOf(NomComputedFields, field)) {
        cancel = 1;
        ui::Beep();
        return true;
    }
    const startup::ColumnDefinition& definition = ColumnDefinitionOf(field);
    // A column with a formula is refused with text 1411, any other column closed to typing with
    // text 7250.
    if (!definition.ColumnFormula.isEmpty() || startup::IsTypingRefused(field, definition)) {
        ui::MsgBox(Text(definition.ColumnFormula.isEmpty() ? 7250 : 1411), ui::vbExclamation);
        cancel = 1;
        return true;
    }
    // Set only after the checks have passed; NomenclatureEndEdit relies on this and does not
    // repeat them.
    editField_ = field;
    return true;
}

bool NomenclatureEditPart::NomenclatureEndEdit(const QString& text, int& cancel)
{
    if (!GroupedNomenclature())
        return false;
    // Taking the field and clearing it in one step means a second end event for the same edit
    // finds -1 and does nothing.
    const int field = std::exchange(editField_, -1);
    if (field < 0)
        return true;
    QVariant value = text;
    if (!OneOf(NomTextFields, field)) {
        double number = 0;
        if (!startup::ReadTypedNumber(text, number)) {
            // The edit stays open for another try, so the field has to be put back; otherwise the
            // corrected text would be taken for an edit without a field and dropped.
            cancel = 1;
            editField_ = field;
            ui::Beep();
            return true;
        }
        // The text is replaced by a double, so the recordset receives a number and not the typed
        // characters.
        value = number;
    }
    sheet::Sheet& sheet = NomenclatureSheet();
    // Writes to the line of the row above, the same one NomenclatureStartEdit checked. At this
    // point only that line is changed in the database.
    const bool stored = WriteLineField(nomview::LineOfRow(sheet, sheet.activeCell().row - 1), field, value);
    // The total row shows its line again once the values are carried.
    session_.Window->F1Book1(2)->abandonEdit();
    // A line that no longer exists or a failed write ends here, before the estimate is marked for
    // saving and before anything is carried to other lines.
    if (!stored) {
        ui::Beep();
        return true;
    }
    session_.Window->SetNeedToSave();
    bool word = false;
    bool workbook = false;
    // Reads the line just written and spreads it over the article, so it must come after the
    // write.
    ReportAllValues(false, word, workbook);
    return true;
}

void NomenclatureEditPart::ShowEditedLine()
{
    bool word = false;
    bool workbook = false;
    ReportAllValues(true, word, workbook);
}

void NomenclatureEditPart::MarkTaskForRecalculation(const QString& key)
{
    session_.Window->Find<minute::MinuteStoreWindow>()->MarkTaskForRecalculation(key);
}

// Finds the line by task key and line number together. A missing line returns false silently,
// while a database error is first shown with its own text; callers add their beep or simply stop.
bool NomenclatureEditPart::WriteLineField(const nomview::RowLine& line, int field, const QVariant& value)
{
    try {
        dao::Recordset& lines = MinuteLines();
        lines.Seek("=", {line.taskKey, line.lineNumber});
        if (lines.NoMatch())
            return false;
        // A DAO record must be opened with Edit before a field is set, and the new value is stored
        // only by Update.
        lines.Edit();
        lines(field).setValue(value);
        lines.Update();
        return true;
    } catch (const dao::Error& failure) {
        ui::MsgBox(Text(2512) + QStringLiteral("\n\n") + QString::fromUtf8(failure.what()), ui::vbCritical);
        return false;
    }
}

// ---------------------------------------------------------------- copy and paste

minute::NomenclatureClipboardContext NomenclatureEditPart::ClipboardContext()
{
    // The functions handed over keep references to this map and to this object, so the context
    // must not outlive the call it is made for. The copy and paste commands each build a fresh one
    // on the stack.
    const minute::ColumnMap& map = session_.Minute.Map;
    return {NomenclatureSheet(),
            session_.Window->QuotationID,
            session_.Options.NomGroupTheRows,
            (session_.Options.ThirdEnvirWord & minute::NameFirstBit) != 0,
            sheet::Color(minute::G().MinuteDefaultTextColor),
            [&map](int col) {
                // A column outside the map answers -1 in place of reading past the array.
                return col >= 0 && col < minute::MapColumnCount ? int(map.ColumnContentCodes[std::size_t(col)]) : -1;
            },
            [this](QString& text, int& cancel) { MinuteView().F1Book2_StartEdit(text, cancel); },
            [this](QString& text, int& cancel) { MinuteView().F1Book2_EndEdit(text, cancel); },
            [this](const QString& key, int line, int field, const QString& text) {
                // The estimate is marked for saving only when the line was really written, and the
                // result tells the paste whether this row succeeded.
                if (!WriteLineField({key, line}, field, text))
                    return false;
                session_.Window->SetNeedToSave();
                return true;
            },
            [this](int row) {
                // First and last line number are the same, so exactly one minute line goes into
                // the buffer database.
                const nomview::RowLine line = nomview::LineOfRow(NomenclatureSheet(), row);
                minute::CopyLinesToBuffer(session_.WPRObject, database::G().BufferDatabase, line.taskKey,
                                          line.lineNumber, line.lineNumber, minute::CopyBufferKey, false, false);
            }};
}

void NomenclatureEditPart::CopyInNomenclature()
{
    minute::NomenclatureClipboardContext context = ClipboardContext();
    minute::CopyInNomenclature(context);
}

void NomenclatureEditPart::PasteInNOM()
{
    minute::NomenclatureClipboardContext context = ClipboardContext();
    minute::PasteInNOM(context);
}

void NomenclatureEditPart::WriteRowToGlossary()
{
    const sheet::Sheet& sheet = NomenclatureSheet();
    const int row = minute::WholeRowSelected(sheet);
    // No whole row selected: the user is told before being asked for a code.
    if (row < 1) {
        ui::MsgBox(Text(7730), ui::vbInformation, Text(4628));
        return;
    }
    const int code = minute::AskGlossaryCode(frame_, true);
    const nomview::RowLine line = nomview::LineOfRow(sheet, row);
    // The code has already been asked for when the line is checked. A code below 1, a key of the
    // wrong length and an invalid line all end with the same beep, and nothing is written.
    if (code < 1 || line.taskKey.size() != minute::TaskKeyLength || !line.valid()) {
        ui::Beep();
        return;
    }
    // The line number is passed as both start and end, which limits the entry to this one line.
    minute::WriteGlossaryEntry(session_.WPRObject, database::G().BufferDatabase, line.taskKey, line.lineNumber,
                               line.lineNumber, code, false, false);
}

// ---------------------------------------------------------------- search and catalogue

void NomenclatureEditPart::FindInNomenclature()
{
    sheetcommands::FindDlg dialog(*session_.Window->F1Book1(2), false, session_.RunningRecall, frame_);
    // Keeps a copy of the settings as a search starts, so that find-next can repeat it after the
    // dialog has closed.
    dialog.SearchStarting = [this](const sheetcommands::SheetSearch& search) { search_ = search; };
    database::RunModal(dialog);
    session_.Window->GiveFocusTOActiveControl();
}

void NomenclatureEditPart::FindNextInNomenclature()
{
    sheet::SheetView& view = *session_.Window->F1Book1(2);
    sheetcommands::SearchResult result;
    {
        // Raised for the whole search because events are let through while it runs, and lowered
        // again before a message can appear.
        session_.RunningRecall = true;
        const ui::BusyCursor hourglass;
        ui::EventPacer events(NomSearchEventsEveryMs);
        const auto letEventsRun = [&events] {
            events.LetEventsRun();
            return false;
        };
        // The search sets out from the active cell, so showing the found cell moves the starting
        // point of the next call.
        result = sheetcommands::SearchSheet(view.sheet(), search_, view.sheet().activeCell(), letEventsRun);
        if (result.end == sheetcommands::SearchEnd::Found)
            sheetcommands::ShowFoundCell(view, result.cell);
        session_.RunningRecall = false;
    }
    if (result.end == sheetcommands::SearchEnd::Found)
        return;
    // An empty sheet and a search without a match get different texts.
    if (result.end == sheetcommands::SearchEnd::EmptySheet)
        ui::MsgBox(Text(5258));
    else
        ui::MsgBox(Text(5257), ui::vbExclamation);
    session_.Window->GiveFocusTOActiveControl();
}

// The query stays empty when the row's key or number is out of range, the line is missing, the
// database fails or the line's fields give no query. These cases share one message, and the caller
// gets an empty optional.
std::optional<nomview::CatalogueQuery> NomenclatureEditPart::OpenWebCatalogueForLine()
{
    const sheet::Sheet& sheet = NomenclatureSheet();
    const nomview::RowLine line = nomview::LineOfRow(sheet, sheet.activeCell().row);
    std::optional<nomview::CatalogueQuery> query;
    if (line.taskKey.size() == NomKeyLength && line.lineNumber >= 1 && line.lineNumber <= NomLastLineNumber) {
        try {
            dao::Recordset& lines = MinuteLines();
            // The seek moves the recordset shared with the rest of the window, hence the wrapper
            // around it.
            tasks::KeepingPlace(lines, [&] {
                lines.Seek("=", {line.taskKey, line.lineNumber});
                if (lines.NoMatch())
                    return;
                const auto text = [&](int field) { return lines(field).Value().toString(); };
                // The three texts are read inside the wrapper, while the line sought is still the
                // current record.
                query = nomview::CatalogueQueryOfLine(text(NomSourceField), text(NomUserField),
                                                      text(NomReferenceField));
            });
        } catch (const dao::Error&) {
            query.reset();
        }
    }
    if (!query) {
        ui::MsgBox(Text(7881), ui::vbExclamation);
        session_.Window->GiveFocusTOActiveControl();
    }
    return query;
}

// ---------------------------------------------------------------- the supplier order

void NomenclatureEditPart::ExportToNomOrder()
{
    // The order works on grouped rows. If they are grouped already the dialog opens at once;
    // otherwise the user must first agree to group them.
    if (session_.Options.NomGroupTheRows != 0) {
        ShowOrderDialog();
        return;
    }
    if (ui::MsgBox(Text(4388) + QStringLiteral("\n\n") + Text(6824), ui::vbYesNo | ui::vbQuestion, Text(3064)) ==
        ui::vbYes) {
        // Set before the regroup is asked for, because the build reads the option to choose its
        // layout.
        session_.Options.NomGroupTheRows = 1;
        // The order asked for goes on once the rows show grouped.
        session_.Window->Find<toolbars::NomenclatureRegrouping>()->StopAndRegroup([this] {
            // This runs later, after the rebuild. The option and the view are tested again since
            // either may have changed in between.
            if (session_.Options.NomGroupTheRows != 0 && InNomenclature())
                ShowOrderDialog();
        });
        return;
    }
    session_.Window->GiveFocusTOActiveControl();
}

void NomenclatureEditPart::ShowOrderDialog()
{
    const minute::ColumnMap& map = session_.Minute.Map;
    // The dialog receives the workbook and two lookups, field to column and column to field. They
    // refer to the session's map, which outlives the modal dialog.
    nomview::Commande dialog({*session_.Workbooks[2], [&map](int field) { return map.GetTheColFromField(field); },
                              [&map](int col) {
                                  return col >= 0 && col < minute::MapColumnCount
                                             ? int(map.ColumnContentCodes[std::size_t(col)])
                                             : -1;
                              }},
                             frame_);
    database::RunModal(dialog);
    session_.Window->GiveFocusTOActiveControl();
}

// ---------------------------------------------------------------- small services

bool NomenclatureEditPart::SetTheNomRecordset(QString& theDescro, QString& theRefer, int offset)
{
    // In view M nothing is sought: the two strings stay untouched and the call counts as
    // successful.
    if (session_.Window->TheWhereAmIString == QLatin1String("M"))
        return true;
    const sheet::Sheet& sheet = NomenclatureSheet();
    // With the active cell in row 5 an offset of -1 reads row 4. From row 1 it gives row 0, which
    // is never read and ends as not found.
    const int row = sheet.activeCell().row + offset;
    const QString key = row >= 1 ? sheet.text(row, nomview::TaskKeyColumn) : QString();
    const double number = row >= 1 ? sheet.number(row, nomview::LineNumberColumn) : 0;
    bool found = false;
    if (!key.isEmpty() && number >= 0 && number < NomLineNumberBound) {
        try {
            // This is the session's MinuteRecordset, not the table MinuteLines returns. It is left
            // on the line found, so the caller can go on reading it.
            dao::Recordset& lines = session_.Minute.MinuteRecordset;
            lines.Seek("=", {key, int(number)});
            if (!lines.NoMatch()) {
                theDescro = lines(NomDescriptionField).Value().toString();
                theRefer = lines(NomReferenceField).Value().toString();
                found = true;
            }
        } catch (const dao::Error&) {
            found = false;
        }
    }
    if (found)
        return true;
    // While the views are being switched the message is withheld, but the result is still false.
    if (!session_.Window->Find<WindowFrame>()->SwitchingViews())
        ui::MsgBox(Text(1424) + QStringLiteral("\n\n") + Text(5315), ui::vbInformation);
    session_.Window->GiveFocusTOActiveControl();
    return false;
}

// The answer describes the selection as it was found: true is returned even when the selection has
// just been cut back.
bool NomenclatureEditPart::CheckSelectInNom(bool replace)
{
    if (!InNomenclature())
        return false;
    sheet::Sheet& sheet = NomenclatureSheet();
    const sheet::Selection& selection = sheet.selection();
    const sheet::CellRef at = sheet.activeCell();
    // Several areas are cut back to the first field column of the active row, whereas a single
    // block keeps the active cell itself.
    if (selection.areas.size() > 1) {
        if (!replace) {
            sheet.setSelection(sheet::Range::cell(at.row, nomview::FirstFieldColumn));
            ui::Beep();
        }
        return true;
    }
    const sheet::Range& area = selection.areas.front();
    if (area.row1 == area.row2 && area.col1 == area.col2)
        return false;
    if (!replace) {
        sheet.setSelection(sheet::Range::cell(at.row, at.col));
        ui::Beep();
    }
    return true;
}

// Stops the minute view's timer before moving the tree and starts the session's Timer1 at the end,
// whether or not the task was found.
void NomenclatureEditPart::OpenTaskOfNomenclatureLine()
{
    MinuteView().MTimer2()->stop();
    const sheet::Sheet& sheet = NomenclatureSheet();
    const QString key = sheet.text(sheet.activeCell().row, nomview::TaskKeyColumn);
    try {
        dao::Recordset& tasks = session_.WPRMouseRecordset;
        // Seek works on the recordset's current index, so the right one must be set first; it is
        // changed only when another is in use.
        if (tasks.Index() != QLatin1String("MasterIndex"))
            tasks.setIndex(QStringLiteral("MasterIndex"));
        // With ">=" a key that is absent lands on the next task in key order instead of failing.
        tasks.Seek(">=", {key});
        if (!tasks.NoMatch()) {
            const int position = tasks("WPRPosOnScreen").Value().toInt();
            // The stored position is used as an index into the tree items, so it is checked
            // against their number first.
            if (position >= 0 && position < int(session_.items_.size())) {
                QTreeWidget* catalog = session_.Window->Find<WindowFrame>()->Catalog();
                catalog->setCurrentItem(session_.items_[std::size_t(position)]);
                catalog->scrollToItem(session_.items_[std::size_t(position)]);
            }
        }
    } catch (const dao::Error&) {
        // The tree stays where it was.
    }
    session_.Timer1.start();
}

} // namespace estimatewindow
