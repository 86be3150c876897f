// The branch of the task tree a nomenclature covers.
#include "estimate/nomenclature/NomenclatureBuild.h"

#include <gtest/gtest.h>

namespace {

TEST(NomenclatureRows, BranchPrefixStopsAtTheFirstEmptyLevel)
{
    EXPECT_EQ(nomview::BranchPrefix(""), "");
    EXPECT_EQ(nomview::BranchPrefix("0100000000000000"), "") << "the root is the whole estimate";
    // Each level takes two characters, so 01, 02 and 03 are kept and the first 00 ends the prefix:
    // six characters remain. The root above is the exception, giving "" rather than "01".
    EXPECT_EQ(nomview::BranchPrefix("0102030000000000"), "010203");
    EXPECT_EQ(nomview::BranchPrefix("0101010101010101"), "0101010101010101") << "a task of the eighth level";
    EXPECT_EQ(nomview::BranchPrefix("0102"), "") << "not a task key";
}

} // namespace
