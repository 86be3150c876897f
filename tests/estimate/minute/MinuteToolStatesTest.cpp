#include "estimate/minute/MinuteToolStates.h"

#include <gtest/gtest.h>

using namespace minute;

namespace {

// The seven attachment tools as a string: 1 enabled, 0 disabled, - unchanged;
// then the array tool shown: C for ID_EditArrayCalc, A for ID_EditArray, - unchanged.
QString Described(const MinuteToolStates& states)
{
    QString text;
    for (const std::optional<bool>& enabled : states.Enabled)
        text += !enabled ? QLatin1Char('-') : *enabled ? QLatin1Char('1') : QLatin1Char('0');
    text += QLatin1Char(' ');
    text += !states.ArrayCalcShown ? QLatin1Char('-') : *states.ArrayCalcShown ? QLatin1Char('C') : QLatin1Char('A');
    return text;
}

} // namespace

TEST(MinuteToolStates, AttachmentToolsFollowTheStatusAndKindOfTheLine)
{
    constexpr qsizetype WithData = 100;
    struct Case {
        const char* freeField;
        qsizetype dataBytes;
        bool severalRows;
        bool groupLocked;
        const char* expected; // EditRowText KillRowText CreateRowText CreateArray EditArray EditArrayCalc KillArray
    };
    const Case cases[] = {
        {"         Z", WithData, false, false, "1101000 A"}, // "Z" in 10th place: the kind is the blank 9th
        {"        Z ", WithData, false, false, "1100101 A"},
        {"   R    Z ", WithData, false, false, "0000000 A"}, // a locked status wins over attachments
        {"   S    W ", WithData, false, false, "0000000 A"},
        {"   T      ", 0, false, false, "0000000 A"},
        {"   U    Z ", WithData, false, false, "1100101 A"}, // U only locks inside a locked group
        {"   U    Z ", WithData, false, true, "0000000 A"},
        {"        Z ", WithData, true, false, "0000000 A"}, // two rows selected
        {"          ", 99, false, false, "0011000 A"},      // 99 bytes: no attachments yet
        {"   V      ", 99, false, true, "0000000 A"},
        {"        W ", WithData, false, false, "1101000 A"},
        {"          ", WithData, false, false, "1101000 A"},
        {"        X ", WithData, false, false, "0010101 A"},
        {"        V ", WithData, false, false, "0010011 C"},
        {"        Y ", WithData, false, false, "1100011 C"},
        {"        Q ", WithData, false, false, "------- -"}, // an unknown kind leaves the tools
        {"   V    Y ", WithData, false, true, "1000010 C"},  // locked group: only the edit tools
        {"   V    Q ", WithData, false, true, "-000--0 -"},
        {"", WithData, false, false, "1101000 A"}, // a short field reads as blanks
    };
    for (const Case& c : cases) {
        MinuteLineFacts line{true, QString::fromLatin1(c.freeField), c.dataBytes, c.severalRows, c.groupLocked};
        EXPECT_EQ(Described(ToolStatesOfMinuteLine(line)), QLatin1String(c.expected))
            << '"' << c.freeField << "\" " << c.dataBytes << ' ' << c.severalRows << ' ' << c.groupLocked;
    }
}

TEST(MinuteToolStates, FontChecksReadCharactersFiveToSevenAndNoLineClearsEverything)
{
    struct Case {
        const char* freeField;
        std::array<bool, 3> checked; // italic, bold, underline
    };
    const Case cases[] = {
        {"    X X   ", {true, false, true}},   {"     X    ", {false, true, false}}, {"    XXX   ", {true, true, true}},
        {"    X", {true, true, true}}, // characters that cannot be read count as set
        {"          ", {false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolStatesOfMinuteLine({true, QString::fromLatin1(c.freeField), 0, false, false}).FontChecked,
                  c.checked)
            << c.freeField;

    const MinuteToolStates none = ToolStatesOfMinuteLine({false, QStringLiteral("    XXX  Z"), 500, false, false});
    EXPECT_EQ(none.FontChecked, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(Described(none), QLatin1String("0000000 A"));
}
