/*
 * Turns the description rows of a task on the bordereau into one text and back, and keeps that
 * text in a memo field. Recording writes a row count, then 14 fields for each row (its text and 13
 * values), then the column A texts of the rows after the first; the writer walks the same layout
 * when it applies a string. Storage fills the text up to fixed pieces and reading stops at the
 * first blank one, so a string read back can end in blanks that were not in the text. Storing and
 * reading work on the recordset's current record, which the caller chooses.
 */
#include "estimate/tasks/RowFormat.h"

#include "platform/sheet/Sheet.h"
#include "startup/GeneralUtilities.h"

#include <QStringMatcher>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace tasks {

namespace {

// Each stored piece is exactly 128 characters, so the reader's steps of 128 land on the same
// boundaries: a text of 130 characters gives one full piece and one of 2 characters and 126
// blanks.
void AppendPieces(dao::Field memo, const QString& text)
{
    for (qint64 start = 0; start < text.size(); start += RowFormatPiece)
        memo.AppendChunk(text.mid(start, RowFormatPiece).leftJustified(RowFormatPiece, QLatin1Char(' ')));
}

// An empty piece counts as blank too.
bool AllBlank(const QString& piece)
{
    for (QChar c : piece)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

// The pieces before the first all-blank one.
QString ReadPieces(const dao::Field& memo, qint64 size)
{
    QString result;
    for (qint64 offset = 0; offset < size; offset += RowFormatPiece) {
        // A short last chunk is filled up before the test, so the result's length is a multiple of
        // 128 and its final blanks stay until a caller trims them.
        const QString piece =
            memo.GetChunk(offset, RowFormatPiece).toString().leftJustified(RowFormatPiece, QLatin1Char(' '));
        if (AllBlank(piece))
            break;
        result += piece;
    }
    return result;
}

// One text and its 13 values. Field 0 of the string is the count, so the groups start at fields 1,
// 15, 29 and so on.
constexpr int RowFormatValuesPerRow = 14;

// The fields of a row format string, as views into it: a row's fields are read
// without a copy each, and the list is sized once for the most fields the text can hold.
QList<QStringView> SplitFields(QStringView text)
{
    // The views point into the caller's text, which must stay alive and unchanged while the list
    // is used. An empty text gives one empty field, and a separator at the end gives a last empty
    // field.
    const std::u16string_view all(text.utf16(), size_t(text.size()));
    const std::u16string_view separator(QStringView(RowFormatSeparator).utf16(), size_t(RowFormatSeparator.size()));
    QList<QStringView> fields;
    fields.reserve(text.size() / RowFormatSeparator.size() + 1);
    for (size_t start = 0;;) {
        const size_t end = all.find(separator, start);
        fields.append(text.sliced(qsizetype(start), qsizetype(std::min(end, all.size()) - start)));
        if (end == std::u16string_view::npos)
            return fields;
        start = end + separator.size();
    }
}

// The rows of a split row format string that have at least their text: the
// fields after the count (the empty one after a last separator left out), by
// 14, a last partial group included.
int RowGroupsPresent(const QList<QStringView>& fields)
{
    // This is only an upper bound. The default string splits into 16 fields, the last a single
    // blank and so not dropped; 15 remain after the count and (15 + 13) / 14 gives 2 groups,
    // though its count says 1.
    qsizetype present = fields.size();
    if (present > 1 && fields.back().isEmpty())
        --present;
    const qsizetype afterCount = std::max<qsizetype>(0, present - 1);
    return int((afterCount + RowFormatValuesPerRow - 1) / RowFormatValuesPerRow);
}

// The 13 values of the row whose text is field `at`, as written, separators included;
// empty when the string ends before them.
QStringView RowValues(QStringView text, const QList<QStringView>& fields, int at)
{
    // The fields must be views into this very text, since the difference of their pointers gives
    // the offset. One span for the 13 values lets two rows be compared in a single step.
    const int last = at + RowFormatValuesPerRow - 1;
    if (last >= fields.size())
        return {};
    const QStringView first = fields.at(at + 1);
    return text.sliced(first.data() - text.data(), fields.at(last).data() + fields.at(last).size() - first.data());
}

// The format of the row whose text is field `at`, from its values over `format`, the
// previous row's: a value that does not convert keeps the previous row's.
void ReadRowValues(const QList<QStringView>& fields, int at, sheet::CellFormat& format)
{
    // A field past the end comes back as an empty view, which does not convert, so a row cut short
    // keeps the previous row's values from there on.
    auto number = [&](int offset, int current) {
        bool ok = false;
        const int value = fields.value(at + offset).trimmed().toInt(&ok);
        return ok ? value : current;
    };
    // Numbers outside the range are clamped before the cast: 0 becomes 1 and 9 becomes 7.
    format.alignment.horizontal = sheet::HAlign(std::clamp(number(1, int(format.alignment.horizontal)), 1, 7));
    format.alignment.wrap = true;
    format.alignment.vertical = sheet::VAlign(std::clamp(number(3, int(format.alignment.vertical)), 1, 3));
    format.alignment.orientation = 0;
    if (at + 5 < fields.size() && !fields.value(at + 5).isEmpty())
        format.font.name = fields.value(at + 5).toString();
    const int size = number(6, format.font.size);
    // Rounded to the nearest multiple of 20, halves upwards: 205 gives 200, 210 gives 220.
    format.font.size = int(std::lround(size / 20.0)) * 20;
    // The flags are recorded as -1 and 0, but any number other than 0 reads as set.
    format.font.bold = number(7, format.font.bold ? -1 : 0) != 0;
    format.font.italic = number(8, format.font.italic ? -1 : 0) != 0;
    format.font.underline = number(9, format.font.underline ? -1 : 0) != 0;
    format.font.strikeout = number(10, format.font.strikeout ? -1 : 0) != 0;
    bool ok = false;
    const qint64 colour = fields.value(at + 11).trimmed().toLongLong(&ok);
    // A stored white is read as colour 0, the value that recording also writes for the automatic
    // colour.
    if (ok)
        format.font.color = colour == 0xFFFFFF ? 0 : sheet::Color(colour);
    format.locked = false;
    format.hidden = false;
}

// Empties the field, then writes back the non-blank pieces of the trimmed string.
void Compact(dao::Recordset& records, const QString& text)
{
    try {
        records.Edit();
        // The empty value is saved in an edit of its own, so that the pieces appended in the
        // second edit do not join the old contents.
        records("WPRDataMemo").setValue(QString());
        records.Update();
        records.Edit();
        const QString trimmed = text.trimmed();
        for (qint64 start = 0; start < trimmed.size(); start += RowFormatPiece) {
            const QString piece = trimmed.mid(start, RowFormatPiece).leftJustified(RowFormatPiece, QLatin1Char(' '));
            // A blank piece would make ReadPieces stop there and lose what follows, so none is
            // written.
            if (!AllBlank(piece))
                records("WPRDataMemo").AppendChunk(piece);
        }
        records.Update();
    } catch (const dao::Error&) {
        if (records.EditMode() != dao::dbEditNone)
            records.CancelUpdate();
    }
}

} // namespace

// A number that is not negative takes a blank where the minus would stand; the reading side trims
// a field before converting it.
QString SignedNumber(qint64 number)
{
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

QString OneRowFormatString(const QString& text)
{
    // Field 0, the count, stays 1; field 1 is the text of the only row, and the default's 13
    // values after it are kept.
    QStringList fields = DefaultRowFormatString.split(RowFormatSeparator);
    fields[1] = text;
    return fields.join(RowFormatSeparator);
}

void StoreRowFormatString(dao::Recordset& records, const QString& text)
{
    try {
        // Trimming serves the test only: a text that is not blank is stored with its outer blanks.
        AppendPieces(records("WPRDataMemo"), text.trimmed().isEmpty() ? DefaultRowFormatString : text);
    } catch (const dao::Error&) {
    }
}

QString ReadRowFormatString(dao::Recordset& records, bool* compacted)
{
    if (compacted)
        *compacted = false;
    qint64 size = 0;
    QString result;
    try {
        const dao::Field memo = records("WPRDataMemo");
        size = memo.FieldSize();
        if (size <= 0)
            return {};
        // The assignment happens only once the pieces are all read, so an error on the way returns
        // an empty string and not a part of one.
        result = ReadPieces(memo, size);
    } catch (const dao::Error&) {
        return result;
    }
    // The stored size also counts the pieces after the first blank one, so a short text in a field
    // that has grown past the limit is rewritten too. The result is then trimmed, as the text
    // given to the field was.
    if (size > RowFormatCompactionLimit) {
        Compact(records, result);
        if (compacted)
            *compacted = true;
        result = result.trimmed();
    }
    return result;
}

void ApplyRowFormatString(sheet::Sheet& bordereau, int& row, QString formatString, const QString& optionHeading)
{
    // A new writer remembers no earlier row; a caller with many tasks gains by keeping one
    // RowFormatWriter.
    RowFormatWriter(optionHeading).apply(bordereau, row, std::move(formatString));
}

RowFormatWriter::RowFormatWriter(const QString& optionHeading) : optionHeading_(optionHeading, Qt::CaseInsensitive) {}

void RowFormatWriter::apply(sheet::Sheet& bordereau, int& row, QString formatString)
{
    // An empty heading is tested apart, because an empty pattern is found in any string and would
    // turn every stored format into the default.
    if (formatString.isEmpty() || (!optionHeading_.pattern().isEmpty() && optionHeading_.indexIn(formatString) >= 0))
        formatString = DefaultRowFormatString;
    // The fields are views into formatString, so its content is settled before the split and must
    // not change after it.
    const QList<QStringView> fields = SplitFields(formatString);
    // The stored count is never trusted beyond the rows whose text is present.
    const int rows = std::min(fields.value(0).trimmed().toInt(), RowGroupsPresent(fields));
    // The loop moves row on, while the column A texts written at the end still count from the
    // first row.
    const int first = row;
    int at = 1;
    // The first row starts from the format its cell has now, each later one from the format of the
    // row before it.
    sheet::CellFormat format = bordereau.format(row, 2);
    for (int group = 0; group < rows; ++group) {
        QStringView text = fields.value(at);
        // A text with this mark loses it, keeps at most 255 characters and drops its trailing
        // white space.
        if (text.startsWith(QLatin1String("&PB&"))) {
            QStringView rest = text.mid(4, 255);
            while (!rest.isEmpty() && rest.back().isSpace())
                rest.chop(1);
            text = rest;
        }
        bordereau.setText(row, 2, text.toString());
        const QStringView values = RowValues(formatString, fields, at);
        // Equal values give an equal result only over the same starting format, since a value that
        // does not convert falls back on it; hence both comparisons.
        if (!values.isEmpty() && values == lastValues_ && format == lastFrom_) {
            format = lastTo_;
        } else {
            const sheet::CellFormat from = format;
            ReadRowValues(fields, at, format);
            if (!values.isEmpty()) {
                // A copy is kept, because the views end with this call's string.
                lastValues_ = values.toString();
                lastFrom_ = from;
                lastTo_ = format;
            }
        }
        bordereau.setFormat(sheet::Range::cell(row, 2), format);
        // A cell is made where there is none: the row's height counts its font.
        if (const sheet::CellFormat& a = bordereau.format(row, 1); !bordereau.cellAt(row, 1) || a.locked || a.hidden)
            bordereau.modifyFormat(sheet::Range::cell(row, 1), [](sheet::CellFormat& f) {
                f.locked = false;
                f.hidden = false;
            });
        at += RowFormatValuesPerRow;
        ++row;
    }
    // With two rows the groups take fields 1 to 28, and field 29 is the column A text of the
    // second row. When the string has fewer such texts, the remaining cells are left alone.
    for (int extra = 0; extra < rows - 1 && at < fields.size(); ++extra, ++at) {
        if (at == fields.size() - 1 && fields.value(at).isEmpty())
            break; // the empty text after the last separator
        bordereau.setText(first + 1 + extra, 1, fields.value(at).toString());
    }
}

QString RecordRowFormatString(const sheet::Sheet& bordereau, int first, int last, QString* description,
                              int textColumn, int extraColumn)
{
    QString result = SignedNumber(last - first + 1) + RowFormatSeparator;
    QString collected;
    for (int row = first; row <= last; ++row) {
        const sheet::CellFormat& f = bordereau.format(row, textColumn);
        const QString text = bordereau.text(row, textColumn);
        const auto flag = [](bool on) { return SignedNumber(on ? -1 : 0); };
        // The order must match the offsets in ReadRowValues, counted from the text: 1 and 3
        // alignment, 5 font name, 6 size, 7 to 10 font flags, 11 colour. Wrap, orientation and the
        // last two flags keep the group at 14 fields; reading sets fixed values for them.
        const QStringList values = {
            text,
            SignedNumber(int(f.alignment.horizontal)),
            flag(f.alignment.wrap),
            SignedNumber(int(f.alignment.vertical)),
            SignedNumber(f.alignment.orientation),
            f.font.name,
            SignedNumber(f.font.size),
            flag(f.font.bold),
            flag(f.font.italic),
            flag(f.font.underline),
            flag(f.font.strikeout),
            SignedNumber(f.font.color == sheet::AutoColor ? 0 : qint64(f.font.color & 0xFFFFFF)),
            flag(false),
            flag(false),
        };
        for (const QString& value : values)
            result += value + RowFormatSeparator;
        // The length is tested before adding, so a description of 239 characters still takes one
        // more row.
        if (collected.size() < 240)
            collected += text.trimmed() + QStringLiteral("\r\n");
    }
    for (int row = first + 1; row <= last; ++row)
        result += bordereau.text(row, extraColumn) + RowFormatSeparator;
    if (description)
        *description = collected;
    return result;
}

void WriteTaskDescription(dao::Recordset& task, const dao::Database& database, QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\b'), QLatin1Char(' '));
    text = text.left(110);
    // A narrower field (older files) refuses the text at once or at the save:
    // the text is shortened 10 characters at a time down to 40, then given up.
    for (;;) {
        try {
            task.Edit();
            task("WPRThirdLines").setValue(text);
            task.Update();
            break;
        } catch (const dao::Error&) {
            // The failed edit is cancelled before the next try opens another, and an error from
            // the cancelling must not end the tries.
            try {
                if (task.EditMode() != dao::dbEditNone)
                    task.CancelUpdate();
            } catch (const dao::Error&) {
            }
            // A text of 110 characters is tried at 110, 100 and so on down to 40; one of 45 is
            // tried at 45 and 35.
            if (text.size() <= 40)
                break;
            text.chop(10);
        }
    }
    try {
        // Both values are read back from the record, so the header follows what the field really
        // holds, even when every try failed.
        const QString label = task("WPRLabel").Value().toString().trimmed();
        const QVariant third = task("WPRThirdLines").Value();
        QString header = label;
        // The description gets what the label leaves of 46 characters: a label of 6 leaves 40.
        if (third.isValid())
            header =
                label + QStringLiteral(" - ") + startup::ShortenTextAtWord(third.toString(), 46 - int(label.size()));
        database.Execute(QStringLiteral("UPDATE Minute SET Description = ? WHERE TaskIndex = ? AND LineNumber = 0"),
                         {startup::ReplaceQuotesWithApostrophes(header), task("WPRIndex").Value().toString()});
    } catch (const dao::Error&) {
    }
}

} // namespace tasks
