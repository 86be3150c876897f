/*
 * Writes transferred article records into the Minute table as new lines, and holds the helpers
 * around that: finding the line to insert at, reading values to keep, resolving currencies and
 * locating work files. For each record, InsertTransferArticles settles the column values from the
 * article, from kept values or from a group record's positional text, then inserts the row. It
 * then seeks that row and edits it in steps: attachments, extras, substitution columns, kept
 * quantity per unit. The order matters, because each step rereads or overwrites what earlier ones
 * stored. Unknown currencies, unreadable extras and failed attachments are noted in the result and
 * do not stop the run. Captions, field names, units and currency codes come from the shared
 * startup::G() tables.
 */
#include "estimate/minute/MinuteArticleInsert.h"

#include "attachments/LineAttachments.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/dao/Types.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "transfer/ArticleRecording.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

namespace minute {

namespace {

constexpr int InsertFlagsLength = 10;
// Also the last index of the currency table, so CurrencyIndexOf can return 99 for a real match as
// well; its `unknown` flag tells the two apart.
constexpr int InsertUnknownCurrency = 99;
constexpr int InsertValueLimit = 255;
constexpr int KeptLinesLimit = 5000;
constexpr int DrivingWorkbookPosition = 9; // 0-based: "R" when a workbook drives the line
constexpr int ArticleGroupMarkPosition = 3; // 1-based: "G" on a line inside a print group
const QString SubstitutePrefix = QStringLiteral("Substitute_Database=");
const QString NoCalcPrefix = QStringLiteral("{NOCALC}");
const QString NoLabourSuffix = QStringLiteral("{{[]}}");
const QString LockedArticleTag = QStringLiteral("[LOCKEDART]");

// Heading words looked for in a group record's family (record line 3).
enum GroupHeadingWord : int { GroupTitleWord = 1950, GroupHeadWord = 4781, GroupCommentWord = 3054 };

// A flag text of `length` characters, blank but for the letters given by 1-based position.
QString InsertFlagText(int length, std::initializer_list<std::pair<int, QChar>> letters)
{
    // Positions are not checked against `length`, so a caller must ask for a text at least as long
    // as its highest position. Length 6 with G at 3 and T at 4 gives two blanks, "GT" and two
    // blanks.
    QString flags(length, u' ');
    for (const auto& [position, letter] : letters)
        flags[position - 1] = letter;
    return flags;
}

// The two lock letters of a lock mode: the first (articles, headings) and the second (other group rows).
std::pair<QChar, QChar> InsertLockLetters(int lockMode)
{
    // Mode 3 has no second letter, so group rows that take the second letter stay blank there
    // although the mode counts as locked. Any mode outside 1 to 3 means unlocked.
    switch (lockMode) {
    case 1: return {u'T', u'S'};
    case 2: return {u'V', u'U'};
    case 3: return {u'W', u' '};
    default: return {u' ', u' '};
    }
}

// The flags of a new article line: "G" inside a print group, the lock letter at position 4.
QString ArticleLineFlags(const ArticleInsertSettings& settings)
{
    // An unlocked line outside a group gets an empty text rather than blanks; CompleteInsertedLine
    // relies on that difference to leave such a FreeField empty.
    const QChar lock = InsertLockLetters(settings.LockTheConfig).first;
    if (lock == QLatin1Char(' '))
        return settings.InsideGroup ? InsertFlagText(3, {{3, u'G'}}) : QString();
    if (settings.InsideGroup)
        return InsertFlagText(6, {{3, u'G'}, {4, lock}});
    return InsertFlagText(6, {{4, lock}});
}

// The flags of a new group line after the heading words of its family; `headingMarked`
// tells whether this call already gave a group heading its "F".
QString GroupLineFlags(const transfer::TransferArticle& record, const ArticleInsertSettings& settings,
                       bool& headingMarked)
{
    // Tests run from the most specific family word to the least, and the first match decides.
    // `headingMarked` belongs to the caller and must live across all records of one insertion,
    // otherwise more than one heading would receive "F" when the group structure is shown.
    int lockMode = settings.LockTheConfig;
    auto [l1, l2] = InsertLockLetters(lockMode);
    // A record's own lock tag counts only when the settings ask for no lock. It reverses the
    // letters of mode 3: first blank, second "W". Rows using the second letter are thus marked,
    // while headings get the longer locked layout with a blank at position 4.
    if ((lockMode < 1 || lockMode > 3) && record.extras.contains(LockedArticleTag, Qt::CaseInsensitive)) {
        lockMode = 3;
        l1 = u' ';
        l2 = u'W';
    } else if (lockMode < 1 || lockMode > 3) {
        lockMode = 0;
    }
    const bool locked = lockMode != 0;
    const QChar bold = settings.BoldGroups ? u'X' : u' ';
    const auto has = [&](int word) { return record.family.contains(startup::Text(word), Qt::CaseInsensitive); };
    const auto heading = [&](QChar mark) {
        return locked ? InsertFlagText(6, {{3, mark}, {4, l1}, {6, bold}}) : InsertFlagText(6, {{3, mark}, {6, bold}});
    };
    // Without the new marks nothing is written at position 3: title rows get the first lock letter
    // and the bold mark, other rows just the second lock letter.
    if (!settings.NewGroupMarks) {
        if (has(GroupTitleWord))
            return locked ? InsertFlagText(6, {{4, l1}, {6, bold}}) : InsertFlagText(6, {{6, bold}});
        return locked ? InsertFlagText(4, {{4, l2}}) : QString();
    }
    // A family holding both the title and the head word is not caught here; it falls through and
    // is treated as a heading.
    if (has(GroupTitleWord) && !has(GroupHeadWord))
        return locked ? InsertFlagText(6, {{4, l2}, {6, bold}}) : InsertFlagText(6, {{6, bold}});
    if (has(GroupHeadWord)) {
        if (!settings.GroupStructureShown)
            return heading(u'F');
        // With the structure shown, the first heading gets "F" and later ones "G". When
        // DoNotGrayFirstRow is set, headingMarked is never raised and every heading gets "G".
        if (!headingMarked && !settings.DoNotGrayFirstRow) {
            headingMarked = true;
            return heading(u'F');
        }
        return heading(u'G');
    }
    // Rows that are neither title, heading nor comment become group members with "G" at position
    // 3, the mark MarksGroupMember looks for. Comment rows carry no such mark.
    if (!has(GroupCommentWord))
        return locked ? InsertFlagText(4, {{3, u'G'}, {4, l2}}) : InsertFlagText(6, {{3, u'G'}});
    return locked ? InsertFlagText(4, {{4, l2}}) : QString();
}

// What line 1 of a group record holds by character position.
struct GroupRecordHead {
    double Quantity = 0;
    QString Source; // "NN - Base" or the base name alone
    QString Description;
    // Set by the suffix on the record line; the inserted row then gets zero time, no time unit and
    // labour kind 0, whatever labour kind the record names.
    bool NoLabour = false;
};

// Fields are cut by fixed 0-based offsets: quantity at 0 to 9, directory number at 11 and 12, base
// name at 20 to 99, description from 100. The line must therefore arrive untrimmed at its start,
// since a lost leading blank would shift every field.
GroupRecordHead ReadGroupRecordHead(QString line)
{
    GroupRecordHead head;
    // The suffix is removed before the cutting, otherwise it would end up in the description.
    head.NoLabour = line.endsWith(NoLabourSuffix);
    if (head.NoLabour)
        line.chop(NoLabourSuffix.size());
    head.Quantity = startup::ParseLocalNumber(line.mid(0, 10));
    const int directory = int(startup::ParseLocalNumber(line.mid(11, 2)));
    const QString base = line.mid(20, 80).trimmed();
    // The directory number is padded to two digits: 3 with base "Walls" gives "03 - Walls", while
    // 0 or unreadable digits that parse to 0 give "Walls".
    head.Source = directory > 0 ? QStringLiteral("%1 - ").arg(directory, 2, 10, QLatin1Char('0')) + base : base;
    head.Description = line.mid(100, InsertValueLimit).trimmed();
    return head;
}

// The value after `tag` in the upper-cased extras, up to the next ";"; null when the tag is absent.
QString InsertTaggedValue(const QString& extras, const QString& tag)
{
    // The tag is upper-cased here but the extras are not, so the caller has to pass them already
    // in upper case or nothing matches. From "WIDTH:2.5;HEIGHT:3" the tag "Width:" gives "2.5".
    // Callers test isNull to tell an absent tag from a value.
    const qsizetype at = extras.indexOf(tag.toUpper());
    if (at < 0)
        return {};
    const QString rest = extras.mid(at + tag.size()).left(InsertValueLimit);
    const qsizetype end = rest.indexOf(QLatin1Char(';'));
    return (end > 0 ? rest.left(end) : rest).trimmed();
}

std::optional<double> InsertNumberOf(const QString& text)
{
    QString number = text.trimmed();
    number.replace(startup::G().DecimalSeparator, QStringLiteral("."));
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

void NoteBadExtra(ArticleInsertResult& result, int message)
{
    // The message is stored while BadExtra is still false, so the first problem of the run is the
    // one reported and later ones do not replace it.
    if (!result.BadExtra)
        result.BadExtraMessage = message;
    result.BadExtra = true;
}

// The free text or substitute base (record line 20) and the tagged extras (line 21) of a new line.
void CompleteInsertedLine(dao::Recordset& line, const transfer::TransferArticle& record,
                          const ArticleInsertSettings& settings, ArticleInsertResult& result)
{
    // Padding and cutting to exactly ten characters makes the fixed index writes below valid. The
    // text is read from the row, not taken from the INSERT, so a workbook mark set by
    // AttachInsertedFile beforehand survives.
    QString flags = line("FreeField").Value().toString().leftJustified(InsertFlagsLength, u' ', true);
    line.Edit();
    if (record.comment.startsWith(SubstitutePrefix)) {
        // Only a base of the numbered directories may stand in: a write-back goes there.
        const QString substitute = record.comment.mid(SubstitutePrefix.size()).trimmed();
        if (transfer::NumberedBaseOfSource(substitute))
            line("DatabaseSource").setValue(substitute.left(InsertValueLimit));
        // A substituted line cannot stay a group heading: its "F" becomes "G". This happens even
        // when the named base is not accepted as a numbered one.
        if (flags.at(2) == QLatin1Char('F'))
            flags[2] = QLatin1Char('G');
        line("FreeUSERTextField").setValue(QString());
    } else {
        line("FreeUSERTextField").setValue(record.comment);
    }
    const QString extras = record.extras.toUpper();
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(settings.Slot)];
    const QString defaultCaption = startup::Text(1452);
    // User columns are matched by the caption shown in the current view, not by field name: a
    // column captioned "Width" is filled from "WIDTH:". Columns without a caption, or still
    // carrying the default one, cannot be addressed and are skipped.
    for (int slot = startup::FirstUserColumnSlot; slot < startup::MinuteFieldCount; ++slot) {
        const QString caption = defs[std::size_t(slot)].ShownFieldName.trimmed();
        if (caption.isEmpty() || caption.startsWith(defaultCaption))
            continue;
        const QString text = InsertTaggedValue(extras, caption + QLatin1Char(':'));
        if (text.isNull())
            continue;
        if (const std::optional<double> value = InsertNumberOf(text))
            line(startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldName).setValue(*value);
        else
            NoteBadExtra(result, 7262);
    }
    const QString style = InsertTaggedValue(extras, QStringLiteral("BOITUNCOLOR:"));
    // Any other length is ignored and leaves the flags as they were. The first letter goes to
    // index 5 and the second to index 4, not in sequence: "YNYB" sets index 5 to X, 4 to blank, 6
    // to X and, unless SurlinedPVLines is set, 7 to B. A letter other than Y clears the mark,
    // including the bold one from GroupLineFlags.
    if (style.size() == 4) {
        flags[5] = style.at(0) == QLatin1Char('Y') ? QLatin1Char('X') : QLatin1Char(' ');
        flags[4] = style.at(1) == QLatin1Char('Y') ? QLatin1Char('X') : QLatin1Char(' ');
        flags[6] = style.at(2) == QLatin1Char('Y') ? QLatin1Char('X') : QLatin1Char(' ');
        if (!settings.SurlinedPVLines && QStringLiteral("YGBOPR").contains(style.at(3)))
            flags[7] = style.at(3);
    }
    for (const auto& [tag, field] :
         {std::pair{"THECOEFFMT:", "CoeffOnPrice"}, std::pair{"THECOEFFWF:", "CoeffOnTime"}}) {
        const QString text = InsertTaggedValue(extras, QLatin1String(tag));
        if (text.isNull())
            continue;
        // Coefficients are kept above 0 and at most 5: 7 is stored as 5, and 0 or -2 as 1, which
        // leaves the amount unchanged.
        if (const std::optional<double> value = InsertNumberOf(text))
            line(QLatin1String(field)).setValue(*value <= 0 ? 1.0 : std::min(*value, 5.0));
        else
            NoteBadExtra(result, 7262);
    }
    if (settings.QuantityPerUnitField >= 0 && settings.GroupInserting) {
        const QString text = InsertTaggedValue(extras, QStringLiteral("THEQTYPERUNIT:"));
        if (!text.isNull()) {
            if (const std::optional<double> value = InsertNumberOf(text))
                line(startup::G().MinuteFieldDictionary[std::size_t(settings.QuantityPerUnitField)].FieldName)
                    .setValue(*value);
            else
                NoteBadExtra(result, 7503);
        }
    }
    // A row that had no flags and gained none keeps an empty FreeField instead of ten blanks.
    if (flags.trimmed().isEmpty() && line("FreeField").Value().toString().isEmpty())
        flags.clear();
    line("FreeField").setValue(flags);
    line.Update();
}

// Attaches the file `name` of the temporary folder to the current line; the error text, empty on success.
QString AttachInsertedFile(dao::Recordset& line, const QString& name, bool drivesValues)
{
    // A name that yields no usable file name counts as nothing to attach: the row is untouched and
    // the empty return reads as success.
    const QString path = TransferWorkFile(name);
    if (path.isEmpty())
        return {};
    line.Edit();
    const QString error =
        attachments::StoreLineAttachment(line("DataTextString"), line("FreeField"), path, drivesValues);
    if (!error.isEmpty()) {
        // Dropping the pending edit keeps a failed attachment from leaving half-written fields in
        // the row.
        line.CancelUpdate();
        return error;
    }
    if (drivesValues) {
        // FreeField is read again here because StoreLineAttachment was handed that field and may
        // have changed it; the padding guarantees that index 9 exists.
        QString flags = line("FreeField").Value().toString().leftJustified(InsertFlagsLength, u' ', true);
        flags[DrivingWorkbookPosition] = QLatin1Char('R');
        line("FreeField").setValue(flags);
    }
    line.Update();
    return {};
}

// The Word document (record line 18) and the calculation workbook (line 19) of a new line.
void AttachInsertedFiles(dao::Recordset& line, bool found, const transfer::TransferArticle& record,
                         ArticleInsertResult& result)
{
    // The first failure of a kind keeps the error text of the call so far (an empty one when there is none).
    const auto note = [&](QString& first, const QString& error) {
        if (!error.isEmpty())
            result.LastAttachmentError = error;
        // A null text means no failure, so a failure without any message must be stored as an
        // empty but non-null text. Readers of these results have to test isNull, not isEmpty.
        if (first.isNull())
            first = result.LastAttachmentError.isNull() ? QStringLiteral("") : result.LastAttachmentError;
    };
    if (const QString document = record.documentFile.trimmed(); !document.isEmpty()) {
        // When the inserted row could not be found again, nothing is attached, yet the document is
        // still noted as failed.
        const QString error = found ? AttachInsertedFile(line, document, false) : QString();
        if (!found || !error.isEmpty())
            note(result.DocumentFailure, error);
    }
    QString workbook = record.workbookFile.trimmed();
    // The prefix attaches the workbook without letting it drive the line: it is passed on with
    // drivesValues false, so the row gets no "R".
    const bool noCalc = workbook.startsWith(NoCalcPrefix, Qt::CaseInsensitive);
    if (noCalc)
        workbook = workbook.mid(NoCalcPrefix.size()).trimmed().left(InsertValueLimit);
    if (!workbook.isEmpty()) {
        const QString error = found ? AttachInsertedFile(line, workbook, !noCalc) : QString();
        if (!found || !error.isEmpty())
            note(result.WorkbookFailure, error);
    }
}

// The values the INSERT gave the main columns, copied into their substitution columns.
void CopyToSubstitutionColumns(dao::Recordset& line, const ArticleInsertSettings& settings)
{
    const SubstitutionFields& s = settings.Substitutes;
    const std::pair<qint16, const char*> copies[] = {{s.Quantity, "Quantity"},
                                                     {s.PricePerUnit, "PricePerUnit"},
                                                     {s.TimePerUnit, "TimePerUnit"},
                                                     {s.FreeDouble2, "FreeDouble2"}};
    // A slot of 0 or less means no substitution column is set for that value. The copies run after
    // the extras, so they replace a value an extra put into the same column.
    for (const auto& [slot, source] : copies) {
        if (slot <= 0)
            continue;
        line.Edit();
        line(startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldName)
            .setValue(line(QLatin1String(source)).Value());
        line.Update();
    }
}

} // namespace

// The vectors are filled in line order and later matched to new records by position, not by line
// number, so gaps in the numbering close up. Descriptions, units and quantities per unit stay
// empty unless asked for, which is why the users check the sizes.
KeptLineValues ReadKeptLineValues(const dao::Database& estimate, const QString& key, int first, int last,
                                  bool descriptions, int perUnitField)
{
    KeptLineValues kept;
    // A column name cannot be a query parameter, so it is placed in the SQL text in brackets. The
    // constant 0 stands in when there is no such field, keeping four columns in the result.
    const QString perUnit =
        perUnitField >= 0
            ? QLatin1Char('[') + startup::G().MinuteFieldDictionary[std::size_t(perUnitField)].FieldName +
                  QLatin1Char(']')
            : QStringLiteral("0");
    dao::Recordset lines = estimate.OpenRecordset(
        QStringLiteral("SELECT Quantity, Description, Unit, %1 FROM Minute WHERE TaskIndex = ? AND LineNumber "
                       "BETWEEN ? AND ? ORDER BY LineNumber")
            .arg(perUnit),
        {key, first, std::min(last, first + KeptLinesLimit - 1)}, dao::dbOpenSnapshot);
    for (; !lines.EOF_(); lines.MoveNext()) {
        kept.Quantities.push_back(lines(0).Value().toDouble());
        if (descriptions) {
            kept.Descriptions.push_back(lines(1).Value().toString());
            kept.Units.push_back(lines(2).Value().toString());
        }
        if (perUnitField >= 0)
            kept.QuantitiesPerUnit.push_back(lines(3).Value().toDouble());
    }
    return kept;
}

// Accepts an index written as a number, returned as it is, or a code whose first three characters
// are compared without regard to case. Empty text gives 0, the currency without a rate. `unknown`
// is set to true on failure but never reset, so the caller must initialise it.
int CurrencyIndexOf(const QString& currency, int slot, bool* unknown)
{
    const QString text = startup::ReplaceQuotesWithApostrophes(currency).trimmed();
    if (text.isEmpty())
        return 0;
    bool number = false;
    const int index = text.toInt(&number);
    if (number)
        return index;
    const QString code = text.left(3).trimmed().toUpper();
    const auto& codes = startup::G().Estimates.CurrencyCodes[std::size_t(slot)];
    for (int i = 1; i < InsertUnknownCurrency + 1; ++i)
        if (codes[std::size_t(i)].text().trimmed().toUpper() == code)
            return i;
    if (unknown)
        *unknown = true;
    return InsertUnknownCurrency;
}

// Everything up to the last slash or backslash is dropped, so a name carrying folders still
// resolves inside the temporary folder: "docs\a.doc" becomes TempFolder followed by "a.doc". No
// separator is added, so TempFolder has to end with one. Whether the file exists is not checked
// here.
QString TransferWorkFile(const QString& name)
{
    QString file = name.trimmed();
    file = file.mid(std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String(".."))
        return {};
    return startup::G().TempFolder + file;
}

ArticleInsertResult InsertTransferArticles(const dao::Database& estimate, const QString& taskIndex, int line,
                                           const std::vector<transfer::TransferArticle>& records,
                                           const ArticleInsertSettings& settings)
{
    ArticleInsertResult result;
    // The loop indexes `records` by this count, so it must not exceed their number. When it is
    // smaller, the remaining records are not inserted, and Inserted tells how many were.
    const int room = InsertLinesJustRecall(estimate, taskIndex, line, int(records.size()));
    const auto& units = startup::G().Estimates.HoursRateUnitNames[std::size_t(settings.Slot)];
    const QString articleFlags = ArticleLineFlags(settings);
    bool headingMarked = false;
    const double now = dao::DateToSerial(QDateTime::currentDateTime());
    const auto text = [](const QString& value) { return startup::ReplaceQuotesWithApostrophes(value).trimmed(); };
    // Kept values never apply to group records, whose texts and quantities come from the record
    // itself.
    const KeptLineValues* kept = settings.GroupInserting ? nullptr : settings.Kept;
    dao::Recordset lines = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    // Seek works on a table-type recordset with a current index, so both must be set up before the
    // loop; the keys passed to it follow the index order, task then line.
    lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    for (int i = 0; i < room; ++i) {
        const transfer::TransferArticle& r = records[std::size_t(i)];
        const std::size_t rank = std::size_t(i);
        bool unknown = false;
        const int currency = CurrencyIndexOf(r.currency, settings.Slot, &unknown);
        if (unknown && result.UnknownCurrency.isEmpty())
            result.UnknownCurrency = text(r.currency).left(3);
        const double discount = r.discount;
        // The discount is either folded into the price or stored beside it, never both: 200 with
        // 10 percent is inserted as 180 with PriceOff 0, or as 200 with PriceOff 10. Otherwise it
        // would be deducted twice.
        const double price = settings.ImportWithNoPriceOff ? r.unitPrice - r.unitPrice * discount / 100 : r.unitPrice;
        QString description = text(r.description);
        QString unit = text(r.unit);
        double quantity = r.quantity;
        double forcedPrice = r.forcedPrice;
        QString source = settings.ThatWasAVDB ? text(r.sourceLabel) : settings.FileOfBase;
        // This test also guards the lookup in `units` below; a kind outside the table leaves time,
        // unit and labour kind at their empty values.
        bool labour = r.labourKind >= 0 && r.labourKind < startup::KindCount;
        QString flags = articleFlags;
        if (settings.GroupInserting) {
            // The description is passed without trimming because its fields are read by character
            // position.
            const GroupRecordHead head = ReadGroupRecordHead(startup::ReplaceQuotesWithApostrophes(r.description));
            description = head.Description;
            quantity = head.Quantity;
            // The quantity of a group record sits in its positional text, and its quantity field
            // carries the forced price instead.
            forcedPrice = r.quantity;
            source = head.Source;
            labour = labour && !head.NoLabour;
            flags = GroupLineFlags(r, settings, headingMarked);
        } else if (kept) {
            if (kept->GiveDescriptions && rank < kept->Descriptions.size()) {
                description = kept->Descriptions[rank];
                unit = kept->Units[rank];
            }
            if (kept->GiveQuantities && rank < kept->Quantities.size())
                quantity = kept->Quantities[rank];
        }
        estimate.Execute(
            QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, PricePerUnit, "
                           "LocalDouble, SupplyKind, PriceOff, TimePerUnit, TimeUnit, TimeKind, Supplier, Reference, "
                           "Familly, UserDefinedField, FreeDouble2, ArticleDate, AlterDate, DatabaseSource, "
                           "FreeField, IndexForWholeMinute) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, 0)"),
            {taskIndex,
             line + i,
             description,
             unit,
             quantity,
             price,
             currency,
             r.supplyKind,
             settings.ImportWithNoPriceOff ? 0.0 : discount,
             labour ? r.workTime : 0.0,
             labour ? units[std::size_t(r.labourKind)].trimmed() : QString(),
             labour ? r.labourKind : 0,
             text(r.supplier),
             text(r.reference),
             text(r.family),
             text(r.userField),
             forcedPrice,
             r.articleDate,
             now,
             source,
             flags});
        result.QuantityInserted = result.QuantityInserted || (!settings.GroupInserting && quantity != 0);
        result.GroupLines = result.GroupLines || settings.GroupInserting;
        ++result.Inserted;
        // Makes the row just inserted through SQL the current one; all later steps edit the
        // current record of `lines`.
        lines.Seek("=", {taskIndex, line + i});
        const bool found = !lines.NoMatch();
        AttachInsertedFiles(lines, found, r, result);
        if (!found)
            continue;
        const bool perUnitExtra = settings.QuantityPerUnitField >= 0 && settings.GroupInserting;
        if (!r.comment.isEmpty() || !r.extras.isEmpty() || perUnitExtra)
            CompleteInsertedLine(lines, r, settings, result);
        if (settings.FormulasBeforeExtended)
            CopyToSubstitutionColumns(lines, settings);
        // Comes last so that the kept quantity per unit wins over a value that the substitution
        // copies may have put in the same column.
        if (kept && kept->GiveQuantities && settings.QuantityPerUnitField >= 0 &&
            rank < kept->QuantitiesPerUnit.size()) {
            lines.Edit();
            lines(startup::G().MinuteFieldDictionary[std::size_t(settings.QuantityPerUnitField)].FieldName)
                .setValue(kept->QuantitiesPerUnit[rank]);
            lines.Update();
        }
    }
    // A group's own document and workbook go to its first line.
    if (settings.GroupInserting && room > 0) {
        // The loop has moved the current record, so the first line is sought again. Neither file
        // drives the line's values, and a missing file is skipped without being noted as a
        // failure.
        lines.Seek("=", {taskIndex, line});
        for (const auto& [name, failure] : {std::pair{"TRMsWord000001.dot", &result.GroupDocumentFailure},
                                            std::pair{"TRMsXL000001.vts", &result.GroupWorkbookFailure}})
            if (!lines.NoMatch() && QFileInfo::exists(TransferWorkFile(QLatin1String(name))))
                *failure = AttachInsertedFile(lines, QLatin1String(name), false);
    }
    lines.Close();
    return result;
}

bool MarksGroupMember(const QString& freeField)
{
    return freeField.size() >= ArticleGroupMarkPosition && freeField.at(ArticleGroupMarkPosition - 1) == u'G';
}

// Returns the line number at which articles can be inserted at the end of a minute, adding an
// empty line when needed, or nullopt when the numbering is full. `insideGroup` is reset first, so
// it is false on the early returns.
std::optional<int> PrepareClosedMinuteLine(const dao::Database& estimate, const QString& taskIndex, bool& insideGroup)
{
    insideGroup = false;
    const int last = LastLineOf(estimate, taskIndex);
    if (last >= LineNumberBound - 1)
        return std::nullopt;
    if (last == 0) {
        dao::Recordset header =
            estimate.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Minute WHERE TaskIndex = ? AND LineNumber = 0"),
                                   {taskIndex}, dao::dbOpenSnapshot);
        if (header(0).Value().toInt() == 0)
            AddEmptyMinuteLine(estimate, taskIndex, 0);
        AddEmptyMinuteLine(estimate, taskIndex, 1);
        return 1;
    }
    dao::Recordset line = estimate.OpenRecordset(
        QStringLiteral("SELECT Description, Reference, Familly, UserDefinedField, Supplier, Quantity, PricePerUnit, "
                       "TimePerUnit, FreeDouble2, FreeField FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
        {taskIndex, last}, dao::dbOpenSnapshot);
    // Taken from the last line even when that line is blank, so articles added after a group
    // member also become members of the group.
    insideGroup = MarksGroupMember(line(9).Value().toString());
    bool blank = true;
    // The loops rely on the column order of the SELECT: 0 to 4 are texts, 5 to 8 numbers, 9 the
    // flags. A column added there must keep these ranges in step. Null values count as blank.
    for (int text = 0; text < 5; ++text)
        blank = blank && line(text).Value().toString().trimmed().isEmpty();
    for (int number = 5; number < 9; ++number)
        blank = blank && line(number).Value().toDouble() == 0;
    if (blank)
        return last;
    // The check at the top left room for this number: `last` is at most LineNumberBound - 2, so
    // the new line stays below the bound.
    AddEmptyMinuteLine(estimate, taskIndex, last + 1);
    return last + 1;
}

} // namespace minute
