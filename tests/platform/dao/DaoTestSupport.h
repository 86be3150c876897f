// Small fixtures for the database layer's tests: files in the test's home,
// tables made through the layer, and direct SQLite reads of what a file holds.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <ostream>
#include <utility>

// Readable values in test failures.
inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << (value.isValid() ? QString("%1(%2)").arg(value.typeName(), value.toString()).toStdString()
                             : std::string("Null"));
}

namespace daotest {

// A path in the test's fresh home.
QString PathOf(const QString& fileName);

// A new database (locale dbLangGeneral, version 3.0) at PathOf(fileName).
dao::Database NewDatabase(const QString& fileName, dao::Workspace workspace = dao::DBEngine::DefaultWorkspace());

struct FieldSpec {
    QString name;
    dao::DataType type;
    int size = 0;
    QVariant defaultValue = QVariant();
    bool allowZeroLength = true;
};

struct IndexSpec {
    QString name;
    QStringList fields;
    bool unique = false;
    bool primary = false;
};

// Creates and appends a table.
void MakeTable(const dao::Database& database, const QString& name, std::initializer_list<FieldSpec> fields,
               std::initializer_list<IndexSpec> indexes = {});

// A Minute-like table: TaskIndex Text 16, LineNumber Long, Description Text 250,
// Quantity Double, Kind Integer, Flag Yes/No; unique index IndexOnTaskAndLine.
void MakeMinuteTable(const dao::Database& database);

// The first column of the first row of `sql`, read directly with SQLite.
QVariant RawValue(const QString& path, const QString& sql);

// Runs `step` and returns the engine error number it fails with (0 on success).
template <class Step> int Number(Step&& step)
{
    return dao::ErrorNumberOf(std::forward<Step>(step));
}

} // namespace daotest
