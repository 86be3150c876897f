/*
 * Checks how ReadUpdateParameters turns Update.TMP in the global TempFolder into an
 * UpdateParameters value. The same object goes through a read before the test has written the file
 * and then through a read of a full file of 21 choices, two names and three range lines.
 * TempFolder must be set first, and the helper does that.
 */
#include "TestSupport.h"

#include "estimate/calc/UpdateParameters.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace calc;

namespace {

QString UpdateFileFolder()
{
    const QString temp = testsupport::Home() + QStringLiteral("tmp/");
    QDir().mkpath(temp);
    startup::G().TempFolder = temp;
    return temp;
}

} // namespace

TEST(UpdateParameters, ReadsChoicesDatabasesAndColumnRanges)
{
    const QString folder = UpdateFileFolder();
    UpdateParameters parameters;
    parameters.Ranges = QStringLiteral("kept");
    // With no file written yet the read returns false and leaves the object's Ranges alone.
    EXPECT_FALSE(ReadUpdateParameters(parameters));
    EXPECT_EQ(parameters.Ranges, QStringLiteral("kept"));

    QStringList lines;
    // Odd indexes get Y, so choice 19 is Y and the last one, 20, is N.
    for (int i = 0; i < 21; ++i)
        lines << (i % 2 ? QStringLiteral("Y") : QStringLiteral("N"));
    lines << QStringLiteral("CABLES.TRB") << QStringLiteral("APPAREILS.TRB");
    lines << QStringLiteral("([01-40])") + QString(40, QLatin1Char('1'))
          << QStringLiteral("([41-80])") + QString(40, QLatin1Char('0'))
          << QStringLiteral("([81-95])") + QString(15, QLatin1Char('1'));
    testsupport::WriteFile(folder + QStringLiteral("Update.TMP"), lines.join(QStringLiteral("\r\n")).toUtf8());
    ASSERT_TRUE(ReadUpdateParameters(parameters));
    EXPECT_EQ(parameters.Choices[0], QStringLiteral("N"));
    EXPECT_EQ(parameters.Choices[20], QStringLiteral("N"));
    EXPECT_EQ(parameters.Choices[19], QStringLiteral("Y"));
    // The 9-character prefixes are cut off and the flags joined: 40 + 40 + 15 = 95.
    EXPECT_EQ(parameters.Ranges,
              QString(40, QLatin1Char('1')) + QString(40, QLatin1Char('0')) + QString(15, QLatin1Char('1')));
    // Of the range lines, just the last stays here, prefix included.
    EXPECT_EQ(parameters.Lines, (QStringList{QStringLiteral("CABLES.TRB"), QStringLiteral("APPAREILS.TRB"),
                                             QStringLiteral("([81-95])") + QString(15, QLatin1Char('1'))}));
}
