#include "platform/dao/Internal.h"
#include "platform/dao/Recordsets.h"

#include <sqlite3.h>

#include <deque>

namespace dao::detail {

class RowReaderImpl final : public StatementHolder {
public:
    RowReaderImpl(std::shared_ptr<Connection> connection, const QString& sql, const QVariantList& parameters)
        : connection_(std::move(connection))
    {
        statement_ = connection_->prepare(sql.toUtf8());
        CheckParameterCount(statement_.get(), parameters);
        columns_ = QueryColumns(statement_.get(), 0, nullptr);
        for (int i = 0; i < parameters.size(); ++i)
            BindParameter(statement_.get(), i + 1, parameters[i]);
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

private:
    std::vector<QVariant> currentRow() const
    {
        std::vector<QVariant> row;
        row.reserve(columns_.size());
        for (int i = 0; i < columnCount(); ++i)
            row.push_back(ReadColumn(statement_.get(), i, columns_[size_t(i)].type));
        return row;
    }

    void letGo()
    {
        statement_.release();
        if (holding_) {
            holding_ = false;
            connection_->removeHolder(this);
        }
    }

    std::shared_ptr<Connection> connection_;
    Stmt statement_;
    bool holding_ = false;
    bool onRow_ = false;
    std::vector<ColumnInfo> columns_;
    std::deque<std::vector<QVariant>> rest_;
    std::vector<QVariant> row_;
};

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
    if (!impl_)
        Fail(3021);
    return impl_->value(column);
}

RowReader Database::ReadRows(const QString& sql, const QVariantList& parameters) const
{
    Connection& c = impl().conn();
    c.checkSchema();
    return RowReader(std::make_shared<RowReaderImpl>(impl().connection, sql, parameters));
}

} // namespace dao
