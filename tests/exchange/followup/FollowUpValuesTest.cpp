/*
 * Checks the list of text lines that passes an estimate's values to the follow-up. The test fills
 * slot 0 of the global estimate tables, sets options and a sub-total style, and compares the
 * result by position, since a value is known by its line number alone. The first 20 lines have
 * fixed places and the variables follow as name and value pairs.
 */
#include "TestSupport.h"

#include "estimate/sheet/LevelFonts.h"
#include "estimatefile/EstimateOptions.h"
#include "exchange/followup/WorkFollowUp.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <gtest/gtest.h>

namespace {

// Every line of the exchange file for one estimate: the files, the sub-total style, the
// options, then the variables in pairs; numbers keep a full stop whatever the user's locale.
TEST(FollowUpValueLines, HoldTheEstimateValuesInTheirFixedOrder)
{
    auto& e = startup::G().Estimates;
    e.EstimateFileNames[0] = QStringLiteral("/cache/Chantier.DEV");
    e.EstimateOriginalFileNames[0] = QStringLiteral("/devis/Rue\r\ndu Port.DVZ");
    // The tables are global, so both arrays are emptied first to keep variables set elsewhere out
    // of the pairs.
    e.EstimateVariableNames[0].fill({});
    e.EstimateVariableValues[0].fill({});
    e.EstimateVariableNames[0][0] = QStringLiteral("Surface");
    e.EstimateVariableValues[0][0] = QStringLiteral("12,5");
    e.EstimateVariableNames[0][2] = QStringLiteral("Note");
    // A value must fit on one line: CR and LF each become a blank, so CR LF gives two and a lone
    // LF gives one.
    e.EstimateVariableValues[0][2] = QStringLiteral("accès\r\npar la cour\nau fond");

    estimatefile::EstimateOptions options;
    options.SharedRoundedMinute = 2;
    // Three bits are set, but the line expected for the word shows 8192, which is 0x2000 alone.
    options.EnvirWord = 0x2000 | 0x800 | 0x1;
    options.ForcedPriceHasToBeCompensated = true;
    options.ThisEstimateIsASituation = false;
    sheetcommands::LevelStyle style;
    style.alignment = {sheet::HAlign::Right, sheet::VAlign::Center, true, 90};
    style.font.name = QStringLiteral("Arial Narrow");
    // Sizes are in twentieths of a point: 170 / 20 gives the "8.5" expected.
    style.font.size = 170;
    style.font.bold = true;
    style.font.shadow = true;
    // Written in decimal: 0xFF0000 is 16711680.
    style.font.color = 0xFF0000;

    const QStringList lines = followup::FollowUpValueLines(0, options, style);
    ASSERT_EQ(lines.size(), followup::FollowUpLineCount);
    const QStringList head = lines.mid(0, 20);
    const QStringList expected = {"/cache/Chantier.DEV",
                                  "2",
                                  "4",
                                  "-1",
                                  QString::number(int(sheet::VAlign::Center)),
                                  "90",
                                  "Arial Narrow",
                                  "8.5",
                                  "-1",
                                  "0",
                                  "0",
                                  "0",
                                  "16711680",
                                  "0",
                                  "-1",
                                  "-1",
                                  "8192",
                                  "2",
                                  "/devis/Rue  du Port.DVZ",
                                  "0"};
    EXPECT_EQ(head, expected);
    EXPECT_EQ(lines.mid(20, 6), (QStringList{"Surface", "12,5", "", "", "Note", "accès  par la cour au fond"}));
    EXPECT_EQ(lines.mid(26).join(QString()), QString()) << "pairs without a variable are empty lines";
}

} // namespace
