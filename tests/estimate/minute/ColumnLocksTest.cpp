/*
 * Checks that three lock strings are padded or cut to forty characters and joined, so that column
 * n is character n of the mask, counted from 1.
 */
#include "estimate/minute/ColumnLocks.h"

#include <gtest/gtest.h>

TEST(ColumnLocks, TheThreeStringsMakeOneMaskOfFortyCharactersEach)
{
    const QString mask = minute::ColumnLockMask(QString(30, ' ') + "x", "X", QString(15, 'X') + QString(35, ' '));
    ASSERT_EQ(mask.size(), 120);
    struct Case {
        int column;
        bool locked;
    };
    // The second string starts at 41 and the third at 81. Columns 0 and 121 lie outside the mask
    // and count as unlocked.
    const Case cases[] = {{31, true}, {30, false}, {40, false},  {41, true}, {42, false},
                          {81, true}, {95, true},  {120, false}, {0, false}, {121, false}};
    for (const Case& c : cases)
        EXPECT_EQ(minute::IsColumnLocked(mask, c.column), c.locked) << c.column;
}
