// Ten database directories under the test's home, the settings folder, and a
// chooser opened on them as a caller would open it.
#pragma once

#include "database/GetDataF.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

class QTreeWidgetItem;

namespace choosertest {

class DirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Directory n with its separator.
    QString Dir(int n) const;
    // Empty files in directory n.
    void Touch(int n, const QStringList& names) const;
    // The chooser of `kind` in the current directory, its first refresh done.
    std::unique_ptr<database::GetDataF> Open(const QString& kind, const QString& preselect = {},
                                             const QString& lock = {}) const;
};

// Rows as "text|date|file|icon", in list order.
QStringList Rows(const database::GetDataF& chooser);
QTreeWidgetItem* RowOfFile(const database::GetDataF& chooser, const QString& fileName);
// Makes the row current and selected.
void Select(database::GetDataF& chooser, const QString& fileName);

} // namespace choosertest
