/*
 * Drives the iteration settings dialog by simulated keys and clicks: the workbook's settings fill
 * the boxes, keystrokes are filtered, and accepting puts the values in the shared dialog globals.
 * Those globals keep their content between tests, so each test clears the reply before it clicks.
 */
#include "TestSupport.h"

#include "estimate/calc/Iterate.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace calc;
using startup::G;
using startup::Text;
using testsupport::Ui;

TEST(Iterate, ShowsTheWorkbookSettingsAndFiltersTheKeys)
{
    sheet::Workbook environment;
    environment.setIteration(true, 250, 0.005);
    G().DecimalSeparator = QStringLiteral(",");
    Iterate dialog(&environment);
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("250"));
    EXPECT_EQ(dialog.Text2->text(), QStringLiteral("0,005"));

    dialog.show();
    dialog.Text1->clear();
    QTest::keyClicks(dialog.Text1, QStringLiteral("1a2.3"));
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("123"));
    dialog.Text2->clear();
    // The typed point becomes the comma set as DecimalSeparator; x and the later comma are dropped
    // while the final 5 is kept.
    QTest::keyClicks(dialog.Text2, QStringLiteral("0.0x1,5"));
    EXPECT_EQ(dialog.Text2->text(), QStringLiteral("0,015")); // a second separator refused
    EXPECT_EQ(Ui().beeps(), 4);                               // a, "." in the count, x, the second separator

    G().DialogReply.clear();
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    EXPECT_EQ(G().DialogReply, Text(5105));
    EXPECT_EQ(G().DialogValue2, 123);
    EXPECT_DOUBLE_EQ(G().DialogValue3, 0.015);
}

TEST(Iterate, AnEmptyBoxKeepsTheDialogOpenAndCancelRepliesNothing)
{
    // No workbook supplies settings here, so accepting meets an empty box: a message appears and
    // no reply is set.
    Iterate dialog(nullptr);
    dialog.show();
    G().DialogReply.clear();
    Ui().expectBox(Text(6641));
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(G().DialogReply.isEmpty());
    QTest::mouseClick(dialog.Command2, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(G().DialogReply.isEmpty());
}
