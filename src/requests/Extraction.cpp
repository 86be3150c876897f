/*
 * Copies request lines into the Articles table of a database, as new articles or over the article
 * with the same five keys. Open has to succeed first and starts one transaction; Take then handles
 * one line at a time, and Close commits the work or Discard rolls it back. The positions in
 * XtendedFields double as zero-based indexes into the Articles columns, which is how a user column
 * finds its place. The values given to Take must run parallel to fields_.
 */
#include "requests/Extraction.h"

#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QDate>

namespace requests {

using startup::Text;

namespace {

constexpr int FirstExtendedPosition = 28;
constexpr int LastExtendedPosition = 99;

// The article fields copied from a line's field of the same name, and the others.
const char* const SameNameFields[] = {"Description", "Reference", "Familly", "UserDefinedField", "Supplier", "Unit",
                                      "SupplyKind", "PriceOff"};
// Article column first, line field second: Take reads the value under the second name and writes
// it under the first.
const std::pair<const char*, const char*> RenamedFields[] = {
    {"KindOfWork", "TimeKind"}, {"WorkTime", "TimePerUnit"}, {"HardPrice", "PricePerUnit"}};
// The five keys of an article, in the order of IndexOnDescription.
const char* const ArticleKeys[] = {"Description", "Reference", "Supplier", "Familly", "UserDefinedField"};

QString WithoutTrailingLineFeeds(QString name)
{
    while (name.endsWith(QLatin1Char('\n')) || name.endsWith(QLatin1Char('\r')))
        name.chop(1);
    return name;
}

} // namespace

ExtractionBase::ExtractionBase(int directory, const QString& fileName, bool markLines,
                               const std::vector<RequestField>& fields, std::vector<UserColumn> userColumns,
                               std::function<QString(int)> currencyCode)
    : directory_(directory), fileName_(fileName), markLines_(markLines), fields_(fields),
      userColumns_(std::move(userColumns)), currencyCode_(std::move(currencyCode))
{
}

bool ExtractionBase::Open()
{
    // Directory and file name are joined with nothing between, so the directory text must bring
    // its own separator.
    const QString path = startup::G().DatabaseDirectories[std::size_t(directory_)] + fileName_;
    try {
        workspace_ = dao::DBEngine::CreateWorkspace(QStringLiteral("Extraction"));
        base_ = workspace_.OpenDatabase(path, true);
        const dao::FieldCollection columns = base_.TableDefs()[QStringLiteral("Articles")].Fields();
        for (int i = 0; i < columns.Count(); ++i)
            articleColumns_ << columns[i].Name();
        currencyIsText_ = columns[QStringLiteral("Currencies")].Type() == dao::dbText;
        // The transaction starts before the renames in XtendedFields, so Discard undoes them too.
        workspace_.BeginTrans();
        // Position 99 is used as an index into articleColumns_, so the table needs at least 100
        // columns before positions are given out.
        if (articleColumns_.size() > LastExtendedPosition)
            RegisterUserColumnsInBase();
        ReadExtendedFieldNames();
    } catch (const dao::Error& error) {
        ui::MsgBox(Text(6388) + QLatin1Char(' ') + path.toUpper() + QLatin1Char(' ') + Text(3266) +
                   QStringLiteral("\n\n") + error.Description());
        return false;
    }
    return true;
}

void ExtractionBase::RegisterUserColumnsInBase()
{
    const auto names = [&] {
        QStringList found;
        dao::Recordset rows = base_.OpenRecordset(
            QStringLiteral("SELECT FieldPosition, FieldName FROM XtendedFields WHERE FieldPosition >= ? AND "
                           "FieldPosition <= ? ORDER BY FieldPosition"),
            {FirstExtendedPosition, LastExtendedPosition}, dao::dbOpenSnapshot);
        for (; !rows.EOF_(); rows.MoveNext())
            found << QString::number(rows(0).Value().toInt()) + QLatin1Char('|') + rows(1).Value().toString();
        return found;
    };
    for (const UserColumn& column : userColumns_) {
        const QString formula = column.formula.trimmed();
        // A column with a formula is registered only if the formula begins with £. One whose name
        // holds text 1452 is passed over; the test for a blank text is needed because every name
        // contains the empty string.
        if ((!Text(1452).trimmed().isEmpty() && column.shownName.contains(Text(1452).trimmed())) ||
            (!formula.isEmpty() && !formula.startsWith(QStringLiteral("£"))))
            continue;
        const QString name = WithoutTrailingLineFeeds(column.shownName);
        // Read anew for each column, since an earlier pass may have used up a free position or
        // registered the same name.
        const QStringList current = names();
        int freePosition = -1;
        bool known = false;
        for (const QString& entry : current) {
            const QString entryName = entry.section(QLatin1Char('|'), 1);
            known = known || entryName.toUpper() == name.toUpper();
            // The rows come in order of position, so the first name beginning with Numeric Field,
            // case ignored, gives the lowest free position. The loop still runs to the end,
            // because the wanted name may turn up further on.
            if (freePosition < 0 && entryName.left(13).compare(QLatin1String("Numeric Field"), Qt::CaseInsensitive) == 0)
                freePosition = entry.section(QLatin1Char('|'), 0, 0).toInt();
        }
        if (!known && freePosition >= 0)
            base_.Execute(QStringLiteral("UPDATE XtendedFields SET FieldName = ? WHERE FieldPosition = ?"),
                          {name, freePosition});
    }
}

void ExtractionBase::ReadExtendedFieldNames()
{
    ExtendedFieldNames.fill(QString());
    dao::Recordset rows;
    try {
        rows = base_.OpenRecordset(QStringLiteral("SELECT FieldPosition, FieldName FROM XtendedFields"), {},
                                   dao::dbOpenSnapshot);
    } catch (const dao::Error&) {
        // When XtendedFields cannot be read, all names stay empty: no user column finds a
        // position, and the extraction goes on without them.
        return;
    }
    for (; !rows.EOF_(); rows.MoveNext()) {
        const int position = rows(0).Value().toInt();
        if (position < FirstExtendedPosition || position > LastExtendedPosition)
            continue;
        QString name = rows(1).Value().toString();
        // Position 88 becomes Language 01 and position 92 Language 05, but only while the name
        // still begins with Text Field.
        if (position >= 88 && position <= 92 && name.left(10) == QLatin1String("Text Field"))
            name = QStringLiteral("Language %1").arg(position - 87, 2, 10, QLatin1Char('0'));
        ExtendedFieldNames[std::size_t(position)] = WithoutTrailingLineFeeds(name);
    }
}

int ExtractionBase::GetExtendedColPosition(const QString& name) const
{
    const QString wanted = name.trimmed().toUpper();
    // Positions below 28 are left empty when the names are read, so a blank name would otherwise
    // match position 0.
    if (wanted.isEmpty())
        return -1;
    for (int position = 0; position <= LastExtendedPosition; ++position)
        if (ExtendedFieldNames[std::size_t(position)].trimmed().toUpper() == wanted)
            return position;
    return -1;
}

// The result is an invalid QVariant when the request fields do not include the column.
QVariant ExtractionBase::Value(const char* column, const std::vector<QVariant>& values) const
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].column == QLatin1String(column))
            return values[i];
    return {};
}

void ExtractionBase::Take(const std::vector<QVariant>& values, QString& databaseSource)
{
    QVariantList keys;
    for (const char* key : ArticleKeys)
        keys << Value(key, values).toString().trimmed();
    // The collation ignores case: the candidates are compared again, case counting.
    dao::Recordset candidates = base_.OpenRecordset(
        QStringLiteral("SELECT rowid, Description, Reference, Supplier, Familly, UserDefinedField FROM Articles "
                       "WHERE TRIM(Description) = ?"),
        {keys[0]}, dao::dbOpenSnapshot);
    qint64 rowId = -1;
    // The first candidate whose five trimmed keys all agree wins; k + 1 steps over rowid in column
    // 0. Without a match rowId stays -1, which selects the INSERT further down.
    for (; !candidates.EOF_() && rowId < 0; candidates.MoveNext()) {
        bool same = true;
        for (int k = 0; k < 5 && same; ++k)
            same = candidates(k + 1).Value().toString().trimmed() == keys[k].toString();
        if (same)
            rowId = candidates(0).Value().toLongLong();
    }
    candidates.Close();

    QStringList columns;
    QVariantList written;
    // Columns that Articles lacks are dropped here, so the statement names only existing ones, and
    // the two lists stay in step for the question marks.
    const auto put = [&](const QString& column, const QVariant& value) {
        if (articleColumns_.contains(column, Qt::CaseInsensitive)) {
            columns << column;
            written << value;
        }
    };
    for (const char* field : SameNameFields)
        put(QString::fromLatin1(field), Value(field, values));
    for (const auto& [article, line] : RenamedFields)
        put(QString::fromLatin1(article), Value(line, values));
    const int currency = Value("LocalDouble", values).toInt();
    // A text column takes the currency's code, cut to three characters, or an empty text when no
    // code function was given; any other column type takes the number.
    put(QStringLiteral("Currencies"),
        currencyIsText_ ? QVariant(currencyCode_ ? currencyCode_(currency).left(3).trimmed() : QString())
                        : QVariant(currency));
    // Days counted from 30 December 1899, day 0 of OLE dates: 1 January 1900 gives 2.
    const double today = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    put(QStringLiteral("BaseDate"), today);
    put(QStringLiteral("AlterDate"), today);
    put(QStringLiteral("SellingPriceForced"), Value("FreeDouble2", values));
    const QString source = Value("DatabaseSource", values).toString();
    // The form is the one written for marked lines at the end of this method: "03 - Base.db" gives
    // directory 3 and, from index 4 on and trimmed, the name Base.db.
    if (source.size() > 2)
        put(QStringLiteral("DatabaseSourcePath"), source.left(2).toInt());
    if (source.size() > 5)
        put(QStringLiteral("DatabaseSourceName"), source.mid(4).trimmed().left(255));
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // A missing value is skipped, so an update leaves the article's user column as it is.
        if (fields_[i].userColumn < 0 || !values[i].isValid() || values[i].isNull())
            continue;
        for (const UserColumn& column : userColumns_) {
            const int position = column.slot == fields_[i].userColumn ? GetExtendedColPosition(column.shownName) : -1;
            if (position >= 0 && position < articleColumns_.size())
                put(articleColumns_[position], values[i]);
        }
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    if (rowId < 0) {
        base_.Execute(QStringLiteral("INSERT INTO Articles (") + columns.join(QStringLiteral(", ")) +
                          QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                      written);
    } else {
        QStringList sets;
        for (const QString& column : columns)
            sets << column + QStringLiteral(" = ?");
        // The rowid is bound last, to meet the question mark after WHERE.
        written << rowId;
        base_.Execute(QStringLiteral("UPDATE Articles SET ") + sets.join(QStringLiteral(", ")) +
                          QStringLiteral(" WHERE rowid = ?"),
                      written);
    }
    if (markLines_)
        databaseSource = (QStringLiteral("%1").arg(directory_, 2, 10, QLatin1Char('0')) + QStringLiteral(" - ") +
                          fileName_)
                             .trimmed();
}

void ExtractionBase::Close()
{
    // A failing commit is swallowed here so that the workspace is closed in either case.
    try {
        workspace_.CommitTrans();
    } catch (const dao::Error&) {
    }
    workspace_.Close();
}

void ExtractionBase::Discard()
{
    try {
        workspace_.Rollback();
    } catch (const dao::Error&) {
    }
    workspace_.Close();
}

} // namespace requests
