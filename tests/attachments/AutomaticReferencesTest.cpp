/*
 * Checks the automatic numbering of article references from a table of cases, each with a new
 * article database of its own. The references of a case are inserted by SQL, then GetAutoRef works
 * out the next one from a table-type recordset opened on Articles.
 */
#include "TestSupport.h"

#include "attachments/AutomaticReferences.h"
#include "database/ArticleDatabase.h"
#include "platform/dao/Dao.h"

#include <gtest/gtest.h>

namespace {

// The next automatic reference continues after the highest one, whatever its case,
// steps over those taken and ignores other references.
TEST(AutomaticReferences, FollowTheHighestAndStepOverTakenOnes)
{
    struct Case {
        const char* name;
        QStringList references;
        const char* expected;
    };
    // A run of ten digits does not count as the highest number: beside AREF1000000000, the
    // reference after AREF999999998 is still AREF999999999. The result itself may grow to ten
    // digits once 999999999 is taken.
    const Case cases[] = {
        {"none", {}, "AREF000000001"},
        {"gaps kept", {"AREF000000007", "aref000000042", "ZX1"}, "AREF000000043"},
        {"a supplier reference below the limit", {"AREF000000001", "AREF000000002", "AREF1-B"}, "AREF000000003"},
        {"short digit run", {"AREF5"}, "AREF000000006"},
        {"ten digits", {"AREF999999998", "AREF1000000000"}, "AREF999999999"},
        {"last number taken", {"AREF999999999"}, "AREF1000000000"},
        {"null reference", {QString()}, "AREF000000001"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("refs%1.TRB").arg(++n);
        ASSERT_FALSE(database::CreateArticleDatabase(testsupport::Home(), name, {}));
        dao::Database db = dao::DBEngine::OpenDatabase(testsupport::Home() + name);
        // A null QString is bound as an empty QVariant, so that the row has no reference value at
        // all.
        for (const QString& reference : c.references)
            db.Execute(QStringLiteral("INSERT INTO Articles (Reference) VALUES (?)"),
                       {reference.isNull() ? QVariant() : QVariant(reference)});
        dao::Recordset articles = db.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
        EXPECT_EQ(attachments::GetAutoRef(articles), QString::fromLatin1(c.expected));
        // The call leaves IndexOnReference current on the caller's recordset; code that seeks on
        // another index afterwards must select it again.
        EXPECT_EQ(articles.Index(), QStringLiteral("IndexOnReference"));
        articles.Close();
        db.Close();
    }
}

} // namespace
