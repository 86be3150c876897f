#include "estimate/sheet/Police.h"
#include "estimate/tasks/EstimateSheet.h"
#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

// Task-sheet rows 3.. hold the keys (J) and first bordereau rows (M); the bordereau
// holds each task's key on its first row, its grand total in M1 and last row in K1.
TEST(StampDepthStyles, EachTaskTakesTheStyleOfItsDepthOnAllItsRowsUntilABlankKey)
{
    sheet::Workbook book;
    tasks::BuildPstSheetTemplate(book);
    sheet::Sheet& taskSheet = book.sheet(1);
    sheet::Sheet& bill = book.sheet(2);
    struct Task {
        const char* key;
        int first; // bordereau row
    };
    const std::vector<Task> tasks = {{"0100000000000000", 3},
                                     {"0102030405060708", 6},
                                     {"0000000000000000", 8},
                                     {"0102", 9},
                                     {"0103000000000000", 10}};
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        taskSheet.setText(int(i) + 3, 10, QLatin1String(tasks[i].key));
        taskSheet.setNumber(int(i) + 3, 13, tasks[i].first);
        bill.setText(tasks[i].first, 10, QLatin1String(tasks[i].key));
    }
    // Task row 8 is blank: the task of row 9 is never reached.
    taskSheet.setText(9, 10, QStringLiteral("0104000000000000"));
    taskSheet.setNumber(9, 13, 12);
    bill.setText(12, 10, QStringLiteral("0104000000000000"));
    bill.setNumber(1, 13, 11); // grand total
    bill.setNumber(1, 11, 13);

    std::array<sheetcommands::DepthStyle, sheetcommands::DepthCount> styles{};
    for (int i = 0; i < sheetcommands::DepthCount; ++i) {
        styles[std::size_t(i)].name = QStringLiteral("Depth%1").arg(i + 1);
        styles[std::size_t(i)].size = 10 + i;
    }
    std::vector<std::pair<int, QString>> recorded;
    sheetcommands::StampDepthStyles(book, styles, 3, 1000,
                                    [&](int row, const QString& key) { recorded.emplace_back(row, key); });

    struct Expect {
        int row;
        const char* name; // nullptr: untouched
    };
    const Expect expected[] = {
        {3, "Depth1"},  {4, "Depth1"}, {5, "Depth1"}, // rows 4, 5 without a key belong to the task
        {6, "Depth8"},  {7, "Depth8"},                // the deepest key
        {8, "Depth1"},                                // first pair "00": the first style
        {9, nullptr},                                 // a short key is passed over
        {10, "Depth2"},                               // up to the grand total (row 11)
        {11, nullptr},  {12, nullptr},                // after the blank key
    };
    for (const Expect& e : expected) {
        const sheet::Font& font = bill.format(e.row, 2).font;
        if (e.name)
            EXPECT_EQ(font.name, QLatin1String(e.name)) << e.row;
        else
            EXPECT_FALSE(font.name.startsWith(QLatin1String("Depth"))) << e.row;
    }
    EXPECT_EQ(bill.format(6, 2).font.size, 17 * 20);
    const std::vector<std::pair<int, QString>> expectedRecords = {{3, QStringLiteral("0100000000000000")},
                                                                  {6, QStringLiteral("0102030405060708")},
                                                                  {8, QStringLiteral("0000000000000000")},
                                                                  {10, QStringLiteral("0103000000000000")}};
    EXPECT_EQ(recorded, expectedRecords);
}

} // namespace
