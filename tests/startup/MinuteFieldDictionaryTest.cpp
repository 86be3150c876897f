/*
 * Checks the global table of 96 minute fields and the column rules derived from it. Each test
 * starts from a freshly built table, then reads slots directly or goes through the functions that
 * use them: finding a slot by caption, filling a column definition with a slot's defaults, and
 * enforcing the lock state of a stored column. The grey of computed columns depends on the
 * application palette, so tests that check it set the button colour first.
 */
#include "TestSupport.h"

#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include <set>

using namespace startup;

namespace {

class MinuteFieldDictionaryTest : public testing::Test {
protected:
    // Fills the table held in G(), so it has to run before Field or a caption lookup reads it.
    void SetUp() override { BuildMinuteFieldTable(); }

    static const MinuteFieldInfo& Field(int slot) { return G().MinuteFieldDictionary.at(std::size_t(slot)); }
};

// Sets the button-face colour of the application for the lifetime of the object.
class ButtonFace {
public:
    // Keeps the whole palette and changes a copy, so the destructor can put back every colour role
    // and not just the button.
    explicit ButtonFace(QColor colour) : saved_(QApplication::palette())
    {
        QPalette palette = saved_;
        palette.setColor(QPalette::Button, colour);
        QApplication::setPalette(palette);
    }
    ~ButtonFace() { QApplication::setPalette(saved_); }

private:
    QPalette saved_;
};

} // namespace

TEST_F(MinuteFieldDictionaryTest, HoldsTheNinetySixFieldsWithTheirCaptions)
{
    const struct {
        int slot;
        const char* name;
        int caption;
        int position, align;
        const char* format;
        int width, input, numeric, lockable;
    } rows[] = {
        {0, "TaskIndex", 3556, 0, 3, "General", 3000, 0, 0, 0},
        {1, "LineNumber", 4888, 1, 3, "0000", 2000, 0, 0, 0},
        {2, "Description", 4441, 2, 2, "General", 10000, -1, 0, 1},
        {5, "PricePerUnit", 5487, 5, 4, "#,##0.00", 3500, -1, -1, 1},
        {11, "TimePerUnit", 6277, 11, 4, "#,##0.0000", 3000, -1, -1, 1},
        {12, "TimeUnit", 6609, 12, 3, "General", 3000, 0, 0, 0},
        {20, "Familly", 2768, 20, 2, "General", 4000, -1, 0, 1},
        {22, "ArticleDate", 1929, 0, 3, "dd/mm/yy hh:mm:ss", 4000, 0, 0, 0},
        {23, "AlterDate", 1930, 0, 3, "dd/mm/yy hh:mm:ss", 4000, 0, -1, 0},
        {24, "DatabaseSource", 1230, 22, 2, "General", 5000, -1, -1, 1},
        {31, "FreeDouble2", 5468, 0, 4, "#,##0.00", 3500, -1, -1, 1},
        {35, "DataTextString", 1657, 0, 3, "General", 750, -1, 0, 0},
        {36, "FreeUSERNumField01", 0, 0, 4, "#,##0.00", 3500, -1, -1, 1},
        {95, "FreeUSERNumField60", 0, 0, 4, "#,##0.00", 3500, -1, -1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.slot);
        const MinuteFieldInfo& f = Field(r.slot);
        EXPECT_EQ(f.FieldName, QString::fromLatin1(r.name));
        // Caption 0 in a row means there is no single text to compare. User columns build their
        // caption from text 1452 and a two-digit number, which slot 42 checks below.
        if (r.caption) {
            EXPECT_EQ(f.FieldCaption, Text(r.caption));
        }
        EXPECT_EQ(f.DefaultPosition, r.position);
        EXPECT_EQ(f.DefaultHAlign, r.align);
        EXPECT_EQ(f.DefaultNumberFormat, QString::fromLatin1(r.format));
        EXPECT_EQ(f.DefaultWidth, r.width);
        EXPECT_EQ(f.IsInputField, r.input);
        EXPECT_EQ(f.IsNumericField, r.numeric);
        EXPECT_EQ(f.UserLockable, r.lockable);
    }

    // User column 7: slot 42, captioned with text 1452 and "07".
    EXPECT_EQ(Field(42).FieldName, QStringLiteral("FreeUSERNumField07"));
    // The number is the slot less 35, padded to two digits: 42 gives 07, just as slot 36 is field
    // 01 and slot 95 is field 60.
    EXPECT_EQ(Field(42).FieldCaption, Text(1452) + QStringLiteral("07"));

    std::set<QString> names;
    std::set<QString> captions;
    std::set<int> positions;
    for (int slot = 0; slot < MinuteFieldCount; ++slot) {
        const MinuteFieldInfo& f = Field(slot);
        EXPECT_FALSE(f.FieldCaption.trimmed().isEmpty()) << "slot " << slot << " has no caption";
        names.insert(f.FieldName);
        captions.insert(f.FieldCaption);
        // Several slots, such as 0, 22 and 36, share position 0, so only the other positions are
        // collected.
        if (f.DefaultPosition)
            positions.insert(f.DefaultPosition);
        // The four values are OR-ed together, so one set bit in any of them fails the check.
        EXPECT_EQ(f.DefaultListBox | f.DefaultSummarySheet | f.DefaultSummaryDataOne | f.DefaultSummaryDataTwo, 0);
        // Lockable exactly where typed, but for DataTextString: white yet always locked.
        if (slot != DataTextStringSlot) {
            // The two flags use different values for yes: 1 for lockable, -1 for typed.
            // Description has 1 and -1, TaskIndex has 0 and 0, so the comparisons agree for both.
            EXPECT_EQ(f.UserLockable == 1, f.IsInputField == -1) << "slot " << slot;
        }
    }
    // Sets drop duplicates, so a repeated name or caption would leave fewer than 96 entries.
    EXPECT_EQ(names.size(), 96u);
    EXPECT_EQ(captions.size(), 96u) << "a caption finds its slot, so captions must differ";
    EXPECT_EQ(positions,
              (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));
}

TEST_F(MinuteFieldDictionaryTest, BuildingAgainGivesTheSameTable)
{
    // This must be a copy, not a reference, or the rebuilt table would be compared with itself.
    // SetUp has already built the table once, so the next call is a second build on top of
    // existing entries.
    const MinuteFieldTable first = G().MinuteFieldDictionary;
    BuildMinuteFieldTable();
    EXPECT_EQ(G().MinuteFieldDictionary, first);
}

TEST_F(MinuteFieldDictionaryTest, FindsASlotByItsCaption)
{
    EXPECT_EQ(FindMinuteFieldByCaption(Text(5546)), 4);
    EXPECT_EQ(FindMinuteFieldByCaption(Text(1452) + QStringLiteral("07")), 42);
    // An unknown caption gives -1, which is no valid slot, so a caller has to test for it before
    // indexing the table.
    EXPECT_EQ(FindMinuteFieldByCaption(QStringLiteral("No such column")), -1);
}

TEST_F(MinuteFieldDictionaryTest, DefaultColumnDefinitions)
{
    // Has to be in place before the definitions are filled in, because slot 10 below takes its
    // grey from it: 0xC0 in each channel becomes 0xC6.
    ButtonFace face(QColor(0xC0, 0xC0, 0xC0));
    ColumnDefinition typed;
    // A name made of blanks counts as no name and gives way to the field's caption. The formula
    // and the hide flag are filled in beforehand to show that applying the defaults clears them.
    typed.ShownFieldName = QStringLiteral("   ");
    typed.ColumnFormula = QStringLiteral("=A2");
    typed.HideInEstimate = true;
    SetDefaultColumnDefinition(typed, 2);
    EXPECT_EQ(typed.ShownFieldName, Text(4441));
    EXPECT_EQ(typed.PositionOfField, 2);
    EXPECT_EQ(typed.Width, 10000);
    EXPECT_EQ(typed.HAlign, 2);
    EXPECT_EQ(typed.NumberFormat, QStringLiteral("General"));
    EXPECT_EQ(typed.AllowEntry, 1);
    EXPECT_EQ(typed.BackColor, 0xFFFFFFu);
    EXPECT_TRUE(typed.ColumnFormula.isEmpty());
    EXPECT_FALSE(typed.HideInEstimate);

    ColumnDefinition computed;
    computed.ShownFieldName = QStringLiteral("My total");
    SetDefaultColumnDefinition(computed, 10);
    EXPECT_EQ(computed.ShownFieldName, QStringLiteral("My total")) << "a name of the user's own is kept";
    EXPECT_EQ(computed.AllowEntry, 0);
    EXPECT_EQ(computed.BackColor, 0xC6C6C6u);

    ColumnDefinition user;
    // The default name of a user column carries the same two-digit number as its field name.
    SetDefaultColumnDefinition(user, 42);
    EXPECT_EQ(user.ShownFieldName, QStringLiteral("X07"));
    EXPECT_EQ(user.PositionOfField, 0);

    // DataTextString: white by default, yet locked.
    ColumnDefinition dataText;
    SetDefaultColumnDefinition(dataText, DataTextStringSlot);
    EXPECT_EQ(dataText.BackColor, 0xFFFFFFu);
    EXPECT_EQ(dataText.AllowEntry, 0);
}

TEST_F(MinuteFieldDictionaryTest, ComputedColumnGreyNeverReachesWhite)
{
    {
        // Each channel goes up by 6, here from 0xF0 to 0xF6. The inner block ends before the next
        // ButtonFace is made, so that one saves the original palette and not this test colour.
        ButtonFace face(QColor(0xF0, 0xF0, 0xF0));
        EXPECT_EQ(ComputedColumnGrey(), 0xF6F6F6u);
    }
    // 0xFF plus 6 would run past a byte, and the result stops at 0xFE instead. That keeps a
    // computed column distinct from the 0xFFFFFF of a typed one.
    ButtonFace face(Qt::white);
    EXPECT_EQ(ComputedColumnGrey(), 0xFEFEFEu);
}

TEST_F(MinuteFieldDictionaryTest, LockedColumns)
{
    // AllowEntry is 1 for open, 2 for locked by the user and 0 for locked by the field itself.
    // Where the user may not lock a field, a stored 1 or 2 is turned into 0; elsewhere the stored
    // value stays.
    const struct {
        int slot;
        qint16 storedAllowEntry;
        qint16 loadedAllowEntry;
        bool typingRefused;
    } cases[] = {
        {2, 1, 1, false},  // typed column, open
        {2, 2, 2, true},   // locked by the user
        {12, 1, 0, true},  // TimeUnit may never be unlocked
        {35, 1, 0, true},  // nor DataTextString
        {10, 2, 0, true},  // a computed total
        {31, 2, 2, false}, // FreeDouble2 takes typing even when locked
        {42, 1, 1, false}, // a user column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        ColumnDefinition definition;
        definition.AllowEntry = c.storedAllowEntry;
        EnforceFieldLock(definition, c.slot);
        EXPECT_EQ(definition.AllowEntry, c.loadedAllowEntry);
        // Asked after EnforceFieldLock has corrected the definition. Slot 12 is stored as 1,
        // becomes 0 and refuses typing, while slot 31 keeps its 2 and still accepts it, so
        // AllowEntry alone does not decide.
        EXPECT_EQ(IsTypingRefused(c.slot, definition), c.typingRefused);
    }
}
