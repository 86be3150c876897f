// The overwrite question of an article that exists already in a base: its
// keys as the caller hands them over, and its four answers by button, key
// and close box.
#include "transfer/OverWriteArticles.h"

#include "database/Globals.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

using startup::Text;
using transfer::OverwriteAnswer;

// Plays gestures on the overwrite question and keeps what the dialog showed. Ask() returns the
// answer, while shownReply and shownKeys hold the state seen before the gesture.
class OverWriteArticlesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The definitions are grown only when empty, so existing ones survive. Entry 0 goes with
        // the quotation number 0 set below, and the name in its column 21 becomes the caption of
        // the fifth key.
        auto& defs = startup::G().Estimates.ViewColumnDefs;
        if (defs.empty())
            defs.resize(1);
        startup::G().CurrentQuotationID = 0;
        defs[0][21].ShownFieldName = QStringLiteral("Repère chantier");
    }
    void TearDown() override { database::G().RunModal = nullptr; }

    // Asks with `gesture` played on the shown dialog; the answer, and the
    // dialog's labels as they were shown.
    OverwriteAnswer Ask(const std::function<void(transfer::OverWriteArticles&)>& gesture)
    {
        database::G().RunModal = [&](QDialog& dialog) {
            auto& question = dynamic_cast<transfer::OverWriteArticles&>(dialog);
            dialog.show();
            // Key and mouse events are sent once the window is really on screen.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            // Has to be read before the gesture, because the answer is written to the same global.
            shownReply = startup::G().DialogReply;
            for (QLabel* label : question.Keys)
                shownKeys << label->text();
            gesture(question);
            // Waits up to five seconds for the gesture to close the dialog, so a gesture without
            // effect fails instead of hanging.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
        };
        // The hook appends to the list; without this, a second call would leave ten labels instead
        // of five.
        shownKeys.clear();
        return transfer::AskOverwriteArticle({QStringLiteral("Câble 3G2,5"), QStringLiteral("C25"),
                                              QStringLiteral("ELEC"), QStringLiteral("NEX"), QStringLiteral("Lot 2")},
                                             nullptr);
    }

    QString shownReply;
    QStringList shownKeys;
};

TEST_F(OverWriteArticlesTest, EachGestureGivesItsAnswer)
{
    struct Case {
        const char* gesture;
        std::function<void(transfer::OverWriteArticles&)> play;
        OverwriteAnswer answer;
        // The reply is the index of the matching button in Command, as text: skip all is
        // Command[3] and "3". The close box also gives "3", whereas Escape counts as a single
        // skip, "1".
        const char* reply;
    };
    const Case cases[] = {
        {"Enter: the default button", [](auto& d) { QTest::keyClick(&d, Qt::Key_Return); }, OverwriteAnswer::Overwrite,
         "0"},
        {"Escape: the cancel button", [](auto& d) { QTest::keyClick(&d, Qt::Key_Escape); }, OverwriteAnswer::Skip, "1"},
        {"overwrite all", [](auto& d) { QTest::mouseClick(d.Command[2], Qt::LeftButton); },
         OverwriteAnswer::OverwriteAll, "2"},
        {"skip all", [](auto& d) { QTest::mouseClick(d.Command[3], Qt::LeftButton); }, OverwriteAnswer::SkipAll, "3"},
        {"skip", [](auto& d) { QTest::mouseClick(d.Command[1], Qt::LeftButton); }, OverwriteAnswer::Skip, "1"},
        {"the close box", [](auto& d) { d.close(); }, OverwriteAnswer::SkipAll, "3"},
    };
    for (const Case& c : cases) {
        // Ask() must come first, since the next check reads the reply this call leaves in the
        // global.
        EXPECT_EQ(Ask(c.play), c.answer) << c.gesture;
        EXPECT_EQ(startup::G().DialogReply, QLatin1String(c.reply)) << c.gesture;
        // The dialog took the hand-over and emptied DialogReply before its answer.
        EXPECT_TRUE(shownReply.isEmpty()) << c.gesture;
    }
}

TEST_F(OverWriteArticlesTest, ShowsTheKeysAndTheEstimatesWholeUserColumnName)
{
    Ask([](auto& d) {
        // The picture is taken on request, by setting the variable; an ordinary run writes no
        // file.
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            d.grab().save(QStringLiteral("/tmp/OverWriteArticles.png"));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    // Four captions come from the text table and are followed by a blank and the value. The fifth
    // is the column name set in SetUp, joined with " : ", and must appear uncut.
    const QStringList expected{Text(2079) + QStringLiteral(" Câble 3G2,5"), Text(5723) + QStringLiteral(" C25"),
                               Text(2769) + QStringLiteral(" ELEC"), Text(2757) + QStringLiteral(" NEX"),
                               QStringLiteral("Repère chantier : Lot 2")};
    EXPECT_EQ(shownKeys, expected);
    // A fresh dialog that is never shown is enough for the captions and window flags.
    transfer::OverWriteArticles dialog;
    EXPECT_EQ(dialog.Command[0]->text(), Text(220));
    // This is what makes Enter mean overwrite in the gesture table.
    EXPECT_TRUE(dialog.Command[0]->isDefault());
    EXPECT_EQ(dialog.Command[3]->text(), Text(4919));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
}

} // namespace
