/*
 * Checks how passwords are hashed for storage, compared with typed text and taken over from clear
 * values. The stored form carries its own salt and case mode, so PasswordMatches needs only the
 * typed text and the stored value.
 */
#include "startup/PasswordHash.h"

#include <gtest/gtest.h>

using startup::HashPassword;
using startup::IsPasswordHash;
using startup::PasswordCase;
using startup::PasswordMatches;
using startup::TakeOverPassword;

namespace {

TEST(PasswordHashTest, HashesAreSaltedAndCompareTheWayTheyWereMade)
{
    const QString blind = HashPassword(" Secret ", PasswordCase::Blind);
    EXPECT_TRUE(IsPasswordHash(blind));
    EXPECT_NE(blind, HashPassword("Secret", PasswordCase::Blind)); // a new salt each time
    EXPECT_FALSE(blind.contains("Secret", Qt::CaseInsensitive));

    struct Case {
        const char* typed;
        bool blindMatch;
        bool sensitiveMatch;
    };
    const QString sensitive = HashPassword("Secret", PasswordCase::Sensitive);
    const Case cases[] = {
        {"Secret", true, true},    {"SECRET", true, false}, {"  secret  ", true, false}, {" Secret\t", true, true},
        {"Secrets", false, false}, {"", false, false},      {"Secr", false, false},
    };
    for (const Case& c : cases) {
        // Blanks at both ends are dropped in either mode, so only case separates the two results:
        // "  secret  " matches the blind hash but not the sensitive one.
        EXPECT_EQ(PasswordMatches(c.typed, blind), c.blindMatch) << c.typed;
        EXPECT_EQ(PasswordMatches(c.typed, sensitive), c.sensitiveMatch) << c.typed;
    }
}

TEST(PasswordHashTest, BlankPasswordsAndClearValues)
{
    EXPECT_TRUE(HashPassword("   ", PasswordCase::Blind).isEmpty());
    // A blank password is stored as an empty value, and that matches nothing, not even empty
    // input.
    EXPECT_FALSE(PasswordMatches("", QString()));
    EXPECT_FALSE(PasswordMatches("abc", "abc")); // a clear value is not a stored form

    // Values that look like the stored form but are not one stay clear passwords.
    for (const char* value : {"$zh1$B$abc$def", "$zh1$X$AAAAAAAAAAAAAAAAAAAAAA==$AAAA", "$zh1$"})
        EXPECT_FALSE(IsPasswordHash(value)) << value;

    const QString taken = TakeOverPassword(" pass ", PasswordCase::Blind);
    EXPECT_TRUE(PasswordMatches("PASS", taken));
    // A value already in stored form must come back unchanged; hashing it again would stop PASS
    // from matching.
    EXPECT_EQ(TakeOverPassword(taken, PasswordCase::Blind), taken);
    EXPECT_TRUE(TakeOverPassword("  ", PasswordCase::Blind).isEmpty());
}

} // namespace
