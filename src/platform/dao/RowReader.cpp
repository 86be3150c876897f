/*
 * Runs a query and hands out its rows one at a time, forward, straight from the stepping SQLite
 * statement. The reader registers with its connection as a holder; when detach() is called, the
 * rows still to come are copied into memory and reading goes on from the copies without the caller
 * noticing. Typed reads look at the raw SQLite value while the statement is held, and otherwise
 * convert the variant that value() gives. A separate query call tells whether two successive rows
 * are equal, keeping one row of values for the comparison.
 */
#include "platform/dao/Collation.h"
#include "platform/dao/Internal.h"
#include "platform/dao/Recordsets.h"

#include <sqlite3.h>

#include <bit>
#include <deque>
#include <string>

namespace dao::detail {

// Has two states: while statement_ is held, the current row lives in SQLite; once it is released,
// the current row is row_ and the rows after it wait in rest_. onRow_ tells in both whether there
// is a current row.
class RowReaderImpl final : public StatementHolder {
public:
    RowReaderImpl(std::shared_ptr<Connection> connection, const QString& sql, const QVariantList& parameters)
        : connection_(std::move(connection))
    {
        statement_ = connection_->prepare(sql.toUtf8());
        CheckParameterCount(statement_.get(), parameters);
        columns_ = QueryColumns(statement_.get(), 0, nullptr);
        // SQLite numbers its parameters from 1, the list from 0.
        for (int i = 0; i < parameters.size(); ++i)
            BindParameter(statement_.get(), i + 1, parameters[i]);
        // Registered last: if a step above throws, the destructor does not run, and the connection
        // would keep a pointer to a dead reader.
        connection_->addHolder(this);
        holding_ = true;
    }
    ~RowReaderImpl() override { letGo(); }
    RowReaderImpl(const RowReaderImpl&) = delete;
    RowReaderImpl& operator=(const RowReaderImpl&) = delete;

    bool keptWhileIdle() const override { return true; }

    // The rest of the rows read into copies before the connection writes, rolls back or closes.
    void detach() override
    {
        // The current row is copied first, since a step overwrites it. With row 2 of 5 current,
        // row_ takes row 2 and rest_ rows 3 to 5. A closing connection stops the copying of
        // further rows.
        try {
            if (onRow_)
                row_ = currentRow();
            while (statement_ && !connection_->closing() && statement_.step())
                rest_.push_back(currentRow());
        } catch (const Error&) {
        }
        holding_ = false; // the connection dropped this holder before asking
        statement_.release();
    }

    bool next()
    {
        if (statement_) {
            onRow_ = statement_.step();
            // Releasing the statement at the end keeps a later call from stepping it again, which
            // would restart the query; such a call finds rest_ empty and returns false.
            if (!onRow_)
                letGo();
            return onRow_;
        }
        onRow_ = !rest_.empty();
        if (!onRow_)
            return false;
        row_ = std::move(rest_.front());
        rest_.pop_front();
        return true;
    }

    int columnCount() const { return int(columns_.size()); }

    QVariant value(int column) const
    {
        if (column < 0 || column >= columnCount())
            Fail(3265);
        if (!onRow_)
            Fail(3021);
        if (statement_)
            return ReadColumn(statement_.get(), column, columns_[size_t(column)].type);
        return row_[size_t(column)];
    }

    // Cells that hold no text, detached rows and bad positions all go through value(), which also
    // raises the errors 3265 and 3021.
    QString text(int column) const
    {
        sqlite3_value* const raw = textValue(column);
        return raw ? QString::fromUtf8(Utf8Of(raw)) : value(column).toString();
    }

    // The view is short-lived: for a text cell it points into the statement's current row and ends
    // with the next step; a converted value sits in bytes_ until the next conversion overwrites
    // it.
    QByteArrayView utf8(int column) const
    {
        if (sqlite3_value* const raw = textValue(column))
            return Utf8Of(raw);
        bytes_ = value(column).toString().toUtf8();
        return bytes_;
    }

    qint64 integer(int column) const
    {
        sqlite3_value* const raw = rawValue(column);
        // Without a raw value (detached, no row, bad column) the storage passes for text, so that
        // the switch below ends in value(), which answers or fails.
        const int storage = raw ? sqlite3_value_type(raw) : SQLITE_TEXT;
        if (storage == SQLITE_NULL)
            return 0;
        // Whole numbers of the types read as such; others (booleans, floats, dates) as their variant.
        switch (storage == SQLITE_INTEGER ? columns_[size_t(column)].type : dbDate) {
        case dbByte:
        case dbInteger:
        case dbLong: return int(sqlite3_value_int64(raw));
        case dbBoolean:
        case dbSingle:
        case dbDouble:
        case dbCurrency:
        case dbDate: return value(column).toLongLong();
        // Other types, expressions with type 0 among them, keep all 64 bits, while the three types
        // above are cut to an int.
        default: return sqlite3_value_int64(raw);
        }
    }

    std::optional<double> number(int column) const
    {
        if (sqlite3_value* const raw = rawValue(column)) {
            const Scalar scalar = ReadScalar(raw, columns_[size_t(column)].type);
            switch (scalar.kind) {
            case Scalar::Null: return std::nullopt;
            // The low 32 bits are a signed number: 0xFFFFFFFF gives -1.
            case Scalar::Int: return int(std::uint32_t(scalar.bits));
            case Scalar::Float: return std::bit_cast<float>(std::uint32_t(scalar.bits));
            case Scalar::Double: return std::bit_cast<double>(scalar.bits);
            case Scalar::Other: break;
            }
        }
        const QVariant read = value(column);
        if (read.isNull())
            return std::nullopt;
        return read.toDouble();
    }

private:
    static QByteArrayView Utf8Of(sqlite3_value* raw)
    {
        // Braces evaluate from left to right, so the text is fetched, and converted if need be,
        // before its length in bytes is asked for.
        return {reinterpret_cast<const char*>(sqlite3_value_text(raw)), sqlite3_value_bytes(raw)};
    }

    // The column's value on the statement, read through calls that take no lock
    // (the statement's own take the connection's at each); null off the statement.
    sqlite3_value* rawValue(int column) const
    {
        sqlite3_stmt* const s = statement_.get();
        return s && onRow_ && column >= 0 && column < columnCount() ? sqlite3_column_value(s, column) : nullptr;
    }

    // The same when it holds a text.
    sqlite3_value* textValue(int column) const
    {
        sqlite3_value* const raw = rawValue(column);
        return raw && sqlite3_value_type(raw) == SQLITE_TEXT ? raw : nullptr;
    }

    std::vector<QVariant> currentRow() const
    {
        std::vector<QVariant> row;
        row.reserve(columns_.size());
        // Read as value() reads them, so a detached row gives the same variants.
        for (int i = 0; i < columnCount(); ++i)
            row.push_back(ReadColumn(statement_.get(), i, columns_[size_t(i)].type));
        return row;
    }

    // Runs at the end of the rows and again from the destructor; holding_ lets the reader be
    // removed from the connection just once.
    void letGo()
    {
        statement_.release();
        if (holding_) {
            holding_ = false;
            connection_->removeHolder(this);
        }
    }

    // Declared before statement_, so that the statement is destroyed first, while the connection
    // object still exists.
    std::shared_ptr<Connection> connection_;
    Stmt statement_;
    bool holding_ = false;
    bool onRow_ = false;
    std::vector<ColumnInfo> columns_;
    std::deque<std::vector<QVariant>> rest_;
    std::vector<QVariant> row_;
    mutable QByteArray bytes_; // a text turned into UTF-8 for utf8()
};

// One column's value of a row kept for the next row's comparison.
struct KeptValue {
    int type = SQLITE_NULL;
    double number = 0;
    std::string text; // its capacity is reused from row to row
};

// Both read the column's value once (each sqlite3_column_ call takes the connection's lock).
void Keep(sqlite3_stmt* statement, int column, KeptValue& kept)
{
    sqlite3_value* value = sqlite3_column_value(statement, column);
    kept.type = sqlite3_value_type(value);
    if (kept.type == SQLITE_INTEGER || kept.type == SQLITE_FLOAT) {
        kept.number = sqlite3_value_double(value);
    } else if (kept.type != SQLITE_NULL) {
        const auto* bytes = static_cast<const char*>(
            kept.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(value)) : sqlite3_value_blob(value));
        // SQLite gives a null pointer for an empty blob, which assign() must not receive.
        kept.text.assign(bytes ? bytes : "", size_t(sqlite3_value_bytes(value)));
    }
}

// Integers and floats compare by number, so 1 equals 1.0; other storage classes must match. Two
// NULLs count as equal, unlike with SQL's =. Texts are equal when CompareUtf8 says so, which need
// not mean byte for byte.
bool SameAsKept(sqlite3_stmt* statement, int column, const KeptValue& kept)
{
    sqlite3_value* value = sqlite3_column_value(statement, column);
    const int type = sqlite3_value_type(value);
    const bool number = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    if (number != (kept.type == SQLITE_INTEGER || kept.type == SQLITE_FLOAT))
        return false;
    if (number)
        return sqlite3_value_double(value) == kept.number;
    if (type != kept.type)
        return false;
    if (type == SQLITE_NULL)
        return true;
    if (type == SQLITE_BLOB) {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        return std::string_view(bytes ? bytes : "", size_t(sqlite3_value_bytes(value))) == kept.text;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return CompareUtf8(text, sqlite3_value_bytes(value), kept.text.data(), int(kept.text.size())) == 0;
}

} // namespace dao::detail

namespace dao {

using namespace detail;

bool RowReader::Next()
{
    return impl_ && impl_->next();
}

int RowReader::ColumnCount() const
{
    return impl_ ? impl_->columnCount() : 0;
}

QVariant RowReader::Value(int column) const
{
    // A reader without an implementation has no current record, hence the same 3021 as before the
    // first row.
    if (!impl_)
        Fail(3021);
    return impl_->value(column);
}

QString RowReader::Text(int column) const
{
    if (!impl_)
        Fail(3021);
    return impl_->text(column);
}

QByteArrayView RowReader::Utf8(int column) const
{
    if (!impl_)
        Fail(3021);
    return impl_->utf8(column);
}

qint64 RowReader::Integer(int column) const
{
    if (!impl_)
        Fail(3021);
    return impl_->integer(column);
}

std::optional<double> RowReader::Number(int column) const
{
    if (!impl_)
        Fail(3021);
    return impl_->number(column);
}

RowReader Database::ReadRows(const QString& sql, const QVariantList& parameters) const
{
    Connection& c = impl().conn();
    c.checkSchema();
    // The reader shares ownership of the connection object, so it does not depend on the lifetime
    // of this Database.
    return RowReader(std::make_shared<RowReaderImpl>(impl().connection, sql, parameters));
}

// Stops at the first equal pair. Since a row is compared with just the one before it, the query
// must sort duplicates together: a, a, b gives true, but a, b, a gives false.
bool Database::HasNeighbouringEqualRows(const QString& sql, const QVariantList& parameters) const
{
    Connection& c = impl().conn();
    c.checkSchema();
    Stmt statement = c.prepare(sql.toUtf8());
    CheckParameterCount(statement.get(), parameters);
    for (int i = 0; i < parameters.size(); ++i)
        BindParameter(statement.get(), i + 1, parameters[i]);
    const int columns = sqlite3_column_count(statement.get());
    std::vector<KeptValue> previous(static_cast<size_t>(columns));
    bool first = true;
    while (statement.step()) {
        // The first row has nothing to be compared with; without this, a first row of NULLs would
        // match the initial KeptValues, which are NULL too.
        bool same = !first;
        for (int i = 0; i < columns && same; ++i)
            same = SameAsKept(statement.get(), i, previous[size_t(i)]);
        if (same)
            return true;
        for (int i = 0; i < columns; ++i)
            Keep(statement.get(), i, previous[size_t(i)]);
        first = false;
    }
    return false;
}

} // namespace dao
