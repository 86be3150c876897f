// A task's bookmark name kept behind its owner in the task record.
#include "WordTestWindow.h"

#include "exchange/word/TaskBookmarks.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

namespace {

using startup::Text;

TEST(TaskBookmarks, TheNameFollowsTheOwnerAndReplacesAnEarlierOne)
{
    struct Case {
        QString owner, name, stored;
    };
    const Case cases[] = {
        {"USER12", "T12", "USER12[\\T12"},
        {"USER12[\\T12", "T13", "USER12[\\T13"},
        {"[\\T4", "T9", "[\\T9"},
        {"", "T1", "[\\T1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(word::OwnerWithBookmark(c.owner, c.name), c.stored) << c.owner.toStdString();
        EXPECT_EQ(word::BookmarkOfOwner(c.stored), c.name);
    }
    EXPECT_EQ(word::BookmarkOfOwner("USER12"), "");
    // Blanks around the name are trimmed and it is cut to nine characters: T123456789012 gives
    // T12345678.
    EXPECT_EQ(word::BookmarkOfOwner("U[\\ T123456789012 "), "T12345678");
}

TEST(TaskBookmarks, StoredInTheTaskRecordAndReadBack)
{
    wordtest::UseWordProcessor(wordtest::InstallOfficeDouble());
    const QString key = "0101000000000000";
    wordtest::WordTestWindow w(QList<QPair<QString, QString>>{{key, "Lot 1"}});
    w.database.Execute("UPDATE WordProc SET TheTaskOwner = 'USER12' WHERE WPRIndex = ?", {key});

    word::SetTaskWordBookmark(w, key, "T12");
    EXPECT_EQ(w.Owner(key), "USER12[\\T12");
    word::SetTaskWordBookmark(w, key, "T13");
    EXPECT_EQ(w.Owner(key), "USER12[\\T13");
    EXPECT_EQ(word::GetTaskWordBookmark(w, key), "T13");

    // A name over 8 characters is told about and kept whole; an unknown task is told about.
    testsupport::Ui().expectBox(Text(6022));
    // The name has nine characters, the longest that reading back returns whole.
    word::SetTaskWordBookmark(w, key, "T12345678");
    EXPECT_EQ(word::GetTaskWordBookmark(w, key), "T12345678");
    testsupport::Ui().expectBox(Text(3340));
    word::SetTaskWordBookmark(w, "0199000000000000", "T1");
    EXPECT_EQ(word::GetTaskWordBookmark(w, "0199000000000000"), "");
    // A box that was expected but did not come up would still be pending here.
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace
