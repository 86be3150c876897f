// The nomenclature's row formulas: a column formula written for row 2 moved to another row.
#include "estimate/nomenclature/NomenclatureBuild.h"
#include "estimate/nomenclature/NomenclatureRows.h"
#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

namespace {

// Only the references to row 2 follow the row; other numbers, other rows, absolute
// rows and function names ending in 2 stay as written.
TEST(NomenclatureRows, FormulasFollowTheirRowOnly)
{
    sheet::Workbook book;
    struct Case {
        const char* formula;
        int row;
        const char* moved;
    };
    const Case cases[] = {
        {"E2*F2", 17, "E17*F17"},        {"E2+12", 30, "E30+12"},     {"AB2", 9, "AB9"},
        {"A12", 9, "A12"},               {"E22*2", 5, "E22*2"},       {"ATAN2(E2,F2)", 8, "ATAN2(E8,F8)"},
        {"$E$2+E$2", 6, "$E$2+E$2"},     {"SUM(E2:G2)", 40, "SUM(E40:G40)"},
        {" E2/F2 ", 3, "E3/F3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nomview::FormulaForRow(book, c.formula, c.row), c.moved) << c.formula;
}

TEST(NomenclatureRows, BranchPrefixStopsAtTheFirstEmptyLevel)
{
    EXPECT_EQ(nomview::BranchPrefix(""), "");
    EXPECT_EQ(nomview::BranchPrefix("0100000000000000"), "") << "the root is the whole estimate";
    EXPECT_EQ(nomview::BranchPrefix("0102030000000000"), "010203");
    EXPECT_EQ(nomview::BranchPrefix("0101010101010101"), "0101010101010101") << "a task of the eighth level";
    EXPECT_EQ(nomview::BranchPrefix("0102"), "") << "not a task key";
}

} // namespace
