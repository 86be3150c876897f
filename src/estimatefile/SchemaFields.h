// Adding fields to a table of an open database from their schema description.
#pragma once

#include "database/DatabaseCreation.h"
#include "platform/dao/Dao.h"

#include <QStringList>

namespace estimatefile {

// The names of the fields of `table`, in their order.
QStringList FieldNames(const dao::Database& database, const QString& table);

// Appends `field` at the end of `table` (not required, its default and
// zero-length setting as described). Throws dao::Error.
void AppendSchemaField(const dao::Database& database, const QString& table, const database::FieldSpec& field);

// Appends the fields of `fields` that `table` lacks, compared by name; a
// field that fails is skipped. True when a field was added.
bool AppendMissingFields(const dao::Database& database, const QString& table,
                         const std::vector<database::FieldSpec>& fields);

} // namespace estimatefile
