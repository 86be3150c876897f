// Group bases made by code for the group window's tests, and a fixture that
// opens windows on them as the base chooser does and closes them afterwards.
#pragma once

#include "groups/GroupBase.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace dao {
class Database;
}
namespace groups {
class ListGroupMatrix;
}

namespace grouptest {

// A group base in database directory `directory` holding these groups and families.
QString MakeGroupBase(int directory, const QString& fileName, const std::vector<groups::GroupRecord>& groups,
                      const std::vector<groups::Family>& families = {});
// `count` composition rows of group `index`, numbered from 1, skipping `gap` (0: none).
void AddCompositionRows(const QString& path, int index, int count, int gap = 0);
// The composition rows of group `index` (their ArticleOrder), in order.
std::vector<int> CompositionOrders(const QString& path, int index);
// One field of the composition rows of group `index` held by `base`, as texts in order.
QStringList StoredRowField(const dao::Database& base, int index, const QString& field);
// Groups "GROUPE 01" ... with references R01 ...
std::vector<groups::GroupRecord> NumberedGroups(int count);

class GroupWindowFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens a window on the base as the chooser does and waits for its opening.
    groups::ListGroupMatrix* Open(const QString& path, int directory = 3);
    std::vector<QPointer<groups::ListGroupMatrix>> windows;
};

} // namespace grouptest
