#include "management/RecordToManagement.h"

#include <gtest/gtest.h>

namespace {

using management::UserNumberFromVariable;
using management::UserTextFromVariable;

// A number user value from its variable: "." or "," as the decimal point, whatever the
// user's locale; 0 for an empty value or one holding a double quote; "AVOID_WRITING" alone
// or quoted, in any case, leaves the field alone.
TEST(RecordToManagementValues, NumbersFromVariables)
{
    struct Case {
        const char* value;
        bool write;
        double number;
        bool ok;
    };
    const Case cases[] = {
        {"12,5", true, 12.5, true},     {" 12.5 ", true, 12.5, true},   {"-3", true, -3, true},
        {"", true, 0, true},            {"\"7\"", true, 0, true},       {"1.234,5", true, 0, false},
        {"douze", true, 0, false},      {"AVOID_WRITING", false, 0, true}, {"\"avoid_writing\"", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const management::UserNumber n = UserNumberFromVariable(QString::fromUtf8(c.value));
        EXPECT_EQ(n.write, c.write);
        EXPECT_DOUBLE_EQ(n.value, c.number);
        EXPECT_EQ(n.ok, c.ok);
    }
}

// A text user value: its enclosing double quotes removed, cut to the width of its number
// (51 to 75: 10, 76 to 85: 50, 86 to 90: 255).
TEST(RecordToManagementValues, TextsFromVariables)
{
    const QString sixty(60, QChar('a'));
    EXPECT_EQ(UserTextFromVariable(51, "\"Lot 4 - chauffage\""), "Lot 4 - ch");
    EXPECT_EQ(UserTextFromVariable(76, sixty), sixty.left(50));
    EXPECT_EQ(UserTextFromVariable(80, "\"" + sixty + "\""), sixty.left(50));
    EXPECT_EQ(UserTextFromVariable(86, sixty), sixty);
    EXPECT_EQ(UserTextFromVariable(86, "\"\""), "");
    EXPECT_EQ(UserTextFromVariable(86, "\""), "");
    EXPECT_EQ(UserTextFromVariable(86, ""), "");
    EXPECT_EQ(UserTextFromVariable(60, "\"Avoid_Writing\""), std::nullopt);
}

} // namespace
