/*
 * Round-trips breakdown layouts through files in the test home folder: a layout is written,
 * checked line by line and read back into another object. The kind lines come first, one per kind,
 * then four percentages and two options, so the checks reach values by their position. Reading
 * must also cope with decimal commas and varying spaces after the mark.
 */
#include "PrintWindowFixture.h"

#include "printing/BreakdownLayout.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using reports::BreakdownKind;
using reports::BreakdownLayout;

using printingtest::FileLines;

TEST(BreakdownLayout, TheDefaultLayoutIsWrittenWithFixedCodesAndReadsBack)
{
    const QString path = testsupport::Home() + "Decomp.TMP";
    ASSERT_TRUE(reports::WriteBreakdownLayout(path, reports::DefaultBreakdownLayout()));
    const QStringList lines = FileLines(path);
    // Labour kinds run from 01 to 99 and supply kinds from 00 to 99; with four percentages and two
    // options that makes 205 lines.
    ASSERT_EQ(lines.size(), 99 + 100 + 4 + 2);
    EXPECT_EQ(lines[0], "0#MO 01");
    EXPECT_EQ(lines[98], "0#MO 99");
    EXPECT_EQ(lines[99], "3#FO 00"); // the lines without a supply kind
    EXPECT_EQ(lines.mid(199), (QStringList{"# 45", "# 10", "# 5", "# 7", "#0", "#0"}));

    BreakdownLayout read;
    // Reading has to replace this entry; if it appended, the list would hold 200 kinds instead of
    // 199.
    read.Kinds.push_back({1, true, 5});
    ASSERT_TRUE(reports::ReadBreakdownLayout(path, read));
    EXPECT_EQ(read.Kinds, reports::DefaultBreakdownLayout().Kinds);
    EXPECT_EQ(read.SupplyKindList()[0], 3);
    EXPECT_EQ(read.LabourKindList()[7], 0);
}

TEST(BreakdownLayout, ReadsCommasOptionsAndOlderKindLines)
{
    const QString path = testsupport::Home() + "old.DCP";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2#MO 04\r\n1#FO 12\r\n3#Sans \r\n# 2,5\r\n# 10.25\r\n#-1\r\n# 7\r\n#1\r\n# 0\r\n");
    file.close();
    BreakdownLayout layout;
    ASSERT_TRUE(reports::ReadBreakdownLayout(path, layout));
    // The line without a code becomes supply kind 0.
    EXPECT_EQ(layout.Kinds, (std::vector<BreakdownKind>{{2, true, 4}, {1, false, 12}, {3, false, 0}}));
    EXPECT_EQ(layout.LabourKindList()[4], 2);
    EXPECT_EQ(layout.SupplyKindList()[12], 1);
    EXPECT_EQ(layout.SupplyKindList()[0], 3);
    EXPECT_DOUBLE_EQ(layout.SplitPercent, 2.5);
    EXPECT_DOUBLE_EQ(layout.AddOnPercent1, 10.25);
    EXPECT_DOUBLE_EQ(layout.AddOnPercent2, -1);
    EXPECT_TRUE(layout.UseLineSellingPrices);
    EXPECT_FALSE(layout.FitToTaskPrice);

    layout.SplitPercent = 2.5;
    ASSERT_TRUE(reports::WriteBreakdownLayout(path, layout));
    // Three kind lines put the percentages at index 3. The comma comes back as a point, and a
    // minus sign takes the place of the leading space.
    EXPECT_EQ(FileLines(path).mid(3, 3), (QStringList{"# 2.5", "# 10.25", "#-1"}));
}

TEST(BreakdownLayout, AMissingFileIsAFailure)
{
    BreakdownLayout layout;
    EXPECT_FALSE(reports::ReadBreakdownLayout(testsupport::Home() + "none.DCP", layout));
    EXPECT_FALSE(reports::WriteBreakdownLayout(testsupport::Home() + "no/such/folder/x.DCP", layout));
}

} // namespace
