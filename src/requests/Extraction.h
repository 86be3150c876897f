// The new article base an extraction fills: every matching minute line
// becomes an article, or updates the article of the same description,
// reference, supplier, family and user field (trimmed, case counting).
#pragma once

#include "requests/RequestLanguage.h"

#include "platform/dao/Dao.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <vector>

namespace requests {

class ExtractionBase {
public:
    // The base `fileName` of database directory `directory`; `markLines`:
    // the lines taken point to it. `currencyCode` gives the estimate's code
    // of a currency number.
    ExtractionBase(int directory, const QString& fileName, bool markLines, const std::vector<RequestField>& fields,
                   std::vector<UserColumn> userColumns, std::function<QString(int)> currencyCode);

    // Opens the base in a workspace of its own and begins its transaction;
    // false after a message when it cannot be opened.
    bool Open();
    // Writes the article of one line (values by field index); `databaseSource`
    // becomes the new base when the lines are marked.
    void Take(const std::vector<QVariant>& values, QString& databaseSource);
    // Commits the articles, or leaves the base empty.
    void Close();
    void Discard();

    // The position 28..99 whose extended field name equals `name` (trimmed,
    // upper case); -1 when none or when `name` is empty.
    int GetExtendedColPosition(const QString& name) const;

private:
    void RegisterUserColumnsInBase();
    void ReadExtendedFieldNames();
    QVariant Value(const char* column, const std::vector<QVariant>& values) const;

    int directory_;
    QString fileName_;
    bool markLines_;
    const std::vector<RequestField>& fields_;
    std::vector<UserColumn> userColumns_;
    std::function<QString(int)> currencyCode_;
    dao::Workspace workspace_;
    dao::Database base_;
    QStringList articleColumns_;
    bool currencyIsText_ = false;
    std::array<QString, 100> ExtendedFieldNames;
};

} // namespace requests
