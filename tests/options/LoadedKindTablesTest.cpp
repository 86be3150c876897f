/*
 * Checks two conversions of the options by tables of cases: the name of an hours unit from the
 * number of units per hour, and a currency code from a free description.
 */
#include "options/LoadedKindTables.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

using startup::Text;

TEST(HoursRateUnitName, FollowsTheUnitsPerHourAndKeepsALongerUnitWhereItFits)
{
    struct Case {
        double unitsPerHour;
        QString unit;
        QString expected;
    };
    // The given unit is kept where it fits: 20 with Text(4759) keeps it, but 1 with the same unit
    // gives Text(3079). The upper limit is 744, or 31 days of 24 hours; 745 and 0.5 have no name.
    const Case cases[] = {
        {1.0 / 3600, Text(3079), Text(5918)}, {1.0 / 60, Text(3079), Text(4671)}, {1, Text(4759), Text(3079)},
        {8, Text(3079), Text(3654)},          {24, Text(5947), Text(5947)},       {20, Text(4759), Text(4759)},
        {40, Text(3654), Text(5947)},         {100, Text(4759), Text(4759)},      {169, Text(3079), Text(4759)},
        {744, Text(3079), Text(4759)},        {745, Text(3079), "???"},           {0.5, Text(3079), "???"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(options::HoursRateUnitName(c.unitsPerHour, c.unit), c.expected) << c.unitsPerHour;
}

TEST(CurrencyCodeOf, ThreeCapitalsWithTheEuroSignAndOldFrancsRenamed)
{
    // Codes shorter than three letters are not filled up: " us" is trimmed and stays US.
    const std::pair<QString, QString> cases[] = {
        {"", ""},      {"€", "EUR"},   {"eur", "EUR"},     {"Dollar", "DOL"},
        {"ff", "FRF"}, {"ffr", "FRF"}, {"ffrancs", "FRF"}, {" us", "US"},
    };
    for (const auto& [description, code] : cases)
        EXPECT_EQ(options::CurrencyCodeOf(description), code) << description.toStdString();
}
