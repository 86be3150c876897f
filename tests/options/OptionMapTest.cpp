/*
 * Pins down how packed option values become settings and back: fixed-width VAT strings, bit words,
 * padded or shortened texts, and the decimals and sample numbers that go with each rounding.
 * Inputs and expected results are literals, so the tests read no files and need no fixture. The
 * shared state they touch is the global decimal separator, which the last test sets before it
 * formats a sample.
 */
#include "options/OptionMap.h"
#include "options/RoundingSamples.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

using namespace options;

TEST(VatSwitches, StringsReadAndWrittenAsTheOptionsKeepThem)
{
    // Position 1 of the string is the shown switch, position 3 the numbered switch, and positions
    // 9 and 10 the number: "1010000007" reads as true, true, 7.
    struct Case {
        const char* stored;
        VatSwitches read;
        const char* written; // from the switches read
    };
    const Case cases[] = {
        {"1010000007", {true, true, 7}, "1010000007"},
        {"0000000000", {false, false, 0}, "0000000000"},
        {"1000000099", {true, false, 0}, "1000000000"}, // no own number: the number is not shown
        {"00100000ab", {false, true, 0}, "0010000000"},
        {"101", {false, false, 0}, "000     00"}, // not 10 characters: nothing shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const VatSwitches vat = ReadVatString(c.stored);
        EXPECT_EQ(vat.vatShown, c.read.vatShown);
        EXPECT_EQ(vat.numbered, c.read.numbered);
        EXPECT_EQ(vat.number, c.read.number);
        // The stored string goes in again because writing replaces only positions 1, 3, 9 and 10.
        // "101" is first filled with blanks to ten characters.
        EXPECT_EQ(MakeVatString(vat, c.stored), c.written);
    }
    // 120 does not fit two digits and is written as 00, not cut to 12 or 20.
    EXPECT_EQ(MakeVatString({true, true, 120}, "0000000012"), "1010000000");
    EXPECT_EQ(MakeVatString({true, true, 7}, "0X0ABCDE12"), "1X1ABCDE07");
}

TEST(OptionWords, BitsNoBoxShowsAreKeptAndShownOnesFollowTheBoxes)
{
    const quint16 shown = ShownBits(&estimatefile::EstimateOptions::EnvirWord);
    EXPECT_EQ(shown & 0x10, 0); // 16 has no box
    EXPECT_NE(shown & 0x800, 0);
    // Old bits outside the mask survive and shown bits come from the boxes: 0x810 loses 0x800,
    // keeps 0x10 and gains 0x1, giving 0x11.
    EXPECT_EQ(RebuiltWord(0x10 | 0x800, shown, 0x1), 0x10 | 0x1);
    const quint16 gestion = ShownBits(&estimatefile::EstimateOptions::GestionEnvirWord);
    EXPECT_EQ(RebuiltWord(40, gestion, 0x1 | 0x4), 40 | 0x5);
    // Every control of the map is named once.
    QStringList names;
    for (const OptionBit& b : OptionBits())
        names << QLatin1String(b.control);
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(OptionStrings, LockAndPathDisplayRules)
{
    EXPECT_EQ(LockString67(QString(70, 'X')), QString(67, 'X'));
    EXPECT_EQ(LockString67("XXXXXXXXXX"), QString(10, 'X') + QString(57, ' '));
    EXPECT_EQ(ShortManagementPath(QString(85, 'a')), QString(85, 'a'));
    const QString long86 = QString(4, 'b') + QString(82, 'c');
    // 86 characters exceed the limit of 85, so the first four give way to three dots: 3 + 82 = 85.
    EXPECT_EQ(ShortManagementPath(long86), "..." + QString(82, 'c'));
    EXPECT_EQ(BordereauOptionOfCode(4), 3);
    EXPECT_EQ(BordereauOptionOfCode(3), 6);
    // Codes 3 and 7 share option 6, so the option alone does not tell the code.
    EXPECT_EQ(BordereauOptionOfCode(7), 6);
}

TEST(RoundingSamples, PriceDecimalsOfferedByRounding)
{
    struct Case {
        RoundingMode mode;
        // These are option numbers, not counts of decimals: Bordereau price option 4 rounds to the
        // ten.
        int quantity, price;
        QStringList offered;
    };
    const Case cases[] = {
        {RoundingMode::Bordereau, 2, 3, {"0", "1", "2"}},
        {RoundingMode::Bordereau, 1, 2, {"2"}},
        {RoundingMode::Bordereau, 0, 4, {"1", "2"}},
        {RoundingMode::Bordereau, 0, 7, {"0", "1", "2"}},
        {RoundingMode::Bordereau, 5, 9, {"2"}},
        {RoundingMode::Bordereau, 1, 10, {"1", "2"}},
        {RoundingMode::Minute, 5, 4, {"0", "1", "2"}},
        {RoundingMode::Minute, 3, 1, {"1", "2"}},
        {RoundingMode::Minute, 0, 3, {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.quantity << " " << c.price);
        EXPECT_EQ(PriceDecimalChoices(c.mode, c.quantity, c.price), c.offered);
    }
    // The parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(QuantityDecimalChoices(RoundingMode::Bordereau, 2), (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(QuantityDecimalChoices(RoundingMode::Minute, 0), (QStringList{"3", "4", "5", "6"}));
    EXPECT_EQ(MatchingQuantityOption(RoundingMode::Minute, 3), 2);
    EXPECT_EQ(MatchingQuantityOption(RoundingMode::Minute, 0), 3);
}

TEST(RoundingSamples, SamplesFollowTheRoundingAndTheDisplayedDecimals)
{
    startup::G().DecimalSeparator = ".";
    // Rounding and display are separate steps: 1,234,567.89 becomes 1,234,570, then gets one
    // decimal.
    EXPECT_EQ(SampleText(PriceSample(RoundingMode::Bordereau, 4), PriceFormat("1")), "1,234,570.0");
    EXPECT_EQ(SampleText(PriceSample(RoundingMode::Bordereau, 1), PriceFormat("2")), "1,234,567.89");
    EXPECT_EQ(SampleText(PriceSample(RoundingMode::Bordereau, 10), PriceFormat("2")), "0.00");
    EXPECT_EQ(SampleText(PriceSample(RoundingMode::Minute, 2), PriceFormat("0")), "1,234,568");
    EXPECT_EQ(SampleText(QuantitySample(RoundingMode::Bordereau, 0), QuantityFormat("2")), "12.34");
    EXPECT_EQ(SampleText(QuantitySample(RoundingMode::Minute, 0), QuantityFormat("4")), "12.3450");
    EXPECT_EQ(QuantityFormat(""), "#,##0.000000");
}
