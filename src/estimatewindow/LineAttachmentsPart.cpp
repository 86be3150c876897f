/*
 * Keeps the text document and the calculation workbook attached to a minute line, both held in the
 * line's DataTextString memo with flags in FreeField. A text is copied to a work file and opened
 * in Word without waiting; EditRowText remembers path, time, hash and bookmark, and
 * RecordAndCloseMinuteWord later compares them and stores a changed file. A workbook is extracted,
 * shown in a modal window and written back in one call chain, with the global Dialog fields
 * carrying arguments in and results out. Each path first puts the shared minute recordset on the
 * right line, because edits go to its current record.
 */
#include "estimatewindow/LineAttachmentsPart.h"

#include "attachments/LineAttachments.h"
#include "attachments/SpreadMinutes.h"
#include "database/DirectoryFiles.h"
#include "database/FieldFiles.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteRowProtection.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteViewService.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "exchange/word/WordDocument.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/FileHash.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteSelection.h"
#include "startup/TextFiles.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QWidget>

#include <algorithm>
#include <QFile>
#include <QFileInfo>

namespace estimatewindow {

using startup::Text;

namespace {

constexpr int RowTextRawLimit = 99; // a memo of this many bytes or less holds no text
// Zero-based, so this is the fourth character of FreeField; a "T" there keeps a filled memo from
// being edited as text.
constexpr int BlockLetterPosition = 3;
// The numbers in this group are keys given to Text(), which yields the message or title to show.
constexpr int AttachmentWarningText = 3310, AttachmentWarningTitle = 2505;
constexpr int TextNotReadText = 3454, TextNotReadTitle = 4318;
constexpr int TemplateMissingText = 9003, TextStillOpenText = 9008;
constexpr int StoreFailedText = 2524, StoreFailedTitle = 2506;
constexpr int KillTextQuestion = 2677, KillTextTitle = 6188;
constexpr int KillArrayQuestion = 7222, KillArrayTitle = 7223;
const QString RowTextTemplate = QStringLiteral("TRArtDocument.DOT");
constexpr int WorkbookCaptionText = 7224, OutOfBoundsText = 1383;
constexpr int CannotDeleteText = 3436, CannotDeleteTitle = 2118;
constexpr int ReturnsPosition = 9; // of FreeField: "1" prices and quantity, "2" quantity, blank prices
constexpr double PriceLimit = 9999999999.0, DiscountLimit = 99.99;

// `value` brought within [low, high]; `corrected` set when it had to be.
double Bounded(double value, double low, double high, bool& corrected)
{
    // The flag is only ever raised, so one variable can collect the outcome of several calls; the
    // caller must start it at false.
    const double bounded = std::clamp(value, low, high);
    corrected = corrected || bounded != value;
    return bounded;
}

// Runs a step of the record's edit; false when the database refused it.
template <typename Step> bool Recorded(Step&& step)
{
    // Callers that ignore the result carry on after a database error, with the variables the step
    // should have filled left as they were at the failure.
    return dao::ErrorNumberOf(std::forward<Step>(step)) == 0;
}

} // namespace

// The session is held by reference and must outlive this part; the host callbacks are moved in and
// owned here.
LineAttachmentsPart::LineAttachmentsPart(EstimateSession& session, LineAttachmentsHost host)
    : session_(session), host_(std::move(host))
{
}

LineAttachmentsPart::~LineAttachmentsPart() = default;

int LineAttachmentsPart::CurrentSheetLineNumber() const
{
    // The cell is read as a double and rounded, so 11.9999 gives 12 where a plain conversion to
    // int would give 11.
    const sheet::Sheet& sheet = session_.Workbooks[EstimateSession::MinuteSheetIndex]->sheet(1);
    return qRound(sheet.number(sheet.activeCell().row, minute::LineNumberSheetColumn));
}

minute::MinuteViewService& LineAttachmentsPart::MinuteView() const
{
    return minute::MinuteViewOf(*session_.Window);
}

QString LineAttachmentsPart::RowTextWorkFile() const
{
    // The slot is checked against the list before use; outside it the name part is built from an
    // empty string.
    const int slot = session_.Window->QuotationID;
    const auto& names = startup::G().Estimates.EstimateFileNames;
    const QString working = slot >= 0 && slot < int(names.size()) ? names[std::size_t(slot)] : QString();
    const QString name = startup::GetFileNamePart(working);
    // Only the last three characters are dropped, so the dot stays: a name part "Offer.est" in
    // slot 4 gives "Offer.004.doc". The slot number keeps apart two estimates whose files share a
    // name.
    return startup::G().TempFolder + name.left(name.size() - 3) +
           QStringLiteral("%1.doc").arg(slot, 3, 10, QLatin1Char('0'));
}

bool LineAttachmentsPart::SeekCurrentLine()
{
    // The recordset is shared with the rest of the window, so its place is noted before the search
    // and put back when the row has no line. On success it stays on the found line, which callers
    // rely on for their reads and edits.
    dao::Recordset& line = session_.Minute.MinuteRecordset;
    QByteArray kept;
    Recorded([&] { kept = line.Bookmark(); });
    const sheet::Sheet& sheet = session_.Workbooks[EstimateSession::MinuteSheetIndex]->sheet(1);
    if (MinuteView().SeekMinuteLineOfRow(sheet.activeCell().row))
        return true;
    ui::Beep();
    Recorded([&] { line.setBookmark(kept); });
    return false;
}

void LineAttachmentsPart::DeleteRowTextTempFile()
{
    // The member path is the mark of an edit in progress, so file and marks go together; with no
    // edit open this merely clears empty values and may be called freely.
    if (!RowTextDocumentPath.isEmpty())
        QFile::remove(RowTextDocumentPath);
    RowTextDocumentPath.clear();
    RowTextFileStamp = {};
    RowTextFileHash.clear();
    RowTextBookmark.clear();
}

// Works on the recordset's current line, so SeekCurrentLine must have succeeded first. A memo of
// up to 99 bytes leads to the template; a longer one is either refused, extracted, or, for kinds X
// and V, also replaced by the template because those kinds are not read as a document.
bool LineAttachmentsPart::PrepareRowTextFile(const QString& path)
{
    dao::Recordset& line = session_.Minute.MinuteRecordset;
    QByteArray memo;
    QString flags;
    if (!Recorded([&] {
            database::ReadFieldBytes(line(QStringLiteral("DataTextString")), memo);
            // Padding and cutting to exactly ten characters lets the positions below be read even
            // when the stored field is short or empty.
            flags = line(QStringLiteral("FreeField")).Value().toString().leftJustified(10, u' ', true);
        }))
        return false;
    const QChar kind = flags.at(attachments::AttachmentKindPosition);
    if (memo.size() > RowTextRawLimit) {
        // A configuration block's files, or content of an unknown kind, are not a text to edit.
        if (flags.at(BlockLetterPosition) == QLatin1Char('T') || !QStringView(u" WXVZY").contains(kind)) {
            ui::MsgBox(Text(AttachmentWarningText), ui::vbExclamation, Text(AttachmentWarningTitle));
            return false;
        }
        // A blank kind counts as a document here. A failed extraction ends with a message rather
        // than the template, so the user does not start an empty text over one that is stored.
        if (QStringView(u" WZY").contains(kind)) {
            if (attachments::ExtractLineAttachment(memo, flags, attachments::AttachedFile::Document, path))
                return true;
            ui::MsgBox(Text(TextNotReadText), ui::vbCritical, Text(TextNotReadTitle));
            return false;
        }
    }
    const QString source = startup::G().ProgramFolder + RowTextTemplate;
    // The template is copied, never opened itself, so the user's typing lands in the work file
    // alone.
    if (!QFileInfo::exists(source) || !startup::CopyFileReplacing(source, path)) {
        ui::MsgBox(Text(TemplateMissingText) + QLatin1Char(' ') + source, ui::vbCritical);
        return false;
    }
    return true;
}

void LineAttachmentsPart::EditRowText()
{
    // The office program would later save the other line's text over this one's work file.
    if (!RowTextDocumentPath.isEmpty() && word::IsOpenInOfficeProgram(RowTextDocumentPath)) {
        ui::MsgBox(Text(TextStillOpenText), ui::vbExclamation);
        return;
    }
    startup::EnableEstimateWindows(false);
    // Every early exit after the windows are disabled must go through this, or the estimate
    // windows would stay disabled. It also forgets the edit, so no half-set state is left for
    // RecordAndCloseMinuteWord.
    const auto failed = [this] {
        DeleteRowTextTempFile();
        startup::EnableEstimateWindows(true);
        session_.Window->GiveFocusTOActiveControl();
    };
    dao::Recordset& line = session_.Minute.MinuteRecordset;
    if (!SeekCurrentLine()) {
        failed();
        return;
    }
    const QString path = RowTextWorkFile();
    // The previous edit is forgotten before the new file is made. The path is computed from the
    // slot, not the line, so texts of two lines in one estimate use the same work file.
    DeleteRowTextTempFile();
    // A true result from the deletion is treated as failure: the old file could not be cleared,
    // and its content must not pass for this line's text.
    if (startup::DeleteFileIfExists(path, false) || !PrepareRowTextFile(path)) {
        failed();
        return;
    }
    RowTextDocumentPath = path;
    // Time and hash are taken before Word starts, so they describe the untouched file and any
    // later save differs from them.
    RowTextFileStamp = QFileInfo(path).lastModified();
    RowTextFileHash = shell::FileContentHash(path);
    // The bookmark ties the file to its line, since the user may move to other rows while Word is
    // open.
    Recorded([&] { RowTextBookmark = line.Bookmark(); });
    word::StartWordOn(path);
    startup::EnableEstimateWindows(true);
}

// Meant to be called repeatedly while a text is open. Each call stores what was saved since the
// last one, and the edit ends only when Word has released the file or the file is gone.
void LineAttachmentsPart::RecordAndCloseMinuteWord()
{
    // All three marks are needed: without a path there is no edit, without a time no change can be
    // seen, and without a bookmark the line to store into is unknown.
    if (RowTextDocumentPath.isEmpty() || !RowTextFileStamp.isValid() || RowTextBookmark.isEmpty())
        return;
    const QString path = RowTextDocumentPath;
    const QFileInfo file(path);
    const QByteArray hash = shell::FileContentHash(path);
    // Both must differ. Saving the same bytes again changes the time but not the hash, and so does
    // not mark the estimate as changed.
    if (file.exists() && file.lastModified() != RowTextFileStamp && hash != RowTextFileHash) {
        dao::Recordset& line = session_.Minute.MinuteRecordset;
        QByteArray kept;
        Recorded([&] { kept = line.Bookmark(); });
        QString failure;
        dao::Error error(0, QString());
        // The store goes to the line where the edit began, not to the row now active in the sheet.
        const bool found = Recorded([&] { line.setBookmark(RowTextBookmark); });
        if (found) {
            if (dao::ErrorNumberOf(
                    [&] {
                        line.Edit();
                        failure = attachments::StoreLineAttachment(line(QStringLiteral("DataTextString")),
                                                                   line(QStringLiteral("FreeField")), path, false);
                        line.Update();
                    },
                    &error) != 0)
                failure = error.Description();
            if (failure.isEmpty()) {
                // The stored state becomes the new base of comparison, so the next call reacts
                // only to a further save. After a failure the old base stays, and the file still
                // counts as changed while the edit is open.
                RowTextFileStamp = file.lastModified();
                RowTextFileHash = hash;
                session_.Window->SetNeedToSave();
                MinuteView().QuicklyRebindTheODBC();
            } else {
                ui::MsgBox(Text(StoreFailedText) + QStringLiteral("\r\r") + failure, ui::vbCritical,
                           Text(StoreFailedTitle));
            }
        } else {
            Recorded([&] { line.setBookmark(kept); });
        }
    }
    // The office program may still be at work on the file: the edit stays open until it lets go.
    if (!file.exists() || !word::IsOpenInOfficeProgram(path))
        DeleteRowTextTempFile();
}

// Common body of KillRowText and KillArrayInRow; the flag chooses which of the two attachments
// RemoveLineAttachment takes out, and the other is left to it to keep.
void LineAttachmentsPart::KillAttachment(bool document, int question, int title)
{
    dao::Recordset& line = session_.Minute.MinuteRecordset;
    if (!SeekCurrentLine()) {
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    // The line number is inserted after the question text, as in "... 12 ?", so the user can check
    // which line is meant.
    const QString prompt =
        Text(question) + QLatin1Char(' ') + QString::number(CurrentSheetLineNumber()) + QStringLiteral(" ?");
    if (ui::MsgBox(prompt, ui::vbQuestion | ui::vbYesNo, Text(title)) == ui::vbYes) {
        QString failure;
        dao::Error error(0, QString());
        if (dao::ErrorNumberOf(
                [&] {
                    line.Edit();
                    // Trouble can come back in two ways: as returned text, or as a database error
                    // whose description then replaces that text.
                    failure = attachments::RemoveLineAttachment(
                        line(QStringLiteral("DataTextString")), line(QStringLiteral("FreeField")),
                        document ? attachments::AttachedFile::Document : attachments::AttachedFile::Workbook);
                    line.Update();
                },
                &error) != 0)
            failure = error.Description();
        if (!failure.isEmpty())
            ui::MsgBox(failure, ui::vbCritical);
        session_.Window->SetNeedToSave();
        MinuteView().QuicklyRebindTheODBC();
        session_.Timer1.start();
    }
    session_.Window->GiveFocusTOActiveControl();
}

void LineAttachmentsPart::KillRowText()
{
    KillAttachment(true, KillTextQuestion, KillTextTitle);
}

void LineAttachmentsPart::KillArrayInRow()
{
    KillAttachment(false, KillArrayQuestion, KillArrayTitle);
}

void LineAttachmentsPart::CreateArrayInRow()
{
    OpenArray(true);
}

void LineAttachmentsPart::EditArrayInRow()
{
    OpenArray(false);
}

// Line zero is refused, as is a row for which the recordset cannot be set. Creating on a line that
// already has a workbook loads that one instead of starting afresh; editing a line without one
// only beeps.
void LineAttachmentsPart::OpenArray(bool create)
{
    auto* selection = session_.Window->Find<startup::MinuteSelection>();
    if ((selection && selection->OnLineZero()) || !MinuteView().SetTheMinuteRecordset(true)) {
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    startup::EnableEstimateWindows(false);
    const QString work = attachments::WorkbookWorkFile();
    // The work file's path takes no line as argument, so a leftover could be mistaken for this
    // line's workbook; when it cannot be removed, nothing is opened.
    if (startup::DeleteFileIfExists(work, true)) {
        ui::MsgBox(Text(CannotDeleteText) + QLatin1Char(' ') + work, ui::vbCritical, Text(CannotDeleteTitle));
    } else {
        dao::Recordset& line = session_.Minute.MinuteRecordset;
        QByteArray memo;
        QString flags;
        Recorded([&] {
            database::ReadFieldBytes(line(QStringLiteral("DataTextString")), memo);
            flags = line(QStringLiteral("FreeField")).Value().toString();
        });
        const bool extracted =
            attachments::ExtractLineAttachment(memo, flags, attachments::AttachedFile::Workbook, work);
        if (create)
            OpenLineWorkbook(extracted);
        else if (extracted)
            OpenLineWorkbook(true);
        else
            ui::Beep();
    }
    startup::EnableEstimateWindows(true);
    session_.Window->GiveFocusTOActiveControl();
}

// Collects the line's values, runs the window, then writes in two record edits: first the
// workbook, then the returned prices and quantity. The order matters, because a failed store
// returns before any price changes.
void LineAttachmentsPart::OpenLineWorkbook(bool load)
{
    startup::Globals& g = startup::G();
    if (!MinuteView().SetTheMinuteRecordset(false))
        return;
    dao::Recordset& line = session_.Minute.MinuteRecordset;
    const minute::SubstitutionFields substitutes = MinuteView().ShownSubstitutes();
    const auto field = [&](int slot) {
        QVariant value;
        Recorded([&] { value = line(slot).Value(); });
        return value;
    };
    // A substitute above 0 names the field that stands in for the standard one; otherwise the
    // standard slot is used. Reading here and writing back below use the same slot.
    const int quantitySlot = substitutes.Quantity > 0 ? int(substitutes.Quantity) : int(minute::SlotQuantity);
    attachments::WorkbookLine values;
    values.fromMinute = true;
    for (std::size_t i = 0; i < attachments::WorkbookLineFieldSlots.size(); ++i) {
        const int slot = attachments::WorkbookLineFieldSlots[i];
        // The quantity is written with six decimals and a point, so 2.5 becomes "2.500000"; other
        // fields pass as their plain text.
        values.values[i] = slot == minute::SlotQuantity ? QString::number(field(quantitySlot).toDouble(), 'f', 6)
                                                        : field(slot).toString();
    }
    values.task = host_.OpenTaskNodeText();
    values.lineNumber = QString::number(field(minute::SlotLineNumber).toInt());
    const int slot = session_.Window->QuotationID;
    const auto& names = g.Estimates.EstimateVariableNames;
    const auto& numbers = g.Estimates.EstimateVariableValues;
    // Names and values are paired by index. An estimate slot outside either list leaves the window
    // without variables.
    if (slot >= 0 && std::size_t(slot) < names.size() && std::size_t(slot) < numbers.size())
        for (std::size_t v = 0; v < names[std::size_t(slot)].size(); ++v)
            values.variables.emplace_back(names[std::size_t(slot)][v], numbers[std::size_t(slot)][v]);

    const QString description = field(minute::SlotDescription).toString();
    const QString flags = field(minute::SlotFreeField).toString().leftJustified(10, u' ', true);
    // The Dialog fields are the arguments of the window and must all be set before it runs;
    // DialogParam1 goes in as the caption and comes back as the kind of return.
    g.DialogReply = load ? QStringLiteral("LOAD") : QString();
    g.DialogParam1 = Text(WorkbookCaptionText) + QString::number(field(minute::SlotLineNumber).toInt());
    if (!description.trimmed().isEmpty())
        g.DialogParam1 += QStringLiteral(" [") + description + QLatin1Char(']');
    g.DialogParam2.clear();
    g.DialogParam3 =
        field(minute::SlotDatabaseSource).toString().trimmed().isEmpty() ? QString() : QStringLiteral("ABASE");
    g.DialogParam7 = QStringLiteral("FROMMINUTE");
    // With group changes locked, a line whose fourth flag is U, V or W in either case opens with
    // LOCKALL.
    if (session_.Options.GroupChangeIsLocked && QStringView(u"UVW").contains(flags.at(3).toUpper()))
        g.DialogParam2 = QStringLiteral("LOCKALL");
    {
        // The inner block destroys the window before its results are read from the globals.
        attachments::SpreadMinutes window(values, dynamic_cast<QWidget*>(session_.Window));
        database::RunModal(window);
    }
    g.DialogParam2.clear();
    g.DialogParam3.clear();
    g.DialogParam7.clear();
    const QString work = attachments::WorkbookWorkFile();
    const bool picked = g.DialogReply.compare(QLatin1String("PICKTHEFILE"), Qt::CaseInsensitive) == 0;
    g.DialogReply.clear();
    // Without the pick reply nothing is written. The recordset is set on the line again after the
    // modal window, since the edits below go to its current record.
    if (!picked || !QFileInfo::exists(work) || !MinuteView().SetTheMinuteRecordset(false))
        return;
    session_.Window->SetNeedToSave();
    const QString returned = g.DialogParam1.toUpper();
    g.DialogParam1.clear();
    // PICKCALC returns prices only, ANDQUANTITY the quantity only, and PICKCALCANDQUANTITY both;
    // any other reply stores the workbook alone.
    const bool prices = returned == QLatin1String("PICKCALC") || returned == QLatin1String("PICKCALCANDQUANTITY");
    const bool quantity = returned == QLatin1String("PICKCALCANDQUANTITY") || returned == QLatin1String("ANDQUANTITY");
    bool corrected = false;
    const double price = Bounded(g.DialogValue2, 0, PriceLimit, corrected);
    // The discount arrives as a fraction and is stored as a percentage: 0.15 becomes 15, while 1
    // becomes 100, is cut to 99.99 and raises the flag.
    const double discount = Bounded(g.DialogValue3 * 100, 0, DiscountLimit, corrected);
    const double time = Bounded(g.DialogValue4, 0, PriceLimit, corrected);
    // Unlike price and time, a quantity may be negative.
    const double count = Bounded(g.DialogValue5, -PriceLimit, PriceLimit, corrected);
    QString failure;
    dao::Error error(0, QString());
    if (dao::ErrorNumberOf(
            [&] {
                line.Edit();
                failure = attachments::StoreLineAttachment(line(QStringLiteral("DataTextString")),
                                                           line(minute::SlotFreeField), work, prices || quantity);
                line.Update();
            },
            &error) != 0)
        failure = error.Description();
    if (!failure.isEmpty()) {
        ui::MsgBox(failure, ui::vbCritical);
        return;
    }
    if (prices || quantity) {
        Recorded([&] {
            line.Edit();
            // FreeField is read again, not taken from the flags above, because StoreLineAttachment
            // was given that field and the record has been updated since.
            QString stored = line(minute::SlotFreeField).Value().toString().leftJustified(10, u' ', true);
            stored[ReturnsPosition] = prices && quantity ? QLatin1Char('1')
                                      : quantity         ? QLatin1Char('2')
                                                         : QLatin1Char(' ');
            line(minute::SlotFreeField).setValue(stored);
            if (prices) {
                line(substitutes.PricePerUnit > 0 ? int(substitutes.PricePerUnit) : int(minute::SlotPricePerUnit))
                    .setValue(price);
                line(minute::SlotPriceOff).setValue(discount);
                line(substitutes.TimePerUnit > 0 ? int(substitutes.TimePerUnit) : int(minute::SlotTimePerUnit))
                    .setValue(time);
            }
            if (quantity)
                line(quantitySlot).setValue(count);
            line.Update();
        });
    }
    MinuteView().QuicklyRebindTheODBC();
    if (prices || quantity) {
        // The recalculation follows the rebind and runs only when returned values were written; a
        // workbook stored alone changes no amounts.
        MinuteView().MinuteRecalcTask();
        if (corrected)
            ui::MsgBox(Text(OutOfBoundsText), ui::vbCritical);
    }
}

} // namespace estimatewindow
