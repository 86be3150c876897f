// Shared fixture of the estimate, buffer and field-file tests: fresh
// program-wide values with the shared workspace and the folders set, and
// small readers of what a database holds.
#pragma once

#include "platform/dao/Dao.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>

namespace estimatetest {

class EstimateFilesTest : public testing::Test {
protected:
    void SetUp() override;
};

// A path in the test's home.
QString PathOf(const QString& fileName);

// The values of one column of a table, in the order the rows were written.
QVariantList ColumnValues(const dao::Database& database, const QString& table, const QString& field);

// The numeric option `label` of an estimate file; invalid when the row is missing.
QVariant OptionValue(const QString& path, const QString& label);
// Writes the numeric option (adding its row when missing; an invalid value deletes the row).
void SetOptionValue(const QString& path, const QString& label, const QVariant& value);

} // namespace estimatetest
