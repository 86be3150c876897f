/*
 * Copies an estimate's figures into its row of a shared quotation database. RecordToManagement
 * checks that recording is allowed, reads from the estimate which base and key it belongs to,
 * collects the figures and hands them to RecordInto, which opens the base and runs a
 * QuotationWriter inside one transaction. The writer judges by the row's stored state how much may
 * be written, then updates one field per statement. It remembers the step and the variable in
 * hand, so that the box shown once the base is closed can say where a failure or an unreadable
 * number occurred.
 */
#include "management/RecordToManagement.h"

#include "management/ManagementBase.h"
#include "management/QuotationData.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"
#include "startup/ViewState.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <vector>

namespace management {

namespace {

using startup::Text;

// The variable name and the heading of each user value (index n - 1), trimmed and upper
// case; both empty for a value that is not placed.
struct UserColumns {
    std::array<QString, UserValueCount> variables;
    std::array<QString, UserValueCount> headings;
};

// The first 90 ColNames records in stored order; nothing when the base has no ColNames.
std::optional<UserColumns> ReadUserColumns(const dao::Database& base)
{
    UserColumns columns;
    const int error = dao::ErrorNumberOf([&] {
        dao::Recordset r = base.OpenRecordset(
            QStringLiteral("SELECT ColPosition, VarName, HeadName FROM ColNames ORDER BY rowid LIMIT %1")
                .arg(UserValueCount),
            {}, dao::dbOpenSnapshot);
        // The LIMIT in the query is what keeps i inside the arrays; the loop has no bound of its
        // own.
        for (std::size_t i = 0; !r.EOF_(); r.MoveNext(), ++i) {
            const QVariant position = r(0).Value();
            // A record with a null position or one below 1 still uses up its index, because the
            // loop header advances i. With the second record unplaced, the third still lands at
            // index 2, as user value 3.
            if (position.isNull() || position.toDouble() < 1)
                continue;
            columns.variables[i] = r(1).Value().toString().trimmed().toUpper();
            columns.headings[i] = r(2).Value().toString().trimmed().toUpper();
        }
    });
    // Not the same as columns that are all empty: without a result, Write leaves out the file path
    // too, and can still write the amount and the currency.
    if (error != 0)
        return std::nullopt;
    return columns;
}

bool IsAvoidWriting(const QString& value)
{
    const QString word = value.trimmed().toUpper();
    return word == QLatin1String("AVOID_WRITING") || word == QLatin1String("\"AVOID_WRITING\"");
}

// The estimate's declaration: the base it names, else the program's, and its quotation key.
struct Declaration {
    QString base;
    double key = 0;
};

// Read errors are swallowed. A failed query gives the same as an empty table, the program's base
// with key 0, and key 0 makes RecordToManagement stop.
Declaration ReadDeclaration(const dao::Database& estimate)
{
    Declaration declared;
    dao::ErrorNumberOf([&] {
        dao::Recordset r = estimate.OpenRecordset(
            QStringLiteral("SELECT [QUO-Database], [QUO-VirtualNumber] FROM ManagementQuotationTable LIMIT 1"), {},
            dao::dbOpenSnapshot);
        if (r.EOF_())
            return;
        declared.base = r(0).Value().toString().trimmed();
        declared.key = r(1).Value().toDouble();
    });
    if (declared.base.isEmpty())
        declared.base = startup::GetManagementDatabasePath();
    return declared;
}

// One record into the quotation of `key`, under the base's lock. Every write failure is
// an error that stops the record; a value that is no number is written 0 and told once.
class QuotationWriter {
public:
    // Keeps references to the base and the figures, so both must outlive the writer, as they do in
    // RecordInto. The field names are read once, in table order, because the path, the stamps and
    // the user values are addressed by column position.
    QuotationWriter(const dao::Database& base, double key, const RecordedFigures& figures)
        : base_(base), key_(key), figures_(figures)
    {
        const dao::FieldCollection fields = base_.TableDefs()[QStringLiteral("Quotation")].Fields();
        for (int i = 0; i < fields.Count(); ++i)
            fieldNames_.push_back(fields[i].Name());
    }

    // False when the base holds no quotation of that key.
    bool Write(const std::optional<UserColumns>& columns, bool requested)
    {
        // Looked up before any write, because an UPDATE that matches no row is no error in SQL and
        // a missing quotation would pass for a recorded one.
        dao::Recordset found = base_.OpenRecordset(
            QStringLiteral("SELECT [QUO-StoredState] FROM Quotation WHERE [QUO-VirtualNumber] = ?"), {key_},
            dao::dbOpenSnapshot);
        if (found.EOF_())
            return false;
        const QVariant state = found(0).Value();
        found.Close();
        const int stored = state.isNull() ? 0 : state.toInt();
        // A null state or one of 0 or less takes the figures every time. Above that, and below
        // ClosedState, they need a request or the automatic recording setting; from ClosedState up
        // they are refused even on request. State 1 with no request and the setting off, for
        // instance, gets the file path alone.
        const bool totals =
            stored <= 0 || (stored < ClosedState && (requested || startup::IsAutoRecordToManagement()));
        // Comes before the state can end the method, so the path is written to a closed quotation
        // as well.
        if (columns) {
            label_ = Text(4994);
            WriteAt(FilePathPosition, figures_.filePath.trimmed());
        }
        // While the prices are wrong, an automatic record stops here. A requested one goes on and
        // leaves out the amount, so the base keeps its former total.
        if (!totals || (figures_.pricesWrong && !requested))
            return true;
        if (!figures_.pricesWrong) {
            label_ = Text(5457);
            WriteField(QStringLiteral("QUO-LastAmount"), figures_.totalExcludingVat);
        }
        label_ = Text(4761);
        WriteField(QStringLiteral("QUO-Currency"), figures_.currency.trimmed().toUpper());
        if (columns) {
            // The stamps go first: where a column has both a stamp heading and a variable, the
            // variable's value replaces the stamp.
            WriteStamps(*columns);
            WriteUserValues(*columns);
        }
        return true;
    }

    // The warning of a value that was no number; empty when every value was one.
    const QString& ConversionWarning() const { return conversionWarning_; }
    // The step being written and the variable examined, for the failure box.
    QString Where() const { return label_ + QStringLiteral(" / ") + variable_; }

private:
    void WriteField(const QString& name, const QVariant& value) const
    {
        // The column name is spliced into the statement because SQL cannot bind a name as a
        // parameter; the value and the key are bound.
        base_.Execute(QStringLiteral("UPDATE Quotation SET [%1] = ? WHERE [QUO-VirtualNumber] = ?").arg(name),
                      {value, key_});
    }
    void WriteAt(int position, const QVariant& value) const
    {
        // A position past the last column raises DAO's item-not-found error, so a base with fewer
        // columns stops the record instead of reading beyond the vector.
        if (position >= int(fieldNames_.size()))
            throw dao::Error::Make(3265);
        WriteField(fieldNames_[std::size_t(position)], value);
    }
    // Answers an empty name where WriteAt would throw; WriteStamps then finds no width for it and
    // skips the stamp.
    QString NameAt(int position) const
    {
        return position < int(fieldNames_.size()) ? fieldNames_[std::size_t(position)] : QString();
    }

    // The date and the user stamps; a stamp that cannot be written is left out.
    void WriteStamps(const UserColumns& columns) const
    {
        // A column is a stamp when its heading equals one of these two texts. ReadUserColumns has
        // trimmed and upper-cased the headings, so the texts need the same treatment.
        const QString dated = Text(8240).trimmed().toUpper();
        const QString signed_ = Text(8253).trimmed().toUpper();
        const QDateTime now = QDateTime::currentDateTime();
        for (int n = 1; n <= UserValueCount; ++n) {
            const QString& heading = columns.headings[std::size_t(n - 1)];
            if (heading.isEmpty())
                continue;
            const int position = UserValuePosition(n);
            const UserValueKind kind = KindOfUserValue(n);
            QVariant stamp;
            if (heading == dated) {
                stamp = kind == UserValueKind::Number
                            ? QVariant(DaySerial(now))
                            : QVariant((DateBoxText(now) + QLatin1Char(' ') + TimeBoxText(now))
                                           .left(UserValueWidth(kind)));
            } else if (heading == signed_) {
                const QString field = NameAt(position).toUpper();
                // The room for the user name is told by the start of the column's name: TX50 gives
                // 50 characters. Any other start gives 0, and no stamp is written.
                const int width = field.startsWith(QLatin1String("TX10"))    ? 10
                                  : field.startsWith(QLatin1String("TX50"))  ? 50
                                  : field.startsWith(QLatin1String("TX255")) ? 255
                                                                             : 0;
                if (width == 0)
                    continue;
                stamp = startup::GetWindowsUserName().left(width).trimmed();
            } else {
                continue;
            }
            // Catches the error of this one stamp. Let through, it would end the whole record
            // before the commit.
            dao::ErrorNumberOf([&] { WriteAt(position, stamp); });
        }
    }

    // Feeds each placed column from the variable it names; a variable the estimate lacks leaves
    // its column untouched. The heading and the variable are noted before the write, so that Where
    // can name them if it fails.
    void WriteUserValues(const UserColumns& columns)
    {
        for (int n = 1; n <= UserValueCount; ++n) {
            const QString& wanted = columns.variables[std::size_t(n - 1)];
            if (wanted.isEmpty())
                continue;
            label_ = columns.headings[std::size_t(n - 1)];
            const std::optional<QString> value = VariableValue(wanted);
            if (!value)
                continue;
            if (KindOfUserValue(n) == UserValueKind::Number) {
                const UserNumber number = UserNumberFromVariable(*value);
                // Where is called now, while it still names this value; by the end of the loop it
                // would name a later one. Further unreadable numbers are written as 0 without
                // replacing this warning.
                if (!number.ok && conversionWarning_.isEmpty())
                    conversionWarning_ = Where() + QStringLiteral("\r\r\"") + value->trimmed() + QStringLiteral("\" ") +
                                         Text(9891);
                if (number.write)
                    WriteAt(UserValuePosition(n), number.value);
            } else if (const std::optional<QString> text = UserTextFromVariable(n, *value)) {
                WriteAt(UserValuePosition(n), *text);
            }
        }
    }

    // The value of the first estimate variable of that name (trimmed, case-blind).
    std::optional<QString> VariableValue(const QString& wanted)
    {
        for (std::size_t v = 0; v < figures_.variableNames.size(); ++v) {
            const QString name = figures_.variableNames[v].trimmed();
            // The wanted name is upper case already, from ReadUserColumns. Blank names are passed
            // over, so unused variable slots cannot match.
            if (!name.isEmpty() && name.toUpper() == wanted) {
                variable_ = figures_.variableNames[v];
                return figures_.variableValues[v].trimmed();
            }
        }
        return std::nullopt;
    }

    const dao::Database& base_;
    double key_;
    const RecordedFigures& figures_;
    std::vector<QString> fieldNames_;
    QString label_;
    QString variable_;
    QString conversionWarning_;
};

void ShowRecordWarning(const QString& where)
{
    ui::MsgBox(Text(7851) + QStringLiteral("\r\r") + Text(7852) + where, ui::vbExclamation, Text(2441));
}

void RecordInto(const QString& path, double key, const RecordedFigures& figures, bool requested)
{
    dao::Database base;
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { base = dao::DBEngine::OpenDatabase(path); }, &failure) != 0) {
        ui::MsgBox(Text(7786) + QStringLiteral("\r\n\r\n") + failure.Description(), ui::vbCritical);
        return;
    }
    const std::optional<UserColumns> columns = ReadUserColumns(base);
    // Declared outside the lambda so that it survives a thrown error and can still tell its step.
    // It stays empty when the transaction cannot start or the constructor throws, hence the
    // fallback text below.
    std::optional<QuotationWriter> writer;
    const int error = dao::ErrorNumberOf(
        [&] {
            ImmediateTransaction transaction(base);
            writer.emplace(base, key, figures);
            // When Write answers false, the lambda ends without a commit and without an error, so
            // a missing quotation brings no message.
            if (writer->Write(columns, requested))
                transaction.Commit();
        },
        &failure);
    // The transaction has ended with the lambda, and the base is closed before any box waits for
    // the user.
    base.Close();
    // 3218 is DAO's number for a locked record: the base is in use, and the step being written is
    // not the cause.
    if (error == 3218)
        ReportBaseBusy();
    else if (error != 0)
        ShowRecordWarning((writer ? writer->Where() : Text(4994) + QStringLiteral(" / ") + figures.variableNames[0]) +
                          QStringLiteral("\r\r") + failure.Description());
    else if (writer && !writer->ConversionWarning().isEmpty())
        ShowRecordWarning(writer->ConversionWarning());
}

} // namespace

RecordedEstimate::~RecordedEstimate() = default;

UserNumber UserNumberFromVariable(const QString& value)
{
    if (IsAvoidWriting(value))
        return {false, 0, true};
    QString text = value.trimmed();
    // These give the struct's defaults, a written 0 with ok true, so they bring no conversion
    // warning.
    if (text.isEmpty() || text.contains(QLatin1Char('"')))
        return {};
    // Only the first comma becomes a point. "12,5" gives 12.5, while "1,234.5" becomes "1.234.5",
    // which the C locale cannot read, and so gives 0 with ok false.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    return {true, ok ? number : 0, ok};
}

std::optional<QString> UserTextFromVariable(int n, const QString& value)
{
    QString text = value.trimmed();
    // Handled first, because the steps below want more than one character: an empty pair would
    // lose its first quote and keep the second as text.
    if (text == QLatin1String("\"") || text == QLatin1String("\"\""))
        text.clear();
    // Each end is stripped by itself, so a text with a quote at its start only, or at its end
    // only, loses that one too.
    if (text.size() > 1 && text.startsWith(QLatin1Char('"')))
        text = text.mid(1).trimmed().left(255);
    if (text.size() > 1 && text.endsWith(QLatin1Char('"'))) {
        text.chop(1);
        text = text.trimmed();
    }
    // No result leaves the column as it is, whereas an empty text is written and clears it.
    if (IsAvoidWriting(text))
        return std::nullopt;
    return text.left(UserValueWidth(KindOfUserValue(n))).trimmed();
}

void RecordToManagement(RecordedEstimate& estimate, bool requested)
{
    if (startup::G().ManagementDisabled || estimate.NotToBeRecorded())
        return;
    const Declaration declared = ReadDeclaration(estimate.EstimateDatabase());
    if (declared.base.isEmpty() || !QFileInfo(declared.base).isFile())
        return;
    const RecordedFigures figures = estimate.ReadFigures();
    if (declared.key == 0)
        return;
    // Taken before the message replaces it, and put back whether or not the record succeeded,
    // since RecordInto catches the database errors and shows them itself.
    const QString kept = estimate.StatusText();
    estimate.ShowStatus(Text(7853));
    ui::WaitSeconds(0.25f);
    RecordInto(declared.base, declared.key, figures, requested);
    estimate.ShowStatus(kept);
    QCoreApplication::processEvents();
}

} // namespace management
