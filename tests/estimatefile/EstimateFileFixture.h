// Shared fixture of the estimate option, column layout and repair tests: a
// new estimate database in the test's home, opened in estimate slot 0.
#pragma once

#include "platform/dao/Dao.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>

namespace estimatefiletest {

class EstimateFileTest : public testing::Test {
protected:
    void SetUp() override;

    // Runs SQL on the estimate file (opened and closed again).
    void Execute(const QString& sql, const QVariantList& parameters = {}) const;
    // A numeric (text) option of the file; invalid when its record is missing.
    QVariant Option(const QString& key) const;
    QVariant TextOption(const QString& key) const;
    void SetOption(const QString& key, const QVariant& value) const;
    void SetTextOption(const QString& key, const QVariant& value) const;
    dao::Database Open() const;

    QString path_;
};

} // namespace estimatefiletest
