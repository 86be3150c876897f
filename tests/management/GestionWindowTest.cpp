/*
 * Checks that RevisionLetter counts from zero and has no zero digit among its letters: 25 gives Z,
 * 26 AA and 701 ZZ.
 */
#include "management/GestionWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(RevisionLetter, RunsFromAToZThenFromAAToZZ)
{
    struct Case {
        int index;
        const char* letter;
    };
    for (const Case& c :
         {Case{0, "A"}, Case{25, "Z"}, Case{26, "AA"}, Case{27, "AB"}, Case{51, "AZ"}, Case{52, "BA"}, Case{701, "ZZ"}})
        EXPECT_EQ(management::RevisionLetter(c.index), QString::fromLatin1(c.letter)) << c.index;
}

} // namespace
