#include "estimate/tasks/TaskRowsInPlace.h"

#include "estimate/tasks/TaskBufferBook.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "TaskFixture.h"

#include <gtest/gtest.h>

namespace tasks {
namespace {

// Root; A with A.1 and the option A.OPT; B. Branch A is in the buffer workbook.
class TaskRowsInPlaceTest : public test::BranchWithOptionBook {
protected:
    void SetUp() override
    {
        openBranchWithOption(QStringLiteral("InPlace"));
        BranchRows rows;
        ASSERT_TRUE(FindBranchRows(book_, tree_, 1, settings_.FreeBottomLines, rows));
        FillTaskBufferBook(book_, rows, buffer_);
    }
    // Formula or text of every cell of both sheets.
    static QStringList Snapshot(const sheet::Workbook& book)
    {
        QStringList cells;
        for (int number = 1; number <= 2; ++number) {
            const sheet::Sheet& s = book.sheet(number);
            for (int row = 1; row <= s.lastRow(); ++row)
                for (int col = 1; col <= 40; ++col)
                    if (const QString formula = s.formula(row, col); !formula.isEmpty() || !s.text(row, col).isEmpty())
                        cells << QStringLiteral("%1!%2,%3 %4")
                                     .arg(number)
                                     .arg(row)
                                     .arg(col)
                                     .arg(formula.isEmpty() ? s.text(row, col) : formula);
        }
        return cells;
    }

    sheet::Workbook buffer_;
};

TEST_F(TaskRowsInPlaceTest, RefusedPastesLeaveBothWorkbooksAsTheyWere)
{
    const ConfirmNewParent yes = [](const QString&, int) { return true; };
    sheet::Workbook empty;
    struct Case {
        const char* name;
        PastedRowsTarget target;
        bool emptyBuffer;
        PastedRowsRefusal refusal;
    } cases[] = {
        {"beside the root", {0, false, false}, false, PastedRowsRefusal::BesideRoot},
        {"an option as sub-tasks", {4, true, true}, false, PastedRowsRefusal::OptionAsChildren},
        {"an empty buffer", {4, false, false}, true, PastedRowsRefusal::EmptyBuffer},
        {"at an option", {3, false, false}, false, PastedRowsRefusal::OptionTarget},
    };
    const QStringList before = Snapshot(book_);
    const QStringList buffered = Snapshot(buffer_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InsertPastedRows(book_, c.emptyBuffer ? empty : buffer_, tree_, settings_, c.target, yes), c.refusal);
        EXPECT_EQ(Snapshot(book_), before);
        EXPECT_EQ(Snapshot(buffer_), buffered);
    }

    // A leaf kept a leaf: asked with its label and bordereau row.
    QString askedLabel;
    int askedRow = 0;
    const ConfirmNewParent no = [&](const QString& label, int row) {
        askedLabel = label;
        askedRow = row;
        return false;
    };
    EXPECT_EQ(InsertPastedRows(book_, buffer_, tree_, settings_, {4, true, false}, no), PastedRowsRefusal::Declined);
    EXPECT_EQ(askedLabel, QStringLiteral("B"));
    EXPECT_EQ(askedRow, int(book_.sheet(1).number(7, 13)));
    EXPECT_EQ(Snapshot(book_), before);

    // The task sheet cannot take the rows.
    book_.sheet(1).setText(65534, 60, QStringLiteral("last used row"));
    const QStringList full = Snapshot(book_);
    EXPECT_EQ(InsertPastedRows(book_, buffer_, tree_, settings_, {4, false, false}, yes),
              PastedRowsRefusal::TooManyRows);
    EXPECT_EQ(Snapshot(book_), full);
    EXPECT_EQ(Snapshot(buffer_), buffered);
}

TEST_F(TaskRowsInPlaceTest, PastedRowsTakeTheirPlaceAndTheBufferStaysAsItWas)
{
    const QStringList buffered = Snapshot(buffer_);
    const int grandTotal = int(book_.sheet(2).number(1, 13));
    const int bRow = int(book_.sheet(1).number(7, 13));
    ASSERT_EQ(InsertPastedRows(book_, buffer_, tree_, settings_, {4, false, false}, {}), PastedRowsRefusal::None);
    EXPECT_EQ(Snapshot(buffer_), buffered) << "the buffer can be pasted again";
    // Task rows after B (row 7): A and A.1 and A.OPT, their labels in A.
    EXPECT_EQ(book_.sheet(1).text(8, 1), QStringLiteral("A"));
    EXPECT_EQ(book_.sheet(1).text(10, 1), QStringLiteral("A.OPT"));
    // The main rows stand between B and the grand total, whose row moved down by them.
    const int movedGrandTotal = int(book_.sheet(2).number(1, 13));
    EXPECT_GT(movedGrandTotal, grandTotal);
    EXPECT_EQ(book_.sheet(1).formula(8, 13), QStringLiteral("Edition!M%1").arg(bRow + 2));
    EXPECT_EQ(book_.sheet(2).formula(bRow + 2, 1), QStringLiteral("Arborescence!A8"));
    // The option row after A.OPT's own, below the grand total.
    const int optionRow = int(book_.sheet(1).number(10, 13));
    EXPECT_GT(optionRow, int(book_.sheet(1).number(6, 13)));
    EXPECT_EQ(book_.sheet(2).formula(optionRow, 1), QStringLiteral("Arborescence!A10"));
}

} // namespace
} // namespace tasks
